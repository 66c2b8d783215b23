#pragma once

#include <cstdint>
#include <memory>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"

namespace gx {

class StencilStateManager;

// Shows its children only where a second node, the stencil, marks the stencil buffer (or,
// inverted, only where it does not). The stencil is drawn into the stencil buffer only and
// is not a child: it has no parent link and is entered and exited with this node. Each
// nesting level owns one stencil bit. Without a stencil the shape is empty, so the
// children show only when inverted.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    Node* getStencil() const { return _stencil; }
    // A stencil that is this node or holds it (an ancestor, say, or a node whose stencil, grid
    // target or user object holds it) would enter and draw it without end, or never be freed:
    // it is refused with a log line, and false.
    bool setStencil(Node* stencil);

    // Below 1, only stencil pixels whose alpha passes the threshold mark the buffer.
    float getAlphaThreshold() const;
    void setAlphaThreshold(float alphaThreshold);
    bool isInverted() const;
    void setInverted(bool inverted);

    // At least one child; the stencil does not count.
    virtual bool hasContent() const;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") bool init() override;
    virtual bool init(Node* stencil);

    // The stencil leaves before the node and its children.
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    ClippingNode();
    ~ClippingNode() override;

protected:
    // Also the stencil.
    void listHolds(std::vector<const Ref*>& holds) const override;
    // The stencil enters after the node and its children; it is not cleaned up.
    void passToParts(LifeCyclePass pass, std::uint32_t call) override;

private:
    Node* _stencil = nullptr; // retained
    // The stencil's own program, put back when the alpha test ends; the stencil may drop it.
    RefPtr<GLProgram> _originStencilProgram;
    std::unique_ptr<StencilStateManager> _stencilStateManager;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;
};

} // namespace gx
