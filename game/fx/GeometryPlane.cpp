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

void GeometryPlane::writeTexCoords(EffectVertex* quad) const {
    const Vec2 u = _main.axisU, v = _main.axisV, o = _main.origin;
    quad[0].texCoord = Vec2(o.x + u.x, o.y + u.y);
    quad[1].texCoord = o;
    quad[2].texCoord = Vec2(o.x + u.x + v.x, o.y + u.y + v.y);
    quad[3].texCoord = Vec2(o.x + v.x, o.y + v.y);
}

void GeometryPlane::writeMaskTexCoords(EffectVertex* quad) const {
    const Vec2 u = _mask.axisU, v = _mask.axisV, o = _mask.origin;
    quad[0].maskTexCoord = Vec2(o.x + u.x, o.y + u.y);
    quad[1].maskTexCoord = o;
    quad[2].maskTexCoord = Vec2(o.x + u.x + v.x, o.y + u.y + v.y);
    quad[3].maskTexCoord = Vec2(o.x + v.x, o.y + v.y);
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
// again keeps its faded colour even when the offset did not change meanwhile. A hidden
// layer is not drawn, so a move made meanwhile is taken at its next visible draw.
void GeometryPlane::refreshVertices() {
    if (_quad == nullptr)
        return;
    _transformDirty = true;
    writeTexCoords(_quad);
    writeMaskTexCoords(_quad);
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
    // A shared buffer's quad is claimed now; while it is the one of last time, what changes
    // below goes into it as well as into the private quad, else the whole quad is copied at
    // the end. Writing in place spares a copy that would read back what was just written.
    const bool exclusive = _buffer->isExclusive();
    bool kept = false;
    EffectVertex* claimed = exclusive ? nullptr : _buffer->claimQuad(this, _claimedQuad, kept);
    const bool copyWhole = claimed != nullptr && (!kept || changed);
    EffectVertex* inPlace = copyWhole ? nullptr : claimed;

    if (moved || _transformDirty) {
        _transformDirty = false;
        const float halfWidth = _halfWidth;
        const float halfLength = _halfLength;
        // Each corner goes straight to where it is kept: staged in a local array, the
        // copies out of it would read back stores still in flight.
        auto put = [this, inPlace](int corner, const Vec3& position) {
            _quad[corner].position = position;
            if (inPlace != nullptr)
                inPlace[corner].position = position;
        };
        if (_towardsCamera) {
            // Scale and place only: the quad faces the camera whatever the layer's rotation.
            Vec3 scale, translation;
            transform.decompose(&scale, nullptr, &translation);
            const float xs[4] = {-halfWidth, halfWidth, -halfWidth, halfWidth};
            const float ys[4] = {-halfLength, -halfLength, halfLength, halfLength};
            for (int corner = 0; corner < 4; ++corner)
                put(corner, Vec3(xs[corner] * scale.x + translation.x, ys[corner] * scale.y + translation.y,
                                 translation.z));
        } else {
            // The corners (∓w, 0, ±l) through the transform: its translation plus the scaled
            // x and z columns, so four points cost two column scalings.
            const float* m = transform.m;
            const Vec3 origin(m[12], m[13], m[14]);
            const Vec3 across(m[0] * halfWidth, m[1] * halfWidth, m[2] * halfWidth);
            const Vec3 along(m[8] * halfLength, m[9] * halfLength, m[10] * halfLength);
            put(0, Vec3(origin.x - across.x + along.x, origin.y - across.y + along.y,
                        origin.z - across.z + along.z));
            put(1, Vec3(origin.x + across.x + along.x, origin.y + across.y + along.y,
                        origin.z + across.z + along.z));
            put(2, Vec3(origin.x - across.x - along.x, origin.y - across.y - along.y,
                        origin.z - across.z - along.z));
            put(3, Vec3(origin.x + across.x - along.x, origin.y + across.y - along.y,
                        origin.z + across.z - along.z));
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
        setUp = true;
    }
    if (setUp) {
        writeTexCoords(_quad);
        if (inPlace != nullptr)
            writeTexCoords(inPlace);
        changed = true;
    }
    if (state.maskChanged) {
        state.maskChanged = false;
        _mask.setUpMask(getArchetype().material, &state);
        writeMaskTexCoords(_quad);
        if (inPlace != nullptr)
            writeMaskTexCoords(inPlace);
        changed = true;
    }
    if (exclusive) {
        if (changed)
            _buffer->markDirty();
        _buffer->setQuadDrawCount(1);
    } else if (claimed != nullptr) {
        if (copyWhole)
            std::copy(_quad, _quad + 4, claimed);
        if (copyWhole || changed)
            _buffer->markDirty();
    }
    _time = 0.0f;
}

} // namespace fx
} // namespace gx
