#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "math/Rect.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"

namespace gx {

class GridBase;

// The node whose subtree a grid effect distorts. While its grid is active the subtree is
// drawn into the grid's texture, which is then drawn as the grid's mesh; an inactive grid
// leaves the subtree drawn normally, only gathered in its own render queue.
class NodeGrid : public Node {
public:
    static NodeGrid* create();
    static NodeGrid* create(const Rect& rect);

    GridBase* getGrid() const { return _nodeGrid; }
    // Retained.
    void setGrid(GridBase* grid);
    // Visited before the children; retained. A target that is this node or holds it (one above
    // it, a clipping node whose stencil holds it, another grid targeting it) would be visited
    // without end, or never freed: refused with a log line, and false.
    GX_SCRIPT_SAFE("the node the grid draws, held; one that would close a loop is refused")
    bool setTarget(Node* target);
    Node* getTarget() const { return _gridTarget; }
    const Rect& getGridRect() const { return _gridRect; }
    void setGridRect(const Rect& gridRect) { _gridRect = gridRect; }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

    NodeGrid() = default;
    ~NodeGrid() override;

protected:
    // Also the target.
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    void onGridBeginDraw();
    void onGridEndDraw();
    bool gridActive() const;

    Node* _gridTarget = nullptr;
    GridBase* _nodeGrid = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _gridBeginCommand;
    CustomCommand _gridEndCommand;
    Rect _gridRect;
};

} // namespace gx
