#pragma once

#include "scheduler/ScheduledWork.h"

#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gx {

class Scheduler;

namespace experimental {

// The decoded sound of one file for the OpenAL back end. Up to 1 MiB of PCM the whole
// file is decoded into one OpenAL buffer; a larger file keeps only its first 0.3 s in
// three queue buffers and each player streams the rest. Decoding runs once, on a pool
// thread; play callbacks run as soon as the start of the sound is there (or decoding
// failed), load callbacks run on the main thread once decoding ended.
class AudioCache {
public:
    enum class State { INITIAL = 0, LOADING = 1, READY = 2, FAILED = 3 };

    static constexpr std::uint32_t kMaxCacheSize = 0x100000;
    static constexpr int kQueueBufferNum = 3;
    static constexpr float kQueueBufferTime = 0.1f;
    static constexpr ALuint INVALID_AL_BUFFER_ID = 0xFFFFFFFFu;
    static constexpr float kReleaseDelay = 0.2f;

    // Shared between the cache, its queued decoding task and the main-thread functions
    // it queues, so each can tell after the cache is gone.
    struct Flags {
        std::atomic<bool> destroyed{false};
        // The queued task and the destructor race for it: a task that loses never
        // decodes, a destructor that wins never waits for a task that may never run.
        std::atomic<bool> claimed{false};
    };

    // Main thread. scheduler runs the load callbacks and the delayed release of PCM
    // memory; null runs neither later (tests of the decoding alone).
    explicit AudioCache(Scheduler* scheduler = nullptr);
    ~AudioCache();
    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    // A pool thread: the whole decoding; holds the read-task mutex throughout.
    void readDataTask(unsigned int selfId);
    // Main thread. Runs the callable at once when decoding already settled.
    void addPlayCallback(const std::function<void()>& callback);
    // Main thread. Runs the callable at once with the result when decoding already ended.
    void addLoadCallback(const std::function<void(bool)>& callback);

    // What a queued decoding task runs: nothing when the destructor claimed the cache.
    static void runTask(AudioCache* cache, unsigned int id, const std::shared_ptr<Flags>& flags);

    State getState() const { return _state.load(); }
    bool isLoadingFinished() const { return _isLoadingFinished.load(); }
    const std::shared_ptr<Flags>& flags() const { return _flags; }
    unsigned int getId() const { return _id; }

    void setFullPath(const std::string& path) { _fileFullPath = path; }
    const std::string& getFullPath() const { return _fileFullPath; }

    ALenum _format = -1;
    ALsizei _sampleRate = 0;
    float _duration = 0.0f;
    std::uint32_t _totalFrames = 0;
    std::atomic<std::uint32_t> _framesRead{0};
    ALuint _alBufferId = INVALID_AL_BUFFER_ID;
    char* _pcmData = nullptr;
    char* _queBuffers[kQueueBufferNum] = {};
    ALsizei _queBufferSize[kQueueBufferNum] = {};
    // Non-zero exactly when the file is streamed.
    std::uint32_t _queBufferFrames = 0;

private:
    // Settles the state and runs the waiting play callbacks under one lock, so a
    // callback added meanwhile either waits in the list or sees the settled state.
    void setStateAndInvokePlayCallbacks(State state);
    void invokingLoadCallbacks();
    // Whole files: decodes into _pcmData; false on a failure already logged.
    bool decodeWhole(class AudioDecoder& decoder);
    void releasePcmLater();

    Scheduler* _scheduler = nullptr;
    ScheduledWork::Queue _mainQueue;

    std::mutex _playCallbackMutex;
    std::vector<std::function<void()>> _playCallbacks;
    std::vector<std::function<void(bool)>> _loadCallbacks;

    std::mutex _readDataTaskMutex;
    std::atomic<State> _state{State::INITIAL};
    std::shared_ptr<Flags> _flags;
    std::string _fileFullPath;
    unsigned int _id;
    std::atomic<bool> _isLoadingFinished{false};
};

} // namespace experimental
} // namespace gx
