#pragma once

#include "actions/GridAction.h"
#include "base/BindingAnnotations.h"

namespace gx {

// Curls the picture away like a page turned from its bottom-right corner; the page-turn
// scene transition plays it. Its grid is drawn with depth testing.
class PageTurn3D : public Grid3DAction {
public:
    static PageTurn3D* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize) {
        return GridAction::initWithDuration(duration, gridSize);
    }

    GridBase* getGrid() override;
    PageTurn3D* clone() const override;
    void update(float time) override;
};

} // namespace gx
