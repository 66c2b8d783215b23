/*
 * Runs scene transitions frame by frame through the Director and checks what happens around them:
 * the order of scene events, input, visibility, grids, and who still holds what afterwards. A test
 * usually starts an out scene, hands the Director a transition to an in scene and counts steps, 60
 * to a second. The first step after the hand-over sets both scenes up and the second runs the
 * actions at time 0, which is why many tests step twice before looking. Objects that are inspected
 * after the end are held in a RefPtr, while those expected to be freed are followed by address in
 * RefTracker.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "2d/GridBase.h"
#include "2d/NodeGrid.h"
#include "2d/RenderTexture.h"
#include "actions/ActionCamera.h"
#include "actions/ActionManager.h"
#include "actions/ActionRotate.h"
#include "actions/Repeat.h"
#include "base/RefTracker.h"
#include "base/ScriptEngineHolder.h"
#include "base/ScriptEngineProtocol.h"
#include "engine/transitions/TransitionTestSupport.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerTouch.h"
#include "event/Touch.h"
#include "io/FileUtils.h"
#include "particles/ParticleExamples.h"
#include "scheduler/Scheduler.h"
#include "transitions/TransitionCrossFade.h"
#include "transitions/TransitionFade.h"
#include "transitions/TransitionFadeTR.h"
#include "transitions/TransitionFlipX.h"
#include "transitions/TransitionMoveInL.h"
#include "transitions/TransitionPageTurn.h"
#include "transitions/TransitionProgress.h"
#include "transitions/TransitionSlideInL.h"
#include "transitions/TransitionSplitCols.h"
#include "transitions/TransitionTurnOffTiles.h"

using gx::Scene;
using gx::TransitionScene;

namespace {

// Records the node events of the scenes it is told about, by name.
class SceneEventRecorder : public gx::ScriptEngineProtocol {
public:
    gx::ScriptType getScriptType() override { return gx::kScriptTypeLua; }
    // An event counts when its object is one of the named addresses, and becomes "name event".
    // Scenes that are not listed leave no trace, which keeps the transition's own events, it being
    // a scene too, out of the expected lists.
    int sendEvent(gx::ScriptEvent& event) override {
        if (event.type != gx::kNodeEvent)
            return 0;
        auto* data = static_cast<gx::BasicScriptData*>(event.data);
        for (const auto& named : names) {
            if (named.first == data->nativeObject)
                events.push_back(named.second + " " + codeName(*static_cast<int*>(data->value)));
        }
        return 0;
    }

    static std::string codeName(int code) {
        switch (code) {
        case gx::kNodeOnEnter:
            return "enter";
        case gx::kNodeOnExit:
            return "exit";
        case gx::kNodeOnEnterTransitionDidFinish:
            return "enterTransitionFinish";
        case gx::kNodeOnExitTransitionDidStart:
            return "exitTransitionStart";
        case gx::kNodeOnCleanup:
            return "cleanup";
        default:
            // An unexpected code still makes an entry, so the comparison fails instead of passing
            // over it.
            return "?";
        }
    }

    // Bare addresses that hold no reference; the test has to fill them in before the step whose
    // events it wants.
    std::vector<std::pair<void*, std::string>> names;
    std::vector<std::string> events;
};

// Reaches the proxies and the draw order the transitions keep to themselves.
struct TurnOffTilesProbe : gx::TransitionTurnOffTiles {
    // Deriving from the transition opens its protected members. The pointer is borrowed and lasts
    // no longer than the probe's own hold on the proxy.
    gx::NodeGrid* proxy() const { return _outSceneProxy.get(); }
};
struct FadeTRProbe : gx::TransitionFadeTR {
    gx::NodeGrid* proxy() const { return _outSceneProxy.get(); }
};
struct SplitColsProbe : gx::TransitionSplitCols {
    gx::NodeGrid* proxy() const { return _gridProxy.get(); }
};
struct PageTurnProbe : gx::TransitionPageTurn {
    gx::NodeGrid* inProxy() const { return _inSceneProxy.get(); }
    gx::NodeGrid* outProxy() const { return _outSceneProxy.get(); }
    bool inSceneOnTop() const { return _isInSceneOnTop; }
};

// Kept alive past the transition's end, so that what it let go of can be looked at.
template <class Probe> gx::RefPtr<Probe> makeProbe(float t, Scene* scene) {
    // The object from new already carries one reference; adopt takes that one over instead of
    // adding a second that nobody would release. The class's create is no use here, as it would
    // make the plain transition and not the probe.
    auto probe = gx::RefPtr<Probe>::adopt(new Probe());
    EXPECT_TRUE(probe->initWithDuration(t, scene));
    return probe;
}

// The page turn needs its direction at initialisation, since the draw order follows from it.
template <class Probe> gx::RefPtr<Probe> makePageTurnProbe(float t, Scene* scene, bool back) {
    auto probe = gx::RefPtr<Probe>::adopt(new Probe());
    EXPECT_TRUE(probe->initWithDuration(t, scene, back));
    return probe;
}

// "w x h" of the proxy's grid, "none" without one.
std::string gridSizeOf(gx::NodeGrid* proxy) {
    // A proxy has no grid until a grid action has started on it, so this is a normal state before
    // the first action step.
    if (!proxy->getGrid())
        return "none";
    const gx::Size size = proxy->getGrid()->getGridSize();
    // The sizes are whole numbers kept as floats; the cast gives "18" rather than "18.000000".
    return std::to_string(static_cast<int>(size.width)) + " x " +
           std::to_string(static_cast<int>(size.height));
}

class TransitionSceneTest : public TransitionGLTest {
protected:
    void TearDown() override {
        // The script engine and the forced failure are process-wide, so they are undone here,
        // where a test that stopped at a fatal assertion comes through as well.
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        gx::RenderTexture::setFailureForced(false);
        TransitionGLTest::TearDown();
    }

    // Replaces the running out scene by a transition and steps until it is over.
    void runToEnd(TransitionScene* transition, int frames = 80) {
        director->replaceScene(transition);
        step(frames);
    }
};

} // namespace

TEST_F(TransitionSceneTest, ReplaceThroughATransitionSendsEachSceneItsCallsInOrder) {
    auto* recorder = new SceneEventRecorder();
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(recorder);
    Scene* out = outScene();
    // Named before the scene starts, or its first two events would be lost.
    recorder->names = {{out, "out"}};
    start(out);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"out enter", "out enterTransitionFinish"}));
    recorder->events.clear();
    Scene* in = inScene();
    gx::RefPtr<Scene> next(Scene::create());
    recorder->names = {{out, "out"}, {in, "in"}, {next.get(), "next"}};

    director->replaceScene(gx::TransitionFade::create(0.5f, in));
    step();
    // While the transition runs, both scenes are on stage: the out scene has been told it is
    // leaving but has not exited, and the in scene has entered without being told that its entry
    // is finished.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"out exitTransitionStart", "in enter"}));
    recorder->events.clear();
    // Half a second is 30 steps, so 40 go well past the end.
    step(40);
    EXPECT_EQ(director->getRunningScene(), in);
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"out exit", "in enterTransitionFinish", "out cleanup"}));
    recorder->events.clear();

    // The in scene then leaves like any scene.
    director->replaceScene(next.get());
    step();
    // Without a transition one frame does it all, and the old scene is cleaned up before the new
    // one enters.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"in exitTransitionStart", "in exit", "in cleanup",
                                                          "next enter", "next enterTransitionFinish"}));
}

TEST_F(TransitionSceneTest, PushThroughATransitionKeepsTheCoveredSceneForThePop) {
    Scene* out = outScene();
    start(out);
    gx::Node* outChild = out->getChildren().back();
    // A marker: the delay is far longer than the test, so its count drops to 0 only if a cleanup
    // removes it.
    outChild->runAction(gx::DelayTime::create(100));
    Scene* in = inScene();
    // Popping lets go of the in scene, which is still asked about afterwards.
    gx::RefPtr<Scene> keepIn(in);
    director->pushScene(gx::TransitionMoveInL::create(0.25f, in));
    step(30);
    EXPECT_EQ(director->getRunningScene(), in);
    EXPECT_FALSE(out->isRunning());
    EXPECT_EQ(outChild->getNumberOfRunningActions(), 1) << "a pushed-over scene is not cleaned up";

    director->popScene();
    step();
    EXPECT_EQ(director->getRunningScene(), out);
    EXPECT_TRUE(out->isRunning());
    EXPECT_FALSE(in->isRunning());
}

TEST_F(TransitionSceneTest, ATransitionCutShortByAnotherSceneLetsThatSceneRun) {
    start(outScene());
    Scene* in = inScene();
    gx::RefPtr<Scene> keepIn(in);
    TransitionScene* slide = gx::TransitionSlideInL::create(1.0f, in);
    // Tracking records the address without holding the object, so the last check can tell whether
    // the transition was freed.
    gx::RefTracker::track(slide);
    director->replaceScene(slide);
    // Ten of the slide's sixty frames, so both scenes are still moving when the next one comes.
    step(10);
    Scene* other = Scene::create();
    director->replaceScene(other);
    step();
    EXPECT_EQ(director->getRunningScene(), other);
    EXPECT_TRUE(other->isRunning());
    // The transition had switched input off and did not reach its regular end; being cut short has
    // to switch it back on.
    EXPECT_TRUE(director->getEventDispatcher()->isInputEnabled());
    // The scene that never took over has left, its moves stopped with it.
    EXPECT_FALSE(in->isRunning());
    EXPECT_EQ(in->getNumberOfRunningActions(), 0);
    // Long enough for the rest of the slide to have run: a finish left over from it would now put
    // the in scene in place of the other.
    step(70);
    EXPECT_EQ(director->getRunningScene(), other);
    // References waiting in the autorelease pool would keep the slide alive and hide the answer,
    // so they are dropped first.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(gx::RefTracker::find(slide), nullptr);
}

TEST_F(TransitionSceneTest, InputWaitsForTheTransitionButCustomEventsDoNot) {
    gx::EventDispatcher* dispatcher = director->getEventDispatcher();
    Scene* out = outScene();
    start(out);
    Scene* in = inScene();

    // One listener on each scene's layer, as a game would have them, and one that hears
    // every touch whatever the scenes are.
    std::vector<std::string> touched;
    auto listen = [&](Scene* scene, const std::string& name) {
        auto* listener = gx::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&touched, name](gx::Touch*, gx::Event*) {
            touched.push_back(name);
            // Claiming the touch ends its way through the listeners, so at most one scene hears a
            // tap.
            return true;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, scene->getChildren().at(1));
    };
    listen(out, "out");
    listen(in, "in");
    int anyTouch = 0;
    auto* everyTouch = gx::EventListenerTouchOneByOne::create();
    everyTouch->onTouchBegan = [&anyTouch](gx::Touch*, gx::Event*) {
        ++anyTouch;
        // Declining lets the touch go on to the scenes' listeners. The negative priority below
        // puts this one ahead of them.
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(everyTouch, -1);
    int missing = 0;
    dispatcher->addCustomEventListener("missing_resource_get", [&missing](gx::EventCustom*) { ++missing; });

    // Begin and end come as a pair, so no touch is left open for the next tap.
    auto tap = [&](int id) {
        director->handleTouchesBegin(id, 480, 320);
        director->handleTouchesEnd(id, 480, 320);
    };

    director->replaceScene(gx::TransitionFade::create(0.5f, in));
    step();
    EXPECT_FALSE(dispatcher->isInputEnabled());
    // All ten taps and the custom event fall within the fade: after 1 + 30 steps, with the second
    // of them at time 0, it stands at 29/60 of a second out of 30/60.
    for (int i = 0; i < 10; ++i) {
        tap(1);
        step(3);
    }
    dispatcher->dispatchCustomEvent("missing_resource_get");
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(anyTouch, 0);
    EXPECT_TRUE(touched.empty());

    step(20);
    ASSERT_EQ(director->getRunningScene(), in);
    EXPECT_TRUE(dispatcher->isInputEnabled());
    tap(2);
    EXPECT_EQ(anyTouch, 1);
    // The in scene's listener was added before the transition and works now without being added
    // again; the out scene's has gone silent.
    EXPECT_EQ(touched, std::vector<std::string>{"in"});
}

TEST_F(TransitionSceneTest, TileGridsFollowTheWindowShape) {
    struct Case {
        float width;
        float height;
        const char* tiles;
    };
    // Twelve tiles along the shorter side and as many whole ones as fit along the other: 12 * 960
    // / 640 = 18, and 12 * 1136 / 640 = 21.3, cut to 21.
    const Case cases[] = {{960, 640, "18 x 12"}, {1136, 640, "21 x 12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        setWindowSize(c.width, c.height);
        start(outScene());
        // The probe outlives the transition's turn on stage, so its proxy can still be read after
        // the end.
        auto turnOff = makeProbe<TurnOffTilesProbe>(0.25f, inScene());
        director->replaceScene(turnOff.get());
        // One step to set up and one for the grid action to start; before that there is no grid to
        // measure.
        step(2);
        EXPECT_EQ(gridSizeOf(turnOff->proxy()), c.tiles);
        step(30);
        EXPECT_EQ(turnOff->proxy()->getTarget(), nullptr);

        // This one starts from the in scene of the transition above, which is the running scene by
        // now.
        auto fade = makeProbe<FadeTRProbe>(0.25f, inScene());
        director->replaceScene(fade.get());
        step(2);
        EXPECT_EQ(gridSizeOf(fade->proxy()), c.tiles);
        step(30);
        EXPECT_EQ(fade->proxy()->getTarget(), nullptr);
    }
}

TEST_F(TransitionSceneTest, SplitShowsTheOutSceneThenTheInSceneAndLetsGoOfBoth) {
    Scene* out = outScene();
    start(out);
    Scene* in = inScene();
    // One proxy serves both halves: it splits the out scene apart, then takes the in scene as its
    // target and brings it together.
    auto split = makeProbe<SplitColsProbe>(1.0f, in);
    director->replaceScene(split.get());
    step(2);
    EXPECT_EQ(split->proxy()->getTarget(), out);
    // 42 steps in all make 40/60 of a second, past the half-way change of target.
    step(40);
    EXPECT_EQ(split->proxy()->getTarget(), in);
    step(40);
    EXPECT_EQ(director->getRunningScene(), in);
    EXPECT_EQ(split->proxy()->getTarget(), nullptr);
}

TEST_F(TransitionSceneTest, PageGridAndDrawOrderFollowTheWindowAndTheDirection) {
    struct Case {
        float width;
        float height;
        bool back;
        const char* grid;
    };
    // Only a window wider than it is high gets 16 x 12; the square one falls on the portrait side.
    const Case cases[] = {
        {960, 640, false, "16 x 12"},
        {640, 960, false, "12 x 16"},
        {640, 640, true, "12 x 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        setWindowSize(c.width, c.height);
        start(outScene());
        auto turn = makePageTurnProbe<PageTurnProbe>(0.25f, inScene(), c.back);
        // Already settled by the initialisation. A backward turn lays the in scene's page over the
        // out scene, so the in scene has to be drawn last.
        EXPECT_EQ(turn->inSceneOnTop(), c.back);
        director->replaceScene(turn.get());
        step();
        // The backward turn's page waits hidden for its first step.
        EXPECT_EQ(turn->inProxy()->isVisible(), !c.back);
        step();
        // The page that moves carries the grid: the arriving one when turning back, the leaving
        // one otherwise.
        gx::NodeGrid* turning = c.back ? turn->inProxy() : turn->outProxy();
        EXPECT_EQ(gridSizeOf(turning), c.grid);
        EXPECT_TRUE(turn->inProxy()->isVisible());
        step(30);
        EXPECT_EQ(turn->inProxy()->getTarget(), nullptr);
        EXPECT_EQ(turn->outProxy()->getTarget(), nullptr);
    }
}

TEST_F(TransitionSceneTest, SlideFromTheLeftMovesBothScenesByTheWidthLessHalfAPoint) {
    setWindowSize(480, 320);
    Scene* out = outScene();
    start(out);
    Scene* in = inScene();
    director->replaceScene(gx::TransitionSlideInL::create(1.0f, in));
    step();
    // Set up in the switch frame: 480 less 0.5 to the left, with the out scene still in place.
    EXPECT_FLOAT_EQ(in->getPositionX(), -479.5f);
    EXPECT_FLOAT_EQ(out->getPositionX(), 0.0f);
    // Half way, eased out with rate 2: the square root of the time.
    step(31);
    // About 339.1 points, which puts the in scene near -140.4 and the out scene near 339.1. The
    // first of the 31 steps is at time 0 and the other 30 make half a second.
    const float moved = 479.5f * std::sqrt(0.5f);
    EXPECT_NEAR(in->getPositionX(), -479.5f + moved, 0.5f);
    EXPECT_NEAR(out->getPositionX(), moved, 0.5f);
}

TEST_F(TransitionSceneTest, RedFadeRaisesItsLayerThenSwapsTheScenesAndLowersIt) {
    Scene* out = outScene();
    start(out);
    Scene* in = inScene();
    auto* fade = gx::TransitionFade::create(1.0f, in, gx::Color3B(255, 0, 0));
    director->replaceScene(fade);
    // Ends at time 0 of the fade, the moment the first sample looks at.
    step(2);
    gx::Node* layer = fade->getChildByTag(gx::TransitionFade::FADE_LAYER_TAG);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getColor().r, 255);
    EXPECT_EQ(layer->getColor().g, 0);
    // The steps to take since the sample before, then the state expected; the out scene's
    // visibility is the opposite of the in scene's.
    struct Sample {
        int frames;
        int opacity;
        bool inVisible;
    };
    // The layer rises to 255 in the first half second and falls in the second, so a quarter second
    // gives about 127. The scenes swap at full cover, after 30 steps. The last sample stops at 59
    // steps, one short of the end, while the layer is still there.
    const Sample samples[] = {
        {0, 0, false}, {15, 127, false}, {15, 255, true}, {15, 127, true}, {14, 4, true}};
    for (const Sample& s : samples) {
        step(s.frames);
        SCOPED_TRACE(s.frames);
        EXPECT_NEAR(layer->getOpacity(), s.opacity, 5);
        EXPECT_EQ(in->isVisible(), s.inVisible);
        EXPECT_EQ(out->isVisible(), !s.inVisible);
    }
    // The layer leaves with the transition, so it is held to be asked for its parent.
    gx::RefPtr<gx::Node> keepLayer(layer);
    step(5);
    EXPECT_EQ(director->getRunningScene(), in);
    EXPECT_EQ(keepLayer->getParent(), nullptr);
}

TEST_F(TransitionSceneTest, FlipXWithoutOrientationTurnsTheInSceneFrom270AndTheOutSceneFrom0) {
    Scene* out = outScene();
    start(out);
    Scene* in = inScene();
    director->replaceScene(gx::TransitionFlipX::create(1.0f, in));
    step(2);

    // A node of the scenes' size seen through the camera each should have half way through
    // its turn.
    auto expected = [](float angleZ, float deltaZ) {
        gx::Scene* reference = Scene::create();
        // The camera is driven by hand, with no Director: update takes the progress from 0 to 1,
        // so 0.5 is half of the turn. From 270 by 90 that is 315 degrees.
        gx::OrbitCamera* camera = gx::OrbitCamera::create(0.5f, 1, 0, angleZ, deltaZ, 0, 0);
        camera->startWithTarget(reference);
        camera->update(0.5f);
        return reference->getNodeToParentTransform();
    };
    auto near = [](const gx::Mat4& a, const gx::Mat4& b) {
        for (int i = 0; i < 16; ++i) {
            // The tolerance grows with the entry, as the matrix mixes sines below 1 with offsets
            // in the hundreds: at 0 it is 0.001, at 499 it is 0.5.
            if (std::fabs(a.m[i] - b.m[i]) > 1e-3f * (1 + std::fabs(b.m[i])))
                return false;
        }
        return true;
    };
    // Each scene turns for half a second, so 15 steps are half of the out scene's turn, and 30
    // more are half of the in scene's.
    step(15);
    EXPECT_TRUE(near(out->getNodeToParentTransform(), expected(0, 90)));
    // The turn the other way must not match, which also shows that the comparison can tell the two
    // apart.
    EXPECT_FALSE(near(out->getNodeToParentTransform(), expected(0, -90)));
    EXPECT_FALSE(in->isVisible());
    step(30);
    EXPECT_TRUE(in->isVisible());
    EXPECT_TRUE(near(in->getNodeToParentTransform(), expected(270, 90)));
    EXPECT_FALSE(near(in->getNodeToParentTransform(), expected(90, -90)));
}

TEST_F(TransitionSceneTest, ProgressTimerGoesWithCleanupOnExit) {
    start(outScene());
    Scene* in = inScene();
    // The timer is looked up in the transition by tag, so the transition is held by the test.
    gx::RefPtr<TransitionScene> radial(gx::TransitionProgressRadialCW::create(0.25f, in));
    director->replaceScene(radial.get());
    step(2);
    gx::Node* timer = radial->getChildByTag(gx::TransitionProgress::PROGRESS_TIMER_TAG);
    ASSERT_NE(timer, nullptr);
    // Held as well, since it is taken out of its parent at the end and then asked about.
    gx::RefPtr<gx::Node> keepTimer(timer);
    step(20);
    EXPECT_EQ(director->getRunningScene(), in);
    EXPECT_EQ(keepTimer->getParent(), nullptr);
    EXPECT_EQ(keepTimer->getNumberOfRunningActions(), 0);
}

TEST_F(TransitionSceneTest, WithoutARenderTextureTheTransitionEndsAtOnce) {
    struct Case {
        const char* name;
        // A captureless lambda converts to this plain function pointer, so the table can list one
        // for each transition.
        TransitionScene* (*make)(Scene* in);
        bool forced;
    };
    // Ten seconds each, so three steps cannot reach a regular end. The base progress ends at once
    // with no failure forced.
    const Case cases[] = {
        {"cross-fade", [](Scene* in) -> TransitionScene* { return gx::TransitionCrossFade::create(10, in); },
         true},
        {"progress",
         [](Scene* in) -> TransitionScene* { return gx::TransitionProgressInOut::create(10, in); }, true},
        {"radial",
         [](Scene* in) -> TransitionScene* { return gx::TransitionProgressRadialCCW::create(10, in); }, true},
        {"base progress",
         [](Scene* in) -> TransitionScene* { return gx::TransitionProgress::create(10, in); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(outScene());
        Scene* in = inScene();
        TransitionScene* transition = c.make(in);
        gx::RefTracker::track(transition);
        gx::RenderTexture::setFailureForced(c.forced);
        director->replaceScene(transition);
        step(3);
        // Taken back before the next pass, whose last case has to run without it.
        gx::RenderTexture::setFailureForced(false);
        EXPECT_EQ(director->getRunningScene(), in);
        EXPECT_TRUE(in->isVisible());
        EXPECT_TRUE(director->getEventDispatcher()->isInputEnabled());
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(gx::RefTracker::find(transition), nullptr);
    }
}

TEST_F(TransitionSceneTest, ATransitionMadeWithoutARunningSceneStartsFromAnEmptyOne) {
    Scene* in = inScene();
    // Nothing was started before, so there is no running scene for the transition to take as its
    // out scene.
    director->runWithScene(gx::TransitionMoveInR::create(0.25f, in));
    step(30);
    EXPECT_EQ(director->getRunningScene(), in);
    EXPECT_TRUE(in->isRunning());
}

TEST_F(TransitionSceneTest, ATransitionNeedsAnIncomingSceneOtherThanTheRunningOne) {
    Scene* out = outScene();
    start(out);
    // A refused transition gives null from create, before the Director has heard of it, and the
    // running scene stays as it was.
    EXPECT_EQ(gx::TransitionFade::create(0.5f, nullptr), nullptr);
    EXPECT_EQ(gx::TransitionCrossFade::create(0.5f, out), nullptr);
    EXPECT_EQ(gx::TransitionPageTurn::create(0.5f, out, true), nullptr);
    EXPECT_EQ(director->getRunningScene(), out);
}

TEST_F(TransitionSceneTest, ARestartDuringATransitionLetsGoOfBothScenesAndTheOldRun) {
    struct Case {
        const char* name;
        TransitionScene* (*make)(Scene* in);
    };
    const Case kinds[] = {
        {"fade", [](Scene* in) -> TransitionScene* { return gx::TransitionFade::create(1.0f, in); }},
        {"cross-fade",
         [](Scene* in) -> TransitionScene* { return gx::TransitionCrossFade::create(1.0f, in); }},
        {"split columns",
         [](Scene* in) -> TransitionScene* { return gx::TransitionSplitCols::create(1.0f, in); }},
        {"slide", [](Scene* in) -> TransitionScene* { return gx::TransitionSlideInL::create(1.0f, in); }},
    };
    // A soft restart purges the Director and goes on with a new one; the other restarts the same
    // Director.
    for (const bool soft : {true, false}) {
        for (const Case& c : kinds) {
            SCOPED_TRACE(std::string(c.name) + (soft ? ", soft restart" : ", restart"));
            // The file layer goes with every reset.
            gx::FileUtils::getInstance()->setSearchPaths({VOSTEL_TEST_DATA "/sprites/"});
            // The addresses serve as keys for the tracker and are not followed, since the objects
            // should be freed by the time they are looked up. The names make the failure message
            // readable.
            std::vector<std::pair<const gx::Ref*, std::string>> watched;
            auto watch = [&watched](gx::Ref* ref, const std::string& name) {
                gx::RefTracker::track(ref);
                watched.emplace_back(ref, name);
            };
            // Each scene with what a game scene has on stage: a particle system and a node
            // that acts for ever.
            auto stage = [&watch](Scene* scene, const std::string& name) {
                gx::ParticleSystem* glow = gx::ParticleGalaxy::createWithTotalParticles(40);
                scene->addChild(glow);
                gx::Node* turning = scene->getChildren().at(1);
                // An action without end keeps its node in the action manager's hands, so the node
                // goes free only if the restart clears the manager.
                turning->runAction(gx::RepeatForever::create(gx::RotateBy::create(1.0f, 90.0f)));
                watch(scene, name + " scene");
                watch(glow, name + " particles");
                watch(turning, name + " turning sprite");
                return scene;
            };
            start(stage(outScene(), "out"));
            TransitionScene* transition = c.make(stage(inScene(), "in"));
            watch(transition, "transition");
            director->replaceScene(transition);
            step(10);
            // Makes sure that the restart meets a transition under way and not one already over.
            ASSERT_EQ(director->getRunningScene(), transition);

            if (soft) {
                // The new Director brings its own scheduler, action manager and dispatcher, so the
                // old ones have to go free too.
                watch(director->getScheduler(), "old scheduler");
                watch(director->getActionManager(), "old action manager");
                watch(director->getEventDispatcher(), "old event dispatcher");
                // Fetched while the old Director still exists.
                gx::GLView* view = director->getOpenGLView();
                director->runPurification([] { gx::Director::getInstance()->setOpenGLView(nullptr); });
                step();
                // The fixture's pointer still meant the old Director; the next pass of the loop
                // and the tear-down use the new one.
                director = gx::Director::getInstance();
                // The old Director's reference kept the view alive for the new one; a process
                // keeps it to its end, the test lets it go.
                view->release();
            } else {
                director->restart();
                step();
            }
            // Must come before the lookups, or objects merely waiting in the pool would count as
            // leaked.
            gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();

            for (const auto& entry : watched)
                EXPECT_EQ(gx::RefTracker::find(entry.first), nullptr) << entry.second << " still alive";
            // The list is static and outlasts a Director, so an entry left behind would point to a
            // freed system.
            EXPECT_TRUE(gx::ParticleSystem::getAllParticleSystems().empty());
        }
    }
}

TEST_F(TransitionSceneTest, StepsLeftOnAPausedNodeDoNothingOnceTheirTransitionHasGone) {
    // Each transition with the node its steps run on; the node outlives a transition cut short.
    struct Case {
        const char* name;
        TransitionScene* (*make)(Scene* in);
        // Finds the node the steps run on; it gives an answer while the transition is set up, so
        // it is asked after the first steps.
        gx::Node* (*carrier)(TransitionScene* transition);
    };
    auto fadeLayer = [](TransitionScene* transition) {
        return transition->getChildByTag(gx::TransitionFade::FADE_LAYER_TAG);
    };
    const Case cases[] = {
        {"fade", [](Scene* in) -> TransitionScene* { return gx::TransitionFade::create(1.0f, in); },
         fadeLayer},
        {"cross-fade",
         [](Scene* in) -> TransitionScene* { return gx::TransitionCrossFade::create(1.0f, in); },
         [](TransitionScene* transition) -> gx::Node* {
             // The cross-fade runs its steps on the sprite of the second render texture in its
             // layer, not on the layer itself.
             gx::Node* layer = transition->getChildByTag(gx::TransitionFade::FADE_LAYER_TAG);
             return static_cast<gx::RenderTexture*>(layer->getChildren().at(1))->getSprite();
         }},
        {"split columns", [](Scene*) -> TransitionScene* { return new SplitColsProbe(); },
         [](TransitionScene* transition) -> gx::Node* {
             return static_cast<SplitColsProbe*>(transition)->proxy();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* out = outScene();
        start(out);
        Scene* in = inScene();
        gx::RefPtr<Scene> keepOut(out);
        gx::RefPtr<Scene> keepIn(in);
        TransitionScene* transition = c.make(in);
        // The other cases come from create and have their in scene already; the probe is still
        // empty.
        if (!transition->getInScene()) {
            // The probe is made bare so that it is the transition the Director frees.
            ASSERT_TRUE(transition->initWithDuration(1.0f, in));
            // Gives up the reference from new, so that the Director's hold is what keeps the
            // transition alive.
            transition->autorelease();
        }
        gx::RefTracker::track(transition);
        director->replaceScene(transition);
        step(2);
        // Without this reference the carrier would go with its transition, and there would be no
        // steps left to resume.
        gx::RefPtr<gx::Node> carrier(c.carrier(transition));
        ASSERT_TRUE(carrier);

        // Cuts the transition short after its first action step, with nearly all of its second
        // still to come.
        director->replaceScene(Scene::create());
        step();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        ASSERT_EQ(gx::RefTracker::find(transition), nullptr);
        // Taken after the cut, so that any later change can come only from the steps left on the
        // carrier.
        const bool inVisible = in->isVisible();
        const bool outVisible = out->isVisible();

        // The carrier was paused when it left the stage. Resumed, its actions run on past the full
        // second, through the steps that would have shown, hidden or swapped the scenes.
        carrier->resume();
        step(80);
        EXPECT_EQ(in->isVisible(), inVisible);
        EXPECT_EQ(out->isVisible(), outVisible);
        // Holds for the split's proxy alone: its half-way step would otherwise have given it the
        // in scene as a target.
        if (auto* grid = dynamic_cast<gx::NodeGrid*>(carrier.get())) {
            EXPECT_EQ(grid->getTarget(), nullptr);
        }
    }
}
