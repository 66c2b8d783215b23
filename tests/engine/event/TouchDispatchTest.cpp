/*
 * Sends touch events through the fixture's dispatcher and checks in one log which listeners were
 * asked, for which touches and in what order. The helpers build listeners that write to that log,
 * and send wraps some of the three long-lived touches in a new event for a single phase. A
 * listener's answer at BEGAN decides whether it gets the later phases of that touch, so a test
 * must send BEGAN first and reuse the same Touch objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "event/EventListenerTouch.h"
#include "event/EventTouch.h"
#include "event/Touch.h"

using namespace gx;
using Log = std::vector<std::string>;
using Code = EventTouch::EventCode;

namespace {

class TouchDispatchTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        for (int i = 1; i <= 3; ++i) {
            // The reference from new belongs to the fixture and is given up in TearDown.
            auto* touch = new Touch();
            touch->setTouchInfo(i, 0.0f, 0.0f);
            // The touch with id i lands at index i - 1, which send relies on.
            touches.push_back(touch);
        }
    }
    void TearDown() override {
        for (Touch* touch : touches)
            touch->release();
        SceneFixture::TearDown();
    }

    // Logs "tag phase id"; claims the touches whose ids are in claim.
    EventListenerTouchOneByOne* oneByOne(const std::string& tag, std::vector<int> claim,
                                         bool swallow = false) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The tag is captured by value because the listener outlives this call; the log is reached
        // through the fixture.
        auto note = [this, tag](const char* phase, Touch* touch) {
            log.push_back(tag + " " + phase + " " + std::to_string(touch->getID()));
        };
        // Returning true claims the touch. With an empty claim list the listener is asked at BEGAN
        // but never claims.
        listener->onTouchBegan = [note, claim](Touch* touch, Event*) {
            note("began", touch);
            return std::find(claim.begin(), claim.end(), touch->getID()) != claim.end();
        };
        listener->onTouchMoved = [note](Touch* touch, Event*) { note("moved", touch); };
        listener->onTouchEnded = [note](Touch* touch, Event*) { note("ended", touch); };
        listener->onTouchCancelled = [note](Touch* touch, Event*) { note("cancelled", touch); };
        return listener;
    }

    // Logs "tag phase [ids]".
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& tag) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        auto note = [this, tag](const char* phase, const std::vector<Touch*>& list) {
            std::string ids;
            for (Touch* touch : list)
                ids += std::to_string(touch->getID());
            // Ids are joined without a separator, so touches 1, 2 and 3 appear as [123].
            log.push_back(tag + " " + phase + " [" + ids + "]");
        };
        listener->onTouchesBegan = [note](const std::vector<Touch*>& l, Event*) { note("began", l); };
        listener->onTouchesMoved = [note](const std::vector<Touch*>& l, Event*) { note("moved", l); };
        listener->onTouchesEnded = [note](const std::vector<Touch*>& l, Event*) { note("ended", l); };
        listener->onTouchesCancelled = [note](const std::vector<Touch*>& l, Event*) { note("cancelled", l); };
        return listener;
    }

    // Ids must be from 1 to 3, since they index touches without a check.
    void send(Code code, std::vector<int> ids) {
        EventTouch event;
        event.setEventCode(code);
        for (int id : ids)
            event.getTouches().push_back(touches[static_cast<size_t>(id - 1)]);
        dispatcher->dispatchEvent(&event);
    }

    std::vector<Touch*> touches;
    Log log;
};

} // namespace

TEST_F(TouchDispatchTest, ClaimingWithoutSwallowingLetsLaterListenersClaimToo) {
    gx::Node* node = addNode(scene);
    // A negative fixed priority puts A ahead of the scene graph listener B, as the log order
    // shows.
    dispatcher->addEventListenerWithFixedPriority(oneByOne("A", {1}), -1);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("B", {1}), node);
    send(Code::BEGAN, {1});
    send(Code::MOVED, {1});
    send(Code::ENDED, {1});
    EXPECT_EQ(log, Log({"A began 1", "B began 1", "A moved 1", "B moved 1", "A ended 1", "B ended 1"}));
}

TEST_F(TouchDispatchTest, SwallowedTouchIsHiddenFromLaterAndAllAtOnceListeners) {
    gx::Node* node = addNode(scene);
    // A claims and swallows touch 1 but turns touch 2 down, so touch 2 travels on to B. B would
    // claim touch 1 too, yet is never asked about it.
    dispatcher->addEventListenerWithFixedPriority(oneByOne("A", {1}, true), -1);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("B", {1, 2}), node);
    // Runs after the one-by-one listeners and gets the touches that were not swallowed, here [2],
    // in each phase.
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    send(Code::BEGAN, {1, 2});
    send(Code::MOVED, {1, 2});
    send(Code::CANCELLED, {1, 2});
    EXPECT_EQ(log, Log({"A began 1", "A began 2", "B began 2", "all began [2]", "A moved 1", "B moved 2",
                        "all moved [2]", "A cancelled 1", "B cancelled 2", "all cancelled [2]"}));
}

TEST_F(TouchDispatchTest, UnclaimedTouchGetsNoLaterPhases) {
    dispatcher->addEventListenerWithFixedPriority(oneByOne("A", {}), 1);
    send(Code::BEGAN, {1});
    send(Code::MOVED, {1});
    send(Code::ENDED, {1});
    // The refusal at BEGAN is final: MOVED and ENDED add nothing.
    EXPECT_EQ(log, Log({"A began 1"}));
}

TEST_F(TouchDispatchTest, WithOnlyOneKindTheListIsNotCut) {
    // A swallowing listener still ends the walk for its touch.
    dispatcher->addEventListenerWithFixedPriority(oneByOne("A", {1}, true), 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("B", {1, 2}), 2);
    send(Code::BEGAN, {1, 2});
    EXPECT_EQ(log, Log({"A began 1", "A began 2", "B began 2"}));

    // Leaves the all-at-once kind as the only one, so no swallowing can shorten the list sent
    // next.
    dispatcher->removeEventListenersForType(EventListener::Type::TOUCH_ONE_BY_ONE);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    log.clear();
    send(Code::BEGAN, {1, 2, 3});
    EXPECT_EQ(log, Log({"all began [123]"}));
}

TEST_F(TouchDispatchTest, ListenerRemovingItselfAtEndKeepsTheTouchAndIsNotAskedAgain) {
    auto* listener = oneByOne("A", {1});
    // Keeps the listener alive after it removes itself, so that its claimed touches and reference
    // count can still be read.
    listener->retain();
    // Replaces the logging callback from oneByOne; the captured locals live until the test ends,
    // beyond the last send.
    listener->onTouchEnded = [&](Touch*, Event*) {
        log.push_back("A ended");
        dispatcher->removeEventListener(listener);
    };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // Drops the reference left by create, so that only the test and the dispatcher hold the
    // listener.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    send(Code::BEGAN, {1});
    send(Code::ENDED, {1});
    // The removal happens inside the ENDED callback, and touch 1 stays in the claimed list.
    EXPECT_EQ(listener->getClaimedTouches().size(), 1u);
    send(Code::BEGAN, {1});
    EXPECT_EQ(log, Log({"A began 1", "A ended"}));
    // The count of 1 is the test's own reference: the dispatcher has let go.
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    listener->release();
}

TEST_F(TouchDispatchTest, StoppingAtBeganEndsTheWholeEventAndAppliesDeferredChanges) {
    auto* stopper = oneByOne("A", {1});
    auto* removed = oneByOne("removed", {1});
    removed->retain();
    // Changes the listeners and stops the event within one callback, while the dispatcher is still
    // walking its list.
    stopper->onTouchBegan = [&](Touch* touch, Event* event) {
        log.push_back("A began " + std::to_string(touch->getID()));
        dispatcher->removeEventListener(removed);
        event->stopPropagation();
        return true;
    };
    dispatcher->addEventListenerWithFixedPriority(stopper, 1);
    dispatcher->addEventListenerWithFixedPriority(removed, 2);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("B", {1, 2}), 3);
    // Shares priority 1 with the stopper but is of the other kind; stopping must silence it as
    // well.
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    send(Code::BEGAN, {1, 2});
    // Touch 2 is not even offered to A: the stop ends the event, not just the walk for touch 1.
    EXPECT_EQ(log, Log({"A began 1"}));
    // The removal asked for during the walk has been carried out, although the event was cut
    // short.
    EXPECT_EQ(removed->getReferenceCount(), 1u);
    removed->release();
}

TEST_F(TouchDispatchTest, SceneGraphListenersAreAskedCameraByCamera) {
    Camera* second = Camera::create();
    adopt(second);
    scene->addChild(second);
    second->setCameraFlag(2);
    second->setDepth(1); // drawn after the default camera, so asked first

    gx::Node* both = addNode(scene);
    // Mask 3 contains bit 2, the second camera's flag, and is seen by the default camera too. Mask
    // 4 below matches neither, so that node's listener is not asked.
    both->setCameraMask(3);
    gx::Node* none = addNode(scene);
    none->setCameraMask(4);

    std::vector<Camera*> visiting;
    auto* listener = oneByOne("both", {});
    // Records the camera being visited instead of writing to the log, and refuses the touch. One
    // BEGAN thus yields one entry per camera that sees the node.
    listener->onTouchBegan = [&](Touch*, Event*) {
        visiting.push_back(Camera::getVisitingCamera());
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, both);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("none", {1}), none);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("fixed", {}), 1);
    send(Code::BEGAN, {1});
    EXPECT_EQ(visiting, std::vector<Camera*>({second, scene->getDefaultCamera()}));
    // The visiting camera is set only for the time of the walk and must be null again afterwards.
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    // The "none" listener would have logged a began if asked; the fixed one is asked once, not
    // once per camera.
    EXPECT_EQ(log, Log({"fixed began 1"}));

    // An invisible camera is skipped.
    visiting.clear();
    second->setVisible(false);
    send(Code::BEGAN, {1});
    EXPECT_EQ(visiting, std::vector<Camera*>({scene->getDefaultCamera()}));
}

TEST_F(TouchDispatchTest, WithoutARunningSceneOnlyFixedListenersAreAsked) {
    gx::Node* node = addNode(scene);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("scene", {1}), node);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("fixed", {}), 1);
    // The provider given to the dispatcher in SetUp reads this field on each call, so the change
    // takes effect at the next send. TearDown works on scene, so it is not affected.
    runningScene = nullptr;
    send(Code::BEGAN, {1});
    EXPECT_EQ(log, Log({"fixed began 1"}));
}
