/*
 * Builds an element around a node and reports what it holds, so that ownership cycles can be found
 * before they form.
 */
#include "ui/RichElementCustomNode.h"

#include "2d/Node.h"
#include "base/Log.h"

namespace gx {
namespace ui {

RichElementCustomNode::RichElementCustomNode() : RichElement(Type::CUSTOM) {}

// Defined here, where Node is a complete type; the header only declares it, and releasing the
// RefPtr needs the full class.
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
    // Runs before anything is stored, so a refused call leaves the element's values and its
    // earlier node untouched.
    if (holdWouldCloseLoop(this, customNode)) {
        log("RichElementCustomNode::init: the node holds the element, a cycle");
        return false;
    }
    if (!RichElement::init(tag, color, opacity))
        return false;
    _customNode.reset(customNode);
    return true;
}

void RichElementCustomNode::listHolds(std::vector<const Ref*>& holds) const {
    RichElement::listHolds(holds);
    if (_customNode)
        holds.push_back(_customNode.get());
}

} // namespace ui
} // namespace gx
