#pragma once

#include <vector>

#include "math/Mat4.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"

namespace gx {
class Mesh;
class Renderer;
class SkinShadowLayer;
} // namespace gx

// One mesh's shadow for one frame.
struct ShadowItem {
    gx::Mat4 preTransform;    // model vertices into the space of the receiving plane
    gx::Mat4 modelMatrix;     // model-view matrix of the draw
    gx::Mesh* mesh = nullptr; // not retained: the item lives for the frame only
    gx::Vec2 shear;
    bool alphaTest = false; // cut the shadow by the texture's alpha
    bool clip = false;      // drop what lies below the receiving plane
};

// Collects the shadow items of the frame into the shadow layer being visited and draws a
// list with the stencil so that every shadowed pixel darkens once, however many shadows
// overlap there. Main thread; render runs inside the renderer's pass.
class PlanarShadowRenderer : public gx::CustomCommand {
public:
    static PlanarShadowRenderer* getInstance();

    // Into the list of the layer being visited. Outside every layer the item is dropped:
    // nothing would draw it.
    void addItem(gx::Mesh* mesh, const gx::Mat4& preTransform, const gx::Mat4& modelMatrix,
                 const gx::Vec2& shear, bool alphaTest, bool clip);
    // Queues this renderer's own command unless it is queued already.
    void addToRenderer(gx::Renderer* renderer);
    gx::SkinShadowLayer* getShadowLayer() const { return _shadowLayer; }
    void setShadowLayer(gx::SkinShadowLayer* layer) { _shadowLayer = layer; }
    // The list of items visited outside every layer.
    const std::vector<ShadowItem>& getItems() const { return _items; }

    // Clears stencil bit 1, marks it under every item, fills the marked pixels with the shadow
    // colour; the stencil, depth-write and blend state read back as before.
    void render(const std::vector<ShadowItem>& items);
    void drawItems(const std::vector<ShadowItem>& items);
    void drawColorQuad();

private:
    PlanarShadowRenderer();

    gx::SkinShadowLayer* _shadowLayer = nullptr;
    bool _queued = true;
    std::vector<ShadowItem> _items;
};
