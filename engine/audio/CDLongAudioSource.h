#pragma once

#include <memory>
#include <string>

#include "audio/CDAudioInterruptTarget.h"

namespace gxsound {

class CDLongAudioSource;
class MusicPlayer;

// Told by a long audio source about its file.
class CDLongAudioSourceDelegate {
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {}
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource*) {}
};

// A long sound (music) on a music player, one player per loaded file. A file that cannot
// be opened leaves it without a player, and its messages then do nothing. Main thread.
class CDLongAudioSource : public CDAudioInterruptTarget {
public:
    enum State { kInitial = 0, kLoaded = 1 };

    CDLongAudioSource();
    ~CDLongAudioSource() override;
    CDLongAudioSource(const CDLongAudioSource&) = delete;
    CDLongAudioSource& operator=(const CDLongAudioSource&) = delete;

    // The loaded file again restarts it from the beginning.
    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    // Plays from the beginning.
    void rewind();
    // Plays on after a pause; nothing after a stop.
    void resume();
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float volume);
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    // Disabling pauses and goes back to the start.
    void setEnabled(bool enabled) override;
    int numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int loops);
    bool paused() const { return _paused; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    CDLongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(CDLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    MusicPlayer* audioSourcePlayer() const { return _player.get(); }
    const std::string& audioSourceFilePath() const { return _filePath; }
    State state() const { return _state; }

    // The player's interruption hooks. The player pauses itself when an interruption
    // begins; at its end the music plays on, except background music while the shared
    // audio manager will not play music.
    void audioPlayerBeginInterruption(MusicPlayer* player);
    void audioPlayerEndInterruption(MusicPlayer* player);

    // Kept by the audio manager across a resign.
    bool systemPaused = false;
    double systemPauseLocation = 0.0;

private:
    void playerDidFinish();

    std::unique_ptr<MusicPlayer> _player;
    std::string _filePath;
    int _numberOfLoops = 0;
    float _volume = 1.0f;
    CDLongAudioSourceDelegate* _delegate = nullptr;
    bool _mute = false;
    bool _enabled = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    State _state = kInitial;
};

} // namespace gxsound
