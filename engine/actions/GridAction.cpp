/*
 * Puts a grid on a NodeGrid when an effect starts and gives the effect guarded access to it
 * afterwards. A subclass supplies getGrid to build its kind of grid and isOwnKind to recognise it;
 * startWithTarget uses both to choose between carrying on with the node's grid and replacing it.
 * Every later read or write looks the grid up again through ownGrid. StopGrid and ReuseGrid only
 * change the state of the grid already on the node, so ReuseGrid has to run while that grid is
 * active and before the effect meant to inherit it.
 */
#include "actions/GridAction.h"

#include "2d/Grid3D.h"
#include "2d/NodeGrid.h"
#include "2d/TiledGrid3D.h"
#include "actions/ReverseTime.h"
#include "2d/GridBase.h"
#include "base/Log.h"

namespace gx {

namespace {

// A null target gives null silently; a node of another type gives null with a log line.
NodeGrid* gridNodeOf(Node* target, const char* action) {
    auto* node = dynamic_cast<NodeGrid*>(target);
    if (node == nullptr && target != nullptr)
        log("%s: the target is not a NodeGrid; the action does nothing", action);
    return node;
}

} // namespace

// GridAction

bool GridAction::initWithDuration(float duration, const Size& gridSize) {
    // Written so that NaN sides are refused too.
    if (!(gridSize.width >= 1.0f && gridSize.height >= 1.0f)) {
        log("GridAction: a grid of %g x %g cells cannot be built", static_cast<double>(gridSize.width),
            static_cast<double>(gridSize.height));
        return false;
    }
    // Both size checks come before the base init, so a refused size changes neither the duration
    // nor the grid size.
    if (!GridBase::sidesWithinCap("GridAction", gridSize))
        return false;
    ActionInterval::initWithDuration(duration);
    _gridSize = gridSize;
    return true;
}

GridBase* GridAction::getGrid() {
    return nullptr;
}

ActionInterval* GridAction::reverse() const {
    // The base clone returns null, so a kind that does not override it has no reverse either.
    GridAction* copy = clone();
    return copy ? ReverseTime::create(copy) : nullptr;
}

bool GridAction::isOwnKind(const GridBase*) const {
    return false;
}

GridBase* GridAction::ownGrid() const {
    // Asked afresh on each call, because the node may be gone or another effect may have replaced
    // its grid. An effect of 16 x 12 cells that finds an 8 x 8 grid gets null, and its writes are
    // dropped instead of using indices meant for another size.
    NodeGrid* node = _gridNodeTarget.peek();
    if (node == nullptr)
        return nullptr;
    GridBase* grid = node->getGrid();
    if (grid == nullptr || !isOwnKind(grid))
        return nullptr;
    const Size& size = grid->getGridSize();
    return size.width == _gridSize.width && size.height == _gridSize.height ? grid : nullptr;
}

void GridAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    NodeGrid* node = gridNodeOf(target, "GridAction");
    // Has to be set before the code below: ownGrid and the subclasses' getGrid both read it.
    _gridNodeTarget.reset(node);
    if (node == nullptr)
        return;

    GridBase* targetGrid = node->getGrid();
    // A grid kept for reuse carries on only when this action can write it; otherwise the
    // node gets a new one, as without reuse.
    if (targetGrid && targetGrid->getReuseGrid() > 0 && targetGrid->isActive() && ownGrid() == targetGrid) {
        // Returning here leaves the same grid object on the node, still active, and builds no new
        // one.
        targetGrid->reuse();
        return;
    }
    // Happens before the new grid is made, so if getGrid gives null the node keeps its old grid,
    // switched off.
    if (targetGrid && targetGrid->isActive())
        targetGrid->setActive(false);
    GridBase* grid = getGrid();
    if (grid == nullptr) {
        log("GridAction: no grid of %g x %g cells could be made", static_cast<double>(_gridSize.width),
            static_cast<double>(_gridSize.height));
        return;
    }
    node->setGrid(grid);
    grid->setActive(true);
}

// Grid3DAction

GridBase* Grid3DAction::getGrid() {
    const NodeGrid* node = _gridNodeTarget.peek();
    // Without a node the grid is asked for with an empty rectangle.
    const Rect rect = node ? node->getGridRect() : Rect();
    return Grid3D::create(_gridSize, rect);
}

bool Grid3DAction::isOwnKind(const GridBase* grid) const {
    return dynamic_cast<const Grid3D*>(grid) != nullptr;
}

Grid3D* Grid3DAction::grid3D() const {
    // The cast relies on ownGrid returning only grids that passed isOwnKind. An override that
    // accepts other kinds would break it.
    return static_cast<Grid3D*>(ownGrid());
}

Vec3 Grid3DAction::getOriginalVertex(const Vec2& position) const {
    Grid3D* grid = grid3D();
    // The zero result for a missing grid looks the same as a real point at the origin.
    return grid ? grid->getOriginalVertex(position) : Vec3();
}

Vec3 Grid3DAction::getVertex(const Vec2& position) const {
    Grid3D* grid = grid3D();
    return grid ? grid->getVertex(position) : Vec3();
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex) {
    if (Grid3D* grid = grid3D())
        grid->setVertex(position, vertex);
}

Rect Grid3DAction::getGridRect() const {
    Grid3D* grid = grid3D();
    return grid ? grid->getGridRect() : Rect();
}

// TiledGrid3DAction

GridBase* TiledGrid3DAction::getGrid() {
    const NodeGrid* node = _gridNodeTarget.peek();
    const Rect rect = node ? node->getGridRect() : Rect();
    return TiledGrid3D::create(_gridSize, rect);
}

bool TiledGrid3DAction::isOwnKind(const GridBase* grid) const {
    return dynamic_cast<const TiledGrid3D*>(grid) != nullptr;
}

TiledGrid3D* TiledGrid3DAction::tiledGrid() const {
    // Valid for the same reason as in Grid3DAction: isOwnKind has already confirmed the type.
    return static_cast<TiledGrid3D*>(ownGrid());
}

Quad3 TiledGrid3DAction::getOriginalTile(const Vec2& position) const {
    TiledGrid3D* grid = tiledGrid();
    return grid ? grid->getOriginalTile(position) : Quad3();
}

Quad3 TiledGrid3DAction::getTile(const Vec2& position) const {
    TiledGrid3D* grid = tiledGrid();
    return grid ? grid->getTile(position) : Quad3();
}

void TiledGrid3DAction::setTile(const Vec2& position, const Quad3& coords) {
    // Without a matching grid the write is silently dropped.
    if (TiledGrid3D* grid = tiledGrid())
        grid->setTile(position, coords);
}

// StopGrid

StopGrid* StopGrid::create() {
    return createAutoreleased<StopGrid>();
}

void StopGrid::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    NodeGrid* node = gridNodeOf(target, "StopGrid");
    GridBase* grid = node ? node->getGrid() : nullptr;
    // The grid stays on the node and is only switched off. startWithTarget of a later effect will
    // not reuse it, since it requires an active grid.
    if (grid && grid->isActive())
        grid->setActive(false);
}

StopGrid* StopGrid::clone() const {
    return create();
}

StopGrid* StopGrid::reverse() const {
    // The reverse switches the grid off as well; it does not bring the effect back.
    return clone();
}

// ReuseGrid

ReuseGrid* ReuseGrid::create(int times) {
    return createAutoreleased<ReuseGrid>(times);
}

bool ReuseGrid::initWithTimes(int times) {
    _times = times;
    return true;
}

void ReuseGrid::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    NodeGrid* node = gridNodeOf(target, "ReuseGrid");
    GridBase* grid = node ? node->getGrid() : nullptr;
    // Counts add up: two of these with 1 and 2 times on a fresh count of 0 leave 3. An effect
    // reuses the grid only while the count is above 0.
    if (grid && grid->isActive())
        grid->setReuseGrid(grid->getReuseGrid() + _times);
}

ReuseGrid* ReuseGrid::clone() const {
    return create(_times);
}

ReuseGrid* ReuseGrid::reverse() const {
    return clone();
}

} // namespace gx
