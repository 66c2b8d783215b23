#include "ui/RichElementCustomNode.h"

#include "2d/Node.h"

namespace gx {
namespace ui {

RichElementCustomNode::RichElementCustomNode() : RichElement(Type::CUSTOM) {}

RichElementCustomNode::~RichElementCustomNode() = default;

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, std::uint8_t opacity,
                                                     Node* customNode) {
    auto* element = new RichElementCustomNode();
    if (element->init(tag, color, opacity, customNode)) {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

bool RichElementCustomNode::init(int tag, const Color3B& color, std::uint8_t opacity, Node* customNode) {
    if (!RichElement::init(tag, color, opacity))
        return false;
    _customNode.reset(customNode);
    return true;
}

} // namespace ui
} // namespace gx
