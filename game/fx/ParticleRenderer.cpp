/*
 * Picks the renderer that suits a layer's particle kind and ties it to that layer.
 */
#include "game/fx/ParticleRenderer.h"

#include "game/fx/ParticleArchetype.h"
#include "game/fx/ParticleLayer.h"
#include "game/fx/ParticleRendererModel.h"
#include "game/fx/ParticleRendererPanel.h"

namespace gx {
namespace fx {

std::unique_ptr<ParticleRenderer> ParticleRenderer::create(ParticleLayer* owner) {
    const ParticleArchetype* archetype = owner != nullptr ? owner->getParticleArchetype() : nullptr;
    if (archetype == nullptr)
        return nullptr;
    std::unique_ptr<ParticleRenderer> renderer;
    switch (static_cast<ParticleKind>(archetype->particleKind)) {
    case ParticleKind::FlatQuad:
    case ParticleKind::CrossedQuads:
        renderer.reset(new ParticleRendererPanel());
        break;
    case ParticleKind::Mesh:
        renderer.reset(new ParticleRendererModel());
        break;
    }
    // A kind outside the switch ends here; ParticleLayer then runs no steps and draws no
    // particles.
    if (!renderer)
        return nullptr;
    // bind() reads _owner, so the owner has to be set first.
    renderer->_owner = owner;
    renderer->bind();
    return renderer;
}

const ParticleArchetype* ParticleRenderer::getArchetype() const {
    return _owner->getParticleArchetype();
}

} // namespace fx
} // namespace gx
