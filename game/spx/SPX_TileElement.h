#pragma once

#include "game/spx/SPX_Element.h"

// One clip of a tile placed in a frame: (x, y) is the clip's top-left corner from the frame
// origin, y growing downwards.
class SPX_TileElement : public SPX_Element {
public:
    // Not used by a tile element; calling them is a programming error.
    void prepare() override;
    void release() override;

    int value = 0;
    float x = 0;
    float y = 0;
    int flag = 0;
    int tileIndex = 0;
    int clipIndex = 0;
};
