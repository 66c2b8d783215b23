// The 3D animation action on plain nodes: cross-fade weights update by update, played
// ranges and speeds seen through the key frames they post, and listeners that stop the
// action or drop its target.

#include "actions/Animate3D.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "3d/Animation3D.h"
#include "3d/Animation3DData.h"
#include "3d/Bone3D.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "actions/ActionInterval.h"
#include "actions/ActionManager.h"
#include "actions/Sequence.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "base/RefTracker.h"
#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"

using gx::Animate3D;
using gx::RefPtr;

namespace {

// Exact in binary: fades and progress add up without rounding.
constexpr float kStep = 1.0f / 32.0f;

// Has a length but no curves, which is enough for timing, weights and key frames. adopt takes over
// the reference from new instead of adding one.
RefPtr<gx::Animation3D> animationOf(float duration) {
    gx::Animation3DData data;
    data.totalTime = duration;
    auto animation = RefPtr<gx::Animation3D>::adopt(new gx::Animation3D());
    animation->init(data);
    return animation;
}

// Records the key frame events that actions post: the listener appends to frames and names, then
// calls onEvent. Most tests step their actions by hand and not through the Director's manager, so
// the number and size of the updates are exact. The dispatcher and the transition time are shared
// between tests, so TearDown resets them.
class Animate3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        listener =
            gx::EventListenerCustom::create("GXAnimate3DDisplayedNotification", [this](gx::EventCustom* e) {
                auto* info = static_cast<gx::Animate3DDisplayedEventInfo*>(e->getUserData());
                frames.push_back(info->frame);
                if (info->userInfo->count("name"))
                    names.push_back(info->userInfo->at("name").asString());
                // Called last, because the callback may stop the action or let its target go.
                if (onEvent)
                    onEvent(info);
            });
        gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
        // TearDown switches the dispatcher off, so each test has to switch it on again or its
        // events are not delivered.
        dispatcher->setEnabled(true);
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        // Made after the Director, so that it runs actions through its action manager.
        node = RefPtr<gx::Node>(gx::Node::create());
    }
    void TearDown() override {
        gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
        dispatcher->removeEventListener(listener);
        dispatcher->setEnabled(false);
        // The time is static and one test sets it to 0, while the cross-fade numbers of the others
        // count on 0.1 s.
        Animate3D::setTransitionTime(0.1f);
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Frames 0 .. 60 of a 2 s animation at 30 per second carry their number.
    static void markFrames(Animate3D* action, std::initializer_list<int> keyFrames) {
        for (int frame : keyFrames) {
            gx::ValueMap info;
            info["name"] = gx::Value(std::to_string(frame));
            action->setKeyFrameUserInfo(frame, info);
        }
    }
    // Steps until the action is done (its first step shows the start).
    static void playThrough(Animate3D* action, float dt = kStep) {
        // A 2 s action at 1/32 s takes 65 steps: one at progress 0 and 64 that add time. The guard
        // ends the loop for an action that never gets done, instead of hanging the test.
        for (int guard = 0; guard < 10000 && !action->isDone(); ++guard)
            action->step(dt);
    }

    gx::EventListenerCustom* listener = nullptr;
    std::vector<int> frames;
    std::vector<std::string> names;
    std::function<void(gx::Animate3DDisplayedEventInfo*)> onEvent;
    RefPtr<gx::Node> node;
};

} // namespace

TEST_F(Animate3DTest, CrossFadeMovesBothWeightsThenTheOldActionStopsItself) {
    auto animation = animationOf(1.0f);
    // Held by the test as well, because the manager drops the action once it stops itself and its
    // weight is still read after that.
    RefPtr<Animate3D> old(Animate3D::create(animation.get()));
    node->runAction(old.get());
    for (int i = 0; i < 3; ++i)
        old->step(kStep);
    EXPECT_EQ(old->getState(), Animate3D::RUNNING);

    RefPtr<Animate3D> next(Animate3D::create(animation.get()));
    node->runAction(next.get());
    EXPECT_EQ(old->getState(), Animate3D::FADE_OUT);
    EXPECT_EQ(next->getState(), Animate3D::FADE_IN);
    // Old, new weight after each frame: the fade-out moves from its second update, the
    // fade-in from its third; 1/32 s a frame against 0.1 s.
    const float weights[][2] = {{1, 0}, {0.6875f, 0}, {0.375f, 0.3125f}, {0.0625f, 0.625f}, {0, 0.9375f}};
    int frame = 0;
    for (const auto& expected : weights) {
        ++frame;
        // One step moves a weight by 0.03125 / 0.1 = 0.3125. The old one goes from 0.0625 to what
        // would be -0.25 and is cut at 0.
        old->step(kStep);
        next->step(kStep);
        EXPECT_NEAR(old->getWeight(), expected[0], 1e-5f) << "frame " << frame;
        EXPECT_NEAR(next->getWeight(), expected[1], 1e-5f) << "frame " << frame;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 1) << "the faded-out action stopped itself";
    EXPECT_EQ(next->getState(), Animate3D::FADE_IN);
    next->step(kStep);
    EXPECT_EQ(next->getWeight(), 1.0f);
    EXPECT_EQ(next->getState(), Animate3D::RUNNING);

    // It is now the running one: a third start fades it out.
    RefPtr<Animate3D> third(Animate3D::create(animation.get()));
    node->runAction(third.get());
    EXPECT_EQ(next->getState(), Animate3D::FADE_OUT);
}

TEST_F(Animate3DTest, TransitionTimeZeroRunsBothAtFullWeightAndNegativeIsIgnored) {
    Animate3D::setTransitionTime(0);
    Animate3D::setTransitionTime(-1);
    EXPECT_EQ(Animate3D::getTransitionTime(), 0.0f);
    auto animation = animationOf(1.0f);
    RefPtr<Animate3D> old(Animate3D::create(animation.get()));
    RefPtr<Animate3D> next(Animate3D::create(animation.get()));
    node->runAction(old.get());
    node->runAction(next.get());
    // Ten steps are more than a 0.1 s fade needs, so a fade that had begun would show in the
    // state, the weight or the count.
    for (int i = 0; i < 10; ++i) {
        old->step(kStep);
        next->step(kStep);
    }
    for (Animate3D* action : {old.get(), next.get()}) {
        EXPECT_EQ(action->getState(), Animate3D::RUNNING);
        EXPECT_EQ(action->getWeight(), 1.0f);
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 2);
}

TEST_F(Animate3DTest, AThirdActionDuringAFadeRunsAtOnceWhileTheOthersFinish) {
    auto animation = animationOf(1.0f);
    RefPtr<Animate3D> first(Animate3D::create(animation.get()));
    RefPtr<Animate3D> second(Animate3D::create(animation.get()));
    RefPtr<Animate3D> third(Animate3D::create(animation.get()));
    node->runAction(first.get());
    first->step(kStep);
    node->runAction(second.get());
    node->runAction(third.get());
    EXPECT_EQ(third->getState(), Animate3D::RUNNING);
    EXPECT_EQ(third->getWeight(), 1.0f);
    // first loses its target when its fade-out ends and it stops itself, so it is skipped from
    // then on. Eight rounds cover the six updates that a fade-in takes at this step.
    for (int i = 0; i < 8; ++i)
        for (Animate3D* action : {first.get(), second.get(), third.get()})
            if (action->getTarget())
                action->step(kStep);
    EXPECT_EQ(first->getWeight(), 0.0f);
    EXPECT_EQ(second->getState(), Animate3D::RUNNING);
    EXPECT_EQ(second->getWeight(), 1.0f);
    EXPECT_EQ(third->getWeight(), 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2);
}

TEST_F(Animate3DTest, SpeedAndRangesSetTheDuration) {
    auto four = animationOf(4.0f);
    RefPtr<Animate3D> backwards(Animate3D::create(four.get()));
    // The sign gives the direction and the size divides the length: 4 s at speed -2 lasts 2 s,
    // while the origin interval stays 4.
    backwards->setSpeed(-2);
    EXPECT_EQ(backwards->getSpeed(), -2.0f);
    EXPECT_EQ(backwards->getDuration(), 2.0f);
    EXPECT_EQ(backwards->getOriginInterval(), 4.0f);
    EXPECT_EQ(backwards->reverse()->getSpeed(), 2.0f);

    auto two = animationOf(2.0f);
    // Starts at 1.5 s and asks for 1 s, but only 2 - 1.5 = 0.5 s are left.
    EXPECT_EQ(Animate3D::create(two.get(), 1.5f, 1.0f)->getDuration(), 0.5f) << "cut at the animation's end";
    EXPECT_FLOAT_EQ(Animate3D::createWithFrames(two.get(), 10, 40, 30)->getDuration(), 1.0f);

    RefPtr<Animate3D> weighted(Animate3D::create(two.get()));
    weighted->setWeight(-0.5f);
    EXPECT_EQ(weighted->getWeight(), 0.5f);
    weighted->setQuality(5);
    EXPECT_EQ(weighted->getQuality(), 5);
}

TEST_F(Animate3DTest, KeyFramesPostAnimationFramesInPlayingOrder) {
    auto two = animationOf(2.0f);
    struct Case {
        const char* what;
        std::function<Animate3D*()> make;
        std::vector<int> expected;
    };
    // The end frame is left out: 2 s at 30 per second end at frame 60, which no case posts. A
    // start at 1.5 s is frame 1.5 * 30 = 45, so 44 is skipped. Key frames count at the action's
    // own rate, so a range of 20 to 60 at 60 per second contains 30, 44, 45, 50 and 59. Speed
    // changes how fast the frames pass, not their numbers.
    const Case cases[] = {
        {"forward", [&] { return Animate3D::create(two.get()); }, {0, 1, 30, 44, 45, 50, 59}},
        {"reverse", [&] { return Animate3D::create(two.get())->reverse(); }, {59, 50, 45, 44, 30, 1, 0}},
        {"speed 2",
         [&] {
             Animate3D* a = Animate3D::create(two.get());
             a->setSpeed(2);
             return a;
         },
         {0, 1, 30, 44, 45, 50, 59}},
        {"time range", [&] { return Animate3D::create(two.get(), 1.5f, 1.0f); }, {45, 50, 59}},
        {"frame range", [&] { return Animate3D::createWithFrames(two.get(), 10, 40, 30); }, {30}},
        {"frame range at 60",
         [&] { return Animate3D::createWithFrames(two.get(), 20, 60, 60); },
         {30, 44, 45, 50, 59}},
    };
    for (const Case& c : cases) {
        frames.clear();
        RefPtr<Animate3D> action(c.make());
        markFrames(action.get(), {0, 1, 30, 44, 45, 50, 59, 60});
        node->runAction(action.get());
        playThrough(action.get());
        // Stepping by hand bypasses the manager, so the finished action is still on the node.
        // stopAction takes it off without calling stop(), hence the second call. An action still
        // listed as the node's running one would put the next case into a fade-in, which posts no
        // frame 0.
        node->stopAction(action.get());
        action->stop();
        EXPECT_EQ(frames, c.expected) << c.what;
    }
    EXPECT_EQ(names.front(), "0") << "the user data travels with the frame";
}

TEST_F(Animate3DTest, FrameZeroComesOnTheSecondUpdateAndNeverDuringAFadeIn) {
    auto two = animationOf(2.0f);
    RefPtr<Animate3D> fresh(Animate3D::create(two.get()));
    markFrames(fresh.get(), {0});
    RefPtr<gx::Node> own(gx::Node::create());
    own->runAction(fresh.get());
    fresh->step(kStep);
    EXPECT_TRUE(frames.empty());
    // The first update stands at progress 0 and posts nothing; frame 0 comes when the second one
    // moves on from it.
    fresh->step(kStep);
    EXPECT_EQ(frames, std::vector<int>{0});

    frames.clear();
    RefPtr<Animate3D> running(Animate3D::create(two.get()));
    RefPtr<Animate3D> fading(Animate3D::create(two.get()));
    markFrames(fading.get(), {0, 2});
    node->runAction(running.get());
    running->step(kStep);
    node->runAction(fading.get());
    // Four steps reach 3/32 s, or 2.8 frames at 30 per second. Frame 2 is passed and posted
    // although the fade-in is not over, while frame 0 is left out.
    for (int i = 0; i < 4; ++i) {
        running->step(kStep);
        fading->step(kStep);
    }
    EXPECT_EQ(frames, std::vector<int>{2});
}

TEST_F(Animate3DTest, AFadeOutPostsNoFrameAgain) {
    auto two = animationOf(2.0f);
    RefPtr<Animate3D> old(Animate3D::create(two.get()));
    markFrames(old.get(), {0, 1, 4});
    node->runAction(old.get());
    for (int i = 0; i < 3; ++i)
        old->step(kStep);
    RefPtr<Animate3D> next(Animate3D::create(two.get()));
    node->runAction(next.get());
    // The three steps before the fade reached 1.875 frames and posted 0 and 1. These three reach
    // 5/32 s, or about 4.7 frames, so only 4 is new.
    for (int i = 0; i < 3; ++i) {
        old->step(kStep);
        next->step(kStep);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 4}));
}

TEST_F(Animate3DTest, QualityNoneAndClonesPostNothing) {
    auto two = animationOf(2.0f);
    RefPtr<Animate3D> silent(Animate3D::create(two.get()));
    markFrames(silent.get(), {0, 10});
    silent->setQuality(Animate3D::NONE);
    RefPtr<Animate3D> copy(silent->clone());
    // Set to HIGH so that its silence can come only from the key frame data, which a clone does
    // not take over.
    copy->setQuality(Animate3D::HIGH);
    for (Animate3D* action : {silent.get(), copy.get()}) {
        RefPtr<gx::Node> own(gx::Node::create());
        own->runAction(action);
        playThrough(action);
        own->stopAction(action);
        action->stop();
    }
    EXPECT_TRUE(frames.empty());
}

TEST_F(Animate3DTest, ListenersMayStopTheActionOrDropItsTarget) {
    auto two = animationOf(2.0f);
    for (bool dropTarget : {false, true}) {
        frames.clear();
        auto* target = gx::Node::create();
        RefPtr<gx::Node> holder(target);
        Animate3D* action = Animate3D::create(two.get());
        // The action manager holds the action it steps.
        RefPtr<Animate3D> stepping(action);
        markFrames(action, {1, 2, 3});
        target->runAction(action);
        // Runs for each of the three frames, even after its first call has stopped the action.
        // With dropTarget that call also gives up the test's hold on the node in the middle of the
        // update, yet info->target is used again in the next two.
        onEvent = [&](gx::Animate3DDisplayedEventInfo* info) {
            info->target->stopAction(action);
            action->stop();
            if (dropTarget)
                holder = nullptr;
        };
        // Leaves holder and the manager's entry as the holds on the target, so that the callback
        // can really drop it.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        action->step(kStep);
        // One update passes all three frames; the later records stay readable.
        action->step(0.25f);
        EXPECT_EQ(frames, (std::vector<int>{1, 2, 3})) << dropTarget;
        onEvent = nullptr;
    }
}

namespace {

// A sprite with a skeleton of one bone "upper" and no meshes; the sweep moves "upper"
// from x 0 to 4 and names a bone the skeleton lacks.
struct ArmFixture {
    ArmFixture() {
        gx::NodeDatas nodes;
        nodes.skeleton.push_back(std::make_unique<gx::NodeData>());
        nodes.skeleton.back()->id = "upper";
        sprite = RefPtr<gx::Sprite3D>(gx::Sprite3D::create());
        sprite->initFrom(nodes, gx::MeshDatas(), gx::MaterialDatas());
        gx::Animation3DData data;
        data.totalTime = 2;
        // Key times are fractions of the whole length, not seconds: the key at 1.0 is reached
        // after 2 s, and blending puts the bone at x = 4 * t.
        data.translationKeys["upper"] = {{0.0f, gx::Vec3(0, 0, 0)}, {1.0f, gx::Vec3(4, 0, 0)}};
        data.translationKeys["missing"] = {{0.0f, gx::Vec3(9, 9, 9)}};
        sweep = RefPtr<gx::Animation3D>::adopt(new gx::Animation3D());
        sweep->init(data);
    }
    // The bone's local x after the samples of this frame are blended.
    float upperX() {
        gx::Bone3D* bone = sprite->getSkeleton()->getBoneByName("upper");
        // Marking the bone dirty makes getWorldMat work its matrices out again from the current
        // samples. The returned matrix is not needed, only the local one read below.
        bone->markWorldDirty();
        bone->getWorldMat();
        return bone->getLocalMat().m[12];
    }
    RefPtr<gx::Sprite3D> sprite;
    RefPtr<gx::Animation3D> sweep;
};

} // namespace

TEST_F(Animate3DTest, BonesFollowTheCurvesByQualityAndDirection) {
    struct Case {
        int quality;
        float speed;
        float t;
        float x;
    };
    // HIGH blends, LOW takes the nearest key, a later unknown quality keeps LOW's rules,
    // NONE leaves the bone at rest.
    const Case cases[] = {{Animate3D::HIGH, 1, 0.75f, 3},
                          {Animate3D::HIGH, -1, 0.75f, 1},
                          {Animate3D::LOW, 1, 0.75f, 4},
                          {Animate3D::LOW, 1, 0.25f, 0},
                          {5, 1, 0.75f, 4},
                          {Animate3D::NONE, 1, 0.75f, 0}};
    // Blended values are 4 * t, so 0.75 gives 3; speed -1 reads the curve at 1 - 0.75 = 0.25 and
    // gives 1. LOW takes the key closer in time, so 0.75 gives 4 and 0.25 gives 0.
    for (const Case& c : cases) {
        ArmFixture arm;
        RefPtr<Animate3D> action(Animate3D::create(arm.sweep.get()));
        // Quality 5 keeps the rules of the setting before it, so LOW must be set first in that
        // case. The others start from HIGH, which makes LOW and NONE real changes.
        action->setQuality(c.quality == 5 ? Animate3D::LOW : Animate3D::HIGH);
        action->setQuality(c.quality);
        action->setSpeed(c.speed);
        arm.sprite->runAction(action.get());
        action->update(c.t);
        EXPECT_FLOAT_EQ(arm.upperX(), c.x) << "quality " << c.quality << " speed " << c.speed << " t " << c.t;
        arm.sprite->stopAction(action.get());
        action->stop();
    }
}

TEST_F(Animate3DTest, AModelRebuiltUnderTheActionAnimatesTheNewBones) {
    ArmFixture arm;
    RefPtr<Animate3D> action(Animate3D::create(arm.sweep.get()));
    action->setQuality(Animate3D::HIGH);
    arm.sprite->runAction(action.get());
    action->update(0.25f);
    EXPECT_FLOAT_EQ(arm.upperX(), 1);

    // What a model load does to a sprite: a new skeleton, the old one released.
    gx::NodeDatas rebuilt;
    rebuilt.skeleton.push_back(std::make_unique<gx::NodeData>());
    rebuilt.skeleton.back()->id = "upper";
    arm.sprite->initFrom(rebuilt, gx::MeshDatas(), gx::MaterialDatas());
    // Releases what the pool may still hold of the old skeleton, so a bone pointer kept from the
    // first update would now lead to freed memory.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // The action has to find "upper" again in the new skeleton: 4 * 0.75 = 3.
    action->update(0.75f);
    EXPECT_FLOAT_EQ(arm.upperX(), 3);

    // A model without the bone: nothing to animate.
    arm.sprite->initFrom(gx::NodeDatas(), gx::MeshDatas(), gx::MaterialDatas());
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    action->update(0.5f);
    EXPECT_EQ(arm.sprite->getSkeleton()->getBoneCount(), 0);
    arm.sprite->stopAction(action.get());
}

// An action that has stopped holds no skeleton: kept by a script or a sequence, it would
// otherwise keep a replaced model's whole bone tree alive.
TEST_F(Animate3DTest, AStoppedActionLetsGoOfTheSkeleton) {
    struct Case {
        const char* how;
        bool inSequence;
    } const cases[] = {{"ended through the action manager", false}, {"stopped by its sequence", true}};
    for (const Case& c : cases) {
        ArmFixture arm;
        RefPtr<Animate3D> action(Animate3D::create(arm.sweep.get()));
        action->setQuality(Animate3D::HIGH);
        RefPtr<gx::Action> running(action.get());
        if (c.inSequence)
            running.reset(gx::Sequence::create(action.get(), gx::DelayTime::create(10)));
        arm.sprite->runAction(running.get());
        // Its actions run as a sprite's in a running scene do.
        arm.sprite->resume();
        gx::ActionManager* manager = gx::Director::getInstance()->getActionManager();
        // The first update stands at progress 0 and the next two add 1 s each, which completes the
        // 2 s sweep. In the sequence, the third one also moves on to the delay, which stops the
        // action.
        for (int frame = 0; frame < 3; ++frame)
            manager->update(1.0f);
        EXPECT_FLOAT_EQ(arm.upperX(), 4) << c.how << ": played to its end";
        EXPECT_EQ(arm.sprite->getNumberOfRunningActions(), c.inSequence ? 1 : 0) << c.how;

        // The model is replaced while the action is still held.
        gx::TrackedRef<gx::Skeleton3D> old(arm.sprite->getSkeleton());
        arm.sprite->initFrom(gx::NodeDatas(), gx::MeshDatas(), gx::MaterialDatas());
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        // old watches the skeleton without holding it, so null means it was destroyed while action
        // is still alive.
        EXPECT_EQ(old.get(), nullptr) << c.how;
        arm.sprite->stopAllActions();
    }
}

namespace {

// A model sprite made at the same address every time, as the heap hands a freed node's memory
// to the next one; one lives at a time.
class ReusedSprite : public gx::Sprite3D {
public:
    // Hands out the same static buffer each time, so a second living sprite would overwrite the
    // first. An object too large for it throws instead of running past the end.
    static void* operator new(std::size_t size) {
        alignas(std::max_align_t) static unsigned char storage[16384];
        if (size > sizeof(storage))
            throw std::bad_alloc();
        return storage;
    }
    static void operator delete(void*) {}

    static ReusedSprite* make() {
        auto* sprite = new ReusedSprite();
        sprite->init();
        sprite->autorelease();
        return sprite;
    }
};

} // namespace

// An action taken off a node without stop() stays listed under it; a node made later at the
// freed node's address is another target, whose action neither fades that one out nor waits
// for it to fade.
TEST_F(Animate3DTest, ANodeMadeAtAFreedTargetsAddressIsAnotherTarget) {
    ArmFixture arm;
    RefPtr<Animate3D> first(Animate3D::create(arm.sweep.get()));
    const void* address = nullptr;
    {
        RefPtr<ReusedSprite> gone(ReusedSprite::make());
        address = gone.get();
        gone->runAction(first.get());
        // Takes the action off without stop(), so first is still listed under this sprite when the
        // sprite is freed.
        gone->stopAllActions();
    }
    // make() left a hold in the pool; only when it is gone is the buffer free for the next sprite.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    arm.sprite->runAction(first.get());
    first->step(kStep);
    ASSERT_EQ(first->getState(), Animate3D::RUNNING);

    RefPtr<ReusedSprite> later(ReusedSprite::make());
    // Without the same address the checks below would prove nothing, so a mismatch ends the test.
    ASSERT_EQ(static_cast<const void*>(later.get()), address);
    RefPtr<Animate3D> second(Animate3D::create(arm.sweep.get()));
    // A lookup by address alone would take first for this sprite's running action, fade it out and
    // start second at weight 0.
    later->runAction(second.get());
    EXPECT_EQ(second->getState(), Animate3D::RUNNING);
    EXPECT_FLOAT_EQ(second->getWeight(), 1.0f);
    EXPECT_EQ(first->getState(), Animate3D::RUNNING) << "the action on the arm is not faded out";
    // Each action is taken off its node and also stopped, because taking it off alone would leave
    // it listed for later tests.
    later->stopAllActions();
    second->stop();
    arm.sprite->stopAllActions();
    first->stop();
    later.reset();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}
