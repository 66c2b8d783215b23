/*
 * Shows live particles as models queued through the effect's callback buffer. bind() finds the
 * buffer, update() passes step time to the models, and draw() makes missing models and then pairs
 * model i with particle record i. Without a buffer no model is made or drawn.
 */
#include "game/fx/ParticleRendererModel.h"

#include <new>

#include "game/fx/BatchBufferCallbacks.h"
#include "game/fx/BatchRenderer.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/FxEffect.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/ParticleLayer.h"
#include "game/fx/ParticleModel.h"

namespace gx {
namespace fx {

ParticleRendererModel::~ParticleRendererModel() {
    for (ParticleModel* model : _models)
        model->release();
}

void ParticleRendererModel::bind() {
    const ParticleLayerArchetype* layer = _owner->getParticleLayerArchetype();
    FxEffect* effect = _owner->getEffect();
    if (layer == nullptr || effect == nullptr)
        return;
    const int poolSize = getArchetype()->poolSize;
    _callbacks = effect->getBatchRenderer()->getBuffer<BatchBufferCallbacks>(layer->material.vboType);
    if (_callbacks != nullptr)
        _callbacks->reserve(poolSize);
    _models.reserve(static_cast<std::size_t>(poolSize > 0 ? poolSize : 0));
}

void ParticleRendererModel::bindBuffer() {}

void ParticleRendererModel::update(float dt) {
    // Runs for idle models too, those beyond the live count, so they are updated along with the
    // rest.
    for (ParticleModel* model : _models)
        model->updateEffect(dt);
}

void ParticleRendererModel::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    const int live = _owner->getLiveCount();
    if (live <= 0 || _callbacks == nullptr)
        return;
    // A stopped effect runs no queued callbacks: they would pile up frame after frame.
    FxEffect* effect = _owner->getEffect();
    if (effect == nullptr || !effect->isPlaying())
        return;
    const std::size_t count = static_cast<std::size_t>(live);
    const ParticleLayerArchetype* layer = _owner->getParticleLayerArchetype();
    // The list grows to the highest live count met at a draw and does not shrink: 3, then 8, then
    // 5 live particles leave 8 models.
    while (_models.size() < count) {
        auto* model = new (std::nothrow)
            ParticleModel(getArchetype(), &layer->material, &_owner->getMotionState(), _callbacks);
        // Models made so far stay in the list, and the next draw tries again.
        if (model == nullptr)
            return;
        // A model that does not load stays in its pool position and draws nothing.
        model->loadParticleModel();
        _models.push_back(model);
    }
    const std::vector<Particle>& particles = _owner->getParticles();
    // When a death moves the last record down, that particle is shown by another model from then
    // on.
    for (std::size_t i = 0; i < count && i < particles.size(); ++i)
        _models[i]->drawParticle(renderer, transform, flags, particles[i]);
}

} // namespace fx
} // namespace gx
