#include "game/fx/GeometryPlane.h"

#include <algorithm>

#include "2d/Node.h"
#include "game/fx/BatchRenderer.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/FxEffect.h"
#include "game/fx/GeometryLayer.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"

namespace gx {
namespace fx {

bool GeometryPlane::init() {
    _alpha = 1.0f;
    _time = 0.0f;
    _transformDirty = true;
    const GeometryLayerArchetype& archetype = getArchetype();
    _halfWidth = archetype.width / 2.0f;
    _halfLength = archetype.length / 2.0f;
    _towardsCamera = archetype.isTowardsCamera;
    FxEffect* effect = _owner->getEffect();
    if (effect == nullptr)
        return false;
    _buffer = effect->getBatchRenderer()->getBuffer<BatchBufferPosTexColor>(archetype.material.vboType);
    if (_buffer == nullptr || !_buffer->reserveQuads(1, _quadIndex)) {
        _buffer = nullptr;
        return false;
    }
    return true;
}

void GeometryPlane::bindBuffer() {
    if (_buffer == nullptr)
        return;
    const EffectMaterial& material = getArchetype().material;
    // Another material under the same key: this plane does not draw.
    if (!_buffer->setMaterial(&material)) {
        _buffer = nullptr;
        return;
    }
    _quad = _buffer->isExclusive() ? _buffer->quadAt(_quadIndex) : _privateQuad.corners;
    if (_quad == nullptr) {
        _buffer = nullptr;
        return;
    }
    _main.setUpMain(material, nullptr);
    _mask.setUpMask(material, nullptr);
    refreshVertices();
}

void GeometryPlane::writeTexCoords() {
    const Vec2 u = _main.axisU, v = _main.axisV, o = _main.origin;
    _quad[0].texCoord = Vec2(o.x + u.x, o.y + u.y);
    _quad[1].texCoord = o;
    _quad[2].texCoord = Vec2(o.x + u.x + v.x, o.y + u.y + v.y);
    _quad[3].texCoord = Vec2(o.x + v.x, o.y + v.y);
}

void GeometryPlane::writeMaskTexCoords() {
    const Vec2 u = _mask.axisU, v = _mask.axisV, o = _mask.origin;
    _quad[0].maskTexCoord = Vec2(o.x + u.x, o.y + u.y);
    _quad[1].maskTexCoord = o;
    _quad[2].maskTexCoord = Vec2(o.x + u.x + v.x, o.y + u.y + v.y);
    _quad[3].maskTexCoord = Vec2(o.x + v.x, o.y + v.y);
}

// The material colour with the layer's alpha offset, premultiplied.
void GeometryPlane::writeColor() {
    const EffectMaterial& material = getArchetype().material;
    _alpha = std::max(material.alpha + _owner->getMotionState().alphaOffset, 0.0f);
    const Vec4 color(material.colorOffset.x * material.bright * _alpha,
                     material.colorOffset.y * material.bright * _alpha,
                     material.colorOffset.z * material.bright * _alpha, _alpha);
    for (int corner = 0; corner < 4; ++corner)
        _quad[corner].color = color;
}

// Also takes the alpha offset the layer's motions hold now: a layer that becomes visible
// again keeps its faded colour even when the offset did not change meanwhile.
void GeometryPlane::refreshVertices() {
    if (_quad == nullptr)
        return;
    writeTexCoords();
    writeMaskTexCoords();
    writeColor();
    _pendingChange = true;
}

void GeometryPlane::draw(Renderer* /*renderer*/, const Mat4& transform, std::uint32_t flags) {
    if (_buffer == nullptr || _quad == nullptr)
        return;
    MotionState& state = _owner->getMotionState();
    bool changed = _pendingChange;
    _pendingChange = false;

    if (state.colorChanged) {
        state.colorChanged = false;
        writeColor();
        changed = true;
    }
    const bool moved = (flags & Node::FLAGS_DIRTY_MASK) != 0;
    if (_alpha < 0.01f) {
        if (moved)
            _transformDirty = true;
        // Taken at the next visible frame.
        _pendingChange = _pendingChange || changed;
        return;
    }
    if (moved || _transformDirty) {
        _transformDirty = false;
        const float halfWidth = _halfWidth;
        const float halfLength = _halfLength;
        if (_towardsCamera) {
            // Scale and place only: the quad faces the camera whatever the layer's rotation.
            Vec3 scale, translation;
            transform.decompose(&scale, nullptr, &translation);
            const float xs[4] = {-halfWidth, halfWidth, -halfWidth, halfWidth};
            const float ys[4] = {-halfLength, -halfLength, halfLength, halfLength};
            for (int corner = 0; corner < 4; ++corner)
                _quad[corner].position = Vec3(xs[corner] * scale.x + translation.x,
                                              ys[corner] * scale.y + translation.y, translation.z);
        } else {
            // The corners (∓w, 0, ±l) through the transform: its translation plus the scaled
            // x and z columns, so four points cost two column scalings.
            const float* m = transform.m;
            const Vec3 origin(m[12], m[13], m[14]);
            const Vec3 across(m[0] * halfWidth, m[1] * halfWidth, m[2] * halfWidth);
            const Vec3 along(m[8] * halfLength, m[9] * halfLength, m[10] * halfLength);
            _quad[0].position = Vec3(origin.x - across.x + along.x, origin.y - across.y + along.y,
                                     origin.z - across.z + along.z);
            _quad[1].position = Vec3(origin.x + across.x + along.x, origin.y + across.y + along.y,
                                     origin.z + across.z + along.z);
            _quad[2].position = Vec3(origin.x - across.x - along.x, origin.y - across.y - along.y,
                                     origin.z - across.z - along.z);
            _quad[3].position = Vec3(origin.x + across.x - along.x, origin.y + across.y - along.y,
                                     origin.z + across.z - along.z);
        }
        changed = true;
    }
    bool setUp = false;
    if (state.textureChanged) {
        state.textureChanged = false;
        _main.setUpMain(getArchetype().material, &state);
        setUp = true;
    }
    if (_main.scrolling && _time > 0.0f) {
        _main.advance(_time);
        writeTexCoords();
        changed = true;
    } else if (setUp) {
        writeTexCoords();
        changed = true;
    }
    if (state.maskChanged) {
        state.maskChanged = false;
        _mask.setUpMask(getArchetype().material, &state);
        writeMaskTexCoords();
        changed = true;
    }
    if (_buffer->isExclusive()) {
        if (changed)
            _buffer->markDirty();
        _buffer->setQuadDrawCount(1);
    } else {
        _buffer->appendQuads(&_privateQuad, 1);
    }
    _time = 0.0f;
}

} // namespace fx
} // namespace gx
