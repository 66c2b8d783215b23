// The data sets' asynchronous image preload through the Director's texture cache.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"
#include "base/AutoreleasePool.h"
#include "engine/renderer/TextureTestSupport.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "game/spx/SPX_AnimationData.h"
#include "game/spx/SPX_ImageGuard.h"
#include "renderer/TextureCache.h"
#include "scheduler/Scheduler.h"
#include "support/TempFolder.h"

namespace {

// Drives image preloads to their end without a running game and records the events they send. A
// test loads data sets, starts their preloads and then steps the scheduler until a condition
// holds; meanwhile two listeners append finished image paths and finished sets to the fixture's
// vectors, in order of arrival. The tests check those vectors together with the state of the sets,
// so they show both how often an event came and for whom.
class SPX_ImagePreloadTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/spx_writer.py " + folder.path();
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Of the images the data files name, this is the one created, and it must lie beside them
        // because names resolve against the file's folder.
        textest::writeFile(folder / "hero.png", imgtest::encodePng(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                                                   textest::solid(4, 4, 9, 8, 7, 255)));
        gx::EventDispatcher* events = director->getEventDispatcher();
        // As while the game runs.
        events->setEnabled(true);
        imageEvents =
            events->addCustomEventListener(SPX_AnimationData::kImageLoadedEvent, [this](gx::EventCustom* e) {
                // The user data is an untyped pointer whose meaning depends on the event: a path
                // string here, the set itself in the other listener. The string is copied, so the
                // record doesn't depend on the event's lifetime.
                finishedImages.push_back(*static_cast<const std::string*>(e->getUserData()));
            });
        allEvents = events->addCustomEventListener(
            SPX_AnimationData::kAllImagesLoadedEvent, [this](gx::EventCustom* e) {
                finishedSets.push_back(static_cast<SPX_AnimationData*>(e->getUserData()));
            });
    }

    void TearDown() override {
        // Both callbacks capture this fixture, so they have to leave the dispatcher before it is
        // destroyed. The check covers a setup that ended without a director.
        if (director) {
            director->getEventDispatcher()->removeEventListener(imageEvents);
            director->getEventDispatcher()->removeEventListener(allEvents);
        }
        TextureGLTest::TearDown();
    }

    void stepUntil(const std::function<bool()>& done) {
        // At most 500 passes with 2 ms of sleep each, so a preload that never ends costs a little
        // over a second. Running out of passes isn't reported here; callers have to check their
        // condition again.
        for (int i = 0; i < 500 && !done(); ++i) {
            director->getScheduler()->update(0.016f);
            gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    testsupport::TempFolder folder{"spx"};
    gx::EventListenerCustom* imageEvents = nullptr;
    gx::EventListenerCustom* allEvents = nullptr;
    std::vector<std::string> finishedImages;
    std::vector<SPX_AnimationData*> finishedSets;
};

// Both sets name hero.png (present) and two images that are missing, so only hero.png is
// waited for; one request serves both sets.
TEST_F(SPX_ImagePreloadTest, TwoSetsSharingAnImageMakeOneRequestAndBothFinish) {
    SPX_AnimationData first;
    SPX_AnimationData second;
    ASSERT_EQ(first.loadFile(folder / "v13.spx"), 0);
    ASSERT_EQ(second.loadFile(folder / "v14.spx"), 0);

    EXPECT_TRUE(first.loadImagesAsync());
    EXPECT_TRUE(second.loadImagesAsync());
    // The missing images never enter the pending list, otherwise the set would wait for them for
    // good.
    EXPECT_EQ(first.pendingImages, std::vector<std::string>{folder / "hero.png"});
    EXPECT_TRUE(SPX_ImageGuard::isLoading(folder / "hero.png"));
    EXPECT_TRUE(first.loadImagesAsync()) << "a running preload is not started again";

    stepUntil([&] { return first.imagesLoaded && second.imagesLoaded; });
    EXPECT_TRUE(first.imagesLoaded);
    EXPECT_TRUE(second.imagesLoaded);
    // One entry, although two sets waited: the image event is sent per request, not per set.
    EXPECT_EQ(finishedImages, std::vector<std::string>{folder / "hero.png"});
    // The sets finish in the order in which their preloads were started.
    EXPECT_EQ(finishedSets, (std::vector<SPX_AnimationData*>{&first, &second}));
    EXPECT_EQ(first.imageListener.peek(), nullptr);
    EXPECT_FALSE(SPX_ImageGuard::isLoading(folder / "hero.png"));

    // Now in the texture cache: nothing to wait for.
    SPX_AnimationData third;
    ASSERT_EQ(third.loadFile(folder / "v12.spx"), 0);
    // False means that nothing is being waited for, not that something failed: the set is marked
    // as loaded at once.
    EXPECT_FALSE(third.loadImagesAsync());
    EXPECT_TRUE(third.imagesLoaded);
}

TEST_F(SPX_ImagePreloadTest, MissingImagesAreNotWaitedForAndASetMayGoMidPreload) {
    SPX_AnimationData none;
    ASSERT_EQ(none.loadFile(folder / "empty.spx"), 0);
    EXPECT_FALSE(none.loadImagesAsync());
    EXPECT_TRUE(none.imagesLoaded);

    std::filesystem::create_directories(folder / "elsewhere");
    // The copy sits in a folder without hero.png, so the same data now names no image that exists.
    std::filesystem::copy_file(folder / "v12.spx", folder / "elsewhere/v12.spx");
    SPX_AnimationData missing;
    ASSERT_EQ(missing.loadFile(folder / "elsewhere/v12.spx"), 0);
    EXPECT_FALSE(missing.loadImagesAsync());
    EXPECT_TRUE(missing.imagesLoaded);

    {
        SPX_AnimationData gone;
        ASSERT_EQ(gone.loadFile(folder / "v11.spx"), 0);
        // The set is destroyed at the end of this block with its request still under way. The
        // request itself isn't cancelled, so the image event still arrives below.
        EXPECT_TRUE(gone.loadImagesAsync());
    }
    // The finished image reaches no listener of the destroyed set.
    stepUntil([&] { return !finishedImages.empty(); });
    EXPECT_EQ(finishedImages.size(), 1u);
    // No set may be reported here, since the only one that was waiting is gone and its pointer
    // would dangle.
    EXPECT_TRUE(finishedSets.empty());
}

} // namespace
