#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "3d/Sprite3D.h"
#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "math/Mat4.h"

namespace gx {
class Texture2D;
struct MaterialDatas;
} // namespace gx

struct SkinPickBoxes;

// The root of the skinned-model classes: a 3D sprite that shows a model folder built from
// the shared record in ModelSpriteCache, with one child SkinModelSprite per extra node of
// the model (its sub-models) and what the classes above need: the alpha and normal flags,
// the specular texture, the model box and the pick boxes. Main thread.
class SkinModelSprite : public gx::Sprite3D {
public:
    // Autoreleased; null when the node cannot be initialised.
    static SkinModelSprite* create();

    ~SkinModelSprite() override;

    // Shows the model folder: lowers the use count of the one shown before, loads the folder
    // into the cache when needed. False, with empty paths and no meshes, when it cannot.
    bool setModelPath(const std::string& path);

    bool loadFromCache(const std::string& path) override;
    gx::Sprite3D* createSprite3DNode(gx::NodeData* nodeData, gx::ModelData* modelData,
                                     const gx::MaterialDatas& materialDatas) override;
    // Drops meshes, vertex data, sub-models (the children stay), skeleton and attach nodes;
    // the model path stays.
    void clearModel() override;
    // Takes every sub-model out of its parent.
    void removeSubModels();

    const std::string& getModelPath() const { return _modelPath; }
    const std::string& getModelFolder() const { return _modelFolder; }
    // The sub-models still alive and still below this node: a script may have removed one,
    // or hung it elsewhere, by any route.
    std::vector<SkinModelSprite*> getSubModels() const;
    bool hasAlphaTexture() const { return _hasAlphaTexture; }
    bool hasNormals() const { return _hasNormals; }
    gx::Texture2D* getSpecularTexture() const { return _specularTexture.get(); }
    bool hasModelBox() const { return _hasModelBox; }
    const gx::Mat4& getModelBoxMatrix() const { return _modelBoxMatrix; }
    // The model's pick boxes; null before a model is loaded from the skin cache.
    const SkinPickBoxes* getPickBoxes() const { return _pickBoxes.get(); }
    // The model-view transform of the last visit.
    const gx::Mat4& getModelViewTransform() const { return _modelViewTransform; }
    // The material records of the cached record of the model path, or null.
    const gx::MaterialDatas* getMaterialDatas() const;

    // Whether some texture of some material loads with alpha (an alpha pixel format or a
    // companion alpha texture).
    static bool hasAlphaTextures(const gx::MaterialDatas& materialDatas);

protected:
    SkinModelSprite();
    // Lowers the use count of the record this sprite took, when it is still the one cached.
    void releaseModelRecord();
    // Whether the node is somewhere below this one.
    bool isBelow(const gx::Node* node) const;

    bool _hasAlphaTexture = false;
    std::shared_ptr<const SkinPickBoxes> _pickBoxes;
    gx::Mat4 _modelBoxMatrix;
    bool _hasModelBox = false;
    // Placed below this node (as children, or below a plain node of the model), not retained.
    std::vector<gx::TrackedRef<SkinModelSprite>> _subModels;
    std::string _modelPath;
    std::string _modelFolder;
    // The serial of the cache record this sprite counted itself in; 0 when none.
    std::uint64_t _modelRecordSerial = 0;
    gx::RefPtr<gx::Texture2D> _specularTexture;
    bool _hasNormals = false;
};
