/*
 * Records the positions written to the node and turns them into a fading triangle strip. The
 * setters only store the position; update, scheduled by initWithFade, ages the points, appends the
 * stored position if it is far enough away, and fills the vertex, colour and texture arrays. draw
 * then queues a command whose onDraw passes those arrays to GL. All arrays share the index of the
 * point, with two vertices for each, and _nuPoints says how many are in use, so it must not pass
 * _maxPoints.
 */
#include "2d/MotionStreak.h"

#include <GLES2/gl2.h>

#include <new>

#include "2d/StreakPoints.h"
#include "base/Log.h"
#include "base/SizeCaps.h"
#include "director/Director.h"
#include "math/StrokePolygon.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace gx {

namespace {

Texture2D* textureOfFile(const std::string& path) {
    return Director::getInstance()->getTextureCache()->addImage(path);
}

// Left squared to avoid a square root, which is why _minSeg is stored squared too.
float distanceSquared(const Vec2& a, const Vec2& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& path) {
    auto* streak = new (std::nothrow) MotionStreak();
    if (streak && streak->initWithFade(fade, minSeg, stroke, color, path)) {
        streak->autorelease();
        return streak;
    }
    delete streak;
    return nullptr;
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   Texture2D* texture) {
    auto* streak = new (std::nothrow) MotionStreak();
    if (streak && streak->initWithFade(fade, minSeg, stroke, color, texture)) {
        streak->autorelease();
        return streak;
    }
    delete streak;
    return nullptr;
}

MotionStreak::MotionStreak() = default;

// Defaulted here, where Texture2D is a complete type; the header only declares it.
MotionStreak::~MotionStreak() = default;

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& path) {
    return initWithFade(fade, minSeg, stroke, color, textureOfFile(path));
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                Texture2D* texture) {
    // The fade time sizes the point arrays and its reciprocal is the fade rate.
    if (!(fade > 0.0f)) {
        log("MotionStreak: the fade time must be above 0, not %g", static_cast<double>(fade));
        return false;
    }
    // A point a frame for the fade time, at the frame rate a script may have set.
    const double perSecond = 1.0 / static_cast<double>(Director::getInstance()->getAnimationInterval());
    const double points = static_cast<double>(fade) * perSecond;
    // The limit is two lower because _maxPoints adds two to this number.
    if (!withinCap("MotionStreak", "the fade time x the frame rate", points, SizeCaps::kStreakPoints - 2))
        return false;
    // The base version is named because the override would store a ribbon position and mark the
    // start as set.
    Node::setPosition(Vec2(0.0f, 0.0f));
    setAnchorPoint(Vec2(0.0f, 0.0f));
    setIgnoreAnchorPointForPosition(true);
    _positionR = Vec2(0.0f, 0.0f);
    _fastMode = true;
    _startingPositionInitialized = false;
    // With -1 and a stroke of 10 the distance is 2, kept as 4 after the squaring below.
    _minSeg = minSeg == -1.0f ? stroke / 5.0f : minSeg;
    _minSeg *= _minSeg;
    _stroke = stroke;
    _fadeDelta = 1.0f / fade;
    // A fade of 0.51 s at 60 frames a second gives 30.6, cut to 30, so there is room for 32
    // points.
    _maxPoints = static_cast<unsigned int>(points) + 2;
    _nuPoints = 0;
    _pointState.reset(new float[_maxPoints]);
    _pointVertexes.reset(new Vec2[_maxPoints]);
    _vertices.reset(new Vec2[_maxPoints * 2]);
    _texCoords.reset(new Tex2F[_maxPoints * 2]);
    // Eight bytes a point: four colour channels for each of its two vertices.
    _colorPointer.reset(new std::uint8_t[_maxPoints * 8]);

    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void MotionStreak::setTexture(Texture2D* texture) {
    if (_texture.get() != texture)
        _texture.reset(texture);
}

void MotionStreak::setPosition(const Vec2& position) {
    // Until a position is set, update does nothing, so the ribbon doesn't begin with a stray point
    // at the origin.
    _startingPositionInitialized = true;
    _positionR = position;
}

void MotionStreak::setPosition(float x, float y) {
    _startingPositionInitialized = true;
    _positionR = Vec2(x, y);
}

void MotionStreak::getPosition(float* x, float* y) const {
    *x = _positionR.x;
    *y = _positionR.y;
}

void MotionStreak::setPositionX(float x) {
    _startingPositionInitialized = true;
    _positionR.x = x;
}

void MotionStreak::setPositionY(float y) {
    _startingPositionInitialized = true;
    _positionR.y = y;
}

void MotionStreak::tintWithColor(const Color3B& colors) {
    setColor(colors);
    // Every fourth byte is the alpha and is skipped, so the points go on fading from where they
    // are. Three points have six vertices, or 24 bytes, of which 18 are rewritten.
    for (unsigned int i = 0; i < _nuPoints * 2; ++i) {
        _colorPointer[i * 4] = colors.r;
        _colorPointer[i * 4 + 1] = colors.g;
        _colorPointer[i * 4 + 2] = colors.b;
    }
}

void MotionStreak::reset() {
    // The arrays and the stored position stay, so the next update starts a new ribbon at the
    // current position.
    _nuPoints = 0;
}

void MotionStreak::update(float delta) {
    if (!_startingPositionInitialized)
        return;
    // Converts seconds to a share of a point's life: with a fade of 0.5 s, a frame of 0.1 s
    // becomes 0.2.
    delta *= _fadeDelta;

    // Fading comes before the append, so points dropped in this frame make room for the new one.
    _nuPoints = fadeStreakPoints(delta, _nuPoints, _pointState.get(), _pointVertexes.get(), _vertices.get(),
                                 _colorPointer.get());

    // Append the streak position when it has moved far enough from the last two points.
    bool append = _nuPoints < _maxPoints;
    // The first point has nothing to be compared with and is added at once.
    if (append && _nuPoints > 0) {
        const bool nearLast = distanceSquared(_pointVertexes[_nuPoints - 1], _positionR) < _minSeg;
        // Stops the ribbon folding back on itself. With _minSeg at 4 and points at (0, 0) and (3,
        // 0), a position of (0.5, 0) is far enough from the last point, 6.25 against 4, but too
        // close to the one before, 0.25 against 8.
        const bool nearOneBefore =
            _nuPoints > 1 && distanceSquared(_pointVertexes[_nuPoints - 2], _positionR) < _minSeg * 2.0f;
        append = !nearLast && !nearOneBefore;
    }
    if (append) {
        _pointVertexes[_nuPoints] = _positionR;
        _pointState[_nuPoints] = 1.0f;
        const unsigned int offset = _nuPoints * 8;
        // The displayed colour includes any tint cascaded from the parents.
        const Color3B& color = _displayedColor;
        for (unsigned int side = 0; side < 2; ++side) {
            _colorPointer[offset + side * 4] = color.r;
            _colorPointer[offset + side * 4 + 1] = color.g;
            _colorPointer[offset + side * 4 + 2] = color.b;
            _colorPointer[offset + side * 4 + 3] = 255;
        }
        // _nuPoints is still the index of the new point here. A single point has no direction to
        // give the ribbon its width, so the first point's vertices are built together with the
        // second's, from index 0; after that only the new point is built.
        if (_nuPoints > 0 && _fastMode) {
            if (_nuPoints > 1)
                vertexLineToPolygon(_pointVertexes.get(), _stroke, _vertices.get(), _nuPoints, 1);
            else
                vertexLineToPolygon(_pointVertexes.get(), _stroke, _vertices.get(), 0, 2);
        }
        ++_nuPoints;
    }
    // The slower mode rebuilds the whole strip in each update, so a changed stroke reaches the old
    // points too; in fast mode it affects only points added later.
    if (!_fastMode)
        vertexLineToPolygon(_pointVertexes.get(), _stroke, _vertices.get(), 0, _nuPoints);

    // Texture coordinates run along the ribbon; rewritten only when the count changes.
    if (_nuPoints > 0 && _previousNuPoints != _nuPoints) {
        // Four points get 0, 0.25, 0.5 and 0.75 along the ribbon, with 0 and 1 across it.
        const float texDelta = 1.0f / static_cast<float>(_nuPoints);
        for (unsigned int i = 0; i < _nuPoints; ++i) {
            _texCoords[i * 2] = Tex2F(0.0f, texDelta * static_cast<float>(i));
            _texCoords[i * 2 + 1] = Tex2F(1.0f, texDelta * static_cast<float>(i));
        }
        _previousNuPoints = _nuPoints;
    }
}

void MotionStreak::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // One point is only two vertices, too few for a triangle.
    if (_nuPoints <= 1)
        return;
    _customCommand.init(_globalZOrder, transform, flags);
    // The command runs later, so the transform is captured by value; the reference may no longer
    // be valid then. The node is captured as a bare pointer and must outlive the queued command.
    _customCommand.func = [this, renderer, transform] { onDraw(renderer, transform); };
    renderer->addCommand(&_customCommand);
}

void MotionStreak::onDraw(Renderer* renderer, const Mat4& transform) {
    // Tested again because the count can change between queuing and drawing, for example through
    // reset.
    if (!_glProgramState || _nuPoints <= 1)
        return;
    GLProgram* program = _glProgramState->getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    if (_texture)
        GL::bindTexture2DWithAlpha(_texture.get());
    else
        GL::bindTexture2D(0);

    // With no buffer bound, GL reads the pointers below as client memory; with one bound it would
    // take them as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices.get());
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoords.get());
    // GL_TRUE scales the bytes to the range 0 to 1, so an alpha of 255 arrives as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0,
                          _colorPointer.get());
    const auto count = static_cast<GLsizei>(_nuPoints * 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(count);
}

} // namespace gx
