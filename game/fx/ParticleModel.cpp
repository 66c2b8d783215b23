/*
 * Places, colours and queues one mesh model for one particle. drawParticle() works out the matrix
 * and the particle's colour at once and keeps them in members, then queues a callback;
 * drawQueued() reads them when it is run with the effect's colour and transform. A second
 * drawParticle() before that would replace the stored values, so a model serves one particle per
 * visit.
 */
#include "game/fx/ParticleModel.h"

#include "3d/Mesh.h"
#include "3d/Skeleton3D.h"
#include "game/fx/BatchBufferCallbacks.h"
#include "game/fx/EffectMaterial.h"
#include "game/fx/MotionState.h"
#include "game/fx/Particle.h"
#include "game/fx/ParticleArchetype.h"
#include "math/Vec2.h"
#include "renderer/GLProgramState.h"

namespace gx {
namespace fx {

ParticleModel::ParticleModel(const ParticleArchetype* archetype, const EffectMaterial* material,
                             MotionState* motionState, BatchBufferCallbacks* callbacks)
    : _particleArchetype(archetype), _particleColor(0.0f, 0.0f, 0.0f, 0.0f) {
    // Base class members, so they cannot go in the initialiser list. The pointers are kept, so
    // material and motion state must outlive the model's last draw.
    _material = material;
    _motionState = motionState;
    _callbacks = callbacks;
}

bool ParticleModel::loadParticleModel() {
    if (_particleArchetype == nullptr || !loadEffectModel(_particleArchetype->meshPath))
        return false;
    applyMaterialStates(*_material);
    return true;
}

void ParticleModel::drawParticle(Renderer* renderer, const Mat4& transform, std::uint32_t flags,
                                 const Particle& particle) {
    if (!hasModel())
        return;
    Skeleton3D* skeleton = getSkeleton();
    if (skeleton != nullptr)
        skeleton->updateBoneMatrix();

    Mat4 local;
    Mat4::createScale(particle.size, particle.size, particle.size, &local);
    if (_particleArchetype->useAutoRotation) {
        Mat4 turn;
        Mat4::createRotation(particle.rotationAxis, -particle.angle, &turn);
        local.multiply(turn);
    }
    // Models without bones are turned by -90 degrees about x, which takes their z axis to y. Being
    // multiplied in last on the right, this acts on the vertices before turn and size.
    if (!hasBones()) {
        Mat4 upright;
        Mat4::createRotationX(-1.5707964f, &upright);
        local.multiply(upright);
    }
    // Written straight in, so size and turn do not alter the position.
    local.m[12] = particle.position.x;
    local.m[13] = particle.position.y;
    local.m[14] = particle.position.z;
    Mat4::multiply(transform, local, &_modelMatrix);
    _particleColor = Vec4(particle.colour.x, particle.colour.y, particle.colour.z, particle.alpha);

    if (_particleArchetype->useUvStep) {
        for (Mesh* mesh : getMeshes())
            if (GLProgramState* state = mesh->getGLProgramState()) {
                // A frame with u 0.25 to 0.5 and v 0 to 0.5 gives axes (0.25, 0) and (0, -0.5) and
                // offset (0.25, 1): v is flipped.
                state->setUniformVec2("u_uAxis", Vec2(particle.uMax - particle.uMin, 0.0f));
                state->setUniformVec2("u_vAxis", Vec2(0.0f, particle.vMin - particle.vMax));
                state->setUniformVec2("u_uvOffset", Vec2(particle.uMin, 1.0f - particle.vMin));
            }
    }
    if (_callbacks == nullptr)
        return;
    // The renderer owns this model and outlives the effect's queued callbacks.
    _callbacks->addCallback([this, renderer, flags](const Vec4& effectColor, const Mat4& effectTransform) {
        drawQueued(renderer, flags, effectColor, effectTransform);
    });
}

void ParticleModel::drawQueued(Renderer* renderer, std::uint32_t flags, const Vec4& effectColor,
                               const Mat4& effectTransform) {
    const EffectMaterial& material = *_material;
    // Material alpha 0.8, offset -0.3 and particle alpha 0.5 give 0.25. The colour is multiplied
    // by this alpha through scale; the effect's own alpha enters just the last component.
    const float alpha = (material.alpha + _motionState->alphaOffset) * _particleColor.w;
    if (alpha < 0.01f)
        return;
    const float scale = material.bright * alpha;
    const Vec4 color(material.colorOffset.x * _particleColor.x * effectColor.x * scale,
                     material.colorOffset.y * _particleColor.y * effectColor.y * scale,
                     material.colorOffset.z * _particleColor.z * effectColor.z * scale,
                     alpha * effectColor.w);
    drawMeshes(renderer, _modelMatrix, flags, color, effectTransform);
}

} // namespace fx
} // namespace gx
