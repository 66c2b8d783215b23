#pragma once

// One step of an action: which frame, and for how many milliseconds (0 unless the action's
// delay mode is 1).
struct SPX_FrameEntry {
    int frameIndex = 0;
    int delay = 0;
};
