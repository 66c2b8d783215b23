#pragma once

#include <string>

namespace gxsound {

// One file to load into one sound id of the effect engine.
struct CDBufferLoadRequest {
    std::string filePath;
    int soundId = 0;
};

} // namespace gxsound
