/*
 * Drops points along the path of a moving head and draws them as one fading triangle strip.
 * initWithFade has to succeed first, since it allocates the arrays that the other methods index by
 * point number. The position setters here write only the head and the started flag; update then
 * fades the live points, may add one at the head and refreshes the texture coordinates. draw
 * queues a command, and onDraw reads the same arrays when that command runs.
 */
#include "3d/MotionStreak3D.h"

#include <GLES2/gl2.h>

#include <new>

#include "2d/StreakPoints.h"
#include "base/Log.h"
#include "base/SizeCaps.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace gx {

namespace {

float distanceSquared(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Takes ownership of the streak: a failed one is deleted here, and deleting null after a failed
// allocation does nothing.
MotionStreak3D* finish(MotionStreak3D* streak, bool initialised) {
    if (streak && initialised) {
        streak->autorelease();
        return streak;
    }
    delete streak;
    return nullptr;
}

} // namespace

MotionStreak3D* MotionStreak3D::create(float fade, float minSeg, float stroke, const Color3B& color,
                                       const std::string& path) {
    auto* streak = new (std::nothrow) MotionStreak3D();
    return finish(streak, streak && streak->initWithFade(fade, minSeg, stroke, color, path));
}

MotionStreak3D* MotionStreak3D::create(float fade, float minSeg, float stroke, const Color3B& color,
                                       Texture2D* texture) {
    auto* streak = new (std::nothrow) MotionStreak3D();
    return finish(streak, streak && streak->initWithFade(fade, minSeg, stroke, color, texture));
}

MotionStreak3D::MotionStreak3D() = default;

MotionStreak3D::~MotionStreak3D() = default;

bool MotionStreak3D::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                  const std::string& path) {
    return initWithFade(fade, minSeg, stroke, color,
                        Director::getInstance()->getTextureCache()->addImage(path));
}

bool MotionStreak3D::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                  Texture2D* texture) {
    // The fade time sizes the point arrays and its reciprocal is the fade rate.
    if (!(fade > 0.0f)) {
        // The negated test also brings NaN here, because NaN > 0 is false.
        log("MotionStreak3D: the fade time must be above 0, not %g", static_cast<double>(fade));
        return false;
    }
    // Checked as a double before the cast to unsigned below, which could not hold a huge value.
    // The cap is lowered by 2 to leave room for the two extra points: a fade of 0.5 gives 30, so
    // 32 slots.
    const double points = static_cast<double>(fade * 60.0f);
    if (!withinCap("MotionStreak3D", "the fade time x 60 frames a second", points,
                   SizeCaps::kStreakPoints - 2))
        return false;
    // Qualified on purpose: this class's own setPosition would move the head and start the streak,
    // leaving the node's transform untouched.
    Node::setPosition(Vec2(0.0f, 0.0f));
    setAnchorPoint(Vec2(0.0f, 0.0f));
    setIgnoreAnchorPointForPosition(true);
    _started = false;
    _head = Vec3(0.0f, 0.0f, 0.0f);
    // Kept squared so that update needs no square root. With minSeg -1 and a stroke of 10 the
    // segment is 2 and the stored value 4.
    const float segment = minSeg == -1.0f ? stroke / 5.0f : minSeg;
    _minSegmentSquared = segment * segment;
    _stroke = stroke;
    _fadeDelta = 1.0f / fade;
    _maxPoints = static_cast<unsigned int>(points) + 2;
    _pointCount = 0;
    _previousPointCount = 0;
    _points.reset(new Vec3[_maxPoints]);
    _pointStates.reset(new float[_maxPoints]);
    // Each point owns two vertices, one per edge of the ribbon, hence two positions, two texture
    // coordinates and eight colour bytes (two RGBA values).
    _vertices.reset(new Vec3[_maxPoints * 2]);
    _colors.reset(new std::uint8_t[_maxPoints * 8]);
    _texCoords.reset(new Tex2F[_maxPoints * 2]);

    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void MotionStreak3D::setTexture(Texture2D* texture) {
    if (_texture.get() != texture)
        _texture.reset(texture);
}

void MotionStreak3D::setPosition(const Vec2& position) {
    _started = true;
    // This overload puts the head back at z 0, while the one taking x and y keeps its z.
    _head = Vec3(position.x, position.y, 0.0f);
}

void MotionStreak3D::setPosition(float x, float y) {
    _started = true;
    _head.x = x;
    _head.y = y;
}

const Vec2& MotionStreak3D::getPosition() const {
    // The head is a Vec3, so the returned reference needs a Vec2 member to point at; the next call
    // overwrites it.
    _headCopy = Vec2(_head.x, _head.y);
    return _headCopy;
}

void MotionStreak3D::getPosition(float* x, float* y) const {
    *x = _head.x;
    *y = _head.y;
}

void MotionStreak3D::setPositionX(float x) {
    _started = true;
    _head.x = x;
}

void MotionStreak3D::setPositionY(float y) {
    _started = true;
    _head.y = y;
}

void MotionStreak3D::setPosition3D(const Vec3& position) {
    _started = true;
    _head = position;
}

void MotionStreak3D::tintWithColor(const Color3B& color) {
    setColor(color);
    // Steps over vertices, two per point, and skips byte i * 4 + 3, the alpha.
    for (unsigned int i = 0; i < _pointCount * 2; ++i) {
        _colors[i * 4] = color.r;
        _colors[i * 4 + 1] = color.g;
        _colors[i * 4 + 2] = color.b;
    }
}

void MotionStreak3D::reset() {
    // _previousPointCount may stay as it is: the texture coordinates depend on the count alone, so
    // they are still right for that count.
    _pointCount = 0;
}

void MotionStreak3D::update(float delta) {
    if (!_started)
        return;
    // The share of a lifetime this frame uses up. With a fade of 2 seconds the rate is 0.5, so 0.1
    // seconds gives 0.05, against the 1.0 a new point starts with.
    const float step = delta * _fadeDelta;

    // Runs before the drop because the returned count decides both whether there is room and which
    // slot the new point takes.
    _pointCount = fadeStreakPoints(step, _pointCount, _pointStates.get(), _points.get(), _vertices.get(),
                                   _colors.get());

    // Drop a point at the head once it has moved far enough from the last two.
    bool drop = _pointCount < _maxPoints;
    if (drop && _pointCount > 0) {
        const bool nearLast = distanceSquared(_points[_pointCount - 1], _head) < _minSegmentSquared;
        // Doubling the square asks for about 1.41 times the distance: with a stored 4, the head
        // must be 2 from the last point and about 2.83 from the one before. The count test keeps
        // the unsigned index from wrapping.
        const bool nearOneBefore =
            _pointCount > 1 && distanceSquared(_points[_pointCount - 2], _head) < _minSegmentSquared * 2.0f;
        drop = !nearLast && !nearOneBefore;
    }
    if (drop) {
        // The new point goes in the first free slot. For n = 3 its vertices are 6 and 7 and its
        // colours start at byte 24.
        const unsigned int n = _pointCount;
        _points[n] = _head;
        _pointStates[n] = 1.0f;
        for (unsigned int side = 0; side < 2; ++side) {
            _colors[n * 8 + side * 4] = _displayedColor.r;
            _colors[n * 8 + side * 4 + 1] = _displayedColor.g;
            _colors[n * 8 + side * 4 + 2] = _displayedColor.b;
            _colors[n * 8 + side * 4 + 3] = 255;
        }
        const float half = _stroke * 0.5f;
        // The axis is used at its given length, so only a unit axis makes the ribbon exactly one
        // stroke wide. A stroke of 10 along (0, 1, 0) puts the edges 5 above and 5 below the head.
        const Vec3 offset(_sweepAxis.x * half, _sweepAxis.y * half, _sweepAxis.z * half);
        _vertices[n * 2] = Vec3(_head.x + offset.x, _head.y + offset.y, _head.z + offset.z);
        _vertices[n * 2 + 1] = Vec3(_head.x - offset.x, _head.y - offset.y, _head.z - offset.z);
        ++_pointCount;
    }

    // Texture coordinates run along the ribbon; rewritten only when the count changes.
    if (_pointCount > 0 && _pointCount != _previousPointCount) {
        // Four points get 0, 0.25, 0.5 and 0.75, so the newest point stops one step short of 1.
        const float texDelta = 1.0f / static_cast<float>(_pointCount);
        for (unsigned int i = 0; i < _pointCount; ++i) {
            _texCoords[i * 2] = Tex2F(0.0f, texDelta * static_cast<float>(i));
            _texCoords[i * 2 + 1] = Tex2F(1.0f, texDelta * static_cast<float>(i));
        }
        _previousPointCount = _pointCount;
    }
}

void MotionStreak3D::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // A ribbon needs two points; one without texture has nothing to show.
    if (_pointCount < 2 || !_texture)
        return;
    _customCommand.init(_globalZOrder, transform, flags);
    // The transform is captured by value, since the caller's reference may be gone when the
    // command runs.
    _customCommand.func = [this, renderer, transform] { onDraw(renderer, transform); };
    renderer->addCommand(&_customCommand);
}

void MotionStreak3D::onDraw(Renderer* renderer, const Mat4& transform) {
    // Tested again because reset or setTexture may have been called after draw queued the command.
    if (!_glProgramState || _pointCount < 2 || !_texture)
        return;
    GLProgram* program = _glProgramState->getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    GL::bindTexture2D(_texture->getName());

    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // Repeats the two direct GL changes in the default state block, so that its record agrees with
    // them.
    if (RenderState::StateBlock* recorded = RenderState::StateBlock::getDefault()) {
        recorded->setCullFace(false);
        recorded->setDepthTest(true);
    }

    // With no buffer bound, GL takes the pointers below as client memory addresses; otherwise it
    // would read them as offsets into the buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices.get());
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoords.get());
    // GL_TRUE scales the colour bytes from 0..255 to 0..1.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colors.get());
    // Ten points make 20 vertices, which the strip turns into 18 triangles.
    const auto count = static_cast<GLsizei>(_pointCount * 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(count);
}

} // namespace gx
