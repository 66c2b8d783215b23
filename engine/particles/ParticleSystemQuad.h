#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "particles/ParticleSystem.h"
#include "renderer/QuadCommand.h"
#include "renderer/VertexTypes.h"

namespace gx {

class SpriteFrame;

// The drawing particle system: every living particle becomes a textured, coloured, rotated
// square, and all of them go to the renderer as one quad command a frame. Inside a
// ParticleBatchNode the quads are written into the batch node's atlas instead, at the
// system's atlas index, and the batch node draws them.
class ParticleSystemQuad : public ParticleSystem {
public:
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad*
    createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);
    static ParticleSystemQuad* create(ValueMap& dictionary);

    ParticleSystemQuad();
    ~ParticleSystemQuad() override;

    std::string getDescription() const override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void updateParticleQuads() override;
    void postStep() override;
    void setBatchNode(ParticleBatchNode* batchNode) override;
    void setTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int totalParticles) override;
    void setTexture(Texture2D* texture) override;
    bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles) override;

    // Takes the texture (when its GL name differs from the current one's) and points every
    // quad at rect, in points.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    // The frame's texture and rectangle; its offset is not applied.
    void setDisplayFrame(SpriteFrame* spriteFrame);

    // The own quads, null while in a batch node.
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads.get(); }
    const unsigned short* getIndices() const { return _indices.get(); }

private:
    // Quads and indices for count particles, zero-filled; false, keeping the old ones,
    // when the memory is not there.
    bool allocateQuads(int count);
    void initIndices();
    void initTexCoordsWithRect(const Rect& rect);
    // Where this system's quads start: its own array or its slots of the batch atlas.
    V3F_C4B_T2F_Quad* quadStart();

    std::unique_ptr<V3F_C4B_T2F_Quad[]> _quads;
    std::unique_ptr<unsigned short[]> _indices;
    QuadCommand _quadCommand;
};

} // namespace gx
