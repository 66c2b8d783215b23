#pragma once

#include <cstdint>

#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "ui/RichElement.h"

namespace gx {

class Node;

namespace ui {

// Any node, placed like an image; kept while the element lives.
class RichElementCustomNode : public RichElement {
public:
    RichElementCustomNode();
    ~RichElementCustomNode() override;

    // Autoreleased; null on failure.
    static RichElementCustomNode* create(int tag, const Color3B& color, std::uint8_t opacity,
                                         Node* customNode);
    // A node that holds this element (a rich text that lists it, say), which would never be
    // freed, is refused with a log line, and false.
    GX_SCRIPT_SAFE("sets the element's values and node (held); a rich text reads them when it lays out")
    bool init(int tag, const Color3B& color, std::uint8_t opacity, Node* customNode);

    Node* getCustomNode() const { return _customNode.get(); }

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    RefPtr<Node> _customNode;
};

} // namespace ui
} // namespace gx
