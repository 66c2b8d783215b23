/*
 * Loads one sound file for OpenAL, either whole into one buffer or, above kMaxCacheSize, as the
 * first few queue buffers of a stream. runTask claims the cache and calls readDataTask, which
 * decodes, publishes READY or FAILED, runs the play callbacks and posts the load callbacks to the
 * scheduler's queue. The shared Flags can outlive the cache: destroyed cuts the decoding short,
 * and claimed decides whether the task or the destructor came first. The destructor waits for a
 * claimed task before it frees anything.
 */
#include "audio/AudioCache.h"

#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/AudioDecoder.h"
#include "audio/AudioLog.h"
#include "scheduler/Scheduler.h"
#include "scheduler/ScheduledWork.h"

namespace gx {
namespace experimental {

namespace {

const char* const kSource = "AudioCache";
const char* const kReadDataTask = "void gx::experimental::AudioCache::readDataTask(unsigned int)";

std::atomic<unsigned int> s_nextCacheId{1};

using BufferDataStaticProc = void (*)(ALint bid, ALenum format, const ALvoid* data, ALsizei size,
                                      ALsizei freq);

// Buffers that play from our memory without a copy, when the OpenAL implementation has
// them (OpenAL Soft does not: there the decoded file is copied once it is complete).
BufferDataStaticProc bufferDataStatic() {
    // Looked up once, on the first call; a function-local static is initialised thread-safely, so
    // tasks of several caches may get here together.
    static const BufferDataStaticProc proc =
        reinterpret_cast<BufferDataStaticProc>(alcGetProcAddress(nullptr, "alBufferDataStatic"));
    return proc;
}

} // namespace

AudioCache::AudioCache(Scheduler* scheduler)
    : _scheduler(scheduler),
      _mainQueue(scheduler ? ScheduledWork::queueOf(scheduler) : ScheduledWork::Queue()),
      _flags(std::make_shared<Flags>()), _id(s_nextCacheId++) {}

AudioCache::~AudioCache() {
    // Set first, so that a running decode stops at its next check and the wait below stays short.
    _flags->destroyed = true;
    // A task that already claimed the cache runs to its end; one that did not never will.
    if (_flags->claimed.exchange(true)) {
        // The task sets _isLoadingFinished while it still holds the mutex. Taking the mutex
        // afterwards waits until it has let go, since a locked mutex must not be destroyed.
        while (!_isLoadingFinished)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    { std::lock_guard<std::mutex> waitForTask(_readDataTaskMutex); }

    if (_pcmData) {
        if (_state == State::READY) {
            if (_alBufferId != INVALID_AL_BUFFER_ID && alIsBuffer(_alBufferId)) {
                // The buffer goes before the memory, as a static buffer plays straight from
                // _pcmData.
                alDeleteBuffers(1, &_alBufferId);
                _alBufferId = INVALID_AL_BUFFER_ID;
            }
        } else {
            audioLog('W', kSource, 167, "AudioCache (%p), id=%u, buffer isn't ready, state=%d\n",
                     static_cast<void*>(this), _id, static_cast<int>(_state.load()));
        }
        releasePcmLater();
    }
    if (_queBufferFrames > 0) {
        for (char*& buffer : _queBuffers) {
            std::free(buffer);
            buffer = nullptr;
        }
    }
}

// OpenAL may still read a static buffer's memory for a moment after the buffer is gone.
void AudioCache::releasePcmLater() {
    std::shared_ptr<char> memory(_pcmData, [](char* p) { std::free(p); });
    _pcmData = nullptr;
    // Without a scheduler the memory is freed on return, when its one owner goes out of scope.
    if (_scheduler == nullptr)
        return;
    void* target = memory.get();
    // The timer's copy of the callable owns the memory: it is freed after the one firing,
    // or with the timer when the scheduler goes first.
    _scheduler->schedule([memory](float) mutable { memory.reset(); }, target, kReleaseDelay, 0, 0.0f, false,
                         "AudioCache.release");
}

void AudioCache::runTask(AudioCache* cache, unsigned int id, const std::shared_ptr<Flags>& flags) {
    // The cache may be gone by now, so until the claim is won only flags is touched. The exchange
    // lets just one of task and destructor see false.
    if (flags->claimed.exchange(true))
        return; // the cache is gone or going
    cache->readDataTask(id);
}

void AudioCache::readDataTask(unsigned int /*selfId*/) {
    std::lock_guard<std::mutex> taskLock(_readDataTaskMutex);
    _state = State::LOADING;

    AudioDecoder decoder;
    bool ready = false;
    if (!_flags->destroyed && decoder.open(_fileFullPath.c_str())) {
        const std::uint32_t totalFrames = decoder.getTotalFrames();
        const std::uint32_t bytesPerFrame = decoder.getBytesPerFrame();
        const std::uint32_t sampleRate = decoder.getSampleRate();
        _format = decoder.getChannelCount() > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        _sampleRate = static_cast<ALsizei>(sampleRate);
        _duration = static_cast<float>(totalFrames) / static_cast<float>(sampleRate);
        _totalFrames = totalFrames;
        // Widened before the multiplication: 1073741824 frames of 4 bytes would wrap to 0 in 32
        // bits and pass the size test below.
        const unsigned long long dataSize = static_cast<unsigned long long>(totalFrames) * bytesPerFrame;

        if (dataSize > kMaxCacheSize) {
            // A tenth of a second per buffer: 4410 frames at 44100 Hz. A rate below 10 Hz gives 0
            // and counts as a failure.
            const auto frames = static_cast<std::uint32_t>(sampleRate * 0.1);
            if (frames == 0) {
                audioLog('E', kSource, 318, "(_queBufferFrames == 0) failed, message: _queBufferFrames == 0");
            } else {
                _queBufferFrames = frames;
                for (int i = 0; i < kQueueBufferNum; ++i) {
                    _queBuffers[i] = static_cast<char*>(std::calloc(frames, bytesPerFrame));
                    _queBufferSize[i] = static_cast<ALsizei>(frames * bytesPerFrame);
                    decoder.readFixedFrames(frames, _queBuffers[i]);
                }
                ready = true;
                setStateAndInvokePlayCallbacks(State::READY);
            }
        } else {
            ready = decodeWhole(decoder);
        }
    }

    decoder.close();
    if (!ready) {
        // decodeWhole returns false only before it has announced READY, so a buffer deleted here
        // was not yet offered for playing. _pcmData is left to the destructor.
        if (_alBufferId != INVALID_AL_BUFFER_ID && alIsBuffer(_alBufferId))
            alDeleteBuffers(1, &_alBufferId);
        _alBufferId = INVALID_AL_BUFFER_ID;
        setStateAndInvokePlayCallbacks(State::FAILED);
    }
    invokingLoadCallbacks();
    // Comes last, because a waiting destructor goes on as soon as it sees this.
    _isLoadingFinished = true;
}

bool AudioCache::decodeWhole(AudioDecoder& decoder) {
    const std::uint32_t totalFrames = _totalFrames;
    const std::uint32_t bytesPerFrame = decoder.getBytesPerFrame();
    // 0.3 seconds of sound, 13230 frames at 44100 Hz, but no more than the file reports; an empty
    // file gives 0.
    const std::uint32_t chunk =
        std::min(totalFrames, static_cast<std::uint32_t>(decoder.getSampleRate() * 0.1 * 3));

    // Some containers under-report their length: the frames beyond it are played too.
    if (!decoder.seek(totalFrames)) {
        audioLog('E', kSource, 227,
                 "(!decoder.seek(totalFrames)) failed, message: AudioDecoder::seek(%u) error\n", totalFrames);
        return false;
    }
    std::vector<char> tail;
    if (chunk > 0) {
        std::vector<char> block(static_cast<size_t>(chunk) * bytesPerFrame);
        for (std::uint32_t got; (got = decoder.read(chunk, block.data())) > 0;)
            tail.insert(tail.end(), block.begin(), block.begin() + got * bytesPerFrame);
    }
    const auto tailFrames = static_cast<std::uint32_t>(tail.size() / bytesPerFrame);
    _totalFrames = totalFrames + tailFrames;
    const size_t dataSize = static_cast<size_t>(_totalFrames) * bytesPerFrame;

    if (!decoder.seek(0)) {
        audioLog('E', kSource, 259, "(!decoder.seek(0)) failed, message: AudioDecoder::seek(0) failed!");
        return false;
    }
    // At least one byte is asked for, since calloc may return null for a size of 0. The zeroes are
    // the silence left where decoding falls short.
    _pcmData = static_cast<char*>(std::calloc(dataSize > 0 ? dataSize : 1, 1));
    if (!tail.empty())
        std::memcpy(_pcmData + static_cast<size_t>(totalFrames) * bytesPerFrame, tail.data(), tail.size());

    alGenBuffers(1, &_alBufferId);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        _alBufferId = INVALID_AL_BUFFER_ID;
        audioLog('E', kSource, 272, "%s: attaching audio to buffer fail: %x\n", kReadDataTask, error);
        return false;
    }
    if (_flags->destroyed)
        return false;

    // Reads on from the frames read so far, never past the reported length.
    auto readUpTo = [&](std::uint32_t end) {
        while (!_flags->destroyed && _framesRead < end) {
            // 30000 frames are read as 13230, 13230 and 3540, so the last read does not run into
            // the tail.
            const std::uint32_t want = std::min(chunk, end - _framesRead);
            const std::uint32_t got =
                decoder.read(want, _pcmData + static_cast<size_t>(_framesRead) * bytesPerFrame);
            if (got == 0)
                break; // the rest stays silent
            _framesRead += got;
        }
    };

    const BufferDataStaticProc staticData = bufferDataStatic();
    if (staticData) {
        // OpenAL plays from our memory while the rest of the file is decoded into it.
        staticData(static_cast<ALint>(_alBufferId), _format, _pcmData, static_cast<ALsizei>(dataSize),
                   _sampleRate);
        // The first chunk is decoded before READY, so that playing has sound to start with.
        _framesRead += decoder.readFixedFrames(std::min(chunk, _totalFrames), _pcmData);
        if (_flags->destroyed)
            return false;
        setStateAndInvokePlayCallbacks(State::READY);
        readUpTo(totalFrames);
    } else {
        // alBufferData copies, so the memory must be complete before the call.
        readUpTo(totalFrames);
        if (_flags->destroyed)
            return false;
        alBufferData(_alBufferId, _format, _pcmData, static_cast<ALsizei>(dataSize), _sampleRate);
        const ALenum dataError = alGetError();
        if (dataError != AL_NO_ERROR) {
            audioLog('E', kSource, 272, "%s: attaching audio to buffer fail: %x\n", kReadDataTask, dataError);
            return false;
        }
        setStateAndInvokePlayCallbacks(State::READY);
    }
    // The tail was in memory from the start but is counted only now: readUpTo writes at
    // _framesRead, which would be off by the tail's length.
    _framesRead += tailFrames;
    return true;
}

void AudioCache::setStateAndInvokePlayCallbacks(State state) {
    // State and list change under one lock, so a callback is either queued in time to run here or
    // sees the new state in addPlayCallback. Callbacks run under that lock and must not add play
    // callbacks themselves, as the mutex is not recursive.
    std::lock_guard<std::mutex> lock(_playCallbackMutex);
    _state = state;
    for (const auto& callback : _playCallbacks)
        callback();
    _playCallbacks.clear();
}

void AudioCache::addPlayCallback(const std::function<void()>& callback) {
    std::lock_guard<std::mutex> lock(_playCallbackMutex);
    switch (_state.load()) {
    case State::INITIAL:
    case State::LOADING:
        _playCallbacks.push_back(callback);
        break;
    case State::READY:
    case State::FAILED:
        callback();
        break;
    default:
        audioLog('E', kSource, 374, "Invalid state: %d\n", static_cast<int>(_state.load()));
        break;
    }
}

void AudioCache::addLoadCallback(const std::function<void(bool)>& callback) {
    switch (_state.load()) {
    case State::INITIAL:
    case State::LOADING:
        // No lock guards this list. It is emptied on the scheduler's queue, so callbacks have to
        // be added on the thread that runs that queue.
        _loadCallbacks.push_back(callback);
        break;
    case State::READY:
        callback(true);
        break;
    case State::FAILED:
        callback(false);
        break;
    default:
        audioLog('E', kSource, 408, "Invalid state: %d\n", static_cast<int>(_state.load()));
        break;
    }
}

void AudioCache::invokingLoadCallbacks() {
    if (_flags->destroyed || !_mainQueue)
        return;
    std::shared_ptr<Flags> flags = _flags;
    _mainQueue.push([this, flags] {
        // By the time this runs the cache may be gone; flags, held by the lambda, is checked
        // before any member is used.
        if (flags->destroyed)
            return;
        // Callbacks may add load callbacks of their own: take the list first.
        std::vector<std::function<void(bool)>> callbacks;
        callbacks.swap(_loadCallbacks);
        // Read once up front: the loop then uses only locals, so a callback may destroy the cache.
        const bool ready = getState() == State::READY;
        for (const auto& callback : callbacks)
            callback(ready);
    });
}

} // namespace experimental
} // namespace gx
