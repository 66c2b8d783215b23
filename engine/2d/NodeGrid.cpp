/*
 * Draws a subtree and an optional extra target inside a render group bracketed by two callbacks,
 * so that an active grid can capture what lies between them. visit only queues commands: the begin
 * and end callbacks run when the renderer reaches them, and do nothing if the grid is inactive by
 * then. The grid and the target are retained on being set and released on replacement or
 * destruction.
 */
#include "2d/NodeGrid.h"

#include "base/Log.h"

#include "2d/GridBase.h"
#include "director/Director.h"
#include "renderer/Renderer.h"

namespace gx {

NodeGrid* NodeGrid::create() {
    return createAutoreleased<NodeGrid>();
}

NodeGrid* NodeGrid::create(const Rect& rect) {
    NodeGrid* node = createAutoreleased<NodeGrid>();
    if (node)
        node->setGridRect(rect);
    return node;
}

NodeGrid::~NodeGrid() {
    if (_nodeGrid)
        _nodeGrid->release();
    if (_gridTarget)
        _gridTarget->release();
}

void NodeGrid::setGrid(GridBase* grid) {
    // Retained before the old one is released, so that setting the grid already held cannot free
    // it in between.
    if (grid)
        grid->retain();
    if (_nodeGrid)
        _nodeGrid->release();
    _nodeGrid = grid;
}

bool NodeGrid::setTarget(Node* target) {
    // The target is visited from here: one that holds this node would be visited without end.
    if (holdWouldCloseLoop(this, target)) {
        log("NodeGrid::setTarget: the target holds the grid node itself, a cycle");
        return false;
    }
    // Both checks come before any change, so a refused target leaves the old one in place.
    if (!mayHoldPart(target, "NodeGrid::setTarget"))
        return false;
    if (target)
        target->retain();
    if (_gridTarget) {
        // A frame drawing now may be visiting the old target, or have queued its commands.
        keepForDrawing(_gridTarget);
        _gridTarget->release();
    }
    _gridTarget = target;
    return true;
}

void NodeGrid::listHolds(std::vector<const Ref*>& holds) const {
    // Listed so that walks over held objects, such as the depth walk, reach the target as they
    // reach children.
    Node::listHolds(holds);
    if (_gridTarget)
        holds.push_back(_gridTarget);
}

bool NodeGrid::gridActive() const {
    return _nodeGrid && _nodeGrid->isActive();
}

void NodeGrid::onGridBeginDraw() {
    if (gridActive())
        _nodeGrid->beforeDraw();
}

void NodeGrid::onGridEndDraw() {
    if (gridActive())
        _nodeGrid->afterDraw(this);
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible)
        return;

    const bool dirty = (parentFlags & FLAGS_TRANSFORM_DIRTY) || _transformUpdated;
    if (dirty)
        Mat4::multiply(parentTransform, getNodeToParentTransform(), &_modelViewTransform);
    _transformUpdated = false;
    const std::uint32_t flags = dirty ? FLAGS_TRANSFORM_DIRTY : 0;

    // The commands are members because the queue is given their addresses, and they must outlive
    // this call.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    // Read before the grid switches to its 2D projection, and restored once the children are
    // visited.
    const Director::Projection beforeProjection = director->getProjection();
    if (gridActive())
        _nodeGrid->set2DProjection();

    _gridBeginCommand.init(_globalZOrder);
    _gridBeginCommand.func = [this] { onGridBeginDraw(); };
    renderer->addCommand(&_gridBeginCommand);

    if (_gridTarget)
        _gridTarget->visit(renderer, _modelViewTransform, flags);

    sortAllChildren();
    visitChildrenAround(renderer, flags, [&] {
        if (isVisitableByVisitingCamera())
            draw(renderer, _modelViewTransform, flags);
    });

    if (gridActive())
        director->setProjection(beforeProjection);

    _gridEndCommand.init(_globalZOrder);
    _gridEndCommand.func = [this] { onGridEndDraw(); };
    renderer->addCommand(&_gridEndCommand);

    renderer->popGroup();
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

} // namespace gx
