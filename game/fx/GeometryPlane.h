#pragma once

#include "game/fx/BatchBufferPosTexColor.h"
#include "game/fx/Geometry.h"
#include "game/fx/TexCoordTransform.h"

namespace gx {
namespace fx {

// A textured rectangle of "width" by "length": in the layer's XZ plane, or facing the
// camera in the scene's XY plane at the layer's position and scale ("isTowardsCamera").
// One quad in a position/texture/colour batch buffer, written in place when the buffer is
// this plane's alone and rewritten only when something changed. In a shared buffer the
// plane keeps its quad privately and writes it into the quad it claims each frame: only the
// changes while it claims the same quad as last time, all of it when that quad moved.
class GeometryPlane : public Geometry {
public:
    bool init() override;
    void bindBuffer() override;
    void update(float dt) override { _time += dt; }
    void refreshVertices() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void onEnter() override { _transformDirty = true; }

    // What tests look at: the four corners as last written, null when the plane does not draw.
    const EffectVertex* getCorners() const { return _quad; }
    BatchBufferPosTexColor* getBuffer() const { return _buffer; }

private:
    void writeTexCoords(EffectVertex* quad) const;
    void writeMaskTexCoords(EffectVertex* quad) const;
    // Takes the alpha the layer's motions give now.
    void writeColor();

    BatchBufferPosTexColor* _buffer = nullptr;
    int _quadIndex = 0;
    // The shared buffer's quad this plane wrote last, -1 for none.
    int _claimedQuad = -1;
    TexCoordTransform _main;
    TexCoordTransform _mask;
    EffectQuad _privateQuad{};
    // The buffer's quad when it is exclusive, else the private quad.
    EffectVertex* _quad = nullptr;
    // The archetype's shape, kept here: a draw then reads no archetype unless something changed.
    float _halfWidth = 0.0f;
    float _halfLength = 0.0f;
    bool _towardsCamera = false;
    float _alpha = 1.0f;
    float _time = 0.0f;
    bool _transformDirty = true;
    // Vertices rewritten outside a draw; the next draw takes the change.
    bool _pendingChange = false;
};

} // namespace fx
} // namespace gx
