/*
 * Plays one instance on one OpenAL source, either from a single buffer holding the whole sound or
 * as a stream. For a stream, play2d queues the cache's first buffers and starts a thread that
 * decodes the rest and refills each buffer as it is played. Other threads steer that thread
 * through shared flags for loop, time, wake-up and destruction. destroy ends it and detaches the
 * source, and has to be done before the buffers are deleted.
 */
#include "audio/AudioPlayer.h"

#include <chrono>
#include <cstdlib>
#include <vector>

#include "audio/AudioCache.h"
#include "audio/AudioDecoder.h"
#include "audio/AudioLog.h"

namespace gx {
namespace experimental {

namespace {

const char* const kPlayerSource = "AudioPlayer";
const char* const kPlay2d = "bool gx::experimental::AudioPlayer::play2d()";

} // namespace

AudioPlayer::AudioPlayer() = default;

AudioPlayer::~AudioPlayer() {
    destroy();
    if (_streamingSource)
        alDeleteBuffers(kQueueBufferNum, _bufferIds);
}

void AudioPlayer::destroy() {
    // The exchange lets only the first call through, so stopping a player and deleting it later
    // tears it down once.
    if (_isDestroyed.exchange(true))
        return;

    if (_audioCache != nullptr && _audioCache->getState() != AudioCache::State::INITIAL) {
        // The decoding thread may be starting this very player.
        while (!_audioCache->isLoadingFinished())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        { std::lock_guard<std::mutex> waitForStart(_play2dMutex); }

        if (_streamingSource && _rotateBufferThread != nullptr) {
            while (!_isRotateThreadExited) {
                // Repeated on every pass, so a notification sent while the thread was not yet
                // waiting is followed by another.
                _sleepCondition.notify_one();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (_rotateBufferThread->joinable())
                _rotateBufferThread->join();
            delete _rotateBufferThread;
            _rotateBufferThread = nullptr;
        }
    }

    // Stopped first, because OpenAL refuses to change the buffer of a playing source. Setting
    // buffer 0 also empties the queue, after which the destructor can delete the stream's buffers.
    alSourceStop(_alSource);
    alSourcei(_alSource, AL_BUFFER, 0);
    _removeByAudioEngine = true;
    _ready = false;
}

bool AudioPlayer::play2d() {
    // Held for the whole start, so destroy can wait for a start in progress by taking it once.
    std::unique_lock<std::mutex> playLock(_play2dMutex);
    auto fail = [this] {
        _removeByAudioEngine = true;
        return false;
    };
    if (_audioCache == nullptr || _audioCache->getState() != AudioCache::State::READY) {
        audioLog('E', kPlayerSource, 157, "alBuffer isn't ready for play!");
        return fail();
    }

    alSourcei(_alSource, AL_BUFFER, 0);
    alSourcef(_alSource, AL_PITCH, 1.0f);
    alSourcef(_alSource, AL_GAIN, _volume);
    // Stays off for streams: a looping source reports no processed buffers, so its queue would
    // never be refilled. The refill thread loops them by seeking to the start.
    alSourcei(_alSource, AL_LOOPING, AL_FALSE);

    // Zero queue frames mean the whole sound sits in the cache's one buffer.
    if (_audioCache->_queBufferFrames == 0) {
        if (_loop)
            alSourcei(_alSource, AL_LOOPING, AL_TRUE);
    } else {
        alGetError();
        alGenBuffers(kQueueBufferNum, _bufferIds);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            audioLog('E', kPlayerSource, 188, "%s:alGenBuffers error code:%x\n", kPlay2d, error);
            return fail();
        }
        for (int i = 0; i < kQueueBufferNum; ++i)
            alBufferData(_bufferIds[i], _audioCache->_format, _audioCache->_queBuffers[i],
                         _audioCache->_queBufferSize[i], _audioCache->_sampleRate);
        // Set as soon as the buffers exist, so the destructor deletes them even if the start fails
        // below.
        _streamingSource = true;
    }

    {
        // destroy tests the flag under the same lock, so a player it has seen
        // never starts a refill thread or its source afterwards.
        std::lock_guard<std::mutex> sleepLock(_sleepMutex);
        if (_isDestroyed)
            return fail();
        if (_streamingSource) {
            alSourceQueueBuffers(_alSource, kQueueBufferNum, _bufferIds);
            // The thread goes on where the queued buffers end: 3 buffers of 2205 frames, for
            // instance, would make it start at frame 6615.
            const int offsetFrame = static_cast<int>(kQueueBufferNum * _audioCache->_queBufferFrames);
            _rotateBufferThread = new std::thread(&AudioPlayer::rotateBufferThread, this, offsetFrame);
        } else {
            alSourcei(_alSource, AL_BUFFER, static_cast<ALint>(_audioCache->_alBufferId));
        }
        alSourcePlay(_alSource);
    }

    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kPlayerSource, 217, "%s:alSourcePlay error code:%x\n", kPlay2d, error);
        return fail();
    }
    _ready = true;
    return true;
}

void AudioPlayer::rotateBufferThread(int offsetFrame) {
    AudioDecoder decoder;
    char* work = nullptr;
    if (decoder.open(_audioCache->getFullPath().c_str())) {
        const std::uint32_t frames = _audioCache->_queBufferFrames;
        const std::uint32_t bytesPerFrame = decoder.getBytesPerFrame();
        work = static_cast<char*>(std::calloc(frames, bytesPerFrame));
        if (offsetFrame != 0)
            decoder.seek(static_cast<std::uint32_t>(offsetFrame));

        bool needToExitThread = false;
        while (!_isDestroyed) {
            ALint state = 0;
            alGetSourcei(_alSource, AL_SOURCE_STATE, &state);
            // A paused source is left alone, and its queue waits as it is.
            if (state == AL_PLAYING) {
                ALint processed = 0;
                alGetSourcei(_alSource, AL_BUFFERS_PROCESSED, &processed);
                while (processed-- > 0) {
                    // After setTime, _currTime already holds the target, so the decoder seeks
                    // there and the time is not advanced for this buffer.
                    if (_timeDirty.exchange(false)) {
                        decoder.seek(static_cast<std::uint32_t>(_currTime.load() * decoder.getSampleRate()));
                    } else {
                        // Otherwise each refilled buffer advances the time by one buffer length.
                        // In a 10 s sound, a sum above 10 becomes 0 when looping and 10 when not.
                        float time = _currTime.load() + AudioCache::kQueueBufferTime;
                        if (time > _audioCache->_duration)
                            time = _loop ? 0.0f : _audioCache->_duration;
                        _currTime = time;
                    }

                    std::uint32_t got = decoder.readFixedFrames(frames, work);
                    if (got == 0) {
                        if (_loop) {
                            decoder.seek(0);
                            got = decoder.readFixedFrames(frames, work);
                        } else {
                            // At the end without looping the thread quits and the buffers still
                            // queued play out; the source then stops, which the engine's update
                            // sees as the finish.
                            needToExitThread = true;
                            break;
                        }
                    }

                    ALuint buffer = 0;
                    alSourceUnqueueBuffers(_alSource, 1, &buffer);
                    // OpenAL copies the samples, so the one work buffer serves every refill.
                    alBufferData(buffer, _audioCache->_format, work,
                                 static_cast<ALsizei>(got * bytesPerFrame),
                                 static_cast<ALsizei>(decoder.getSampleRate()));
                    alSourceQueueBuffers(_alSource, 1, &buffer);
                }
            }

            std::unique_lock<std::mutex> lock(_sleepMutex);
            if (_isDestroyed || needToExitThread)
                break;
            // A wake-up that came during decoding skips the wait. Without notifications the queue
            // is checked about every 75 ms.
            if (!_needWakeupRotateThread)
                _sleepCondition.wait_for(lock, std::chrono::milliseconds(75));
            _needWakeupRotateThread = false;
        }
    }
    decoder.close();
    std::free(work);
    // Set last and on every path, even when the file did not open, because destroy polls it before
    // joining.
    _isRotateThreadExited = true;
}

void AudioPlayer::wakeupRotateThread() {
    _needWakeupRotateThread = true;
    _sleepCondition.notify_all();
}

bool AudioPlayer::setLoop(bool loop) {
    if (_isDestroyed)
        return false;
    // Read by the refill thread when it reaches the end of the file, so a change made before then
    // still decides whether the sound repeats.
    _loop = loop;
    return true;
}

bool AudioPlayer::setTime(float time) {
    // NaN fails too: the stream's thread scales the time to frames in an integer.
    if (_isDestroyed || !(time >= 0.0f && time < _audioCache->_duration))
        return false;
    // The time is written before the flag, so the refill thread that sees the flag reads the new
    // time. The jump is heard only after the buffers already queued ahead of it.
    _currTime = time;
    _timeDirty = true;
    return true;
}

} // namespace experimental
} // namespace gx
