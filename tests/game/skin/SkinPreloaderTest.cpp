// The skin preloader: progress in order on the main thread, single requests in turn, refusals
// while a load runs, and a soft restart in the middle of a preload.
#include "game/skin/SkinPreloader.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SkinSceneTest.h"
#include "game/skin/ModelSpriteCache.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "scheduler/AsyncTaskPool.h"
#include "scheduler/Scheduler.h"

namespace fs = std::filesystem;

// Sends model folders to the preloader and steps the main scheduler by hand until the answers have
// come. Loads run on other threads and their results are queued for the main thread, so they show
// up while pumpUntil runs; refusals and cached single requests are answered inside the call.
// Progress lands in reports as (done, count), where (0, 0) means that nothing was loaded. The
// preloader is shared between tests, so TearDown lets it finish and resets it before the base
// fixture goes.
class SkinPreloaderTest : public SkinSceneTest {
protected:
    void SetUp() override {
        SkinSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        // Three copies under different paths are three separate cache entries, so each one needs a
        // load of its own.
        for (const char* name : {"a", "b", "c"}) {
            fs::create_directories(folder / (std::string("Model/") + name));
            fs::copy_file(folder / "figure/skin", folder / (std::string("Model/") + name + "/skin"));
        }
    }
    void TearDown() override {
        // Loads still running could call back into this fixture, so they are waited for before the
        // reset.
        pumpUntil([] { return !SkinPreloader::getInstance()->isRunning(); });
        SkinPreloader::getInstance()->reset();
        // Queued clip entries of the preload threads land before the caches go.
        pumpUntil([] { return false; }, 5);
        SkinSceneTest::TearDown();
    }
    bool pumpUntil(const std::function<bool()>& condition, int frames = 1000) {
        // The condition is tested before each frame, so one that already holds costs no update. It
        // is called once more for the result and must bear repeating. 1000 frames of 2 ms give a
        // load at least two seconds.
        for (int i = 0; i < frames && !condition(); ++i) {
            // Fetched anew on each pass, because one test gives the director another scheduler in
            // the middle of the loads.
            gx::Scheduler::getMain()->update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
    static bool cached(const std::string& path) {
        return ModelSpriteCache::getInstance()->getSpriteData(path);
    }

    std::vector<std::pair<int, int>> reports;
    SkinPreloader::ProgressCallback record = [this](int done, int count) {
        reports.emplace_back(done, count);
    };
};

TEST_F(SkinPreloaderTest, ReportsProgressInOrderAndRefusesASecondPreload) {
    SkinPreloader* preloader = SkinPreloader::getInstance();
    // The missing folder still counts as a finished step, so the progress reaches 4 of 4 though
    // three records are cached.
    preloader->preload({"Model/a", "Model/b", "Model/missing", "Model/c"}, record);
    std::vector<std::pair<int, int>> refused;
    preloader->preload({"figure"}, [&](int done, int count) { refused.emplace_back(done, count); });
    // Checked before any frame is pumped, so the refusal must have come from inside the call.
    EXPECT_EQ(refused, (std::vector<std::pair<int, int>>{{0, 0}})) << "answered at once";
    ASSERT_TRUE(pumpUntil([&] { return !reports.empty() && reports.back().first == 4; }));
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_TRUE(cached("Model/a") && cached("Model/b") && cached("Model/c"));
    EXPECT_FALSE(cached("Model/missing"));
    EXPECT_FALSE(cached("figure")) << "the refused list was not loaded";

    reports.clear();
    // Cached paths are left out of the work, so the answer is (0, 0), not a count up to two. The
    // empty list below ends the same way.
    preloader->preload({"Model/a", "Model/c"}, record);
    ASSERT_TRUE(pumpUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 0}})) << "all cached";
    reports.clear();
    preloader->preload({}, record);
    ASSERT_TRUE(pumpUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(SkinPreloaderTest, SingleRequestsRunInTurnAndAfterAPreload) {
    SkinPreloader* preloader = SkinPreloader::getInstance();
    std::vector<std::string> order;
    // Loaded directly, so the add that follows finds the record and has nothing to wait for.
    ASSERT_TRUE(ModelSpriteCache::getInstance()->loadSpriteData("figure"));
    preloader->add("figure", [&] { order.push_back("figure"); });
    EXPECT_EQ(order, std::vector<std::string>{"figure"}) << "a cached path is answered inside add";

    preloader->preload({"Model/a"}, [&](int done, int count) {
        order.push_back("preload " + std::to_string(done) + "/" + std::to_string(count));
        // Inside the last report the preloader still counts as running.
        preloader->preload({"Model/c"}, [&](int, int) { order.push_back("refused"); });
    });
    // Queued behind the running preload. The callback writes whether the record is cached at that
    // moment, so "b 1" means that the answer came after the load.
    preloader->add("Model/b", [&] { order.push_back("b " + std::to_string(cached("Model/b"))); });
    preloader->add("Model/c", [&] { order.push_back("c " + std::to_string(cached("Model/c"))); });
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 5; }));
    // Model/c comes from the single request alone, as the preload of it from inside the callback
    // was refused.
    EXPECT_EQ(order, (std::vector<std::string>{"figure", "preload 1/1", "refused", "b 1", "c 1"}));
}

TEST_F(SkinPreloaderTest, ASoftRestartLeavesTheNextPreloadWorking) {
    SkinPreloader* preloader = SkinPreloader::getInstance();
    preloader->preload({"Model/a", "Model/b"}, record);
    preloader->add("Model/c", [&] { reports.emplace_back(-1, -1); });
    // Drops the running preload and the queued request together, before a frame has delivered any
    // result.
    preloader->reset();
    EXPECT_FALSE(preloader->isRunning());
    std::vector<std::pair<int, int>> after;
    preloader->preload({"Model/c"}, [&](int done, int count) { after.emplace_back(done, count); });
    ASSERT_TRUE(pumpUntil([&] { return !after.empty(); }));
    // The condition can't hold, so this runs all 20 frames and gives results of the dropped loads
    // time to turn up.
    pumpUntil([] { return false; }, 20);
    EXPECT_EQ(after, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_TRUE(reports.empty()) << "late results of the old state reach no one";
}

// The Director given another scheduler (a script's director:setScheduler) while the loads'
// answers are under way: they reach the scheduler that runs the frames, the old one never
// stepped again. An answer dropped unrun (a script empties the main-thread queue) ends the
// load unanswered, and the requests after it run.
TEST_F(SkinPreloaderTest, AnswersFollowTheDirectorsSchedulerAndADroppedOneEndsTheLoad) {
    SkinPreloader* preloader = SkinPreloader::getInstance();
    gx::Director* director = gx::Director::getInstance();
    preloader->preload({"Model/a", "Model/b"}, record);
    std::vector<std::string> order;
    preloader->add("Model/c", [&] { order.push_back("c"); });
    // Keeps the old scheduler alive, since the director lets go of it when it takes the new one;
    // it is put back at the end.
    gx::RefPtr<gx::Scheduler> old(director->getScheduler());
    // adopt takes over the reference from new, and the director holds its own once the temporary
    // is gone.
    director->setScheduler(gx::RefPtr<gx::Scheduler>::adopt(new gx::Scheduler()).get());
    // The single request runs after the preload, so its answer also means that both preload
    // reports are in.
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 1; }));
    EXPECT_EQ(reports.back(), std::make_pair(2, 2));

    // The answer of a single request, dropped with the queue.
    preloader->add("Model/single", [&] { order.push_back("single"); });
    // The scheduler is not updated here, just emptied, so the answer can't run. The loop ends when
    // the preloader stops counting as running, or after about a second.
    for (int i = 0; i < 200 && preloader->isRunning(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        director->getScheduler()->removeAllFunctionsToBePerformedInMainThread();
    }
    EXPECT_FALSE(preloader->isRunning());
    reports.clear();
    // A new preload that runs to (1, 1) shows that the dropped answer left nothing blocked.
    preloader->preload({"figure"}, record);
    ASSERT_TRUE(pumpUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(order, std::vector<std::string>{"c"});
    // The base TearDown and the pumping before it get back the scheduler the fixture started with.
    director->setScheduler(old.get());
}
