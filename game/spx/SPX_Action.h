#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/spx/SPX_FrameEntry.h"
#include "game/spx/SPX_Rect.h"

struct SPX_Action {
    std::string name;
    SPX_Rect rect;
    // 0..7, how the sprite mirrors and turns the frames.
    int transform = 0;
    std::vector<SPX_FrameEntry> entries;
    // Version 14 only.
    SPX_Rect bounds;
    // Versions 13 and 14: key text to (x, y).
    std::map<std::string, std::pair<int, int>> keyPoints;
};
