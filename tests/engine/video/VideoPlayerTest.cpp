/*
 * Runs the video widget against the host's movie player and checks which settings reach that
 * player, where its view lies and which events come back. Calls go from the widget through its
 * native wrapper to the movie player, which movie() fetches; there is none until a source is set,
 * and a new source brings a new one, so it has to be fetched again. Events return through the
 * listener that player() installs and gather in the fixture until take() empties the list. The
 * tests let frames() run before they read events or a moved view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionMove.h"
#include "base/RefPtr.h"
#include "engine/ui/WidgetTestSupport.h"
#include "host/ui/View.h"
#include "host/video/MoviePlayerController.h"
#include "support/MovieClips.h"
#include "support/TempFolder.h"
#include "video/UIVideoViewWrapperIos.h"
#include "video/VideoPlayer.h"

namespace {

using gx::experimental::ui::UIVideoViewWrapperIos;
using gx::experimental::ui::VideoPlayer;
using host::MovieScalingMode;

class VideoPlayerTest : public uitest::HostedSceneTest {
protected:
    void SetUp() override {
        // Movie sound goes to OpenAL Soft's null output.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // Comes after the variable is set, because OpenAL Soft reads it when it starts up.
        HostedSceneTest::SetUp();
        ASSERT_FALSE(folder.path().empty());
    }
    void TearDown() override {
        // Players that only the pool still holds are let go before the base fixture is taken down.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        HostedSceneTest::TearDown();
    }

    // Makes the movie on first use and hands out the same path afterwards. The path is stored
    // before the movie is made, so a failure is reported once and not tried again.
    const std::string& clip() {
        if (clipPath.empty()) {
            clipPath = folder / "clip.mp4";
            EXPECT_TRUE(testsupport::makeMovieClip(clipPath));
        }
        return clipPath;
    }
    // A 480 x 320 player with its bottom left corner at the origin, in the scene.
    VideoPlayer* player() {
        VideoPlayer* video = VideoPlayer::create();
        video->setAnchorPoint(gx::Vec2(0, 0));
        video->setContentSize(gx::Size(480, 320));
        // The listener accepts this one player as sender, so it does not suit a clone.
        video->addEventListener([this, video](gx::Ref* sender, VideoPlayer::EventType event) {
            EXPECT_EQ(sender, video);
            events.push_back(static_cast<int>(event));
        });
        scene->addChild(video);
        return video;
    }
    // Each step is 1/30 s, so 15 frames are half a second.
    void frames(int count = 1) {
        for (int i = 0; i < count; ++i)
            director->mainLoop(1.0f / 30);
    }
    std::vector<int> take() {
        std::vector<int> seen;
        seen.swap(events);
        return seen;
    }
    // Null before the first source, so tests that set none may only compare the result.
    static host::MoviePlayerController* movie(VideoPlayer* video) {
        return video->getNativeView()->moviePlayer();
    }

    testsupport::TempFolder folder;
    std::string clipPath;
    // Event numbers in order of arrival: 0 follows play, 1 pause, 2 stop, and 3 the end of the
    // movie.
    std::vector<int> events;
};

TEST_F(VideoPlayerTest, OperationsBeforeASourceDoNothing) {
    VideoPlayer* video = player();
    video->play();
    video->seekTo(1.0f);
    video->stop();
    frames(2);
    EXPECT_EQ(movie(video), nullptr);
    EXPECT_TRUE(take().empty());

    // A name the file layer cannot find: a player on an empty path, but nothing reaches it.
    video->setFileName("no-such-movie.mp4");
    EXPECT_EQ(video->getFileName(), "");
    ASSERT_NE(movie(video), nullptr);
    video->play();
    frames(2);
    EXPECT_EQ(movie(video)->playbackState(), host::MoviePlaybackState::Stopped);
    EXPECT_TRUE(take().empty());
}

TEST_F(VideoPlayerTest, KeepAspectRatioIsSentOnlyWhenItChanges) {
    VideoPlayer* video = player();
    // The address only brings a movie player into being; nothing is played from it.
    video->setURL("http://127.0.0.1:9/none.mp4");
    EXPECT_EQ(movie(video)->scalingMode(), MovieScalingMode::Fill);
    video->setKeepAspectRatioEnabled(true);
    EXPECT_EQ(movie(video)->scalingMode(), MovieScalingMode::AspectFit);
    // The same value again sends nothing: what the player was told meanwhile stays.
    movie(video)->setScalingMode(MovieScalingMode::Fill);
    video->setKeepAspectRatioEnabled(true);
    // Fill was set directly on the movie player, so it would have turned back to AspectFit had the
    // widget sent its value again.
    EXPECT_EQ(movie(video)->scalingMode(), MovieScalingMode::Fill);
    video->setKeepAspectRatioEnabled(false);
    EXPECT_FALSE(video->isKeepAspectRatioEnabled());
    EXPECT_FALSE(video->getNativeView()->isKeepRatioEnabled());
    // A new movie player starts with the wrapper's choice.
    video->setKeepAspectRatioEnabled(true);
    video->setURL("http://127.0.0.1:9/other.mp4");
    EXPECT_EQ(movie(video)->scalingMode(), MovieScalingMode::AspectFit);
}

TEST_F(VideoPlayerTest, TheNativeViewFollowsTheWidgetsScreenRectangle) {
    // Frame 960 x 640 pixels, window 960 x 640, content scale 2.
    VideoPlayer* video = player();
    video->setURL("http://127.0.0.1:9/none.mp4");
    frames();
    UIVideoViewWrapperIos* wrapper = video->getNativeView();
    // Content scale 2 halves 480 x 320 to 240 x 160. The top counts downwards in a view 320 high,
    // so a player on the bottom edge has its top at 320 - 160 = 160.
    EXPECT_EQ((std::vector<int>{wrapper->left(), wrapper->top(), wrapper->width(), wrapper->height()}),
              (std::vector<int>{0, 160, 240, 160}));
    const host::Rect placed = movie(video)->view()->frame();
    EXPECT_EQ((std::vector<double>{placed.x, placed.y, placed.width, placed.height}),
              (std::vector<double>{0, 160, 240, 160}));

    video->setPosition(gx::Vec2(100, 50));
    video->setScale(0.5f);
    EXPECT_EQ(wrapper->left(), 0); // not before the next frame
    frames();
    // Left is 100 / 2 = 50. Scale 0.5 and content scale 2 make the size 120 x 80, and the top is
    // 320 - 50 / 2 - 80 = 215.
    EXPECT_EQ((std::vector<int>{wrapper->left(), wrapper->top(), wrapper->width(), wrapper->height()}),
              (std::vector<int>{50, 215, 120, 80}));
}

TEST_F(VideoPlayerTest, TheViewShowsOnlyWhileVisibleAndRunning) {
    // Held here because the test takes the player out of the scene, which would otherwise be its
    // owner.
    gx::RefPtr<VideoPlayer> video(player());
    video->setURL("http://127.0.0.1:9/none.mp4");
    const auto& view = movie(video.get())->view();
    EXPECT_FALSE(view->isHidden());
    video->setVisible(false);
    EXPECT_TRUE(view->isHidden());
    video->setVisible(true);
    EXPECT_FALSE(view->isHidden());

    video->removeFromParentAndCleanup(false);
    EXPECT_TRUE(view->isHidden());
    video->setVisible(true);
    // Being visible is not enough outside a scene; the view shows only when both hold, as it does
    // after entering again.
    EXPECT_TRUE(view->isHidden());
    scene->addChild(video.get());
    EXPECT_FALSE(view->isHidden());

    // Entering while hidden keeps it hidden.
    video->removeFromParentAndCleanup(false);
    video->setVisible(false);
    scene->addChild(video.get());
    EXPECT_TRUE(view->isHidden());
}

TEST_F(VideoPlayerTest, PlaybackEventsReachTheCallbackWithTheWidget) {
    gx::RefPtr<VideoPlayer> video(player());
    video->setFileName(clip());
    EXPECT_EQ(video->getFileName(), clip());
    video->play();
    frames();
    EXPECT_EQ(take(), std::vector<int>{0});
    EXPECT_TRUE(video->isPlaying());
    video->pause();
    frames();
    EXPECT_EQ(take(), std::vector<int>{1});
    EXPECT_FALSE(video->isPlaying());
    video->play();
    frames();
    EXPECT_EQ(take(), std::vector<int>{0});

    // Leaving the scene pauses, entering again resumes.
    video->removeFromParentAndCleanup(false);
    frames();
    EXPECT_EQ(take(), std::vector<int>{1});
    scene->addChild(video.get());
    frames();
    EXPECT_EQ(take(), std::vector<int>{0});

    video->stop();
    frames();
    EXPECT_EQ(take(), std::vector<int>{2});

    video->play();
    // 75 frames are 2.5 seconds, enough to run the clip past its end. The end then reports 3
    // alone, without a pause or stop event before it.
    frames(75);
    EXPECT_EQ(take(), (std::vector<int>{0, 3}));
    EXPECT_FALSE(video->isPlaying());
}

TEST_F(VideoPlayerTest, EnteringAndLeavingPauseTheNodeBesideTheMovie) {
    // An action started before the player enters a scene runs once it is in the scene.
    gx::RefPtr<VideoPlayer> video(VideoPlayer::create());
    video->setFileName(clip());
    video->runAction(gx::MoveBy::create(1.0f, gx::Vec2(300, 0)));
    scene->addChild(video.get());
    frames(15);
    // Half of the one-second move by 300 has passed, so about 150 is expected and 100 leaves room
    // for the first frames.
    EXPECT_GT(video->getPositionX(), 100.0f);

    // Out of the scene the action stands still, and the movie pauses.
    video->play();
    frames();
    // Without cleanup the node keeps its action, merely paused; with cleanup there would be
    // nothing left to go on after entering again.
    video->removeFromParentAndCleanup(false);
    const float left = video->getPositionX();
    frames(5);
    EXPECT_FLOAT_EQ(video->getPositionX(), left);
    EXPECT_EQ(movie(video.get())->playbackState(), host::MoviePlaybackState::Paused);
    scene->addChild(video.get());
    frames(2);
    // About 18 of the move's 30 frames have run by now, so it still has way to go and a standstill
    // would show.
    EXPECT_GT(video->getPositionX(), left);
    EXPECT_EQ(movie(video.get())->playbackState(), host::MoviePlaybackState::Playing);
}

TEST_F(VideoPlayerTest, AFileThatCannotPlaySendsNoEvent) {
    VideoPlayer* video = player();
    video->setFileName(folder.path()); // a folder, not a movie
    video->play();
    frames(3);
    // The same folder again, this time as a URL; the single check at the end covers both ways in.
    video->setURL("file://" + folder.path());
    video->play();
    frames(3);
    EXPECT_TRUE(take().empty());
}

TEST_F(VideoPlayerTest, ACloneCopiesTheSettingsAndOwnsItsOwnView) {
    VideoPlayer* video = player();
    video->setKeepAspectRatioEnabled(true);
    video->setFileName(clip());
    VideoPlayer* copy = static_cast<VideoPlayer*>(video->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFileName(), clip());
    EXPECT_TRUE(copy->isKeepAspectRatioEnabled());
    // A shared wrapper would let one player move, hide or stop the other's movie.
    EXPECT_NE(copy->getNativeView(), video->getNativeView());
    ASSERT_NE(movie(copy), nullptr);
    EXPECT_NE(movie(copy), movie(video));
    EXPECT_EQ(movie(copy)->contentURL(), clip());
    EXPECT_EQ(movie(copy)->scalingMode(), MovieScalingMode::AspectFit);

    // The callback came along: the copy's events reach it with the copy as sender.
    std::vector<gx::Ref*> senders;
    // The listener from player() insists on the original as sender, so the copy gets one that just
    // records who sent.
    copy->addEventListener(
        [&senders](gx::Ref* sender, VideoPlayer::EventType) { senders.push_back(sender); });
    scene->addChild(copy);
    copy->play();
    frames();
    EXPECT_EQ(senders, std::vector<gx::Ref*>{copy});
}

} // namespace
