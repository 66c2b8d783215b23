#pragma once

#include <string>

#include "game/fx/EmptyLayer.h"

namespace gx {
namespace fx {

class FxModelSprite;
struct ModelLayerArchetype;

// A layer that shows a model: its FxModelSprite is a node child, advanced with the layer's
// visible time and drawn only while the layer is visible. Other layers may hang on the
// model's bones.
class MeshLayer : public EmptyLayer {
public:
    static MeshLayer* create();
    ~MeshLayer() override;

    void initWithArchetype(const LayerArchetype* archetype) override;
    void advance(float seconds, float frameRate) override;
    void restart() override;

    // On the bone's attach node when the model has that bone, else a plain child layer.
    void attachChildToBone(EmptyLayer* child, const std::string& boneName);

    // Null once a script took the model away.
    FxModelSprite* getModel() const { return _model; }
    // Null unless the layer was made from a model layer's description.
    const ModelLayerArchetype* getModelArchetype() const;

protected:
    void onChildDetached(Node* child) override;

private:
    FxModelSprite* _model = nullptr; // a node child until it leaves
};

} // namespace fx
} // namespace gx
