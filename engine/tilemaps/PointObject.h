#pragma once

#include "base/Ref.h"
#include "base/TrackedRef.h"
#include "math/Vec2.h"

namespace gx {

class Node;

// A parallax node's record of one child: how much of the node's position it follows, and
// where it sits beside that.
class PointObject : public Ref {
public:
    // Autoreleased, without a child.
    static PointObject* create(const Vec2& ratio, const Vec2& offset);

    bool initWithPoint(const Vec2& ratio, const Vec2& offset);

    const Vec2& getRatio() const { return _ratio; }
    void setRatio(const Vec2& ratio) { _ratio = ratio; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    // Not retained: the parallax node holds it as a child. Null once the child is gone.
    Node* getChild() const;
    void setChild(Node* child);

private:
    Vec2 _ratio;
    Vec2 _offset;
    TrackedRef<Node> _child;
};

} // namespace gx
