/*
 * Builds, drives and tears down the native movie player behind a video widget. setURL configures a
 * new player and hands it to setMoviePlayer, which connects the file reader, sound context, frame
 * clock and notification observers; releaseMoviePlayer undoes this before a replacement and on
 * destruction. The frame and the aspect choice are stored here, so they outlast any one player.
 * Notifications return through playStateChange and videoFinished, which pass them to the widget as
 * play events. Without a player the playback commands do nothing.
 */
#include "video/UIVideoViewWrapperIos.h"

#include "audio/OpenALContext.h"
#include "base/Data.h"
#include "director/Director.h"
#include "host/app/NotificationCenter.h"
#include "host/ui/Color.h"
#include "host/ui/View.h"
#include "host/video/MoviePlayerController.h"
#include "io/FileUtils.h"
#include "platform/EAGLView.h"
#include "platform/GLView.h"
#include "scheduler/ScheduledWork.h"
#include "scheduler/Scheduler.h"
#include "video/VideoPlayer.h"

namespace gx {
namespace experimental {
namespace ui {

namespace {

// Null when there is no Director, GL view or platform view, so callers must check the result.
EAGLView* platformView() {
    Director* director = Director::getInstance();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    return view ? view->getEAGLView() : nullptr;
}

// The decode thread reads files through the file layer, so bundled and downloaded files
// play alike (and scrambled ones arrive plain).
bool readThroughFileLayer(const std::string& path, std::vector<std::uint8_t>* bytes) {
    const Data data = FileUtils::getInstance()->getDataFromFile(path);
    // On failure the caller's buffer is left as it was.
    if (data.isNull())
        return false;
    // Copied, because the data object ends with this function.
    bytes->assign(data.getBytes(), data.getBytes() + data.getSize());
    return true;
}

} // namespace

// The widget owns this wrapper, so the pointer back to it is a plain one and must not be used to
// delete it.
UIVideoViewWrapperIos::UIVideoViewWrapperIos(VideoPlayer* videoPlayer) : _videoPlayer(videoPlayer) {}

UIVideoViewWrapperIos::~UIVideoViewWrapperIos() {
    releaseMoviePlayer();
    _videoPlayer = nullptr;
}

// The order matters. The observers go first, so a notification caused by stop() no longer reaches
// the widget, and the frame clock stops before the player it points to is destroyed. A second call
// returns at once.
void UIVideoViewWrapperIos::releaseMoviePlayer() {
    if (!_moviePlayer)
        return;
    for (std::uint64_t id : _observers)
        host::NotificationCenter::defaultCenter().removeObserver(id);
    _observers.clear();
    _frameClock.stop();
    _moviePlayer->stop();
    // Pairs each release with an acquire that succeeded; a failed one left the flag false.
    if (_holdsSound) {
        experimental::OpenALContext::release();
        _holdsSound = false;
    }
    if (EAGLView* view = platformView())
        view->removeOverlayView(_moviePlayer->view().get());
    _moviePlayer->view()->removeFromSuperview();
    _moviePlayer.reset();
}

// Takes ownership; null just removes the current player. The view is not added to the overlay
// here, which setURL does beforehand, so any other caller must place it itself.
void UIVideoViewWrapperIos::setMoviePlayer(std::unique_ptr<host::MoviePlayerController> moviePlayer) {
    releaseMoviePlayer();
    _moviePlayer = std::move(moviePlayer);
    if (!_moviePlayer)
        return;
    // The frame clock keeps this bare pointer, which stays valid because releaseMoviePlayer stops
    // the clock before it frees the player.
    host::MoviePlayerController* player = _moviePlayer.get();
    player->setFileReader(readThroughFileLayer);
    // The sound plays on the engine's OpenAL context, which is current while it is open.
    _holdsSound = experimental::OpenALContext::acquire() != nullptr;
    if (Scheduler* scheduler = Scheduler::getMain()) {
        // Notifications arrive through the scheduler's queue, on the main thread.
        player->setMainThreadPoster(
            [](std::function<void()> work) { ScheduledWork::performOnMain(std::move(work)); });
        // The frame clock: the Director's time step, so a deterministic run shows the
        // same picture at the same frame.
        _frameClock.start(
            "VideoPlayer", [player](float dt) { player->advance(dt); }, 0.0f, Scheduler::REPEAT_FOREVER, 0.0f,
            scheduler);
    }
    // The notification center is shared, so both handlers compare the sender with this number and
    // ignore other players. It is captured by value, and an object of another type fails the
    // get_if test.
    const long long object = player->identifier();
    auto& center = host::NotificationCenter::defaultCenter();
    _observers.push_back(center.addObserver(
        host::kMoviePlayerPlaybackDidFinishNotification,
        [this, object](const host::Notification& n) {
            if (const long long* sender = std::get_if<long long>(&n.object); sender && *sender == object)
                videoFinished();
        },
        this));
    _observers.push_back(center.addObserver(
        host::kMoviePlayerPlaybackStateDidChangeNotification,
        [this, object](const host::Notification& n) {
            if (const long long* sender = std::get_if<long long>(&n.object); sender && *sender == object)
                playStateChange();
        },
        this));
}

// The old player is fully released before the new one is built, so the two never hold the overlay
// or the sound context together. The new player gets its rectangle from play() or the next
// setFrame.
void UIVideoViewWrapperIos::setURL(int videoSource, const std::string& videoUrl) {
    releaseMoviePlayer();
    std::unique_ptr<host::MoviePlayerController> player;
    if (videoSource == 1) {
        player = std::make_unique<host::MoviePlayerController>();
        player->setMovieSourceType(host::MovieSourceType::Streaming);
        player->setContentURL(videoUrl);
    } else {
        player = std::make_unique<host::MoviePlayerController>(videoUrl);
        player->setMovieSourceType(host::MovieSourceType::File);
    }
    player->setAllowsAirPlay(false);
    player->setControlStyle(host::MovieControlStyle::None);
    // Keeps the movie view from taking touches meant for what lies under it.
    player->view()->setUserInteractionEnabled(false);
    player->backgroundView()->setBackgroundColor(host::Color::clear());
    player->view()->setBackgroundColor(host::Color::clear());
    for (const auto& subview : player->view()->subviews())
        subview->setBackgroundColor(host::Color::clear());
    // AspectFit shows a 1600 x 900 movie in a 400 x 400 frame as 400 x 225, while Fill stretches
    // it to the whole frame.
    player->setScalingMode(_keepRatio ? host::MovieScalingMode::AspectFit : host::MovieScalingMode::Fill);
    // Must come before the move below, which leaves this pointer empty.
    if (EAGLView* view = platformView())
        view->addOverlayView(player->view());
    setMoviePlayer(std::move(player));
}

// Stored even without a player. The widget sends a frame only when its transform changes, so
// play() applies the stored one to a player created since.
void UIVideoViewWrapperIos::setFrame(int left, int top, int width, int height) {
    _left = left;
    _top = top;
    _width = width;
    _height = height;
    if (_moviePlayer)
        _moviePlayer->view()->setFrame(host::Rect(left, top, width, height));
}

void UIVideoViewWrapperIos::play() {
    if (!_moviePlayer)
        return;
    _moviePlayer->view()->setFrame(host::Rect(_left, _top, _width, _height));
    _moviePlayer->play();
}

void UIVideoViewWrapperIos::pause() {
    if (_moviePlayer)
        _moviePlayer->pause();
}

void UIVideoViewWrapperIos::resume() {
    // Only a paused movie continues; one that was stopped or never started is not set off when the
    // scene resumes the widget.
    if (_moviePlayer && _moviePlayer->playbackState() == host::MoviePlaybackState::Paused)
        _moviePlayer->play();
}

void UIVideoViewWrapperIos::stop() {
    if (_moviePlayer)
        _moviePlayer->stop();
}

void UIVideoViewWrapperIos::seekTo(float sec) {
    if (_moviePlayer)
        _moviePlayer->setCurrentPlaybackTime(sec);
}

void UIVideoViewWrapperIos::setVisible(bool visible) {
    if (_moviePlayer)
        _moviePlayer->view()->setHidden(!visible);
}

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled) {
    _keepRatio = enabled;
    if (_moviePlayer)
        _moviePlayer->setScalingMode(enabled ? host::MovieScalingMode::AspectFit
                                             : host::MovieScalingMode::Fill);
}

void UIVideoViewWrapperIos::setFullScreenEnabled(bool enabled) {
    if (_moviePlayer)
        _moviePlayer->setFullscreen(enabled, true);
}

bool UIVideoViewWrapperIos::isFullScreenEnabled() const {
    return _moviePlayer && _moviePlayer->isFullscreen();
}

// Passes on three states; any other player state sends no event.
void UIVideoViewWrapperIos::playStateChange() {
    if (!_moviePlayer || !_videoPlayer)
        return;
    switch (_moviePlayer->playbackState()) {
    case host::MoviePlaybackState::Stopped:
        _videoPlayer->onPlayEvent(static_cast<int>(VideoPlayer::EventType::STOPPED));
        break;
    case host::MoviePlaybackState::Playing:
        _videoPlayer->onPlayEvent(static_cast<int>(VideoPlayer::EventType::PLAYING));
        break;
    case host::MoviePlaybackState::Paused:
        _videoPlayer->onPlayEvent(static_cast<int>(VideoPlayer::EventType::PAUSED));
        break;
    }
}

// A finish that arrives when the player is already Stopped is not reported as COMPLETED, so a
// deliberate stop does not look like the end of the movie.
void UIVideoViewWrapperIos::videoFinished() {
    if (_videoPlayer && _moviePlayer && _moviePlayer->playbackState() != host::MoviePlaybackState::Stopped)
        _videoPlayer->onPlayEvent(static_cast<int>(VideoPlayer::EventType::COMPLETED));
}

} // namespace ui
} // namespace experimental
} // namespace gx
