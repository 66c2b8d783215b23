/*
 * Plays sounds by id over a fixed set of OpenAL sources. A play request takes a free source, finds
 * the file's cache or starts decoding it, and registers a player; when the cache reports back, the
 * player is started under the table mutex and a confirmation is queued for the main thread. A
 * repeating update polls the sources, returns those of ended or failed players to the pool and
 * runs finish callbacks. The main thread alone changes the player table, and the other threads
 * lock it before they read it. init has to succeed before play2d can hand out ids.
 */
#include "audio/AudioEngineImpl.h"

#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/AudioEngineSessionHandler.h"
#include "audio/AudioLog.h"
#include "audio/OpenALContext.h"
#include "base/RefPtr.h"
#include "io/FileUtils.h"
#include "scheduler/Scheduler.h"

namespace gx {
namespace experimental {

namespace {

const char* const kEngineSource = "AudioEngine-inl";

// The process's device and context, overwritten by each init.
ALCdevice* s_ALDevice = nullptr;
ALCcontext* s_ALContext = nullptr;
// The live back end, for OpenAL's notification thread.
std::atomic<AudioEngineImpl*> s_instance{nullptr};
// Each back end takes the next number. Instance ids restart at 0 in every back end, so the id
// alone cannot tell which one a late confirmation came from.
std::atomic<unsigned int> s_nextGeneration{1};

using SourceNotificationProc = void (*)(ALuint sid, ALuint notificationID, void* userData);
using SourceAddNotificationProc = ALenum (*)(ALuint sid, ALuint notificationID,
                                             SourceNotificationProc notifyProc, void* userData);

// Present on some OpenAL implementations only (not OpenAL Soft): without it streaming
// players refill on their timed wait alone.
SourceAddNotificationProc sourceAddNotification() {
    // Looked up once, on the first call, and kept even when the result is null.
    static const SourceAddNotificationProc proc =
        reinterpret_cast<SourceAddNotificationProc>(alcGetProcAddress(nullptr, "alSourceAddNotification"));
    return proc;
}

void buffersProcessed(ALuint source, ALuint notificationID, void*) {
    // The notification carries no object, so the source name is passed on and the live back end is
    // found through s_instance.
    if (notificationID == AL_BUFFERS_PROCESSED)
        AudioEngineImpl::onBuffersProcessed(source);
}

} // namespace

AudioEngineImpl::AudioEngineImpl() : _generation(s_nextGeneration++) {}

// Tears down in dependency order: the timer first so no update runs midway, then the players,
// which detach their sources from the buffers, then the sources, then the caches while the context
// is still held. The two flags let it undo an init that stopped halfway.
AudioEngineImpl::~AudioEngineImpl() {
    _updateTimer.stop();
    // The front stops everything before it ends; what is left is retired here, so no
    // player or refill thread outlives its sources.
    for (auto& entry : _audioPlayers)
        delete entry.second;
    _audioPlayers.clear();

    AudioEngineImpl* self = this;
    // Clears the pointer only if it still names this back end; a newer one that has already
    // registered itself stays in place.
    s_instance.compare_exchange_strong(self, nullptr);
    if (_contextAcquired) {
        if (_sourcesGenerated)
            alDeleteSources(kMaxAudioSources, _alSources);
        _audioCaches.clear();
        // The simple audio engine may still use the shared context.
        OpenALContext::release();
        // A back end made while this one was held (from a finish callback that ended the
        // engine) keeps the device it uses.
        if (s_instance.load() == nullptr) {
            s_ALContext = nullptr;
            s_ALDevice = nullptr;
        }
    }
    _audioCaches.clear();
    _sessionHandler.reset();
    if (_scheduler)
        _scheduler->release();
}

// Acquires the scheduler, session handler, context and sources in that order and returns false at
// the first failure. Nothing is undone here: the flags and pointers set so far tell the destructor
// what to give back.
bool AudioEngineImpl::init() {
    // Results and the update step run on the frame loop's scheduler.
    _scheduler = Scheduler::getMain();
    if (!_scheduler) {
        audioLog('E', kEngineSource, 84, "no scheduler: the Director is not running");
        return false;
    }
    // Paired with the release in the destructor, which runs even when a later step of init fails.
    _scheduler->retain();
    _sessionHandler.reset(new AudioEngineSessionHandler());

    s_ALContext = OpenALContext::acquire();
    if (s_ALContext == nullptr)
        return false;
    _contextAcquired = true;
    s_ALDevice = alcGetContextsDevice(s_ALContext);

    // Drops any error left by earlier calls, so that the check below reports on alGenSources
    // alone.
    alGetError();
    alGenSources(kMaxAudioSources, _alSources);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kEngineSource, 287, "%s:generating sources failed! error = %x\n",
                 "bool gx::experimental::AudioEngineImpl::init()", error);
        return false;
    }
    _sourcesGenerated = true;
    for (ALuint source : _alSources) {
        _unusedSourcesPool.push_back(source);
        if (SourceAddNotificationProc addNotification = sourceAddNotification())
            addNotification(source, AL_BUFFERS_PROCESSED, buffersProcessed, nullptr);
    }
    // Warms up the buffer path before the first decoding thread uses it.
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alDeleteBuffers(1, &buffer);

    _mainQueue = ScheduledWork::queueOf(_scheduler);
    // Published last, once the sources and the queue exist, because OpenAL's notification thread
    // reaches the back end through this pointer.
    s_instance = this;
    audioLog('I', kEngineSource, 359, "OpenAL was initialized successfully!");
    return true;
}

void* AudioEngineImpl::currentContext() {
    return s_ALContext;
}

void AudioEngineImpl::onBuffersProcessed(ALuint source) {
    AudioEngineImpl* impl = s_instance;
    if (impl == nullptr)
        return;
    // Keeps the main thread from adding or erasing players during the walk, so a player found here
    // is not deleted before it is woken.
    std::lock_guard<std::mutex> lock(impl->_threadMutex);
    for (auto& entry : impl->_audioPlayers) {
        AudioPlayer* player = entry.second;
        if (player->_alSource == source && player->_streamingSource)
            player->wakeupRotateThread();
    }
}

// Takes no lock: only the main thread changes the table, so its own reads cannot meet a change.
// Code on another thread has to hold _threadMutex instead.
AudioPlayer* AudioEngineImpl::playerOf(int audioID) const {
    auto it = _audioPlayers.find(audioID);
    return it == _audioPlayers.end() ? nullptr : it->second;
}

// Returns an id before the sound is audible. The player waits in the table with its loop flag and
// volume until the cache's play callback starts it through _play2d, so settings changed in between
// still count.
int AudioEngineImpl::play2d(const std::string& filePath, bool loop, float volume) {
    if (s_ALDevice == nullptr || _unusedSourcesPool.empty())
        return AudioEngine::INVALID_AUDIO_ID;
    AudioPlayer* player = new (std::nothrow) AudioPlayer();
    if (player == nullptr)
        return AudioEngine::INVALID_AUDIO_ID;
    player->_alSource = _unusedSourcesPool.front();
    _unusedSourcesPool.pop_front();
    player->_loop = loop;
    player->_volume = volume;

    AudioCache* cache = preload(filePath, nullptr);
    player->setCache(cache);

    // Ids only rise within a back end, which lets update sort ended instances by start order.
    const int audioID = _currentAudioID++;
    {
        // The player must be in the table before the play callback is added, since _play2d finds
        // it by id and does nothing for an id it cannot find.
        std::lock_guard<std::mutex> lock(_threadMutex);
        _audioPlayers.emplace(audioID, player);
    }
    cache->addPlayCallback([this, cache, audioID] { _play2d(cache, audioID); });

    // _lazyInitLoop is true while no update is scheduled. The first instance starts the timer, and
    // update stops it again once the table is empty.
    if (_lazyInitLoop) {
        _lazyInitLoop = false;
        _updateTimer.start(
            "AudioEngine", [this](float dt) { update(dt); }, 0.05f, Scheduler::REPEAT_FOREVER, 0.0f,
            _scheduler);
    }
    return audioID;
}

// Runs with the id rather than the player pointer, so an instance stopped while its file was
// decoding is simply not found. The table mutex is held through the player's start, which keeps
// update from erasing the player meanwhile.
void AudioEngineImpl::_play2d(AudioCache* cache, int audioID) {
    if (!cache->flags()->destroyed && cache->getState() == AudioCache::State::READY) {
        std::lock_guard<std::mutex> lock(_threadMutex);
        auto it = _audioPlayers.find(audioID);
        if (it != _audioPlayers.end() && it->second->play2d()) {
            // Copied out of the object, so the queued function needs no back end when it runs
            // later on the main thread.
            const unsigned int generation = _generation;
            _mainQueue.push([audioID, generation] { AudioEngine::confirmPlaying(audioID, generation); });
        }
        return;
    }
    audioLog('D', kEngineSource, 458, "AudioEngineImpl::_play2d, cache was destroyed or not ready!");
    std::lock_guard<std::mutex> lock(_threadMutex);
    auto it = _audioPlayers.find(audioID);
    // The player is only marked here; the next update on the main thread deletes it and frees its
    // source, without a finish callback.
    if (it != _audioPlayers.end())
        it->second->_removeByAudioEngine = true;
}

void AudioEngineImpl::setVolume(int audioID, float volume) {
    AudioPlayer* player = playerOf(audioID);
    if (player == nullptr)
        return;
    // Stored in any case: a player that is not ready yet gets this gain when its play2d sets up
    // the source.
    player->_volume = volume;
    if (player->_ready) {
        alSourcef(player->_alSource, AL_GAIN, volume);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR)
            audioLog('E', kEngineSource, 489, "%s: audio id = %d, error = %x\n",
                     "void gx::experimental::AudioEngineImpl::setVolume(int, float)", audioID, error);
    }
}

// Takes one of three routes: a waiting player keeps the flag for its start, a streaming player
// hands it to its refill thread, and a sound held in one buffer is looped by OpenAL itself.
void AudioEngineImpl::setLoop(int audioID, bool loop) {
    AudioPlayer* player = playerOf(audioID);
    if (player == nullptr)
        return;
    if (!player->_ready) {
        player->_loop = loop;
        return;
    }
    if (player->_streamingSource) {
        player->setLoop(loop);
        return;
    }
    alSourcei(player->_alSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        audioLog('E', kEngineSource, 510, "%s: audio id = %d, error = %x\n",
                 "void gx::experimental::AudioEngineImpl::setLoop(int, bool)", audioID, error);
}

bool AudioEngineImpl::pause(int audioID) {
    AudioPlayer* player = playerOf(audioID);
    if (player == nullptr)
        return false;
    // For a streaming player this also halts refilling, because its thread tops up the queue only
    // while the source is playing.
    alSourcePause(player->_alSource);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kEngineSource, 527, "%s: audio id = %d, error = %x\n",
                 "bool gx::experimental::AudioEngineImpl::pause(int)", audioID, error);
        return false;
    }
    return true;
}

bool AudioEngineImpl::resume(int audioID) {
    AudioPlayer* player = playerOf(audioID);
    if (player == nullptr)
        return false;
    // OpenAL continues a paused source from where it was paused.
    alSourcePlay(player->_alSource);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kEngineSource, 541, "%s: audio id = %d, error = %x\n",
                 "bool gx::experimental::AudioEngineImpl::resume(int)", audioID, error);
        return false;
    }
    return true;
}

void AudioEngineImpl::stop(int audioID) {
    auto it = _audioPlayers.find(audioID);
    if (it == _audioPlayers.end())
        return;
    // Marks the player for removal, so the update that follows drops it at once and the source is
    // free for the next play2d. A stopped instance gets no finish callback, but those of other
    // instances found ended in the same step run inside this call.
    it->second->destroy();
    update(0.0f);
}

void AudioEngineImpl::stopAll() {
    for (auto& entry : _audioPlayers)
        entry.second->destroy();
    update(0.0f);
}

float AudioEngineImpl::getDuration(int audioID) {
    AudioPlayer* player = playerOf(audioID);
    return player && player->_ready ? player->getCache()->_duration : AudioEngine::TIME_UNKNOWN;
}

float AudioEngineImpl::getCurrentTime(int audioID) {
    AudioPlayer* player = playerOf(audioID);
    if (player == nullptr || !player->_ready)
        return 0.0f;
    // OpenAL counts the offset from the start of the queued buffers, which move along as the
    // stream is refilled, so the player keeps its own position.
    if (player->_streamingSource)
        return player->getTime();
    float time = 0.0f;
    alGetSourcef(player->_alSource, AL_SEC_OFFSET, &time);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        audioLog('E', kEngineSource, 589, "%s, audio id:%d,error code:%x\n",
                 "float gx::experimental::AudioEngineImpl::getCurrentTime(int)", audioID, error);
    return time;
}

bool AudioEngineImpl::setCurrentTime(int audioID, float time) {
    AudioPlayer* player = playerOf(audioID);
    if (player == nullptr || !player->_ready)
        return false;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // along with negative and infinite times.
    if (!(time >= 0.0f && time <= std::numeric_limits<float>::max())) {
        audioLog('E', kEngineSource, 603,
                 "setCurrentTime: audio id = %d, time %f is not a time in the sound\n", audioID,
                 static_cast<double>(time));
        return false;
    }
    if (player->_streamingSource)
        return player->setTime(time);
    const char* function = "bool gx::experimental::AudioEngineImpl::setCurrentTime(int, float)";
    AudioCache* cache = player->getCache();
    // While part of the file is still undecoded, only the decoded part can be reached. At 44100 Hz
    // with 88200 frames read, 1.5 s (frame 66150) is accepted and 3 s (frame 132300) is refused.
    if (cache->_framesRead != cache->_totalFrames && time * cache->_sampleRate > cache->_framesRead) {
        audioLog('E', kEngineSource, 614, "%s: audio id = %d\n", function, audioID);
        return false;
    }
    alSourcef(player->_alSource, AL_SEC_OFFSET, time);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        audioLog('E', kEngineSource, 622, "%s: audio id = %d, error = %x\n", function, audioID, error);
    return true;
}

void AudioEngineImpl::setFinishCallback(int audioID,
                                        const std::function<void(int, const std::string&)>& callback) {
    if (AudioPlayer* player = playerOf(audioID))
        player->_finishCallback = callback;
}

// One cache serves all instances of a path. The key is the path as given, not the resolved one, so
// two spellings of one file are decoded twice. The map keeps its elements at fixed addresses when
// it grows, so the returned pointer stays valid until the entry is erased.
AudioCache* AudioEngineImpl::preload(const std::string& filePath, std::function<void(bool)> callback) {
    AudioCache* cache = nullptr;
    auto it = _audioCaches.find(filePath);
    if (it == _audioCaches.end()) {
        cache = &_audioCaches
                     .emplace(std::piecewise_construct, std::forward_as_tuple(filePath),
                              std::forward_as_tuple(_scheduler))
                     .first->second;
        cache->setFullPath(FileUtils::getInstance()->fullPathForFilename(filePath));
        const unsigned int cacheId = cache->getId();
        // The task shares ownership of the flags, which therefore outlive a cache that is erased
        // before the task runs.
        std::shared_ptr<AudioCache::Flags> flags = cache->flags();
        AudioEngine::addTask([cache, cacheId, flags] { AudioCache::runTask(cache, cacheId, flags); });
    } else {
        cache = &it->second;
    }
    if (callback)
        cache->addLoadCallback(callback);
    return cache;
}

void AudioEngineImpl::uncache(const std::string& filePath) {
    // A later preload of this path finds no entry and decodes the file again; an unknown path does
    // nothing.
    _audioCaches.erase(filePath);
}

void AudioEngineImpl::uncacheAll() {
    _audioCaches.clear();
}

void AudioEngineImpl::update(float /*dt*/) {
    // A finish callback may uncache a file or end the engine, which releases this back end:
    // the ended players go before any callback runs, while their caches live, and the
    // back end holds itself to the end of the step.
    RefPtr<AudioEngineImpl> hold(this);
    struct Ended {
        int audioID;
        std::function<void(int, const std::string&)> callback;
        std::string filePath;
    };
    std::vector<Ended> ended;
    for (auto it = _audioPlayers.begin(); it != _audioPlayers.end();) {
        const int audioID = it->first;
        AudioPlayer* player = it->second;
        ALint sourceState = 0;
        alGetSourcei(player->_alSource, AL_SOURCE_STATE, &sourceState);
        // Tested before the source state: a player that was stopped on request also reads
        // AL_STOPPED, and must not be reported as finished.
        if (player->_removeByAudioEngine) {
            AudioEngine::remove(audioID);
        } else if (player->_ready && sourceState == AL_STOPPED) {
            Ended end{audioID, player->_finishCallback, std::string()};
            if (end.callback)
                end.filePath = AudioEngine::recordedPath(audioID);
            AudioEngine::remove(audioID);
            ended.push_back(std::move(end));
        } else {
            ++it;
            continue;
        }
        {
            // Held for the erase only. Deleting the player may wait for the cache's loading to
            // finish, and the play callback on that side takes this same mutex, so deleting under
            // it could block both.
            std::lock_guard<std::mutex> lock(_threadMutex);
            it = _audioPlayers.erase(it);
        }
        const ALuint source = player->_alSource;
        delete player;
        // Returned only after the player is deleted, which stops the source and detaches its
        // buffers.
        _unusedSourcesPool.push_back(source);
    }
    // After the walk, in the order the instances started: a callback may start or stop
    // instances, which changes the table.
    std::sort(ended.begin(), ended.end(),
              [](const Ended& a, const Ended& b) { return a.audioID < b.audioID; });
    for (Ended& end : ended) {
        if (end.callback)
            end.callback(end.audioID, end.filePath);
    }
    // Checked after the callbacks, since one of them may have started a new instance that still
    // needs the timer.
    if (_audioPlayers.empty() && !_lazyInitLoop) {
        _lazyInitLoop = true;
        _updateTimer.stop();
    }
}

} // namespace experimental
} // namespace gx
