#pragma once

#include <AL/al.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "audio/AudioCache.h"
#include "audio/AudioPlayer.h"
#include "base/Ref.h"
#include "scheduler/ScheduledWork.h"

namespace gx {

class Scheduler;
class SchedulerFunctionQueue;

namespace experimental {

class AudioEngineSessionHandler;

// The OpenAL back end behind AudioEngine: the device and context, a pool of 24 sources,
// one cache per file path and one player per live instance id. Instance ends are found
// by polling the sources every 0.05 s on the main thread while players exist; finish
// callbacks run there. Main thread, except where stated.
class AudioEngineImpl : public Ref {
public:
    static constexpr int kMaxAudioSources = 24;

    AudioEngineImpl();
    ~AudioEngineImpl() override;

    bool init();
    // -1 when there is no device or no free source.
    int play2d(const std::string& filePath, bool loop, float volume);
    // The cache's play-callback thread: starts the waiting player of the id.
    void _play2d(AudioCache* cache, int audioID);
    void setVolume(int audioID, float volume);
    void setLoop(int audioID, bool loop);
    bool pause(int audioID);
    bool resume(int audioID);
    void stop(int audioID);
    void stopAll();
    float getDuration(int audioID);
    float getCurrentTime(int audioID);
    bool setCurrentTime(int audioID, float time);
    void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);

    // Finds or creates the path's cache; a new one is decoded on the engine's pool.
    AudioCache* preload(const std::string& filePath, std::function<void(bool)> callback);
    void uncache(const std::string& filePath);
    void uncacheAll();

    // The scheduled step: forgets ended and failed instances, runs finish callbacks.
    void update(float dt);

    // The OpenAL context of the live back end, or null (the session handler's).
    static void* currentContext();
    // Any thread: OpenAL's buffers-processed notification for a source.
    static void onBuffersProcessed(ALuint source);

private:
    friend class AudioEngine;

    // Main thread: the id's player, or null.
    AudioPlayer* playerOf(int audioID) const;

    ALuint _alSources[kMaxAudioSources] = {};
    bool _sourcesGenerated = false;
    bool _contextAcquired = false;
    std::list<ALuint> _unusedSourcesPool;
    std::unordered_map<std::string, AudioCache> _audioCaches;
    std::unordered_map<int, AudioPlayer*> _audioPlayers;
    std::mutex _threadMutex;
    bool _lazyInitLoop = true;
    int _currentAudioID = 0;
    Scheduler* _scheduler = nullptr;
    ScheduledWork::Queue _mainQueue;
    // The instances' update, on the scheduler above.
    ScheduledWork _updateTimer;
    std::unique_ptr<AudioEngineSessionHandler> _sessionHandler;
    // Tells this back end's confirmations from those of one before it with the same ids.
    unsigned int _generation;
};

} // namespace experimental
} // namespace gx
