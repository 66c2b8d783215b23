/*
 * Keeps a chain of point pairs in the space node's coordinates and draws it as one triangle strip.
 * A visit updates the fade, samples the target's two edge points, moves the chain and then lets
 * Node::visit reach draw, which queues a command. The GL work happens later in onDraw, which reads
 * the vertex arrays as they stand then. Target and space node must both be set and alive, or the
 * visit draws nothing. Trail and fade advance by visits, not by elapsed time.
 */
#include "game/skin/TrailRibbon.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {
// init divides by _segments - 1, so at least two segments are needed; this minimum guarantees it.
constexpr int kTrailMinSegments = 5;
// At or below this factor the pairs shift one step a frame instead of easing.
constexpr float kTrailShiftFactor = 0.01f;
const char* const kTrailProgram = "ShaderPositionTexture_uColor";
const char* const kTrailAlphaProgram = "SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_U_COLOR";

gx::Vec3 weighted(const gx::Vec3& a, float wa, const gx::Vec3& b, float wb) {
    return gx::Vec3(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb);
}
} // namespace

TrailRibbon* TrailRibbon::create(int segments) {
    return gx::createAutoreleased<TrailRibbon>(segments);
}

TrailRibbon::~TrailRibbon() {
    if (_texture != nullptr)
        _texture->release();
}

bool TrailRibbon::init(int segments) {
    // Every pair is walked each frame and drawn in one call: a ribbon longer than the cap is
    // a mistake, not a longer ribbon.
    if (!gx::withinCap("TrailRibbon", "segments", segments, gx::SizeCaps::kTrailSegments))
        return false;
    _segments = std::max(segments, kTrailMinSegments);
    const std::size_t vertices = static_cast<std::size_t>(_segments) * 2 + 2;
    _positions.assign(vertices, gx::Vec3());
    _texCoords.assign(vertices * 2, 0.0f);
    setGLProgramState(gx::GLProgramState::getOrCreateWithGLProgramName(kTrailProgram));
    // U is 0 on the A side and 1 on the B side; V runs from 0 at the head to 1 at the tail, so 5
    // segments give 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i < _segments; ++i) {
        const float v = static_cast<float>(i) / static_cast<float>(_segments - 1);
        _texCoords[i * 4 + 0] = 0.0f;
        _texCoords[i * 4 + 1] = v;
        _texCoords[i * 4 + 2] = 1.0f;
        _texCoords[i * 4 + 3] = v;
    }
    return true;
}

// The same target again keeps its trail; another object, even one at a dead target's
// address, starts a new one.
void TrailRibbon::setTarget(gx::Node* node, float a, float b) {
    if (!_target.isSetTo(node)) {
        _started = false;
        _target.reset(node);
    }
    _edgeA = gx::Vec3(a, 0.0f, 0.0f);
    _edgeB = gx::Vec3(b, 0.0f, 0.0f);
}

// Stored pairs are not converted to the new space; reset() makes the next visit start the trail
// afresh.
void TrailRibbon::setSpaceNode(gx::Node* node) {
    _space.reset(node);
}

void TrailRibbon::setTexture(const std::string& path) {
    setTexture(gx::Director::getInstance()->getTextureCache()->addImage(path));
}

void TrailRibbon::setTexture(gx::Texture2D* texture) {
    if (texture == _texture)
        return;
    if (texture != nullptr)
        texture->retain();
    if (_texture != nullptr)
        _texture->release();
    _texture = texture;
    // A texture with a separate alpha texture gets a program of its own. The call below also
    // replaces a program state set from outside.
    const bool separateAlpha = texture != nullptr && texture->getAlphaTextureName() != 0;
    setGLProgramState(
        gx::GLProgramState::getOrCreateWithGLProgramName(separateAlpha ? kTrailAlphaProgram : kTrailProgram));
}

void TrailRibbon::setFollowFactor(float factor) {
    _followFactor = std::min(std::max(factor, 0.0f), 1.0f);
}

void TrailRibbon::sample(gx::Node* target, gx::Node* space) {
    const gx::Mat4 toSpace = target->getNodeToParentTransform(space);
    gx::Vec3 a;
    gx::Vec3 b;
    toSpace.transformVector(_edgeA.x, _edgeA.y, _edgeA.z, 1.0f, &a);
    toSpace.transformVector(_edgeB.x, _edgeB.y, _edgeB.z, 1.0f, &b);

    if (!_started) {
        _started = true;
        for (int i = 0; i < _segments; ++i) {
            _positions[2 * i] = a;
            _positions[2 * i + 1] = b;
        }
    } else if (_followFactor > kTrailShiftFactor) {
        _positions[0] = a;
        _positions[1] = b;
        // Going upwards, a pair eases toward the already moved pair before it, so the head's
        // motion reaches the whole chain in one visit. With a factor of 0.5, five pairs resting at
        // 0 whose head jumps to 8 become 8, 4, 2, 1 and 0.5.
        const float keep = 1.0f - _followFactor;
        for (int i = 2; i < 2 * _segments; ++i)
            _positions[i] = weighted(_positions[i - 2], _followFactor, _positions[i], keep);
    } else {
        // Going downwards reads a pair before it is overwritten; upwards would copy the old head
        // along the whole chain.
        for (int i = 2 * _segments - 1; i >= 2; --i)
            _positions[i] = _positions[i - 2];
        _positions[0] = a;
        _positions[1] = b;
    }
}

void TrailRibbon::visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) {
    // Once faded out, the ribbon and its children are skipped until following resumes.
    if (!_following && _fadeCount >= _segments)
        return;
    gx::Node* target = _target.get();
    gx::Node* space = _space.get();
    if (target == nullptr || space == nullptr)
        return;
    if (_following) {
        _fadeCount = 0;
        setOpacity(255);
    } else if (_fadeCount < _segments) {
        // With 5 segments the opacity goes 204, 153, 102, 51, 0. The target is still sampled
        // meanwhile, so the fading ribbon keeps moving.
        ++_fadeCount;
        setOpacity(static_cast<std::uint8_t>(255 - _fadeCount * 255 / _segments));
    }
    sample(target, space);

    if (space == getParent()) {
        gx::Node::visit(renderer, parentTransform, parentFlags);
    } else {
        // Drawn in the space node's coordinates wherever the ribbon sits in the scene.
        gx::Node::visit(renderer, space->getNodeToWorldTransform(), gx::Node::FLAGS_TRANSFORM_DIRTY);
    }
}

void TrailRibbon::draw(gx::Renderer* renderer, const gx::Mat4& transform, std::uint32_t flags) {
    _command.init(_globalZOrder, transform, flags);
    // The command runs after this call returns: the transform is captured by value but the ribbon
    // by pointer, so the ribbon must still exist when the renderer gets to it.
    _command.func = [this, renderer, transform] { onDraw(renderer, transform); };
    renderer->addCommand(&_command);
}

void TrailRibbon::onDraw(gx::Renderer* renderer, const gx::Mat4& transform) {
    if (_glProgramState == nullptr)
        return;
    _glProgramState->apply(transform);
    gx::GLProgram* program = _glProgramState->getGLProgram();
    const int colorLocation = program->getUniformLocation("u_color");
    if (colorLocation >= 0) {
        // Colour is multiplied by alpha to suit the premultiplied default blend: full red at
        // opacity 51 gives (0.2, 0, 0, 0.2).
        const float alpha = _displayedOpacity / 255.0f;
        program->setUniformLocationWith4f(colorLocation, _displayedColor.r * alpha / 255.0f,
                                          _displayedColor.g * alpha / 255.0f,
                                          _displayedColor.b * alpha / 255.0f, alpha);
    }
    gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION | gx::GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    gx::GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    if (_texture != nullptr)
        gx::GL::bindTexture2DWithAlpha(_texture);

    // With no buffer bound, GL takes the pointers below as client memory rather than as offsets
    // into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(gx::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _positions.data());
    glVertexAttribPointer(gx::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0,
                          _texCoords.data());
    // A trailing strip can twist and show either face, so culling is off for this draw and then
    // put back as it was.
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    if (culling)
        glDisable(GL_CULL_FACE);
    const auto count = static_cast<GLsizei>(_segments * 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    if (culling)
        glEnable(GL_CULL_FACE);
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(count);
}
