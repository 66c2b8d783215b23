#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "math/Vec2.h"

namespace gx {

struct RefArray;

// Moves each child by its own ratio of the node's absolute position, so that layers at
// different depths scroll at different speeds. Children enter only with a ratio; they are
// moved in the first visit after the absolute position changed.
class ParallaxNode : public Node {
public:
    static ParallaxNode* create();

    ParallaxNode();
    ~ParallaxNode() override;

    // The child at offset + position x ratio, following the node by that ratio.
    void addChild(GX_NOT_NULL Node* child, int zOrder, const Vec2& ratio, const Vec2& offset);
    // Children without a ratio are not added. The shorter forms are spelt out, so that
    // scripts reach them beside the one above.
    void addChild(Node* child) override;
    void addChild(Node* child, int zOrder) override;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;

    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

protected:
    // A child that leaves, by any route, leaves the ratios.
    void onChildDetached(Node* child) override;
    // The node's position plus those of all its ancestors.
    Vec2 absolutePosition() const;

    RefArray* _parallaxArray = nullptr;
    Vec2 _lastPosition{-100.0f, -100.0f};
};

} // namespace gx
