#pragma once

#include <AL/al.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace gx {
namespace experimental {

class AudioCache;

// One playing instance of the OpenAL back end. It owns its source for its lifetime and
// plays the cache's whole buffer, or streams a large file through three rotating buffers
// refilled by a thread of its own. After destroy no thread uses the source, the buffers
// or the cache.
class AudioPlayer {
public:
    static constexpr int kQueueBufferNum = 3;

    AudioPlayer();
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void setCache(AudioCache* cache) { _audioCache = cache; }
    AudioCache* getCache() const { return _audioCache; }

    // The cache's play-callback thread (a pool thread or the main thread). True when the
    // source plays; a failure marks the player for removal.
    bool play2d();
    // Main thread.
    void destroy();
    // Streaming: the refill thread reads the flag when the file runs out.
    bool setLoop(bool loop);
    // Streaming seek; the 0.3 s already queued still plays first.
    bool setTime(float time);
    float getTime() const { return _currTime.load(); }
    // OpenAL's notification thread.
    void wakeupRotateThread();

    std::atomic<float> _volume{1.0f};
    std::atomic<bool> _loop{false};
    std::function<void(int, const std::string&)> _finishCallback;
    std::atomic<bool> _isDestroyed{false};
    std::atomic<bool> _removeByAudioEngine{false};
    std::atomic<bool> _ready{false};
    ALuint _alSource = 0;
    std::atomic<bool> _streamingSource{false};

private:
    void rotateBufferThread(int offsetFrame);

    AudioCache* _audioCache = nullptr;
    // Written by the main thread, read by the refill thread, and the other way round.
    std::atomic<float> _currTime{0.0f};
    ALuint _bufferIds[kQueueBufferNum] = {};
    std::thread* _rotateBufferThread = nullptr;
    std::condition_variable _sleepCondition;
    std::mutex _sleepMutex;
    std::atomic<bool> _timeDirty{false};
    std::atomic<bool> _isRotateThreadExited{false};
    std::atomic<bool> _needWakeupRotateThread{false};
    std::mutex _play2dMutex;
};

} // namespace experimental
} // namespace gx
