/*
 * Writes live particles as textured quads for a batch buffer of the effect. bind() reserves room
 * for the whole pool, bindBuffer() then settles the material and the memory to write to, and
 * draw() refills that memory from the front at each visit. A null _buffer or _vertices, left by a
 * failure in either binding step, keeps the layer from drawing. Positions and colours are written
 * at each draw, while texture coordinates may be left from earlier ones.
 */
#include "game/fx/ParticleRendererPanel.h"

#include <algorithm>
#include <cmath>

#include "game/fx/BatchRenderer.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/EffectMaterial.h"
#include "game/fx/FxEffect.h"
#include "game/fx/MotionState.h"
#include "game/fx/Particle.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/ParticleLayer.h"
#include "math/Mat4.h"

namespace gx {
namespace fx {

namespace {

// m × (x, y, z, 1), the fourth component dropped.
inline Vec3 panelPoint(const float* m, float x, float y, float z) {
    return Vec3(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                m[2] * x + m[6] * y + m[10] * z + m[14]);
}

// Gives origin + s * axisU + u * axisV: origin (0.5, 0) with axes (0.5, 0) and (0, 1) sends (1, 1)
// to (1, 1).
inline Vec2 cornerOf(const TexCoordTransform& t, float s, float u) {
    return Vec2(t.origin.x + s * t.axisU.x + u * t.axisV.x, t.origin.y + s * t.axisU.y + u * t.axisV.y);
}

inline Vec3 crossOf(const Vec3& a, const Vec3& b) {
    Vec3 out;
    Vec3::cross(a, b, &out);
    return out;
}

} // namespace

ParticleRendererPanel::ParticleRendererPanel() {
    _main.reset();
    _mask.reset();
}

void ParticleRendererPanel::bind() {
    FxEffect* effect = _owner->getEffect();
    const ParticleLayerArchetype* layer = _owner->getParticleLayerArchetype();
    const ParticleArchetype* archetype = getArchetype();
    if (effect == nullptr || layer == nullptr || archetype == nullptr)
        return;
    _buffer = effect->getBatchRenderer()->getBuffer<BatchBufferPosTexColor>(layer->material.vboType);
    if (_buffer == nullptr)
        return;
    // Crossed particles take two quads each: a pool of 50 reserves 100. A negative pool size
    // counts as 0.
    const int crossed = archetype->particleKind == static_cast<int>(ParticleKind::CrossedQuads) ? 2 : 1;
    _reservedQuads = std::max(archetype->poolSize, 0) * crossed;
    if (!_buffer->reserveQuads(_reservedQuads, _firstQuad)) {
        _buffer = nullptr;
        _reservedQuads = 0;
    }
}

void ParticleRendererPanel::bindBuffer() {
    if (_buffer == nullptr)
        return;
    const EffectMaterial& material = _owner->getParticleLayerArchetype()->material;
    // Another material under the same key: this layer does not draw.
    if (!_buffer->setMaterial(&material)) {
        _buffer = nullptr;
        _vertices = nullptr;
        return;
    }
    // An exclusive buffer is written in place. A shared one gets its quads through appendQuads()
    // at each draw, so they are put together in _ownQuads first; that vector must not be resized
    // afterwards, because _vertices points into it.
    if (_buffer->isExclusive()) {
        _vertices = _buffer->quadAt(_firstQuad * 4);
    } else {
        _ownQuads.assign(static_cast<std::size_t>(_reservedQuads), EffectQuad());
        _vertices = _ownQuads.empty() ? nullptr : _ownQuads[0].corners;
    }
    if (_vertices == nullptr) {
        _buffer = nullptr;
        return;
    }
    _main.setUpMain(material, nullptr);
    _mask.setUpMask(material, nullptr);
    // Needs both mappings set up above, since it writes their corners into the quads.
    writeAllQuads();
}

// The material's colour and the untouched corner mappings in every reserved quad: what a
// particle keeps when nothing changes them later.
void ParticleRendererPanel::writeAllQuads() {
    const EffectMaterial& material = _owner->getParticleLayerArchetype()->material;
    const Vec2 main[4] = {cornerOf(_main, 0, 0), cornerOf(_main, 1, 0), cornerOf(_main, 0, 1),
                          cornerOf(_main, 1, 1)};
    const Vec2 mask[4] = {cornerOf(_mask, 0, 0), cornerOf(_mask, 1, 0), cornerOf(_mask, 0, 1),
                          cornerOf(_mask, 1, 1)};
    for (int q = 0; q < _reservedQuads; ++q) {
        EffectVertex* quad = _vertices + q * 4;
        for (int corner = 0; corner < 4; ++corner) {
            quad[corner].color = material.color;
            quad[corner].texCoord = main[corner];
            quad[corner].maskTexCoord = mask[corner];
        }
    }
}

void ParticleRendererPanel::update(float dt) {
    // A visit can run several steps before its draw; their sum scrolls the texture in one go.
    _accumulated += dt;
}

void ParticleRendererPanel::draw(Renderer* /*renderer*/, const Mat4& transform, std::uint32_t /*flags*/) {
    if (_buffer == nullptr || _vertices == nullptr)
        return;
    const int live = _owner->getLiveCount();
    if (live == 0) {
        _writtenQuads = 0;
        // The exclusive buffer would otherwise keep the count of the last draw; a shared one
        // simply gets nothing appended.
        if (_buffer->isExclusive())
            _buffer->setQuadDrawCount(0);
        return;
    }
    const ParticleArchetype& archetype = *getArchetype();
    const EffectMaterial& material = _owner->getParticleLayerArchetype()->material;
    MotionState& state = _owner->getMotionState();

    if (state.textureChanged) {
        state.textureChanged = false;
        _main.setUpMain(material, &state);
        // Nothing in this method clears the flag again. Quads not used in this draw still hold the
        // old mapping and must get the new one when a later draw reaches them.
        _texCoordsChanged = true;
    }
    if (_main.scrolling && _accumulated > 0.0f) {
        _main.advance(_accumulated);
        _texCoordsChanged = true;
    }
    if (state.maskChanged) {
        state.maskChanged = false;
        _mask.setUpMask(material, &state);
        _maskCoordsChanged = true;
    }
    const Vec2 main[4] = {cornerOf(_main, 0, 0), cornerOf(_main, 1, 0), cornerOf(_main, 0, 1),
                          cornerOf(_main, 1, 1)};
    const Vec2 mask[4] = {cornerOf(_mask, 0, 0), cornerOf(_mask, 1, 0), cornerOf(_mask, 0, 1),
                          cornerOf(_mask, 1, 1)};

    const int face = archetype.faceDirection;
    const bool crossed = archetype.particleKind == static_cast<int>(ParticleKind::CrossedQuads);
    const bool rotates =
        archetype.useAutoRotation && face != FaceDirection::Billboard && face != FaceDirection::AlongVelocity;
    const float layerAlpha = std::max(0.0f, material.alpha + state.alphaOffset);
    const Vec3 tint(material.colorOffset.x * material.bright, material.colorOffset.y * material.bright,
                    material.colorOffset.z * material.bright);
    Vec3 billboardScale;
    // Billboards ignore the rotation in transform, so its scale has to be taken out separately and
    // applied to the half sizes.
    if (face == FaceDirection::Billboard)
        transform.decompose(&billboardScale, nullptr, nullptr);

    const std::vector<Particle>& particles = _owner->getParticles();
    int q = 0;
    // q trails i because faint particles take no quad: with three live and the second at alpha
    // 0.005, records 0 and 2 fill quads 0 and 1. The written quads thus have no gaps, and one
    // count describes them.
    for (int i = 0; i < live && q < _reservedQuads; ++i) {
        const Particle& p = particles[static_cast<std::size_t>(i)];
        const float a = p.alpha * layerAlpha;
        if (a < 0.01f)
            continue;
        // The colour is multiplied by alpha here: tint 0.8, alpha 0.5 and particle red 1 give 0.4.
        const Vec4 colour(tint.x * a * p.colour.x, tint.y * a * p.colour.y, tint.z * a * p.colour.z, a);

        Mat4 local;
        if (rotates)
            Mat4::createRotation(p.rotationAxis, -p.angle, &local);
        // Set directly, so the particle's turn does not swing it around the origin.
        local.m[12] = p.position.x;
        local.m[13] = p.position.y;
        local.m[14] = p.position.z;
        Mat4 m;
        Mat4::multiply(transform, local, &m);

        float hw = p.size * p.shape.x / 2.0f;
        float hh = p.size * p.shape.y / 2.0f;
        EffectVertex* v = _vertices + q * 4;
        bool second = false;
        if (face == FaceDirection::AlongVelocity) {
            Vec3 dir = p.velocity;
            // Straight up or down the usual up vector would be parallel to the motion.
            const Vec3 reference = std::fabs(dir.x) + std::fabs(dir.z) >= 1e-6f ? Vec3(0.0f, 1.0f, 0.0f)
                                                                                : Vec3(0.0f, 0.0f, -1.0f);
            // For velocity (1, 0, 0) side is (0, 0, 1) and third is (0, -1, 0), so the quad's
            // height lies along the motion and its width along z.
            Vec3 side = crossOf(dir, reference);
            Vec3 third = crossOf(dir, side);
            dir.normalize();
            side.normalize();
            third.normalize();
            // Columns side, motion, third; no translation.
            Mat4 basis;
            const Vec3 columns[3] = {side, dir, third};
            for (int c = 0; c < 3; ++c) {
                basis.m[c * 4] = columns[c].x;
                basis.m[c * 4 + 1] = columns[c].y;
                basis.m[c * 4 + 2] = columns[c].z;
            }
            Mat4::multiply(m, basis, &m);
            v[0].position = panelPoint(m.m, -hw, -hh, 0.0f);
            v[1].position = panelPoint(m.m, -hw, hh, 0.0f);
            v[2].position = panelPoint(m.m, hw, -hh, 0.0f);
            v[3].position = panelPoint(m.m, hw, hh, 0.0f);
            second = crossed;
        } else if (face == FaceDirection::Billboard) {
            hw *= billboardScale.x;
            hh *= billboardScale.y;
            const Vec3 at(m.m[12], m.m[13], m.m[14]);
            float c = 1.0f, s = 0.0f;
            if (archetype.useAutoRotation) {
                c = std::cos(p.angle);
                s = std::sin(p.angle);
            }
            // The corners turn in the x-y plane and share the centre's z, whatever the layer's
            // rotation. second stays false here, so a billboard takes one quad even when the kind
            // is crossed.
            const float xs[4] = {-hw, hw, -hw, hw};
            const float ys[4] = {-hh, -hh, hh, hh};
            for (int k = 0; k < 4; ++k)
                v[k].position = Vec3(at.x + xs[k] * c - ys[k] * s, at.y + xs[k] * s + ys[k] * c, at.z);
        } else if (crossed) {
            // Upright in the particle's x-y plane; the second quad below stands in its y-z plane,
            // and the two cross along y.
            v[0].position = panelPoint(m.m, hw, -hh, 0.0f);
            v[1].position = panelPoint(m.m, hw, hh, 0.0f);
            v[2].position = panelPoint(m.m, -hw, -hh, 0.0f);
            v[3].position = panelPoint(m.m, -hw, hh, 0.0f);
            second = true;
        } else {
            // Lies flat in the particle's x-z plane.
            v[0].position = panelPoint(m.m, -hw, 0.0f, hh);
            v[1].position = panelPoint(m.m, hw, 0.0f, hh);
            v[2].position = panelPoint(m.m, -hw, 0.0f, -hh);
            v[3].position = panelPoint(m.m, hw, 0.0f, -hh);
        }

        for (int k = 0; k < 4; ++k)
            v[k].color = colour;
        // The particle's own frame goes through _main, so a scrolled or changed mapping applies to
        // it too. It is rewritten at each draw because quads change hands as particles die.
        // Without frames, the coordinates from writeAllQuads() hold until the mapping changes.
        if (archetype.useUvStep) {
            v[0].texCoord = cornerOf(_main, p.uMin, p.vMin);
            v[1].texCoord = cornerOf(_main, p.uMax, p.vMin);
            v[2].texCoord = cornerOf(_main, p.uMin, p.vMax);
            v[3].texCoord = cornerOf(_main, p.uMax, p.vMax);
        } else if (_texCoordsChanged) {
            for (int k = 0; k < 4; ++k)
                v[k].texCoord = main[k];
        }
        if (_maskCoordsChanged) {
            for (int k = 0; k < 4; ++k)
                v[k].maskTexCoord = mask[k];
        }

        // Shares m with the first quad, so with AlongVelocity it follows the motion as well. The
        // bound keeps the pair inside the reserved room.
        if (second && q + 1 < _reservedQuads) {
            EffectVertex* w = v + 4;
            w[0].position = panelPoint(m.m, 0.0f, -hh, -hw);
            w[1].position = panelPoint(m.m, 0.0f, hh, -hw);
            w[2].position = panelPoint(m.m, 0.0f, -hh, hw);
            w[3].position = panelPoint(m.m, 0.0f, hh, hw);
            for (int k = 0; k < 4; ++k) {
                w[k].color = v[k].color;
                w[k].texCoord = v[k].texCoord;
                w[k].maskTexCoord = v[k].maskTexCoord;
            }
            q += 2;
        } else {
            q += 1;
        }
    }

    _writtenQuads = q;
    if (_buffer->isExclusive()) {
        _buffer->markDirty();
        _buffer->setQuadDrawCount(q);
    } else if (q > 0) {
        _buffer->appendQuads(_ownQuads.data(), q);
    }
    // Cleared after use so the same time does not scroll the texture twice; the early return for
    // no live particles keeps it for a later draw.
    _accumulated = 0.0f;
}

} // namespace fx
} // namespace gx
