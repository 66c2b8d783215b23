#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/Widget.h"

namespace gx {
namespace experimental {
namespace ui {

class UIVideoViewWrapperIos;

// A widget that shows a video file or network stream in a native movie view laid over
// the GL view at the widget's screen rectangle. The widget keeps the URL, the aspect
// choice and the event callback; playback, full screen and drawing are the native movie
// player's, driven through the view wrapper, which reports its state changes back.
class VideoPlayer : public gx::ui::Widget {
public:
    // The numbers reach the scripts.
    enum class EventType { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };
    enum class Source { FILENAME = 0, URL = 1 };
    typedef std::function<void(Ref*, EventType)> VideoPlayerCallback;

    // Autoreleased; null when init fails.
    static VideoPlayer* create();

    VideoPlayer();
    ~VideoPlayer() override;

    // A file through the file layer (an empty URL when it is not found).
    virtual void setFileName(const std::string& videoPath);
    virtual const std::string& getFileName() const { return _videoURL; }
    // A network stream (http or https), taken as given.
    virtual void setURL(const std::string& videoURL);
    virtual const std::string& getURL() const { return _videoURL; }

    // Nothing happens before a file name or URL is set.
    virtual void play();
    virtual void stop();
    virtual void seekTo(float sec);
    virtual bool isPlaying() const { return _isPlaying; }

    virtual void setKeepAspectRatioEnabled(bool enable);
    virtual bool isKeepAspectRatioEnabled() const { return _keepAspectRatioEnabled; }
    virtual void setFullScreenEnabled(bool enabled);
    virtual bool isFullScreenEnabled() const;

    // Replaces the event callback.
    virtual void addEventListener(const VideoPlayerCallback& callback);
    // From the wrapper: 0 playing, 1 paused, 2 stopped, 3 completed.
    virtual void onPlayEvent(int event);

    void setVisible(bool visible) override;
    // Entering shows the view and resumes a paused movie; leaving pauses it and hides it.
    void onEnter() override;
    void onExit() override;
    // Moves the native view to the widget's screen rectangle when the transform changed.
    using Widget::draw;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void resume() override;
    void pause() override;

    UIVideoViewWrapperIos* getNativeView() const { return _videoView.get(); }

protected:
    gx::ui::Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(gx::ui::Widget* model) override;

private:
    bool _isPlaying = false;
    bool _keepAspectRatioEnabled = false;
    std::string _videoURL;
    Source _videoSource = Source::FILENAME;
    VideoPlayerCallback _eventCallback;
    std::unique_ptr<UIVideoViewWrapperIos> _videoView;
};

} // namespace ui
} // namespace experimental
} // namespace gx
