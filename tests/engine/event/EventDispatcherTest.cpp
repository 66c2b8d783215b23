/*
 * Checks in which order the event dispatcher asks its listeners, and what happens when they are
 * added, removed, moved or paused, also in the middle of a dispatch. Most listeners come from
 * logger, which makes one that writes its tag to a Log, under the id "e" unless another is given;
 * a test files them, dispatches and compares the log. Reference counts show who still holds a
 * listener, so tests that read them first clear the release pool, which otherwise holds a
 * reference as well. Listeners capture local variables by reference, so they must not be asked
 * after their test, or their loop pass, is over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "event/EventKeyboard.h"
#include "event/EventAcceleration.h"
#include "event/EventListenerAcceleration.h"
#include "event/EventListenerFocus.h"
#include "event/EventListenerKeyboard.h"
#include "event/EventListenerMouse.h"
#include "event/EventListenerTouch.h"
#include "event/EventMouse.h"
#include "event/EventTouch.h"
#include "event/Touch.h"

using gx::EventListener;
using gx::EventListenerCustom;
using Log = std::vector<std::string>;

namespace {

class EventDispatcherTest : public SceneFixture {};

} // namespace

// Three bands are asked in turn: negative priorities rising, then the listeners bound to nodes,
// then the other fixed ones rising. Here that gives -5, -1, the two nodes, then 3. Listeners of
// equal priority keep the order they were added in, so "+3" comes before "+3 later".
TEST_F(EventDispatcherTest, NegativeFixedThenSceneGraphThenOtherFixed) {
    Log log;
    gx::Node* node1 = addNode(scene, 0, 0.0f);
    gx::Node* node2 = addNode(scene, 0, 0.0f);
    dispatcher->addEventListenerWithFixedPriority(logger("+3", &log), 3);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("node1", &log), node1);
    dispatcher->addEventListenerWithFixedPriority(logger("-1", &log), -1);
    dispatcher->addEventListenerWithFixedPriority(logger("-5", &log), -5);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("node2", &log), node2);
    dispatcher->addEventListenerWithFixedPriority(logger("+3 later", &log), 3);
    dispatcher->dispatchCustomEvent("e");
    // A later sibling is asked before an earlier one.
    EXPECT_EQ(log, Log({"-5", "-1", "node2", "node1", "+3", "+3 later"}));

    // A priority of 0 given later falls among the non-negative fixed ones, before the positive.
    log.clear();
    // Filing a listener with a fixed priority of 0 is refused, so this one is filed with 7 first
    // and then moved to 0.
    auto* zero = logger("was 7", &log);
    dispatcher->addEventListenerWithFixedPriority(zero, 7);
    dispatcher->setPriority(zero, 0);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"-5", "-1", "node2", "node1", "was 7", "+3", "+3 later"}));
}

// Nodes are asked in the reverse of drawing order, front to back. The global z decides first, so
// high with 1.0 leads in spite of its local z of -3. Then front lies above its parent, and back,
// with local z -1, below it. A node outside the running scene comes last.
TEST_F(EventDispatcherTest, SceneGraphOrderFollowsGlobalZThenTreePlace) {
    Log log;
    gx::Node* parent = addNode(scene, 0, 0.0f);
    gx::Node* front = addNode(parent, 0, 0.0f);
    gx::Node* back = addNode(parent, -1, 0.0f);
    gx::Node* high = addNode(scene, -3, 1.0f); // global z beats the tree
    gx::Node* outside = addNode(nullptr);      // not in the running scene
    dispatcher->addEventListenerWithSceneGraphPriority(logger("outside", &log), outside);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("back", &log), back);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("parent", &log), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("front", &log), front);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("high", &log), high);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"high", "front", "parent", "back", "outside"}));

    // Changing an order marks the node; the next dispatch re-sorts.
    log.clear();
    // Now front (-2) lies behind back (-1), and both lie behind their parent, which gives parent,
    // back, front. With a global z of 0, high is placed by its local z of -3 and falls behind that
    // whole branch, yet still comes before the node outside the scene.
    front->setLocalZOrder(-2);
    high->setGlobalZOrder(0.0f);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"parent", "back", "front", "high", "outside"}));
}

TEST_F(EventDispatcherTest, StoppedEventReachesNoLaterListener) {
    Log log;
    dispatcher->addEventListenerWithFixedPriority(logger("first", &log), 1);
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("e",
                                                                              [&](gx::EventCustom* event) {
                                                                                  // The stopper logs itself before it stops the event,
                                                                                  // so the expected log proves that it ran and that
                                                                                  // the listener with priority 3 was cut off by it.
                                                                                  log.push_back("stopper");
                                                                                  event->stopPropagation();
                                                                              }),
                                                  2);
    dispatcher->addEventListenerWithFixedPriority(logger("late", &log), 3);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"first", "stopper"}));
}

// The driver has priority 1 and so runs before all it changes. The victim at 2 must fall silent at
// once, though its turn has not come, while a listener added at 5 must wait for the next dispatch,
// though its place is still ahead of the walk.
TEST_F(EventDispatcherTest, ChangesDuringADispatchWaitForItsEnd) {
    Log log;
    // Kept by the test: the driver removes it again in the second dispatch.
    auto* victim = logger("victim", &log);
    victim->retain();
    auto* added = logger("added", &log);
    // The test keeps a reference of its own to each of the three, so that their counts can be read
    // after the dispatcher has let them go.
    added->retain();
    auto* fleeting = logger("fleeting", &log);
    fleeting->retain();
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("e",
                                    [&](gx::EventCustom*) {
                                        log.push_back("driver");
                                        dispatcher->removeEventListener(victim);
                                        dispatcher->removeEventListener(victim); // twice: nothing
                                        dispatcher->addEventListenerWithFixedPriority(added, 5);
                                        dispatcher->addEventListenerWithFixedPriority(fleeting, 6);
                                        dispatcher->removeEventListener(fleeting);
                                    }),
        1);
    dispatcher->addEventListenerWithFixedPriority(victim, 2);
    // The pool gives up the references from creation. From here a count of 1 means the test alone,
    // and 2 the test and the dispatcher.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(added->getReferenceCount(), 1u);

    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"driver"}));
    // Added and removed within one dispatch: the dispatcher's reference is gone at once.
    EXPECT_EQ(fleeting->getReferenceCount(), 1u);
    EXPECT_FALSE(fleeting->isRegistered());
    EXPECT_TRUE(added->isRegistered());
    EXPECT_EQ(added->getReferenceCount(), 2u);

    // Out and in again between dispatches, so the listener is filed when the second dispatch
    // starts. The driver then adds it once more while it is still registered, and the log shows
    // that it is asked only once.
    dispatcher->removeEventListener(added);
    dispatcher->addEventListenerWithFixedPriority(added, 5);
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"driver", "added"}));
    EXPECT_EQ(victim->getReferenceCount(), 1u);
    victim->release();
    added->release();
    fleeting->release();
}

// The end of the inner dispatch is not yet the end of dispatching. The listener filed by the inner
// callback joins only when "outer" is through, so it is missing from the first log and present in
// the second.
TEST_F(EventDispatcherTest, NestedDispatchDefersChangesToTheOutermost) {
    Log log;
    auto* late = logger("inner-added", &log, "inner");
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("outer",
                                    [&](gx::EventCustom*) {
                                        log.push_back("outer");
                                        dispatcher->dispatchCustomEvent("inner");
                                        log.push_back("outer-after");
                                    }),
        1);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("inner",
                                    [&](gx::EventCustom*) {
                                        log.push_back("inner");
                                        // This runs again in the second dispatch, when late is
                                        // already filed; the log there shows a single
                                        // "inner-added".
                                        dispatcher->addEventListenerWithFixedPriority(late, 2);
                                    }),
        1);
    dispatcher->dispatchCustomEvent("outer");
    EXPECT_EQ(log, Log({"outer", "inner", "outer-after"}));
    log.clear();
    dispatcher->dispatchCustomEvent("inner");
    EXPECT_EQ(log, Log({"inner", "inner-added"}));
}

// Removing all listeners spares those filed under "event_come_to_background", and they are still
// asked afterwards. A listener under an ordinary name goes.
TEST_F(EventDispatcherTest, ReservedCustomIdsSurviveRemoveAll) {
    Log log;
    dispatcher->addEventListenerWithFixedPriority(logger("background", &log, "event_come_to_background"), 1);
    dispatcher->addEventListenerWithFixedPriority(logger("plain", &log, "plain"), 1);
    dispatcher->removeAllEventListeners();
    dispatcher->dispatchCustomEvent("event_come_to_background");
    dispatcher->dispatchCustomEvent("plain");
    EXPECT_EQ(log, Log({"background"}));
    EXPECT_TRUE(dispatcher->hasEventListener("event_come_to_background"));
    EXPECT_FALSE(dispatcher->hasEventListener("plain"));
}

// The remover has priority 1, so "after" at 2 is still to come when everything is removed, and it
// must not be asked. The list of "e" is dropped when this dispatch ends; the list of "other" is
// dropped by its own next dispatch, which asks nobody.
TEST_F(EventDispatcherTest, RemoveAllDuringADispatchSilencesAtOnceAndDropsBucketsLater) {
    Log log;
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("e",
                                    [&](gx::EventCustom*) {
                                        log.push_back("remover");
                                        dispatcher->removeAllEventListeners();
                                    }),
        1);
    dispatcher->addEventListenerWithFixedPriority(logger("after", &log), 2);
    dispatcher->addEventListenerWithFixedPriority(logger("other", &log, "other"), 1);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"remover"}));
    // "other" was not dispatched yet: its bucket stays until then.
    EXPECT_TRUE(dispatcher->hasEventListener("other"));
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    dispatcher->dispatchCustomEvent("other");
    EXPECT_EQ(log, Log({"remover"}));
    EXPECT_FALSE(dispatcher->hasEventListener("other"));
}

// Removals empty slots and the lists close up later: whatever is removed, in whatever order,
// the rest are asked in their order (negative priorities, the scene's, the others).
TEST_F(EventDispatcherTest, ManyRemovalsKeepTheOrderOfTheRest) {
    Log log;
    std::vector<EventListener*> listeners;
    for (int i = 0; i < 300; ++i) {
        // Every fourth listener gets a priority from -7 to -1, the rest 1 to 5, so 0 never occurs.
        // For example, 4 gives -1 - 4 = -5 and 7 gives 1 + 2 = 3.
        const int priority = i % 4 == 0 ? -1 - i % 7 : 1 + i % 5;
        // The tag ends in the listener's index after a slash, as in "-5/4", so the loops below can
        // tell from the log alone which listener wrote a line.
        auto* listener = logger(std::to_string(priority) + "/" + std::to_string(i), &log);
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        listeners.push_back(listener);
    }
    // The node's tag has no slash. The filters below take that as a sign to keep it, since this
    // listener is never removed.
    gx::Node* node = addNode(scene);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("node", &log), node);
    dispatcher->dispatchCustomEvent("e");
    // The full order seen once serves as the model: each later log must be this one with the
    // removed tags left out.
    const Log before = log;
    // Every third one, then most of the rest from the back, with a dispatch in between.
    Log expected;
    for (int i = 0; i < 300; i += 3)
        dispatcher->removeEventListener(listeners[static_cast<size_t>(i)]);
    for (const std::string& tag : before) {
        const size_t at = tag.find('/');
        if (at == std::string::npos || std::stoi(tag.substr(at + 1)) % 3 != 0)
            expected.push_back(tag);
    }
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, expected);
    // Multiples of 3 are gone already and are passed over. What stays are the 14 indices from 1 to
    // 20 that 3 does not divide.
    for (int i = 299; i > 20; --i) {
        if (i % 3 != 0)
            dispatcher->removeEventListener(listeners[static_cast<size_t>(i)]);
    }
    expected.clear();
    for (const std::string& tag : before) {
        const size_t at = tag.find('/');
        const int index = at == std::string::npos ? -1 : std::stoi(tag.substr(at + 1));
        if (index == -1 || (index % 3 != 0 && index <= 20))
            expected.push_back(tag);
    }
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, expected);
    // The 14 fixed listeners and the node's make 15. The count must leave out slots that removals
    // have emptied.
    EXPECT_EQ(dispatcher->getListenerCount(), expected.size());
}

// Removed and added again within one dispatch, by itself or with all of its id, a listener is
// filed once: asked once by the next dispatch, and let go by one removal.
TEST_F(EventDispatcherTest, ListenersRemovedAndAddedAgainDuringADispatchAreFiledOnce) {
    // The first pass removes the listener itself, the second removes everything under its id. Both
    // must end in the same state.
    for (const bool withItsId : {false, true}) {
        SCOPED_TRACE(withItsId ? "with its id" : "alone");
        Log log;
        auto* again = logger("again", &log);
        again->retain();
        // The driver listens to "go", so the list of "e" is changed while a dispatch is running
        // but is not itself the list being walked.
        auto* driver = EventListenerCustom::create("go", [&](gx::EventCustom*) {
            if (withItsId)
                dispatcher->removeCustomEventListeners("e");
            else
                dispatcher->removeEventListener(again);
            dispatcher->addEventListenerWithFixedPriority(again, 1);
        });
        dispatcher->addEventListenerWithFixedPriority(driver, 1);
        dispatcher->addEventListenerWithFixedPriority(again, 2);
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        dispatcher->dispatchCustomEvent("go");
        dispatcher->dispatchCustomEvent("e");
        EXPECT_EQ(log, Log({"again"}));
        // One reference is the test's and one the dispatcher's. A listener filed twice could show
        // here as a third, or survive the single removal below.
        EXPECT_EQ(again->getReferenceCount(), 2u);
        dispatcher->removeEventListener(again);
        EXPECT_EQ(again->getReferenceCount(), 1u);
        EXPECT_FALSE(dispatcher->hasEventListener("e"));
        // The driver refers to this pass's variables, and the next pass files a driver of its own
        // under "go", so this one must leave first.
        dispatcher->removeEventListener(driver);
        again->release();
    }
}

// All of its id removed during a dispatch, a listener stays in its list until its id is
// dispatched again; another dispatcher that takes it meanwhile has the first let it go.
TEST_F(EventDispatcherTest, AListenerLeavingOneDispatcherJoinsAnother) {
    Log log;
    auto* moving = logger("moving", &log, "other");
    moving->retain();
    // The listener waits for "other", while the removal comes from a dispatch of "e". That leaves
    // its list untouched when the dispatch ends.
    dispatcher->addEventListenerWithFixedPriority(moving, 1);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create(
            "e", [&](gx::EventCustom*) { dispatcher->removeCustomEventListeners("other"); }),
        1);
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    dispatcher->dispatchCustomEvent("e");
    // Removed but not yet let go: the list of "other" still holds its reference, and the id still
    // counts as having listeners.
    EXPECT_EQ(moving->getReferenceCount(), 2u);
    EXPECT_TRUE(dispatcher->hasEventListener("other"));

    // A dispatcher made with new is off until it is enabled, and the test owns it and must release
    // it.
    auto* second = new gx::EventDispatcher();
    second->setEnabled(true);
    second->addEventListenerWithFixedPriority(moving, 1);
    // The second dispatcher's reference has taken the place of the first one's. A count of 3 would
    // mean that the old list still held the listener.
    EXPECT_EQ(moving->getReferenceCount(), 2u);
    // The first dispatcher asks nobody here and drops the list it had kept, so the one "moving" in
    // the log comes from the second.
    dispatcher->dispatchCustomEvent("other");
    second->dispatchCustomEvent("other");
    EXPECT_EQ(log, Log({"moving"}));
    EXPECT_FALSE(dispatcher->hasEventListener("other"));
    // Destroying the second dispatcher gives up its reference to the listener, and only the test's
    // is left.
    second->release();
    EXPECT_EQ(moving->getReferenceCount(), 1u);
    moving->release();
}

// A callback removes most listeners, some not asked yet, and files a few of them again
// elsewhere: none removed is asked, those filed again join once when the dispatch ends, and
// the lists closed up still find each listener for the removals and changes that follow.
TEST_F(EventDispatcherTest, ManyRemovalsDuringADispatchThenOutsideIt) {
    Log log;
    std::vector<EventListener*> listeners;
    for (int i = 0; i < 120; ++i) {
        auto* listener = logger(std::to_string(i), &log);
        listener->retain();
        // The first 30 get -100 to -71, the other 90 get 31 to 120. The log therefore follows the
        // index, and a listener bound to a node falls between 29 and 30.
        dispatcher->addEventListenerWithFixedPriority(listener, i < 30 ? -100 + i : 1 + i);
        listeners.push_back(listener);
    }
    gx::Node* node = addNode(scene);
    bool driven = false;
    auto drive = [&](gx::EventCustom*) {
        // The driver stays filed to the end, but only its first call may change anything. Without
        // this, later dispatches would repeat the removals and additions.
        if (driven)
            return;
        driven = true;
        for (size_t i = 0; i < listeners.size(); ++i) {
            if (i % 3 != 0)
                dispatcher->removeEventListener(listeners[i]);
        }
        // Listeners 1 and 2 move from the negative band to the very end, past the highest priority
        // of 120, and listener 4 moves to the node. None of the three may be asked in the dispatch
        // that is running, although their new places are still ahead of the walk.
        dispatcher->addEventListenerWithFixedPriority(listeners[1], 1000);
        dispatcher->addEventListenerWithFixedPriority(listeners[2], 1000);
        dispatcher->addEventListenerWithSceneGraphPriority(listeners[4], node);
    };
    // At -1000 the driver is asked before all the listeners it is about to remove.
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("e", drive), -1000);
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // Kept: every third one, in their order, then (from the next dispatch) the three filed again.
    auto kept = [](int step, std::initializer_list<const char*> tail) {
        Log expected;
        for (int i = 0; i < 120; i += step)
            expected.push_back(std::to_string(i));
        // The insertion point is the number of kept listeners with a negative priority, 30 / step
        // rounded up: 10 for step 3 (0 to 27) and 5 for step 6 (0 to 24). The node's listener
        // follows directly after them.
        expected.insert(expected.begin() + (30 + step - 1) / step, "4");
        expected.insert(expected.end(), tail.begin(), tail.end());
        return expected;
    };
    dispatcher->dispatchCustomEvent("e");
    Log expected = kept(3, {});
    expected.erase(expected.begin() + 10); // "4" is filed when the dispatch ends
    EXPECT_EQ(log, expected);
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, kept(3, {"1", "2"}));
    // 40 multiples of 3 below 120, the three filed again and the driver.
    EXPECT_EQ(dispatcher->getListenerCount(), 40u + 3u + 1u);

    // Outside a dispatch: half of the rest, the first one filed again, and one moved last.
    for (int i = 3; i < 120; i += 6)
        dispatcher->removeEventListener(listeners[i]);
    // The loop above took out 3, 9, 15 and so on up to 117, which leaves the multiples of 6. With
    // listener 1 gone as well, "2" is the only one left at priority 1000.
    dispatcher->removeEventListener(listeners[1]);
    // This takes the listener across from the negative band to the far end, past "2" at 1000, so
    // it must be found in its old list before it can be put in the new place.
    dispatcher->setPriority(listeners[6], 2000);
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    expected = kept(6, {"2"});
    expected.erase(std::find(expected.begin(), expected.end(), "6"));
    expected.push_back("6");
    EXPECT_EQ(log, expected);

    for (size_t i = 0; i < listeners.size(); ++i) {
        const bool filed = (i % 6 == 0) || i == 2 || i == 4;
        // Being filed and being held must agree for every listener: 2 is the test and the
        // dispatcher, 1 the test alone.
        EXPECT_EQ(listeners[i]->getReferenceCount(), filed ? 2u : 1u) << i;
        EXPECT_EQ(listeners[i]->isRegistered(), filed) << i;
        // For those not filed this removal has nothing to do, and their count has to stay at 1.
        dispatcher->removeEventListener(listeners[i]);
        EXPECT_EQ(listeners[i]->getReferenceCount(), 1u) << i;
        listeners[i]->release();
    }
    EXPECT_EQ(dispatcher->getListenerCount(), 1u); // the driver
}

// A listener removed and added again outside a dispatch, to the other list of its dispatcher
// or to another dispatcher, is asked once there, and one removal lets it go.
TEST_F(EventDispatcherTest, AListenerRemovedAndAddedAgainMovesBetweenLists) {
    // The table covers a change of list both ways, a return to the same list and a change of
    // dispatcher both ways. Each row files the listener, dispatches, removes it and files it at
    // its new place.
    enum Place { FIXED, SCENE_GRAPH, OTHER_DISPATCHER };
    const struct {
        Place from, to;
    } moves[] = {{FIXED, SCENE_GRAPH},
                 {SCENE_GRAPH, FIXED},
                 {FIXED, FIXED},
                 {FIXED, OTHER_DISPATCHER},
                 {OTHER_DISPATCHER, SCENE_GRAPH}};
    for (const auto& move : moves) {
        SCOPED_TRACE(std::to_string(move.from) + " to " + std::to_string(move.to));
        Log log;
        auto* other = new gx::EventDispatcher();
        other->setEnabled(true);
        gx::Node* node = addNode(scene);
        // Neighbours on each side, so that a stale slot would point at one of them.
        for (gx::EventDispatcher* each : {dispatcher, other}) {
            // Each dispatcher gets one fixed listener and one bound to a node of its own, so both
            // kinds of list hold a neighbour wherever the moving listener goes.
            each->addEventListenerWithFixedPriority(logger("a", &log), 1);
            each->addEventListenerWithSceneGraphPriority(logger("b", &log), addNode(scene));
        }
        auto* moving = logger("moving", &log);
        moving->retain();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        auto place = [&](Place where) {
            if (where == OTHER_DISPATCHER)
                other->addEventListenerWithFixedPriority(moving, 2);
            else if (where == FIXED)
                dispatcher->addEventListenerWithFixedPriority(moving, 2);
            else
                dispatcher->addEventListenerWithSceneGraphPriority(moving, node);
        };
        auto dispatcherOf = [&](Place where) { return where == OTHER_DISPATCHER ? other : dispatcher; };
        place(move.from);
        // Dispatching on both puts the lists in order with the listener in them, so the removal
        // that follows works on lists already in use.
        dispatcher->dispatchCustomEvent("e");
        other->dispatchCustomEvent("e");
        dispatcherOf(move.from)->removeEventListener(moving);
        EXPECT_EQ(moving->getReferenceCount(), 1u);
        place(move.to);
        log.clear();
        dispatcher->dispatchCustomEvent("e");
        other->dispatchCustomEvent("e");
        EXPECT_EQ(std::count(log.begin(), log.end(), "moving"), 1);
        // Two neighbours in each of the two dispatchers make 4, and the moving listener adds one.
        // This also shows that the removal took no neighbour with it.
        EXPECT_EQ(log.size(), 5u);
        EXPECT_EQ(moving->getReferenceCount(), 2u);
        if (dispatcherOf(move.from) != dispatcherOf(move.to)) {
            // The former dispatcher no longer has this listener. Asking it for a removal must
            // leave the filing at the new one alone.
            dispatcherOf(move.from)->removeEventListener(moving);
            EXPECT_EQ(moving->getReferenceCount(), 2u);
        }
        dispatcherOf(move.to)->removeEventListener(moving);
        EXPECT_EQ(moving->getReferenceCount(), 1u);
        moving->release();
        // This dispatcher serves every row of the table, and its listeners write to a log that
        // ends with the pass, so they must go before the next one starts.
        dispatcher->removeAllEventListeners();
        other->release();
    }
}

// Without a running scene there is no tree to sort by, so the listeners bound to nodes are asked
// as they were added, a before b, while +1 and +2 are still sorted. Once the scene is back, the
// next dispatch must sort them by the tree, with the later sibling b first.
TEST_F(EventDispatcherTest, WithoutARunningSceneOnlyTheFixedOrderIsSorted) {
    Log log;
    gx::Node* a = addNode(scene);
    gx::Node* b = addNode(scene);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("a", &log), a);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("b", &log), b);
    dispatcher->addEventListenerWithFixedPriority(logger("+2", &log), 2);
    dispatcher->addEventListenerWithFixedPriority(logger("+1", &log), 1);
    runningScene = nullptr;
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"a", "b", "+1", "+2"}));
    runningScene = scene;
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"b", "a", "+1", "+2"}));
}

// A new dispatcher takes listeners while it is off but asks none. An event sent in that time is
// lost: after enabling, the log holds only the second one.
TEST_F(EventDispatcherTest, DispatchIsOffUntilEnabled) {
    auto* fresh = new gx::EventDispatcher();
    EXPECT_FALSE(fresh->isEnabled());
    Log log;
    fresh->addEventListenerWithFixedPriority(logger("x", &log), 1);
    fresh->dispatchCustomEvent("e");
    EXPECT_TRUE(log.empty());
    fresh->setEnabled(true);
    fresh->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"x"}));
    fresh->release();
}

TEST_F(EventDispatcherTest, DisabledDispatchAppliesNothingPending) {
    Log log;
    auto* added = logger("added", &log);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("e",
                                    [&](gx::EventCustom*) {
                                        // The dispatcher goes off from inside its own dispatch.
                                        // The listener filed afterwards is added while that
                                        // dispatch is still running, so it has to wait, and the
                                        // second send outside finds the dispatcher off.
                                        dispatcher->setEnabled(false);
                                        // Nested, while disabled: does nothing at all.
                                        dispatcher->dispatchCustomEvent("e");
                                        dispatcher->addEventListenerWithFixedPriority(added, 2);
                                    }),
        1);
    dispatcher->dispatchCustomEvent("e");
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(log.empty());
    dispatcher->setEnabled(true);
    // Sent only after the dispatcher is on again; nothing may be left under "e" afterwards.
    dispatcher->removeCustomEventListeners("e");
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
}

// There are two switches. Turning input off holds back key and mouse events but lets custom ones
// through, and isEnabled() still answers true.
TEST_F(EventDispatcherTest, InputOffDropsInputEventsOnlyAndLeavesTheSwitchAlone) {
    Log log;
    auto* keyboard = gx::EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](gx::EventKeyboard::KeyCode, gx::Event*) { log.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    auto* mouse = gx::EventListenerMouse::create();
    mouse->onMouseDown = [&](gx::EventMouse*) { log.push_back("mouse"); };
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);
    dispatcher->addEventListenerWithFixedPriority(logger("custom", &log), 1);
    gx::EventKeyboard press(gx::EventKeyboard::KeyCode::KEY_A, true);
    gx::EventMouse down(gx::EventMouse::MouseEventType::MOUSE_DOWN);

    dispatcher->setInputEnabled(false);
    EXPECT_TRUE(dispatcher->isEnabled());
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&down);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"custom"}));

    dispatcher->setInputEnabled(true);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&down);
    // One "key" and one "mouse" only: the events sent while input was off were dropped, not kept
    // for later.
    EXPECT_EQ(log, Log({"custom", "key", "mouse"}));
}

TEST_F(EventDispatcherTest, ListenersPauseAndResumeWithTheirNode) {
    Log log;
    gx::Node* node = addNode(scene);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("node", &log), node);
    // The node must outlive its time without a parent, since it is added to the scene again below.
    node->retain();
    scene->removeChild(node, false); // exit pauses
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(log.empty());
    scene->addChild(node); // enter resumes
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"node"}));
    node->pause();
    dispatcher->dispatchCustomEvent("e");
    node->resume();
    dispatcher->dispatchCustomEvent("e");
    // Four dispatches since the start, but only two lines: the ones sent while the node was out of
    // the scene or paused are not made up for on resuming.
    EXPECT_EQ(log, Log({"node", "node"}));
    node->release();

    // A listener added to a detached node starts unpaused and is paused by no one.
    gx::Node* detached = addNode(nullptr);
    auto* listener = logger("detached", &log);
    dispatcher->addEventListenerWithSceneGraphPriority(listener, detached);
    EXPECT_FALSE(listener->isPaused());
}

// The listener is kept by the test to see what the node's end does to it: it is unregistered, its
// pointer to the node is cleared and the dispatcher's reference is released.
TEST_F(EventDispatcherTest, NodeDestructionRemovesItsListeners) {
    Log log;
    gx::Node* node = addNode(scene);
    auto* listener = logger("node", &log);
    listener->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    // This takes the node from its parent; clearing the pool then drops the last reference to it.
    scene->removeChild(node);
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear(); // the node dies
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(log.empty());
    listener->release();
}

TEST_F(EventDispatcherTest, RemovalByTypeAndByTarget) {
    Log log;
    auto* keyboard = gx::EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](gx::EventKeyboard::KeyCode, gx::Event*) { log.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    dispatcher->addEventListenerWithFixedPriority(logger("custom", &log), 1);
    // CUSTOM names no single id, and the listener under "e" is still there after both calls.
    dispatcher->removeEventListenersForType(EventListener::Type::CUSTOM); // ignored
    dispatcher->removeEventListenersForType(EventListener::Type::FOCUS);  // ignored
    EXPECT_TRUE(dispatcher->hasEventListener("e"));
    dispatcher->removeEventListenersForType(EventListener::Type::KEYBOARD);
    gx::EventKeyboard press(gx::EventKeyboard::KeyCode::KEY_A, true);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"custom"}));

    gx::Node* parent = addNode(scene);
    gx::Node* child = addNode(parent);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("parent", &log), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("child", &log), child);
    // With true the removal goes down the tree, so the child's listener leaves along with the
    // parent's. The fixed listener belongs to no node and stays.
    dispatcher->removeEventListenersForTarget(parent, true);
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"custom"}));
}

TEST_F(EventDispatcherTest, CustomEventCarriesItsDataAndCurrentTarget) {
    gx::Node* node = addNode(scene);
    int payload = 42;
    void* seen = nullptr;
    // Neither null nor the address of a real node, and never followed. If the callback did not
    // run, the comparison below would fail.
    gx::Node* target = reinterpret_cast<gx::Node*>(1);
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("data",
                                    [&](gx::EventCustom* event) {
                                        seen = event->getUserData();
                                        target = event->getCurrentTarget();
                                    }),
        node);
    dispatcher->dispatchCustomEvent("data", &payload);
    // The same address comes back, so the event hands on the caller's pointer. The payload
    // therefore has to live as long as the dispatch.
    EXPECT_EQ(seen, &payload);
    EXPECT_EQ(target, node);
    // An id without listeners is no error; the call simply has nobody to ask.
    dispatcher->dispatchCustomEvent("nobody listens");
}

// Two things keep a listener out: a missing callback and a fixed priority of 0. Neither is
// reported by the call that adds it, so isRegistered() is the way to find out.
TEST_F(EventDispatcherTest, RefusedListenersAreNotRegistered) {
    auto* empty = EventListenerCustom::create("e", nullptr);
    dispatcher->addEventListenerWithFixedPriority(empty, 1);
    EXPECT_FALSE(empty->isRegistered());
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    auto* zero = EventListenerCustom::create("e", [](gx::EventCustom*) {});
    dispatcher->addEventListenerWithFixedPriority(zero, 0);
    EXPECT_FALSE(zero->isRegistered());
    // addCustomEventListener returns the listener either way.
    EXPECT_NE(dispatcher->addCustomEventListener("e", nullptr), nullptr);
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
}

// A plain event claims any type; every kind's listeners read the event as their kind's class,
// so only an event of that class reaches them. A custom event or listener under an id the
// engine files a kind of its own under would mix with that kind's listeners.
TEST_F(EventDispatcherTest, AnEventReachesAListenerOnlyAsTheClassItReads) {
    Log log;
    // The touch listener is bound to a node, the others have fixed priorities.
    gx::Node* node = addNode(scene, 0, 0.0f);
    auto* keyboard = gx::EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](gx::EventKeyboard::KeyCode, gx::Event*) { log.push_back("keyboard"); };
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    dispatcher->addEventListenerWithFixedPriority(
        gx::EventListenerAcceleration::create(
            [&](gx::Acceleration*, gx::Event*) { log.push_back("acceleration"); }),
        1);
    auto* mouse = gx::EventListenerMouse::create();
    mouse->onMouseDown = [&](gx::EventMouse*) { log.push_back("mouse"); };
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);
    auto* focus = gx::EventListenerFocus::create();
    focus->onFocusChanged = [&](gx::ui::Widget*, gx::ui::Widget*) { log.push_back("focus"); };
    dispatcher->addEventListenerWithFixedPriority(focus, 1);
    auto* touch = gx::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&](gx::Touch*, gx::Event*) {
        log.push_back("touch");
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(touch, node);
    dispatcher->addEventListenerWithFixedPriority(logger("custom", &log), 1);

    using Type = gx::Event::Type;
    // The last value matches no named type, so the check also covers a type the dispatcher has no
    // kind for.
    for (Type type : {Type::TOUCH, Type::KEYBOARD, Type::ACCELERATION, Type::MOUSE, Type::FOCUS,
                      Type::GAME_CONTROLLER, Type::CUSTOM, static_cast<Type>(42)}) {
        SCOPED_TRACE(static_cast<int>(type));
        gx::Event plain(type);
        dispatcher->dispatchEvent(&plain);
        EXPECT_EQ(log, Log());
    }

    // The engine's ids are no custom names, for a listener or an event.
    for (const std::string& id :
         {gx::EventListenerKeyboard::LISTENER_ID, gx::EventListenerAcceleration::LISTENER_ID,
          gx::EventListenerMouse::LISTENER_ID, gx::EventListenerFocus::LISTENER_ID,
          gx::EventListenerTouchOneByOne::LISTENER_ID, gx::EventListenerTouchAllAtOnce::LISTENER_ID,
          std::string("__gx_controller")}) {
        SCOPED_TRACE(id);
        // No listener can be made under such an id, so null comes back, unlike for a missing
        // callback, where a listener is made and then refused on being added.
        EXPECT_EQ(logger("custom under " + id, &log, id), nullptr);
        EXPECT_EQ(dispatcher->addCustomEventListener(id, [&](gx::EventCustom*) { log.push_back("added"); }),
                  nullptr);
        // The keyboard, mouse and other listeners are still filed at this point. A custom event
        // that carries their id must not reach them, and the empty log shows it.
        dispatcher->dispatchCustomEvent(id);
        EXPECT_EQ(log, Log());
    }
    // Names of the engine's own custom events stay custom.
    dispatcher->addEventListenerWithFixedPriority(logger("engine's custom", &log, "__gx_PURGE_FONTATLAS"), 1);
    dispatcher->dispatchCustomEvent("__gx_PURGE_FONTATLAS");
    EXPECT_EQ(log, Log({"engine's custom"}));

    // Events of their kind's class still reach their listeners.
    log.clear();
    gx::EventKeyboard key(gx::EventKeyboard::KeyCode::KEY_A, true);
    dispatcher->dispatchEvent(&key);
    gx::Acceleration reading;
    gx::EventAcceleration acceleration(reading);
    dispatcher->dispatchEvent(&acceleration);
    gx::EventMouse down(gx::EventMouse::MouseEventType::MOUSE_DOWN);
    dispatcher->dispatchEvent(&down);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(log, Log({"keyboard", "acceleration", "mouse", "custom"}));
}

// A listener that sends its own event again, after a change of order: the outer walk goes on
// in the order it started with (a re-sort under it once called one listener twice and skipped
// another), and the new order holds from the next send.
TEST_F(EventDispatcherTest, ANestedSendOfTheSameEventKeepsTheOuterWalksOrder) {
    Log log;
    // The depth says which send a line belongs to: "first:2" is the first listener asked by the
    // nested send.
    int depth = 0;
    bool moved = false;
    auto record = [&](const std::string& name) { log.push_back(name + ":" + std::to_string(depth)); };
    // Declared ahead of its creation because the callback itself needs the pointer to change its
    // own priority.
    gx::EventListenerCustom* first = nullptr;
    first = EventListenerCustom::create("e", [&](gx::EventCustom*) {
        record("first");
        if (moved)
            return;
        // Set before the nested send, which asks this same callback again. Were it set later, each
        // call would send once more without end.
        moved = true;
        dispatcher->setPriority(first, 5);
        ++depth;
        dispatcher->dispatchCustomEvent("e");
        --depth;
    });
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("e", [&](gx::EventCustom*) { record("second"); }), 2);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("e", [&](gx::EventCustom*) { record("third"); }), 3);
    ++depth;
    dispatcher->dispatchCustomEvent("e");
    // The priority has gone from 1 to 5, yet the nested send still begins with "first", because
    // the outer walk is not over. That walk then goes on with second and third, each asked once at
    // each depth.
    EXPECT_EQ(log, Log({"first:1", "first:2", "second:2", "third:2", "second:1", "third:1"}));
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    // Now the priorities 2, 3 and 5 decide, so "first" comes last. The depth is still 1 from the
    // outer send.
    EXPECT_EQ(log, Log({"second:1", "third:1", "first:1"}));
}
