/*
 * Ties a native movie view to a widget's life in the scene. Setting a file or URL makes the
 * wrapper build a player, and playback calls are passed on only while _videoURL is not empty. The
 * native view is not part of the GL drawing, so the widget shows, hides and moves it by hand in
 * setVisible, onEnter, onExit and draw. State changes come back through onPlayEvent, which updates
 * _isPlaying and then calls the listener.
 */
#include "video/VideoPlayer.h"

#include "base/ClampedInt.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "platform/EAGLView.h"
#include "platform/GLView.h"
#include "video/UIVideoViewWrapperIos.h"
#include "io/MissingFile.h"

namespace gx {
namespace experimental {
namespace ui {

VideoPlayer* VideoPlayer::create() {
    return createAutoreleased<VideoPlayer>();
}

// The wrapper exists from construction to destruction, so the other methods use it without a null
// check; only its movie player may be absent.
VideoPlayer::VideoPlayer() : _videoView(new UIVideoViewWrapperIos(this)) {}

VideoPlayer::~VideoPlayer() {
    _videoView.reset();
}

void VideoPlayer::setFileName(const std::string& videoPath) {
    _videoURL = FileUtils::getInstance()->fullPathForFilename(videoPath);
    // The empty URL is still handed on: the wrapper drops the previous movie, and the empty string
    // then blocks play, seek and the rest.
    if (_videoURL.empty())
        MissingFile::note(videoPath, "video", "ui::VideoPlayer");
    _videoSource = Source::FILENAME;
    _videoView->setURL(static_cast<int>(_videoSource), _videoURL);
}

void VideoPlayer::setURL(const std::string& videoURL) {
    _videoURL = videoURL;
    _videoSource = Source::URL;
    _videoView->setURL(static_cast<int>(_videoSource), _videoURL);
}

void VideoPlayer::play() {
    if (!_videoURL.empty())
        _videoView->play();
}

// The node's own pause and resume come first: the scene's enter and exit rely on them for
// the widget's actions, scheduled updates and listeners; the movie follows beside them.
void VideoPlayer::pause() {
    Widget::pause();
    if (!_videoURL.empty())
        _videoView->pause();
}

void VideoPlayer::resume() {
    Widget::resume();
    if (!_videoURL.empty())
        _videoView->resume();
}

void VideoPlayer::stop() {
    if (!_videoURL.empty())
        _videoView->stop();
}

void VideoPlayer::seekTo(float sec) {
    if (!_videoURL.empty())
        _videoView->seekTo(sec);
}

void VideoPlayer::setKeepAspectRatioEnabled(bool enable) {
    if (_keepAspectRatioEnabled == enable)
        return;
    _keepAspectRatioEnabled = enable;
    _videoView->setKeepRatioEnabled(enable);
}

void VideoPlayer::setFullScreenEnabled(bool enabled) {
    _videoView->setFullScreenEnabled(enabled);
}

bool VideoPlayer::isFullScreenEnabled() const {
    return _videoView->isFullScreenEnabled();
}

void VideoPlayer::addEventListener(const VideoPlayerCallback& callback) {
    _eventCallback = callback;
}

void VideoPlayer::onPlayEvent(int event) {
    // Set before the callback so that a listener asking isPlaying() gets the new state; paused,
    // stopped and completed all count as not playing.
    _isPlaying = event == static_cast<int>(EventType::PLAYING);
    if (_eventCallback) {
        // The callback may drop the last other reference to the widget.
        RefPtr<VideoPlayer> keep(this);
        // A copy, because the listener may call addEventListener and replace the stored function
        // while it is still executing.
        VideoPlayerCallback callback = _eventCallback;
        callback(this, static_cast<EventType>(event));
    }
}

// A widget outside a running scene is not shown yet; onEnter does that later from the visible
// flag.
void VideoPlayer::setVisible(bool visible) {
    Widget::setVisible(visible);
    if (!visible)
        _videoView->setVisible(false);
    else if (isRunning())
        _videoView->setVisible(true);
}

void VideoPlayer::onEnter() {
    Widget::onEnter();
    if (isVisible())
        _videoView->setVisible(true);
}

// Hides the native view but leaves the widget's visible flag alone, so onEnter can bring the view
// back.
void VideoPlayer::onExit() {
    Widget::onExit();
    _videoView->setVisible(false);
}

void VideoPlayer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    Widget::draw(renderer, transform, flags);
    // The conversion is skipped while the transform is unchanged, as the native view keeps its
    // last frame.
    if (!(flags & FLAGS_TRANSFORM_DIRTY))
        return;
    Director* director = Director::getInstance();
    GLView* glView = director ? director->getOpenGLView() : nullptr;
    if (!glView)
        return;
    const Size frameSize = glView->getFrameSize();
    EAGLView* platform = glView->getEAGLView();
    // Turns pixels into screen points, with 1 as the fallback so that the divisions below never
    // meet 0.
    const float scaleFactor =
        platform && platform->getContentScaleFactor() > 0 ? platform->getContentScaleFactor() : 1.0f;
    const Size winSize = director->getWinSize();
    const float scaleX = glView->getScaleX();
    const float scaleY = glView->getScaleY();
    const Vec2 leftBottom = convertToWorldSpace(Vec2(0, 0));
    const Vec2 rightTop = convertToWorldSpace(Vec2(_contentSize.width, _contentSize.height));
    // Offsets are taken from the screen centre, and y is negated because GL counts up from the
    // bottom and the view down from the top. With a 2048 x 1536 frame, a 1024 x 768 window, scales
    // of 2 and a factor of 2, a widget from (100, 100) to (300, 200) gets left 100, top 568, width
    // 200 and height 100.
    const float left = (frameSize.width / 2 + scaleX * (leftBottom.x - winSize.width / 2)) / scaleFactor;
    const float top = (frameSize.height / 2 - scaleY * (rightTop.y - winSize.height / 2)) / scaleFactor;
    const float width = (rightTop.x - leftBottom.x) * scaleX / scaleFactor;
    const float height = (rightTop.y - leftBottom.y) * scaleY / scaleFactor;
    _videoView->setFrame(clampedInt(left), clampedInt(top), clampedInt(width), clampedInt(height));
}

gx::ui::Widget* VideoPlayer::createCloneInstance() {
    return VideoPlayer::create();
}

void VideoPlayer::copyTypeSpecificProperties(gx::ui::Widget* widget) {
    auto* model = dynamic_cast<VideoPlayer*>(widget);
    // A model of another type copies nothing.
    if (!model)
        return;
    _isPlaying = model->_isPlaying;
    // Written directly, so the wrapper has to be told separately below: setKeepAspectRatioEnabled
    // would find the value already equal and return.
    _keepAspectRatioEnabled = model->_keepAspectRatioEnabled;
    _videoURL = model->_videoURL;
    _videoSource = model->_videoSource;
    _eventCallback = model->_eventCallback;
    // The clone's own view plays the same movie: without it the copied URL would let every
    // operation through to a wrapper that has no movie player.
    _videoView->setKeepRatioEnabled(_keepAspectRatioEnabled);
    if (!_videoURL.empty())
        _videoView->setURL(static_cast<int>(_videoSource), _videoURL);
}

} // namespace ui
} // namespace experimental
} // namespace gx
