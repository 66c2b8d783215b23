#pragma once

#include <cstdint>
#include <vector>

#include "game/fx/ParticleRenderer.h"

namespace gx {
namespace fx {

class BatchBufferCallbacks;
class ParticleModel;

// Draws each live particle of a mesh-particle layer as a model. Models are made as the
// live count first needs them and kept for the life of the layer: a pool position's model
// serves whichever particle holds that position. Main thread.
class ParticleRendererModel : public ParticleRenderer {
public:
    ParticleRendererModel() = default;
    ~ParticleRendererModel() override;

    void bind() override;
    void bindBuffer() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    std::size_t getModelCount() const { return _models.size(); }
    ParticleModel* getModel(std::size_t index) const { return _models.at(index); }

private:
    BatchBufferCallbacks* _callbacks = nullptr; // the effect's batch renderer owns it
    std::vector<ParticleModel*> _models;        // each holds the one reference made here
};

} // namespace fx
} // namespace gx
