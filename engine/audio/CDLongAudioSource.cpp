/*
 * Plays one long file through a MusicPlayer and keeps volume, mute, loop count and play state
 * itself, so the settings outlast the player when another file is loaded. Without a player, the
 * calls change only that kept state. resume() refuses a source that was stopped, while play() and
 * rewind() clear both the paused and the stopped mark.
 */
#include "audio/CDLongAudioSource.h"

#include "audio/CDAudioManager.h"
#include "audio/MusicPlayer.h"
#include "io/FileUtils.h"

namespace gxsound {

CDLongAudioSource::CDLongAudioSource() = default;

CDLongAudioSource::~CDLongAudioSource() = default;

void CDLongAudioSource::load(const std::string& filePath) {
    if (_state == kLoaded && filePath == _filePath) {
        pause();
        rewind();
    } else {
        // The old player is destroyed before the new one is made, so the two do not exist side by
        // side.
        _player.reset();
        _filePath = filePath;
        _player = MusicPlayer::create(gx::FileUtils::getInstance()->fullPathForFilename(filePath));
        if (_player) {
            _player->prepareToPlay();
            _player->onFinished = [this] { playerDidFinish(); };
            // The callbacks are stored in the player itself, so the raw pointer they capture is
            // valid for as long as they exist.
            MusicPlayer* player = _player.get();
            _player->onBeginInterruption = [this, player] { audioPlayerBeginInterruption(player); };
            _player->onEndInterruption = [this, player] { audioPlayerEndInterruption(player); };
            if (_delegate)
                _delegate->cdAudioSourceFileDidChange(this);
        }
    }
    if (_player) {
        // A new player does not know the settings made before it existed, so the kept volume, mute
        // and loop count are applied here.
        _player->setVolume(_mute ? 0.0f : _volume);
        _player->setNumberOfLoops(_numberOfLoops);
    }
    _state = kLoaded;
}

void CDLongAudioSource::play() {
    if (!_enabled)
        return;
    systemPaused = false;
    _paused = false;
    _stopped = false;
    if (_player)
        _player->play();
}

void CDLongAudioSource::stop() {
    _paused = false;
    _stopped = true;
    if (_player)
        _player->stop();
}

void CDLongAudioSource::pause() {
    _paused = true;
    if (_player)
        _player->pause();
}

void CDLongAudioSource::rewind() {
    _paused = false;
    if (_player) {
        _player->setCurrentTime(0.0);
        _player->play();
    }
    _stopped = false;
}

void CDLongAudioSource::resume() {
    if (_stopped)
        return;
    _paused = false;
    if (_player)
        _player->play();
}

bool CDLongAudioSource::isPlaying() const {
    return _state == kLoaded && _player && _player->isPlaying();
}

void CDLongAudioSource::setVolume(float volume) {
    _volume = volume;
    // While muted the new volume is only stored: 0.5 set under mute reaches the player when
    // setMute(false) passes _volume on.
    if (_state == kLoaded && !_mute && _player)
        _player->setVolume(volume);
}

void CDLongAudioSource::setMute(bool mute) {
    if (mute == _mute)
        return;
    if (_player)
        _player->setVolume(mute ? 0.0f : _volume);
    _mute = mute;
}

void CDLongAudioSource::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    // Back to the start, paused: a disabled source must not start playing.
    if (!enabled) {
        pause();
        if (_player)
            _player->setCurrentTime(0.0);
    }
}

void CDLongAudioSource::setNumberOfLoops(int loops) {
    if (_player)
        _player->setNumberOfLoops(loops);
    _numberOfLoops = loops;
}

void CDLongAudioSource::audioPlayerBeginInterruption(MusicPlayer*) {}

void CDLongAudioSource::audioPlayerEndInterruption(MusicPlayer* player) {
    if (_backgroundMusic) {
        // Asks for the manager without creating one, so a player's callback cannot bring it into
        // being. With no manager the mode is not checked.
        const CDAudioManager* manager = CDAudioManager::sharedManagerIfCreated();
        if (manager != nullptr && !manager->willPlayBackgroundMusic())
            return;
    }
    if (player != nullptr)
        player->play();
}

void CDLongAudioSource::playerDidFinish() {
    if (_delegate)
        _delegate->cdAudioSourceDidFinishPlaying(this);
}

} // namespace gxsound
