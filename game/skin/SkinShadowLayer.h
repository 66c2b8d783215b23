#pragma once

#include <cstdint>
#include <vector>

#include "2d/Node.h"
#include "game/skin/PlanarShadowRenderer.h"
#include "renderer/CustomCommand.h"

namespace gx {

// A node under which the shadows of skinned models are collected and then drawn at the
// layer's place in the render order. A layer inside a layer collects its own subtree only.
class SkinShadowLayer : public Node {
public:
    // Autoreleased; null when it cannot be made.
    static SkinShadowLayer* create();

    ~SkinShadowLayer() override;

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    void addItem(const ShadowItem& item) { _items.push_back(item); }
    const std::vector<ShadowItem>& getItems() const { return _items; }

protected:
    SkinShadowLayer();

private:
    CustomCommand _command;
    std::vector<ShadowItem> _items;
};

} // namespace gx
