#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scheduler/ScheduledWork.h"

namespace host {
class MoviePlayerController;
}

namespace gx {

class Scheduler;

namespace experimental {
namespace ui {

class VideoPlayer;

// The video player's native side: owns the platform movie player, lays its view over the
// GL view at the rectangle the widget gives (screen points), runs it once a frame on the
// Director's scheduler, and turns its notifications into the widget's play events.
// Main thread.
class UIVideoViewWrapperIos {
public:
    explicit UIVideoViewWrapperIos(VideoPlayer* videoPlayer);
    ~UIVideoViewWrapperIos();
    UIVideoViewWrapperIos(const UIVideoViewWrapperIos&) = delete;
    UIVideoViewWrapperIos& operator=(const UIVideoViewWrapperIos&) = delete;

    void setFrame(int left, int top, int width, int height);
    // Replaces the movie player: source 1 streams the URL, any other plays the file path.
    void setURL(int videoSource, const std::string& videoUrl);
    void play();
    void pause();
    // Plays again when paused.
    void resume();
    void stop();
    void seekTo(float sec);
    void setVisible(bool visible);
    void setKeepRatioEnabled(bool enabled);
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const;

    host::MoviePlayerController* moviePlayer() const { return _moviePlayer.get(); }
    void setMoviePlayer(std::unique_ptr<host::MoviePlayerController> moviePlayer);

    // The notification handlers.
    void videoFinished();
    void playStateChange();

    int left() const { return _left; }
    int top() const { return _top; }
    int width() const { return _width; }
    int height() const { return _height; }
    bool isKeepRatioEnabled() const { return _keepRatio; }

private:
    void releaseMoviePlayer();

    int _left = 0;
    int _top = 0;
    int _width = 0;
    int _height = 0;
    bool _keepRatio = false;
    VideoPlayer* _videoPlayer;
    std::unique_ptr<host::MoviePlayerController> _moviePlayer;
    std::vector<std::uint64_t> _observers;
    // Advances the movie player each frame, on the scheduler it was put on.
    ScheduledWork _frameClock;
    // A user of the engine's OpenAL context while there is a movie player.
    bool _holdsSound = false;
};

} // namespace ui
} // namespace experimental
} // namespace gx
