#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "base/Vector.h"

namespace gx {

// A node with a second list of children that the ordinary child operations never see, so
// a widget's own parts survive whatever is done to its ordinary children. Protected
// children are real children otherwise: they enter, exit, clean up and follow colour,
// opacity, camera mask and global z order with this node. Among children with z >= 0
// every protected child draws before every ordinary one; among negative z the ordinary
// children come first.
class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    // The child must not be null and must have no parent.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    // For the engine's own callers, as Node::tryAddChild: whether the child is one of this
    // node's protected children once the add returns.
    [[nodiscard]] bool tryAddProtectedChild(Node* child);
    [[nodiscard]] bool tryAddProtectedChild(Node* child, int localZOrder);
    [[nodiscard]] bool tryAddProtectedChild(Node* child, int localZOrder, int tag);
    // The first protected child with the tag, or null.
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    // Also moves the child behind its equals when z does not change.
    // Refused with a log line for a node that is not one of this node's protected children.
    virtual void reorderProtectedChild(GX_NOT_NULL Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    void setGlobalZOrder(float globalZOrder) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    ProtectedNode() = default;
    ~ProtectedNode() override;

protected:
    // Also the protected children (but for the loop check, as Node's).
    void listHolds(std::vector<const Ref*>& holds) const override;
    // The protected children are the node's tree as well.
    const Vector<Node*>* ownChildList() const override { return &_protectedChildren; }

    // The visit's walk over copies of both lists (a visit may change either): ordinary then
    // protected children of negative z, the node's own draw when drawSelf, then the other
    // protected children and the other ordinary ones. visitOrdinary visits an ordinary child
    // (a layout may skip one); protected children are visited with childFlags.
    template <class VisitOrdinary>
    void visitBothLists(Renderer* renderer, std::uint32_t childFlags, bool drawSelf, std::uint32_t drawFlags,
                        VisitOrdinary visitOrdinary) {
        const VisitList children(this, _children);
        const VisitList parts(this, _protectedChildren);
        ssize_t i = 0;
        for (; i < children.size(); ++i) {
            Node* child = children.at(i);
            if (child == nullptr)
                continue;
            if (child->getLocalZOrder() >= 0)
                break;
            visitOrdinary(child);
        }
        ssize_t j = 0;
        for (; j < parts.size(); ++j) {
            Node* child = parts.at(j);
            if (child == nullptr)
                continue;
            if (child->getLocalZOrder() >= 0)
                break;
            child->visit(renderer, _modelViewTransform, childFlags);
        }
        if (drawSelf)
            draw(renderer, _modelViewTransform, drawFlags);
        for (; j < parts.size(); ++j)
            if (Node* child = parts.at(j))
                child->visit(renderer, _modelViewTransform, childFlags);
        for (; i < children.size(); ++i)
            if (Node* child = children.at(i))
                visitOrdinary(child);
    }
    // A protected child taken away by removeFromParent leaves the protected list.
    void removeOwnChild(Node* child, bool cleanup) override;
    // Each life-cycle pass reaches the protected children after the node's own part of it.
    void passToParts(LifeCyclePass pass, std::uint32_t call) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;

private:
    // Exit notifications when running, cleanup when asked, then no parent.
    void detachProtectedChild(Node* child, bool cleanup);
};

} // namespace gx
