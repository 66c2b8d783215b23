/*
 * Checks how the Director switches scenes, by having scenes and nodes write down what is called on
 * them. A Recorded object adds "name:call" to the fixture's journal and sets its flag when it is
 * destroyed; frame() empties the journal, runs one pass of the main loop and returns what that
 * pass wrote. Scene choices are made between frames, so each test can tell what happens at once
 * from what waits for the switch. The tests towards the end do without the journal: one ends a
 * child process, the others check which scheduler and dispatcher nodes, the accelerometer and
 * arriving resources use.
 */
#include "2d/Node.h"
#include "2d/Scene.h"
#include "engine/director/DirectorTestSupport.h"
#include "base/AutoreleasePool.h"
#include "host/device/Screen.h"
#include "io/ResourceManager.h"
#include "scheduler/Scheduler.h"
#include "platform/AccelerometerDispatcher.h"
#include "platform/EAGLView.h"
#include "platform/GLViewImpl.h"

namespace {

// A node or scene that writes its life-cycle calls and visits to a journal as "name:call".
template <class Base> class Recorded : public Base {
public:
    // Both references must outlive the object, since the destructor still writes to destroyed. The
    // name is copied, the journal is shared.
    Recorded(std::string name, Events& journal, bool& destroyed)
        : _name(std::move(name)), _journal(journal), _destroyed(destroyed) {
        // The current release pool takes over the reference made by new, so an object that nobody
        // retains dies when the pool is cleared.
        this->autorelease();
    }
    ~Recorded() override { _destroyed = true; }

    void onEnter() override {
        // Noted before the base call, here and in the other overrides, so lines written by other
        // recorded objects during that call come after this one.
        note("enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("entered");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("leaving");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        Base::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Base::cleanup();
    }
    void visit(gx::Renderer* renderer, const gx::Mat4& transform, std::uint32_t flags) override {
        note("visit");
        Base::visit(renderer, transform, flags);
    }

private:
    void note(const char* call) { _journal.push_back(_name + ":" + call); }

    std::string _name;
    Events& _journal;
    bool& _destroyed;
};

using RecordedScene = Recorded<gx::Scene>;
using RecordedNode = Recorded<gx::Node>;

// Scenes drawn through a GL view over a headless surface, so the running scene is rendered
// by the view every frame.
class DirectorScenes : public DirectorFixture {
protected:
    void SetUp() override {
        host::Screen::main().setScale(1.0);
        DirectorFixture::SetUp();
        gx::EAGLView* eagl =
            gx::EAGLView::viewWithFrame(gx::Rect(0, 0, 32, 24), gx::EAGLView::kColorFormatRGBA8, 0x88F0);
        // A failure here skips the test body, but gtest still runs TearDown.
        ASSERT_NE(eagl, nullptr);
        director->setOpenGLView(gx::GLViewImpl::createWithEAGLView(eagl));
    }
    void TearDown() override {
        // Destroying the Director can let scenes go, and these still write to journal and flags.
        // Both are members of the fixture, so they live until after TearDown.
        DirectorFixture::TearDown();
        host::Screen::main().reset();
    }

    // The position in flags is the order of creation: in a test that makes A, B and C,
    // destroyed(1) asks about B. A recorded node that takes a flag of its own counts too.
    RecordedScene* scene(const std::string& name) {
        flags.emplace_back(new bool(false));
        return new RecordedScene(name, journal, *flags.back());
    }
    bool destroyed(size_t index) const { return *flags.at(index); }
    // One frame; the journal then holds what that frame did.
    Events frame() {
        // Whatever was written between frames is dropped here, so a test that wants those lines
        // must read journal before it calls frame().
        journal.clear();
        director->mainLoop(0.02f);
        return journal;
    }

    Events journal;
    // Each flag has its own allocation, because the objects hold references to the flags and the
    // vector may move its elements when it grows.
    std::vector<std::unique_ptr<bool>> flags;
};

} // namespace

// The stack goes from A to A, B by the push, to A, C by the replacement and back to A by the pop.
// The running scene stays the old one until the next frame.
TEST_F(DirectorScenes, PushReplaceAndPopSwitchAtTheNextFrame) {
    RecordedScene* a = scene("A");
    director->runWithScene(a);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(frame(), (Events{"A:enter", "A:entered", "A:visit"}));
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(frame(), (Events{"A:visit"})) << "rendered through the GL view every frame";

    RecordedScene* b = scene("B");
    director->pushScene(b);
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_FALSE(director->isSendCleanupToScene());
    EXPECT_EQ(frame(), (Events{"A:leaving", "A:exit", "B:enter", "B:entered", "B:visit"}))
        << "the covered scene is not cleaned up";

    RecordedScene* c = scene("C");
    director->replaceScene(c);
    EXPECT_TRUE(director->isSendCleanupToScene());
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(frame(), (Events{"B:leaving", "B:exit", "B:cleanup", "C:enter", "C:entered", "C:visit"}));
    EXPECT_TRUE(destroyed(1)) << "the replaced scene left the stack and the running place";

    director->popScene();
    EXPECT_EQ(director->getRunningScene(), c);
    EXPECT_EQ(frame(), (Events{"C:leaving", "C:exit", "C:cleanup", "A:enter", "A:entered", "A:visit"}));
    EXPECT_TRUE(destroyed(2));
    EXPECT_EQ(director->getRunningScene(), a);
}

TEST_F(DirectorScenes, ReplacingAPendingSceneCleansItUpAndOnlyTheLastChoiceRuns) {
    director->runWithScene(scene("A"));
    frame();
    director->pushScene(scene("B"));
    // The last frame left A's lines in the journal; without this the check below would see them
    // too.
    journal.clear();
    RecordedScene* c = scene("C");
    director->replaceScene(c);
    EXPECT_EQ(journal, (Events{"B:cleanup"})) << "the pending scene never ran: cleaned up only";
    director->replaceScene(c);
    EXPECT_EQ(journal.size(), 1u) << "replacing with the pending scene does nothing";
    // The replacement has turned clean-up on, so A gets a cleanup here, which a plain push would
    // not have given it.
    EXPECT_EQ(frame(), (Events{"A:leaving", "A:exit", "A:cleanup", "C:enter", "C:entered", "C:visit"}));
    EXPECT_TRUE(destroyed(1));
    EXPECT_EQ(director->getRunningScene(), c);
}

// The level is the number of scenes that stay. With A, B, C, D on the stack, level 2 keeps A and
// B: C, which never ran, is cleaned up and freed at once, while the running D lives until the
// switch.
TEST_F(DirectorScenes, PopToALevelCleansUpTheScenesAboveIt) {
    director->runWithScene(scene("A"));
    director->pushScene(scene("B"));
    director->pushScene(scene("C"));
    director->pushScene(scene("D"));
    EXPECT_EQ(frame(), (Events{"D:enter", "D:entered", "D:visit"})) << "only the last choice runs";

    journal.clear();
    director->popToSceneStackLevel(4);
    director->popToSceneStackLevel(9);
    EXPECT_TRUE(journal.empty()) << "a level at or above the stack's size does nothing";

    director->popToSceneStackLevel(2);
    EXPECT_EQ(journal, (Events{"C:cleanup"})) << "the running scene leaves at the switch";
    EXPECT_TRUE(destroyed(2));
    EXPECT_FALSE(destroyed(3));
    EXPECT_EQ(frame(), (Events{"D:leaving", "D:exit", "D:cleanup", "B:enter", "B:entered", "B:visit"}));
    EXPECT_TRUE(destroyed(3));

    director->popToRootScene();
    EXPECT_EQ(frame(), (Events{"B:leaving", "B:exit", "B:cleanup", "A:enter", "A:entered", "A:visit"}));
}

TEST_F(DirectorScenes, PoppingAnEmptyStackDoesNothing) {
    director->popScene();
    director->popToSceneStackLevel(0);
    director->popToRootScene();
    director->mainLoop(0.02f);
    EXPECT_EQ(director->getTotalFrames(), 1u) << "not ended: the frame was drawn";
    EXPECT_EQ(gx::Director::getInstance(), director);
}

// S takes flag 0 and the node flag 1. Setting and removing the node take effect without a frame;
// only its visit waits for one.
TEST_F(DirectorScenes, NotificationNodeEntersAtOnceAndIsVisitedAfterTheScene) {
    director->runWithScene(scene("S"));
    flags.emplace_back(new bool(false));
    RecordedNode* note = new RecordedNode("N", journal, *flags.back());
    director->setNotificationNode(note);
    EXPECT_EQ(journal, (Events{"N:enter", "N:entered"}));
    EXPECT_EQ(frame(), (Events{"S:enter", "S:entered", "S:visit", "N:visit"}));

    journal.clear();
    director->setNotificationNode(nullptr);
    EXPECT_EQ(journal, (Events{"N:leaving", "N:exit", "N:cleanup"}));
    EXPECT_TRUE(destroyed(1));
    EXPECT_EQ(frame(), (Events{"S:visit"}));
}

// Without the fixture: the death-test children end before any clean-up could run.
TEST(DirectorScenesEnd, PoppingTheLastSceneEndsTheProcessAtTheNextPass) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child prints its line after popScene(), which shows that the pop itself does not end the
    // process. Status 3 would mean that the following pass returned.
    EXPECT_EXIT(
        {
            gx::Director* director = gx::Director::getInstance();
            director->getEventDispatcher()->setEnabled(true);
            director->runWithScene(gx::Scene::create());
            director->mainLoop(0.02f);
            director->popScene();
            std::fputs("still running\n", stderr);
            director->mainLoop(0.02f);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "still running");
}

TEST(DirectorServices, NodesTakeTheDirectorsSchedulerAndDispatcherWhenOneExists) {
    // No fixture stands behind this test, so it sets its own data root before the Director is made
    // and destroys that Director itself.
    ScopedDataRoot dataRoot;
    gx::Node* before = gx::Node::create();
    EXPECT_EQ(before->getScheduler(), nullptr) << "no Director is made for a node";
    EXPECT_FALSE(gx::Director::exists());

    gx::Director* director = gx::Director::getInstance();
    gx::Node* node = gx::Node::create();
    EXPECT_EQ(node->getScheduler(), director->getScheduler());
    EXPECT_EQ(node->getEventDispatcher(), director->getEventDispatcher());
    EXPECT_EQ(gx::AccelerometerDispatcher::getInstance()->getEventDispatcher(),
              director->getEventDispatcher());

    director->restart();
    director->mainLoop(0.02f);
    EXPECT_EQ(gx::AccelerometerDispatcher::getInstance()->getEventDispatcher(),
              director->getEventDispatcher())
        << "kept across a restart";

    destroyDirector();
    EXPECT_EQ(gx::AccelerometerDispatcher::getInstance()->getEventDispatcher(), nullptr)
        << "no reports to a dispatcher of no Director";
    // The Director and its main loop are gone, so the nodes made here are let go by hand while the
    // data root still stands.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(DirectorFixture, ArrivedResourcesAreAnnouncedOnTheDirectorsDispatcher) {
    Events arrived;
    director->getEventDispatcher()->addCustomEventListener(
        "missing_resource_get", [&arrived](gx::EventCustom* event) {
            // The user data is read as a C string and copied into the vector within the callback,
            // so nothing depends on how long the pointer stays good.
            arrived.emplace_back(static_cast<const char*>(event->getUserData()));
        });
    gx::ResourceManager::getInstance()->finishMissingRes("ui/icon.png");
    EXPECT_EQ(arrived, (Events{"ui/icon.png"}));
}
