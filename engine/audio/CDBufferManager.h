#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace gxsound {

class CDSoundEngine;

// Gives every effect file a sound id of the effect engine; freed ids are used again
// before new ones. Main thread.
class CDBufferManager {
public:
    explicit CDBufferManager(CDSoundEngine& soundEngine);

    // The file's sound id; with create, a file not yet loaded is loaded under a free id.
    // -1 when not found and not created, or when the load failed.
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file's buffer (stopping the sources that play it) and frees its id.
    void releaseBufferForFile(const std::string& filePath);

private:
    CDSoundEngine& _soundEngine;
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    int _nextBufferId = 0;
};

} // namespace gxsound
