#pragma once

#include <cstdint>
#include <string>

#include "game/fx/TexCoordTransform.h"
#include "game/skin/SkinNode.h"

namespace gx {
namespace fx {

class BatchBufferCallbacks;
class MeshLayer;
struct EffectMaterial;
struct MotionState;

// The model a mesh layer shows: a skinned node driven by its layer (no timer of its own),
// drawn with the effect programs, coloured and faded by the layer's material and motions.
// It does not draw in the visit: it queues a callback into the effect's batch renderer, so
// it is submitted in the order of its batch key with the effect's colour. Main thread.
class FxModelSprite : public SkinNode {
public:
    // Autoreleased; its layer is not retained (the layer owns the sprite as a child).
    static FxModelSprite* create(MeshLayer* layer);

    bool initWithLayer(MeshLayer* layer);
    // Programs are rebuilt once after each load.
    bool loadEffectModel(const std::string& path);
    // Plays the animation stored in the model file itself, without blending.
    void playModelAnimation(const std::string& path, bool loop);
    void applyMaterialStates(const EffectMaterial& material);
    void setupEffectPrograms(const EffectMaterial& material);
    // The layer's visible time in seconds: animation, scrolling and motion-driven UVs.
    void updateEffect(float dt);

    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void genMaterial(bool useLight = false) override;

    bool hasBones() const;
    // The matrix the meshes are drawn with: a model without bones is turned -90 degrees
    // about x, as such models are stored lying down.
    Mat4 modelMatrix(const Mat4& transform) const;
    // The feature bits of the programs in use; 0 before they are built.
    std::uint64_t getFeatureBits() const { return _featureBits; }
    MeshLayer* getOwner() const { return _owner; }
    // Its layer let go of it (a script took it away): it draws and advances no more, as it
    // drew through the layer's motions and the effect's buffers.
    void detachFromLayer();

protected:
    FxModelSprite();

    // The meshes with their uniforms set, as the batch renderer runs the queued callback.
    void drawMeshes(Renderer* renderer, const Mat4& model, std::uint32_t flags, const Vec4& color,
                    const Mat4& effectTransform);
    void setMainUniforms();
    void setMaskUniforms();

    MeshLayer* _owner = nullptr;
    const EffectMaterial* _material = nullptr;
    MotionState* _motionState = nullptr;
    BatchBufferCallbacks* _callbacks = nullptr; // the effect's batch renderer owns it
    TexCoordTransform _main;
    TexCoordTransform _mask;
    std::uint64_t _featureBits = 0;
    bool _programsBuilt = false;
};

} // namespace fx
} // namespace gx
