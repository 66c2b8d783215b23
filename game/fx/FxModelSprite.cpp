/*
 * Shows a mesh layer's model with the effect programs, its look taken from the layer's archetype
 * material and the layer's motion state. Loading picks one program by feature bits and gives each
 * mesh its own copy of the uniforms; after that updateEffect() rewrites only the texture axes that
 * motions or scrolling have moved. draw() submits nothing itself: it queues a callback that works
 * out the colour and draws the meshes when the batch renderer runs it. The layer can let go of the
 * sprite at any point between these steps, so the pointers into the layer are tested before use.
 */
#include "game/fx/FxModelSprite.h"

#include <new>

#include "3d/Bone3D.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "game/fx/BatchBufferCallbacks.h"
#include "game/fx/BatchRenderer.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/EffectMaterial.h"
#include "game/fx/EffectPrograms.h"
#include "game/fx/FxEffect.h"
#include "game/fx/MeshLayer.h"
#include "game/skin/SkinAnimation3D.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace gx {
namespace fx {

namespace {

constexpr unsigned kGLBack = 0x0405;

Texture2D* effectTexture(const std::string& path) {
    // The director is asked for only when one exists, so without it a model is simply set up with
    // no texture of its own.
    if (path.empty() || !Director::exists())
        return nullptr;
    return Director::getInstance()->getTextureCache()->addImage(path);
}

} // namespace

FxModelSprite* FxModelSprite::create(MeshLayer* layer) {
    auto* sprite = new (std::nothrow) FxModelSprite();
    if (sprite == nullptr)
        return nullptr;
    sprite->autorelease();
    // The result is not passed on: a layer without a model archetype, or a model that fails to
    // load, still gives a sprite, so a non-null return does not mean that there is a model to
    // show.
    sprite->initWithLayer(layer);
    return sprite;
}

FxModelSprite::FxModelSprite() = default;

bool FxModelSprite::initWithLayer(MeshLayer* layer) {
    _owner = layer;
    const ModelLayerArchetype* archetype = layer != nullptr ? layer->getModelArchetype() : nullptr;
    if (archetype == nullptr)
        return false;
    // Must be set before loadEffectModel(), since genMaterial() does nothing without a material
    // and the effect programs would not be built.
    _material = &archetype->material;
    _motionState = &layer->getMotionState();
    if (FxEffect* effect = layer->getEffect()) {
        _callbacks = effect->getBatchRenderer()->getBuffer<BatchBufferCallbacks>(_material->vboType);
        // Room for the single callback that one draw() adds.
        if (_callbacks != nullptr)
            _callbacks->reserve(1);
    }
    loadEffectModel(archetype->modelPath);
    if (!archetype->actionName.empty())
        playModelAnimation(archetype->modelPath, archetype->isCirclePlay);
    // Comes after the load, because the states are written to the meshes that the load created.
    applyMaterialStates(*_material);
    return true;
}

// The material pointer stays; the three cleared here are what draw(), updateEffect() and an
// already queued callback test before they reach into the layer or the effect.
void FxModelSprite::detachFromLayer() {
    _owner = nullptr;
    _motionState = nullptr;
    _callbacks = nullptr;
}

bool FxModelSprite::loadEffectModel(const std::string& path) {
    // Lowered before loading, so that whichever call of genMaterial() comes first for the new
    // meshes builds the programs and later ones return at once.
    _programsBuilt = false;
    const bool loaded = !path.empty() && loadModel(path);
    // Set on failure too: playModelAnimation() and applyMaterialStates() go by this and then leave
    // the sprite alone.
    setHasModel(loaded);
    if (loaded) {
        genMaterial();
        // The sprite starts with no placement of its own, so the model stands where its parent
        // puts it.
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        setScale(1.0f);
    }
    return loaded;
}

void FxModelSprite::playModelAnimation(const std::string& path, bool loop) {
    if (!hasModel() || path.empty())
        return;
    // The model file's own animation; the action name only says that one is played.
    SkinAnimation3D* clip = SkinAnimation3D::createFromFile(path, false);
    if (clip == nullptr)
        return;
    playClip(clip, 0.0f);
    setLoop(loop);
}

void FxModelSprite::applyMaterialStates(const EffectMaterial& material) {
    if (!hasModel())
        return;
    if (!material.texturePath.empty())
        setTexture(material.texturePath);
    for (Mesh* mesh : getMeshes()) {
        // Done before the state block check, so a skinned mesh without a material still has its
        // palette marked.
        if (MeshSkin* skin = mesh->getSkin())
            skin->setPaletteDirty(true);
        Material* drawing = mesh->getMaterial();
        RenderState::StateBlock* block = drawing != nullptr ? drawing->getStateBlock() : nullptr;
        if (block == nullptr)
            continue;
        // Blending is on for every effect model; the material only chooses the factors. Culling
        // removes back faces unless the material is double faced.
        block->setBlend(true);
        block->setBlendFunc(BlendFunc{material.srcFactor, material.dstFactor});
        block->setDepthTest(material.depthTest);
        block->setDepthWrite(material.depthWrite);
        block->setCullFaceSide(kGLBack);
        block->setCullFace(!material.doubleFace);
    }
}

// An override of the skinned node's, so that effect programs are built in place of its own; the
// lighting argument plays no part in the choice.
void FxModelSprite::genMaterial(bool /*useLight*/) {
    if (_programsBuilt || _material == nullptr)
        return;
    _programsBuilt = true;
    setupEffectPrograms(*_material);
}

bool FxModelSprite::hasBones() const {
    return getSkeleton() != nullptr && getSkeleton()->getBoneCount() > 0;
}

// The turn is the right-hand factor, so it acts in the model's own space before the transform: a
// point at (0, 0, 1) first goes to (0, 1, 0). A model with bones gets the transform unchanged.
Mat4 FxModelSprite::modelMatrix(const Mat4& transform) const {
    if (hasBones())
        return transform;
    Mat4 upright;
    Mat4::createRotationX(-1.5707964f, &upright);
    Mat4 model;
    Mat4::multiply(transform, upright, &model);
    return model;
}

// Works in two passes over the meshes: the first completes the feature bits, which must be final
// before the program is fetched, and the second hands out the uniforms. For example, a skinned
// model with a rim light and no other feature asks for kFxSkinned, kFxRim and kFxNormal together.
void FxModelSprite::setupEffectPrograms(const EffectMaterial& material) {
    // No motion state is passed, so the axes start from the material alone; updateEffect() brings
    // the motions in once they raise their flags.
    _main.setUpMain(material, nullptr);
    std::uint64_t bits = 0;
    setEffectFeatureBit(bits, kFxSkinned, hasBones());
    setEffectFeatureBit(bits, kFxUVRepeat, material.uvRepeat);
    if (material.maskEnabled) {
        bits |= kFxMask;
        _mask.setUpMask(material, nullptr);
    }
    setEffectFeatureBit(bits, kFxHorizonKill, material.horizonKill);
    // The rim light needs the normals as well, so the two bits are set together.
    if (material.rimLight)
        bits |= kFxRim | kFxNormal;
    setEffectFeatureBit(bits, kFxColorKill, material.colorKill);
    if (Texture2D* texture = effectTexture(material.texturePath))
        setEffectFeatureBit(bits, kFxAlphaFromRed, texture->getAlphaTexture() != nullptr);
    for (Mesh* mesh : getMeshes())
        if (mesh->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_COLOR))
            bits |= kFxVertexAlpha;
    _featureBits = bits;

    GLProgramState* shared = getEffectProgramState(bits);
    // Without a program the meshes keep the states they have, though the bits are already
    // recorded.
    if (shared == nullptr)
        return;
    Texture2D* maskTexture = material.maskEnabled ? effectTexture(material.maskTexturePath) : nullptr;
    for (Mesh* mesh : getMeshes()) {
        // Each mesh owns its uniforms.
        GLProgramState* state = shared->clone();
        if (material.rimLight)
            state->setUniformVec3("u_rimColor", material.rimColor);
        state->setUniformVec2("u_uAxis", _main.axisU);
        state->setUniformVec2("u_vAxis", _main.axisV);
        state->setUniformVec2("u_uvOffset", _main.origin);
        if (material.maskEnabled) {
            // A mask texture that did not load leaves only the sampler unset; the mask axes are
            // still written.
            if (maskTexture != nullptr)
                state->setUniformTexture("u_textureMask", maskTexture);
            state->setUniformVec2("u_uAxisMask", _mask.axisU);
            state->setUniformVec2("u_vAxisMask", _mask.axisV);
            state->setUniformVec2("u_uvOffsetMask", _mask.origin);
        }
        mesh->setGLProgramState(state);
    }
}

void FxModelSprite::setMainUniforms() {
    for (Mesh* mesh : getMeshes())
        if (GLProgramState* state = mesh->getGLProgramState()) {
            state->setUniformVec2("u_uAxis", _main.axisU);
            state->setUniformVec2("u_vAxis", _main.axisV);
            state->setUniformVec2("u_uvOffset", _main.origin);
        }
}

void FxModelSprite::setMaskUniforms() {
    for (Mesh* mesh : getMeshes())
        if (GLProgramState* state = mesh->getGLProgramState()) {
            state->setUniformVec2("u_uAxisMask", _mask.axisU);
            state->setUniformVec2("u_vAxisMask", _mask.axisV);
            state->setUniformVec2("u_uvOffsetMask", _mask.origin);
        }
}

// The order matters: a texture motion first rebuilds the axes, then scrolling advances the rebuilt
// ones by this step, and the uniforms are written once for both. Each flag is lowered as it is
// consumed, so a motion has to raise it again for its next change.
void FxModelSprite::updateEffect(float dt) {
    updateAnimation(dt);
    if (_material == nullptr)
        return;
    bool changed = false;
    // The motion state is read only while there is an owner, as detachFromLayer() clears both
    // together.
    if (_owner != nullptr && _motionState->textureChanged) {
        _motionState->textureChanged = false;
        _main.setUpMain(*_material, _motionState);
        changed = true;
    }
    if (_main.scrolling) {
        _main.advance(dt);
        changed = true;
    }
    if (changed)
        setMainUniforms();
    if (_owner != nullptr && _motionState->maskChanged) {
        _motionState->maskChanged = false;
        _mask.setUpMask(*_material, _motionState);
        setMaskUniforms();
    }
}

void FxModelSprite::onEnter() {
    // Not the skinned node's: the layer drives the animation, no timer of its own.
    Node::onEnter();
}

// Passes over the skinned node's exit as onEnter() passes over its entry, so the two stay paired.
void FxModelSprite::onExit() {
    Node::onExit();
}

void FxModelSprite::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // Only a layer's own sprite draws here; the particle models queue themselves.
    if (_owner == nullptr || !_owner->isVisibleNow())
        return;
    // Only the bones still marked dirty (a curve sample marks its bone and those below): the
    // clip sets world matrices of its own, which a full recompute from the local matrices
    // (the pose baking left behind) would overwrite.
    if (Skeleton3D* skeleton = getSkeleton())
        for (ssize_t i = 0; i < skeleton->getRootCount(); ++i)
            skeleton->getRootBone(static_cast<int>(i))->refreshWorldMatrices();
    // Tested after the bones are refreshed, so a visible model's bones are brought up to date even
    // when there is nothing to queue.
    if (getMeshCount() == 0 || _callbacks == nullptr)
        return;
    // A stopped effect runs no queued callbacks: they would pile up frame after frame.
    FxEffect* effect = _owner->getEffect();
    if (effect == nullptr || !effect->isPlaying())
        return;
    // The callback runs later, so it holds a reference that keeps the sprite alive until then; the
    // transform and flags are captured by value for the same reason.
    RefPtr<FxModelSprite> self(this);
    _callbacks->addCallback(
        [self, renderer, transform, flags](const Vec4& effectColor, const Mat4& effectTransform) {
            FxModelSprite* sprite = self.get();
            if (sprite->_motionState == nullptr)
                return; // its layer let go of it since it queued this
            const EffectMaterial& material = *sprite->_material;
            const Color3B& displayed = sprite->getDisplayedColor();
            const Vec4 node(displayed.r / 255.0f, displayed.g / 255.0f, displayed.b / 255.0f,
                            sprite->getDisplayedOpacity() / 255.0f);
            // Not clamped: a negative sum hides the model like a small one.
            const float alpha = material.alpha + sprite->_motionState->alphaOffset;
            if (alpha < 0.01f)
                return;
            // The colour channels carry the alpha already, while the node's opacity and the
            // effect's alpha enter only the fourth component. With bright 2, material alpha 0.8
            // and offset -0.3, alpha is 0.5 and the scale 1.0, so a white node under a white
            // effect shows colorOffset unchanged.
            const float scale = material.bright * alpha;
            const Vec4 color(material.colorOffset.x * node.x * scale * effectColor.x,
                             material.colorOffset.y * node.y * scale * effectColor.y,
                             material.colorOffset.z * node.z * scale * effectColor.z,
                             alpha * node.w * effectColor.w);
            Mat4 model = transform;
            // The same turn as in modelMatrix(), so a change to one has to be made in the other.
            if (!sprite->hasBones()) {
                Mat4 upright;
                Mat4::createRotationX(-1.5707964f, &upright);
                Mat4::multiply(transform, upright, &model);
            }
            sprite->drawMeshes(renderer, model, flags, color, effectTransform);
        });
}

void FxModelSprite::drawMeshes(Renderer* renderer, const Mat4& model, std::uint32_t flags, const Vec4& color,
                               const Mat4& effectTransform) {
    // The matrix takes a vertex from model space to the world and back into the effect's own
    // space. It goes to every mesh before any is drawn, since each has its own uniforms.
    if (_material->horizonKill) {
        Mat4 horizon;
        Mat4::multiply(effectTransform.getInversed(), model, &horizon);
        for (Mesh* mesh : getMeshes())
            if (GLProgramState* state = mesh->getGLProgramState())
                state->setUniformMat4("u_horizonMatrix", horizon);
    }
    for (Mesh* mesh : getMeshes()) {
        mesh->setTransparent(true);
        mesh->draw(renderer, getGlobalZOrder(), model, flags, getLightMask(), color, isForceDepthWrite());
    }
}

} // namespace fx
} // namespace gx
