#pragma once

#include <memory>
#include <vector>

#include "game/spx/SPX_Element.h"
#include "game/spx/SPX_Rect.h"

struct SPX_Frame {
    int id = 0;
    SPX_Rect bounds;
    std::vector<std::unique_ptr<SPX_Element>> elements;
    // What the hit test of a sprite tries.
    std::vector<SPX_Rect> collisionRects;
};
