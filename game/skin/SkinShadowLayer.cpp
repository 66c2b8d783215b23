/*
 * Gathers shadow items while its subtree is visited and draws them together later. visit registers
 * the layer with PlanarShadowRenderer, draw queues the command, and the command renders the list
 * and empties it.
 */
#include "game/skin/SkinShadowLayer.h"

#include "renderer/Renderer.h"

#include <new>

namespace gx {

SkinShadowLayer* SkinShadowLayer::create() {
    auto* layer = new (std::nothrow) SkinShadowLayer();
    if (layer == nullptr)
        return nullptr;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

SkinShadowLayer::SkinShadowLayer() {
    _items.reserve(10);
    // Set once; it reads _items when the renderer runs it, so items added after draw queued the
    // command are included.
    _command.func = [this] {
        if (!_items.empty())
            PlanarShadowRenderer::getInstance()->render(_items);
        _items.clear();
    };
}

// A layer that died while registered would leave the shared renderer with a dangling pointer.
SkinShadowLayer::~SkinShadowLayer() {
    PlanarShadowRenderer* shadows = PlanarShadowRenderer::getInstance();
    if (shadows->getShadowLayer() == this)
        shadows->setShadowLayer(nullptr);
}

void SkinShadowLayer::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    PlanarShadowRenderer* shadows = PlanarShadowRenderer::getInstance();
    SkinShadowLayer* outer = shadows->getShadowLayer();
    shadows->setShadowLayer(this);
    Node::visit(renderer, parentTransform, parentFlags);
    shadows->setShadowLayer(outer);
}

void SkinShadowLayer::draw(Renderer* renderer, const Mat4& /*transform*/, std::uint32_t /*flags*/) {
    renderer->addCommand(&_command);
}

} // namespace gx
