#pragma once

#include <new>
#include <utility>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "base/SizeCaps.h"
#include "base/TrackedRef.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace gx {

class Grid3D;
class GridBase;
class NodeGrid;
class TiledGrid3D;
struct Quad3;

// An effect on the picture of a NodeGrid: it installs its grid on the node when it starts
// (or carries on with the node's grid when that is marked for reuse) and moves the grid's
// points on every update. It leaves the grid active with its last shape when it ends.
class GridAction : public ActionInterval {
public:
    // Grid sides below 1 are refused, as the grid could not be built, and so are sides past
    // SizeCaps::kGridSide, as its indices could not reach every point.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize);

    const Size& getGridSize() const { return _gridSize; }
    // A new grid of the action's kind over the node's grid rectangle; null here.
    virtual GridBase* getGrid();

    GridAction* clone() const override { return nullptr; }
    // The effect played backwards, over a copy of this action.
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    GridAction() = default;

    // Whether the grid is of the kind this action writes.
    virtual bool isOwnKind(const GridBase* grid) const;
    // The node's grid when it is of this action's kind and size, else null: an effect
    // never writes into a grid it did not size.
    GridBase* ownGrid() const;

    // The create pattern over initWithDuration.
    template <class T, class... Args> static T* createEffect(Args&&... args) {
        T* action = new (std::nothrow) T();
        if (action && action->initWithDuration(std::forward<Args>(args)...)) {
            action->autorelease();
            return action;
        }
        delete action;
        return nullptr;
    }

    Size _gridSize;
    // The node may go while a script keeps the action, and the vertex getters still ask.
    TrackedRef<NodeGrid> _gridNodeTarget;
};

// The effects that move the shared points of a Grid3D.
class Grid3DAction : public GridAction {
public:
    GridBase* getGrid() override;

    // Base and current points of the node's grid; nothing when the node has none of this
    // action's size.
    Vec3 getOriginalVertex(const Vec2& position) const;
    Vec3 getVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);
    Rect getGridRect() const;

protected:
    bool isOwnKind(const GridBase* grid) const override;
    Grid3D* grid3D() const;
};

// The effects that move the separate tiles of a TiledGrid3D.
class TiledGrid3DAction : public GridAction {
public:
    GridBase* getGrid() override;

    Quad3 getOriginalTile(const Vec2& position) const;
    Quad3 getTile(const Vec2& position) const;
    void setTile(const Vec2& position, const Quad3& coords);

protected:
    bool isOwnKind(const GridBase* grid) const override;
    TiledGrid3D* tiledGrid() const;
};

// Switches the node's active grid off, so the subtree draws plainly again.
class StopGrid : public ActionInstant {
public:
    static StopGrid* create();
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run") bool init() { return true; }

    void startWithTarget(Node* target) override;
    StopGrid* clone() const override;
    StopGrid* reverse() const override;
};

// Lets the next grid effects of the same grid size carry on from the shape the node's
// active grid has, instead of starting from a flat one.
class ReuseGrid : public ActionInstant {
public:
    static ReuseGrid* create(int times);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run") bool initWithTimes(int times);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run") bool init(int times) {
        return initWithTimes(times);
    }

    void startWithTarget(Node* target) override;
    ReuseGrid* clone() const override;
    ReuseGrid* reverse() const override;

private:
    int _times = 0;
};

} // namespace gx
