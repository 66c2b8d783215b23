#pragma once

#include <functional>
#include <memory>
#include <string>

#include "scheduler/ScheduledWork.h"

namespace gxsound {

// Plays one music file the way the phone's audio file player does (play, pause, stop
// keeping the position, current time, volume, number of extra loops, a finish call),
// on the audio engine: each start is one of its instances. Like the phone's player, an
// audio-session interruption pauses it and tells the owner when the interruption begins
// and ends; whether to play on is the owner's choice. Main thread.
class MusicPlayer {
public:
    // Null when the file cannot be opened as sound.
    static std::unique_ptr<MusicPlayer> create(const std::string& fullPath);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Decodes ahead of the first play.
    void prepareToPlay();
    // Starts, or resumes after a pause; false when the audio engine refused.
    bool play();
    void pause();
    // Ends the instance; the next play starts at the position it had.
    void stop();
    bool isPlaying() const;
    double currentTime() const;
    void setCurrentTime(double seconds);
    float volume() const { return _volume; }
    void setVolume(float volume);
    // -1 loops for ever; n plays n more times after the first.
    int numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int loops);
    const std::string& filePath() const { return _filePath; }
    // Called when the music played to its end, all loops done.
    std::function<void()> onFinished;
    // Called when an interruption paused the playing music, and when that interruption
    // ended (the music is still paused then).
    std::function<void()> onBeginInterruption;
    std::function<void()> onEndInterruption;

private:
    explicit MusicPlayer(const std::string& fullPath);
    bool start();
    void finished();
    // Applies a position asked for while the instance was still starting.
    void seekWhenReady(float dt);
    void handleInterruption(long long type);

    std::string _filePath;
    int _audioID = -1;
    bool _paused = false;
    double _pendingTime = 0.0;
    float _volume = 1.0f;
    int _numberOfLoops = 0;
    int _loopsLeft = 0;
    // Paused by the interruption under way.
    bool _interrupted = false;
    // Expires with the player; the finish callbacks it gave the engine check it.
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
    // The wait for a starting instance, on the scheduler it was put on.
    gx::ScheduledWork _seek;
};

} // namespace gxsound
