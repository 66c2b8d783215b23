/*
 * Cuts a sprite's quad down to the part a percentage calls for, working in the unit square and
 * mapping points to positions and texture coordinates through setVertex. A changed percentage, or
 * a new sprite while vertices exist, runs updateProgress, which fills _vertexData by type; draw
 * queues a command whose callback sends that array to OpenGL. Without an array nothing is drawn,
 * which is the state after init and after a change of type or direction. The array's length and
 * order depend on type and direction together, so onDraw must pick primitives that match what
 * updateRadial or updateBar wrote.
 */
#include "2d/ProgressTimer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <new>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace gx {

namespace {

constexpr float kTwoPi = 6.2831855f;
// Corners of the unit square as bit pairs (x, y): 11 10 00 01.
constexpr unsigned kCornerBits = 0x4B;

float clamp01(float value) {
    return std::min(std::max(value, 0.0f), 1.0f);
}

Vec2 blend(const Vec2& min, const Vec2& max, const Vec2& alpha) {
    return Vec2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new (std::nothrow) ProgressTimer();
    if (timer && timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

ProgressTimer::ProgressTimer() = default;

ProgressTimer::~ProgressTimer() = default;

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite) {
        log("ProgressTimer: a progress timer needs a sprite");
        return false;
    }
    // On a second init this may still rebuild vertices from the old sprite, which the next call
    // drops; after that _type and _reverseDirection can be assigned without their setters.
    setPercentage(0.0f);
    freeVertexData();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _type = Type::RADIAL;
    _reverseDirection = false;
    setMidpoint(Vec2(0.5f, 0.5f));
    setBarChangeRate(Vec2(1.0f, 1.0f));
    return setSprite(sprite);
}

bool ProgressTimer::setSprite(Sprite* sprite) {
    if (!sprite) {
        log("ProgressTimer: setSprite without a sprite is ignored");
        return false;
    }
    if (_sprite.get() == sprite)
        return true;
    if (holdWouldCloseLoop(this, sprite)) {
        log("ProgressTimer::setSprite: the sprite holds the progress timer, a cycle");
        return false;
    }
    if (!mayHoldPart(sprite, "ProgressTimer::setSprite"))
        return false;
    _sprite.reset(sprite);
    setContentSize(sprite->getContentSize());
    if (_vertexData) {
        // The old array must go first: with an unchanged vertex count updateRadial rewrites just
        // the last vertex, and the rest would keep the old sprite's positions and texture
        // coordinates.
        freeVertexData();
        updateProgress();
    }
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", sprite->getTexture()));
    return true;
}

void ProgressTimer::listHolds(std::vector<const Ref*>& holds) const {
    Node::listHolds(holds);
    if (_sprite)
        holds.push_back(_sprite.get());
}

void ProgressTimer::setPercentage(float percentage) {
    if (_percentage == percentage)
        return;
    _percentage = std::min(std::max(percentage, 0.0f), 100.0f);
    updateProgress();
}

void ProgressTimer::setType(Type type) {
    if (type == _type)
        return;
    // updateBar allocates only when there is no array, so a fan of 3 vertices left in place would
    // be overrun by the bar's 4.
    freeVertexData();
    _type = type;
}

void ProgressTimer::setReverseDirection(bool reverse) {
    if (reverse == _reverseDirection)
        return;
    _reverseDirection = reverse;
    // A bar needs 4 vertices forwards and 8 reversed, and a radial sweep meets the corners in
    // another order, so the old array cannot be reused.
    freeVertexData();
}

void ProgressTimer::setMidpoint(const Vec2& point) {
    _midpoint = Vec2(clamp01(point.x), clamp01(point.y));
}

void ProgressTimer::setColor(const Color3B& color) {
    if (!_sprite)
        return;
    _sprite->setColor(color);
    updateColor();
}

const Color3B& ProgressTimer::getColor() const {
    return _sprite ? _sprite->getColor() : Node::getColor();
}

void ProgressTimer::setOpacity(std::uint8_t opacity) {
    if (!_sprite)
        return;
    _sprite->setOpacity(opacity);
    updateColor();
}

std::uint8_t ProgressTimer::getOpacity() const {
    return _sprite ? _sprite->getOpacity() : Node::getOpacity();
}

void ProgressTimer::updateColor() {
    if (!_sprite || !_vertexData)
        return;
    // One corner's colour serves for the whole shape, so a sprite with differing corner colours
    // shows just its top-left one.
    const Color4B color = _sprite->getQuad().tl.colors;
    for (int i = 0; i < _vertexDataCount; ++i)
        _vertexData[i].colors = color;
}

void ProgressTimer::freeVertexData() {
    _vertexData.reset();
    _vertexDataCount = 0;
}

void ProgressTimer::allocateVertexData(int count) {
    _vertexData.reset(new V2F_C4B_T2F[static_cast<std::size_t>(count)]);
    _vertexDataCount = count;
}

Vec2 ProgressTimer::boundaryTexCoord(int index) const {
    if (index < 0 || index >= 4)
        return Vec2(0.0f, 0.0f);
    // Forwards, index 1 reads x from bit 3 and y from bit 2 of 0x4B, giving (1, 0); reversed it
    // reads bits 5 and 4, giving (0, 0).
    const int xBit = _reverseDirection ? 7 - 2 * index : 2 * index + 1;
    const int yBit = _reverseDirection ? 6 - 2 * index : 2 * index;
    return Vec2(static_cast<float>((kCornerBits >> xBit) & 1u),
                static_cast<float>((kCornerBits >> yBit) & 1u));
}

Tex2F ProgressTimer::textureCoordFromAlphaPoint(Vec2 alpha) const {
    if (!_sprite)
        return Tex2F(0.0f, 0.0f);
    const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
    // A rotated frame lies on its side in the texture.
    if (_sprite->isTextureRectRotated())
        std::swap(alpha.x, alpha.y);
    const Vec2 coord = blend(Vec2(quad.bl.texCoords.u, quad.bl.texCoords.v),
                             Vec2(quad.tr.texCoords.u, quad.tr.texCoords.v), alpha);
    return Tex2F(coord.x, coord.y);
}

Vec2 ProgressTimer::vertexFromAlphaPoint(const Vec2& alpha) const {
    if (!_sprite)
        return Vec2(0.0f, 0.0f);
    const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
    return blend(Vec2(quad.bl.vertices.x, quad.bl.vertices.y), Vec2(quad.tr.vertices.x, quad.tr.vertices.y),
                 alpha);
}

// Leaves the colours alone: updateColor fills them, so it has to run after each allocation and
// before drawing.
void ProgressTimer::setVertex(int index, const Vec2& alpha) {
    _vertexData[index].texCoords = textureCoordFromAlphaPoint(alpha);
    _vertexData[index].vertices = vertexFromAlphaPoint(alpha);
}

void ProgressTimer::updateProgress() {
    switch (_type) {
    case Type::RADIAL:
        updateRadial();
        break;
    case Type::BAR:
        updateBar();
        break;
    }
}

// Casts a ray from the midpoint at the sweep's angle, finds the edge of the unit square it leaves
// through, and builds a fan of midpoint, top start, the corners passed and the hit. At 25 percent
// forwards with midpoint (0.5, 0.5) the ray points right, pass i = 1 meets the right edge at t =
// 1, and the fan is (0.5, 0.5), (0.5, 1), (1, 1), (1, 0.5).
void ProgressTimer::updateRadial() {
    if (!_sprite)
        return;
    const float alpha = _percentage / 100.0f;
    // Turning the top counter-clockwise by the rest of the circle sweeps clockwise by alpha.
    const float angle = kTwoPi * (_reverseDirection ? alpha : 1.0f - alpha);
    const Vec2 topMid(_midpoint.x, 1.0f);
    const Vec2 percentagePt = topMid.rotateByAngle(_midpoint, angle);

    int index = 0;
    Vec2 hit;
    // At both ends the ray points at the split in the top edge, where either half could win, so
    // the result is fixed: 0 gives a fan without area, 1 passes all four corners.
    if (alpha == 0.0f) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1.0f) {
        hit = topMid;
        index = 4;
    } else {
        float minT = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            Vec2 edgeA = boundaryTexCoord(i % 4);
            Vec2 edgeB = boundaryTexCoord((i + 3) % 4);
            // The top edge is split at the start of the sweep: the first pass takes the
            // part the sweep leaves, the last the part it comes back over. In either
            // direction the split is at the midpoint's x.
            if (i == 0)
                edgeB = topMid;
            else if (i == 4)
                edgeA = topMid;
            float s = 0.0f;
            float t = 0.0f;
            if (!Vec2::isLineIntersect(edgeA, edgeB, _midpoint, percentagePt, &s, &t))
                continue;
            // Both halves of the top edge lie on one line, so t cannot tell them apart and s must
            // fall within the half.
            if ((i == 0 || i == 4) && !(s >= 0.0f && s <= 1.0f))
                continue;
            // A negative t lies behind the midpoint. The full edges need no check of s: from
            // inside the square, the nearest edge line ahead is the one the ray leaves through.
            if (t >= 0.0f && t < minT) {
                minT = t;
                index = i;
            }
        }
        hit = _midpoint + (percentagePt - _midpoint) * minT;
    }

    const int count = index + 3;
    const bool fresh = count != _vertexDataCount || !_vertexData;
    if (fresh)
        allocateVertexData(count);
    updateColor();
    if (fresh) {
        setVertex(0, _midpoint);
        setVertex(1, topMid);
        for (int i = 0; i < index; ++i)
            setVertex(i + 2, boundaryTexCoord(i));
    }
    setVertex(count - 1, hit);
}

void ProgressTimer::updateBar() {
    if (!_sprite)
        return;
    const float alpha = _percentage / 100.0f;
    // Half the band's size per axis. Rate (1, 0) at 40 percent gives (0.2, 0.5); with midpoint (0,
    // 0.5) x runs from -0.2 to 0.2 and is pushed to 0..0.4, so the bar fills from the left, while
    // y stays 0..1.
    const Vec2 offset = (Vec2(1.0f, 1.0f) - _barChangeRate + _barChangeRate * alpha) * 0.5f;
    Vec2 min = _midpoint - offset;
    Vec2 max = _midpoint + offset;
    // A band that runs over an edge is pushed back inside, x first, then y.
    const auto pushInside = [](float& low, float& high) {
        if (low < 0.0f) {
            high += -low;
            low = 0.0f;
        }
        if (high > 1.0f) {
            low -= high - 1.0f;
            high = 1.0f;
        }
    };
    pushInside(min.x, max.x);
    pushInside(min.y, max.y);

    if (!_reverseDirection) {
        if (!_vertexData)
            allocateVertexData(4);
        setVertex(0, Vec2(min.x, max.y));
        setVertex(1, Vec2(min.x, min.y));
        setVertex(2, Vec2(max.x, max.y));
        setVertex(3, Vec2(max.x, min.y));
    } else if (min.x > 0.0f || max.x < 1.0f) {
        // Reversed, the bar is what lies outside the band: left and right of it. The outer
        // corners never move, unless the other layout overwrote them.
        if (!_vertexData || _barOutsideIsAboveAndBelow) {
            // freeVertexData does not reset the flag, so a missing array must also lead to writing
            // the outer corners.
            if (!_vertexData)
                allocateVertexData(8);
            setVertex(0, Vec2(0.0f, 1.0f));
            setVertex(1, Vec2(0.0f, 0.0f));
            setVertex(6, Vec2(1.0f, 1.0f));
            setVertex(7, Vec2(1.0f, 0.0f));
            _barOutsideIsAboveAndBelow = false;
        }
        // Two strips of four: 0 to 3 left of the band, 4 to 7 right of it. A band from 0.25 to
        // 0.75 leaves 0..0.25 and 0.75..1.
        setVertex(2, Vec2(min.x, max.y));
        setVertex(3, Vec2(min.x, min.y));
        setVertex(4, Vec2(max.x, max.y));
        setVertex(5, Vec2(max.x, min.y));
    } else {
        // A band as wide as the sprite (a bar that changes only in y) has nothing left and
        // right of it: its outside lies below and above, in the same two strips.
        if (!_vertexData)
            allocateVertexData(8);
        // All eight are rewritten, so it does not matter which layout the array held. At 100
        // percent the band is the whole square and both strips have no height.
        setVertex(0, Vec2(0.0f, min.y));
        setVertex(1, Vec2(0.0f, 0.0f));
        setVertex(2, Vec2(1.0f, min.y));
        setVertex(3, Vec2(1.0f, 0.0f));
        setVertex(4, Vec2(0.0f, 1.0f));
        setVertex(5, Vec2(0.0f, max.y));
        setVertex(6, Vec2(1.0f, 1.0f));
        setVertex(7, Vec2(1.0f, max.y));
        _barOutsideIsAboveAndBelow = true;
    }
    updateColor();
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!_vertexData || !_sprite)
        return;
    _customCommand.init(_globalZOrder, transform, flags);
    // Captured by value, the transform stays valid for the callback whatever happens to the
    // caller's matrix.
    _customCommand.func = [this, renderer, transform] { onDraw(renderer, transform); };
    renderer->addCommand(&_customCommand);
}

void ProgressTimer::onDraw(Renderer* renderer, const Mat4& transform) {
    if (!_glProgramState || !_vertexData || !_sprite)
        return;
    GLProgram* program = _glProgramState->getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);
    const BlendFunc& blendFunc = _sprite->getBlendFunc();
    GL::blendFunc(blendFunc.src, blendFunc.dst);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GL::bindTexture2DWithAlpha(_sprite->getTexture());

    // With no buffer bound, the pointers below are addresses in client memory; with one bound they
    // would be offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const char*>(_vertexData.get());
    constexpr GLsizei stride = sizeof(V2F_C4B_T2F);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V2F_C4B_T2F, vertices));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(V2F_C4B_T2F, colors));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V2F_C4B_T2F, texCoords));

    int batches = 0;
    if (_type == Type::RADIAL) {
        glDrawArrays(GL_TRIANGLE_FAN, 0, _vertexDataCount);
        batches = 1;
    } else if (!_reverseDirection) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount);
        batches = 1;
    } else {
        // Two draws keep the strips apart, since a single one would add triangles joining them.
        // Half of 8 is 4, which is also where the second strip starts.
        const int half = _vertexDataCount / 2;
        glDrawArrays(GL_TRIANGLE_STRIP, 0, half);
        glDrawArrays(GL_TRIANGLE_STRIP, 4, half);
        batches = 2;
    }
    renderer->addDrawnBatches(batches);
    renderer->addDrawnVertices(_vertexDataCount);
}

} // namespace gx
