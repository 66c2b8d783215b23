#pragma once

#include <vector>

#include "game/fx/BatchBufferPosTexColor.h"
#include "game/fx/ParticleRenderer.h"
#include "game/fx/TexCoordTransform.h"

namespace gx {
namespace fx {

// Draws the particles of a layer as textured quads (one per particle, two crossed ones for
// crossed quads) into a BatchBufferPosTexColor. When it is the buffer's only user it writes
// straight into the buffer; otherwise into its own array, appended once per frame.
// Particles too faint to see take no quad.
class ParticleRendererPanel : public ParticleRenderer {
public:
    ParticleRendererPanel();

    void bind() override;
    void bindBuffer() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    // What tests look at.
    BatchBufferPosTexColor* getBuffer() const { return _buffer; }
    int getFirstQuad() const { return _firstQuad; }
    int getReservedQuads() const { return _reservedQuads; }
    // The vertices the quads are written to (into the buffer or the own array); null when
    // unbound.
    const EffectVertex* getVertices() const { return _vertices; }
    // Quads written by the last draw.
    int getWrittenQuads() const { return _writtenQuads; }

private:
    void writeAllQuads();

    TexCoordTransform _main;
    TexCoordTransform _mask;
    std::vector<EffectQuad> _ownQuads;
    BatchBufferPosTexColor* _buffer = nullptr;
    EffectVertex* _vertices = nullptr;
    int _firstQuad = 0;
    int _reservedQuads = 0;
    int _writtenQuads = 0;
    float _accumulated = 0.0f;
    bool _texCoordsChanged = false;
    bool _maskCoordsChanged = false;
};

} // namespace fx
} // namespace gx
