/*
 * Plays one music file through successive instances of the audio engine. play() resumes a paused
 * instance or lets start() make a new one, whose finish callback leads to finished(), which starts
 * the next loop or tells the owner. A position that cannot be applied yet waits in _pendingTime,
 * and a scheduled poll hands it over once the instance has left its starting state. Interruptions
 * arrive as notifications and pause the player through the same pause() an owner would call.
 */
#include "audio/MusicPlayer.h"

#include "audio/AudioDecoder.h"
#include "audio/AudioEngine.h"
#include "audio/OpenALContext.h"

#include "host/app/NotificationCenter.h"
#include "host/device/AudioSession.h"

#include <AL/alc.h>

#include <new>

namespace gxsound {

namespace {

using gx::experimental::AudioEngine;
using State = AudioEngine::InstanceState;

// The phone pauses and resumes its players whatever OpenAL context the application has
// made current, and the effect engine detaches the shared one during an interruption: the
// player's own calls then run with the shared context current.
class SharedContextScope {
public:
    // Attaches only when no context is current, and remembers that it did, so the destructor
    // detaches only what this scope attached. A context the application made current is left
    // alone.
    SharedContextScope() : _attached(alcGetCurrentContext() == nullptr) {
        if (_attached)
            alcMakeContextCurrent(gx::experimental::OpenALContext::get());
    }
    ~SharedContextScope() {
        if (_attached)
            alcMakeContextCurrent(nullptr);
    }
    SharedContextScope(const SharedContextScope&) = delete;
    SharedContextScope& operator=(const SharedContextScope&) = delete;

private:
    bool _attached;
};

} // namespace

std::unique_ptr<MusicPlayer> MusicPlayer::create(const std::string& fullPath) {
    // Opened only to test that the file decodes; the player keeps just the path, and this decoder
    // ends with the function.
    gx::experimental::AudioDecoder decoder;
    if (!decoder.open(fullPath.c_str()))
        return nullptr;
    // The constructor is private, which rules out std::make_unique. A failed allocation also gives
    // null.
    return std::unique_ptr<MusicPlayer>(new (std::nothrow) MusicPlayer(fullPath));
}

MusicPlayer::MusicPlayer(const std::string& fullPath) : _filePath(fullPath) {
    host::NotificationCenter::defaultCenter().addObserver(
        host::kAudioSessionInterruptionNotification,
        [this](const host::Notification& notification) {
            // A notification without a type is ignored.
            if (const long long* type = notification.info<long long>(host::kAudioSessionInterruptionTypeKey))
                handleInterruption(*type);
        },
        this);
}

MusicPlayer::~MusicPlayer() {
    // The observer and the scheduled poll both capture this player, so both are withdrawn before
    // its members go.
    host::NotificationCenter::defaultCenter().removeObserversOf(this);
    _seek.stop();
    // A stopped instance reports no finish, so no callback reaches this player later.
    if (_audioID != AudioEngine::INVALID_AUDIO_ID)
        AudioEngine::stop(_audioID);
}

void MusicPlayer::handleInterruption(long long type) {
    SharedContextScope scope;
    // Music that was already paused or stopped is not marked, so the owner hears neither the
    // beginning nor the end of that interruption.
    if (type == host::kAudioSessionInterruptionTypeBegan && isPlaying()) {
        pause();
        _interrupted = true;
        if (onBeginInterruption)
            onBeginInterruption();
    } else if (type == host::kAudioSessionInterruptionTypeEnded && _interrupted) {
        // Cleared before the owner is called, so a second end notification reports nothing.
        _interrupted = false;
        if (onEndInterruption)
            onEndInterruption();
    }
}

void MusicPlayer::prepareToPlay() {
    AudioEngine::preload(_filePath);
}

bool MusicPlayer::play() {
    // Playing by choice overrides the interruption: its end is then no longer reported.
    _interrupted = false;
    // A live instance is resumed or simply left running, never restarted; the loop count is
    // refilled only for a new one.
    if (_audioID != AudioEngine::INVALID_AUDIO_ID && AudioEngine::getState(_audioID) != State::NotFound) {
        if (_paused)
            AudioEngine::resume(_audioID);
        _paused = false;
        return true;
    }
    _loopsLeft = _numberOfLoops;
    return start();
}

bool MusicPlayer::start() {
    _paused = false;
    // A negative count is left to the engine's own looping. Finite loops are separate instances:
    // with 2, the first play ends and _loopsLeft goes 2 to 1, the next takes it to 0, and the end
    // of the third play calls onFinished.
    _audioID = AudioEngine::play2d(_filePath, _numberOfLoops < 0, _volume);
    if (_audioID == AudioEngine::INVALID_AUDIO_ID)
        return false;
    // The engine may report an instance that ended in the same step as one whose callback
    // destroyed this player: the report then finds it gone.
    AudioEngine::setFinishCallback(_audioID,
                                   [this, alive = std::weak_ptr<char>(_alive)](int, const std::string&) {
                                       if (!alive.expired())
                                           finished();
                                   });
    // A new instance begins at 0, so a position kept by stop() or setCurrentTime() is applied by
    // polling. After a stop at 42.5 seconds, the poll passes 42.5 on once the instance is running.
    if (_pendingTime > 0.0) {
        _seek.start(
            "MusicPlayer", [this](float dt) { seekWhenReady(dt); }, 0.0f);
    }
    return true;
}

void MusicPlayer::seekWhenReady(float) {
    const State state = AudioEngine::getState(_audioID);
    if (state == State::Starting)
        return;
    if (state != State::NotFound)
        AudioEngine::setCurrentTime(_audioID, static_cast<float>(_pendingTime));
    _pendingTime = 0.0;
    _seek.stop();
}

void MusicPlayer::finished() {
    // The ended instance is forgotten first, so a play() made from onFinished starts a new one.
    // The pending position is cleared too, or the next loop would begin there and not at 0.
    _audioID = AudioEngine::INVALID_AUDIO_ID;
    _pendingTime = 0.0;
    if (_loopsLeft > 0) {
        --_loopsLeft;
        start();
        return;
    }
    if (onFinished)
        onFinished();
}

void MusicPlayer::pause() {
    if (_audioID != AudioEngine::INVALID_AUDIO_ID) {
        AudioEngine::pause(_audioID);
        _paused = true;
    }
}

void MusicPlayer::stop() {
    _interrupted = false;
    if (_audioID == AudioEngine::INVALID_AUDIO_ID)
        return;
    // Read while the instance still exists, since currentTime() asks the engine for it unless a
    // position is already pending.
    _pendingTime = currentTime();
    AudioEngine::stop(_audioID);
    _audioID = AudioEngine::INVALID_AUDIO_ID;
    _paused = false;
}

bool MusicPlayer::isPlaying() const {
    if (_audioID == AudioEngine::INVALID_AUDIO_ID || _paused)
        return false;
    // An instance that is still starting counts as playing.
    return AudioEngine::getState(_audioID) != State::NotFound;
}

double MusicPlayer::currentTime() const {
    // A waiting position wins over the engine's, so the caller reads back what was asked for and
    // not where the starting instance happens to be.
    if (_audioID == AudioEngine::INVALID_AUDIO_ID || _pendingTime > 0.0)
        return _pendingTime;
    return AudioEngine::getCurrentTime(_audioID);
}

void MusicPlayer::setCurrentTime(double seconds) {
    if (_audioID != AudioEngine::INVALID_AUDIO_ID &&
        AudioEngine::setCurrentTime(_audioID, static_cast<float>(seconds))) {
        _pendingTime = 0.0;
        return;
    }
    // The engine did not take the position because the instance is still starting: it is kept and
    // polled for. Without an instance it is only kept, for the next start().
    if (_audioID != AudioEngine::INVALID_AUDIO_ID && AudioEngine::getState(_audioID) == State::Starting) {
        _pendingTime = seconds;
        _seek.start(
            "MusicPlayer", [this](float dt) { seekWhenReady(dt); }, 0.0f);
        return;
    }
    _pendingTime = seconds;
}

void MusicPlayer::setVolume(float volume) {
    _volume = volume;
    if (_audioID != AudioEngine::INVALID_AUDIO_ID)
        AudioEngine::setVolume(_audioID, volume);
}

void MusicPlayer::setNumberOfLoops(int loops) {
    _numberOfLoops = loops;
    // Changing the count during playback starts the countdown afresh from the new value.
    _loopsLeft = loops;
    if (_audioID != AudioEngine::INVALID_AUDIO_ID)
        AudioEngine::setLoop(_audioID, loops < 0);
}

} // namespace gxsound
