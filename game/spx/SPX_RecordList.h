#pragma once

#include <vector>

#include "game/spx/SPX_Rect.h"

// A tile: a grid over an image (kind 1) or a list of clip rectangles of it (kind 2).
class SPX_RecordList {
public:
    virtual ~SPX_RecordList() = default;

    int kind = 0;
    int imageId = 0;
    // Index into the data set's images, resolved after reading; -1 until then.
    int imageIndex = -1;
    int grid1 = 0;
    int grid2 = 0;
    int grid3 = 0;
    int grid4 = 0;
    int clipCount = 0;
    std::vector<SPX_Rect> clips;
};
