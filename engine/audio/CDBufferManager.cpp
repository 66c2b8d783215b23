/*
 * Maps effect file paths to sound ids and loads or unloads the engine's buffers to match. An id is
 * either mapped, in the free list or not yet handed out, so two loaded files do not share one.
 */
#include "audio/CDBufferManager.h"

#include "audio/CDSoundEngine.h"

namespace gxsound {

CDBufferManager::CDBufferManager(CDSoundEngine& soundEngine) : _soundEngine(soundEngine) {
    _loadedBuffers.reserve(64);
}

int CDBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto found = _loadedBuffers.find(filePath);
    if (found != _loadedBuffers.end())
        return found->second;
    if (!create)
        return -1;
    int soundId = 0;
    if (!_freedBuffers.empty()) {
        soundId = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        soundId = _nextBufferId++;
    }
    if (_soundEngine.loadBuffer(soundId, filePath)) {
        _loadedBuffers[filePath] = soundId;
        return soundId;
    }
    // The load failed, so the id goes back for reuse; the path stays unmapped and a later call
    // tries again.
    _freedBuffers.push_back(soundId);
    return -1;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
    const int soundId = bufferForFile(filePath, false);
    if (soundId == -1)
        return;
    _soundEngine.unloadBuffer(soundId);
    _loadedBuffers.erase(filePath);
    _freedBuffers.push_back(soundId);
}

} // namespace gxsound
