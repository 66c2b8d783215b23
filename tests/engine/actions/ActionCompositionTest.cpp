/*
 * Checks how actions that wrap other actions start, update and stop their parts. Probe actions
 * append a line to a shared call log at each of these events, and the tests compare that log,
 * order included, with the expected one. Some tests hand the action to the manager and step it by
 * frame times; others call startWithTarget and then update with a progress from 0 to 1. The log
 * belongs to the fixture, so a test that runs several actions clears it in between.
 */
#include <algorithm>
#include <functional>
#include <vector>

#include "actions/ActionFloat.h"
#include "actions/Repeat.h"
#include "actions/ReverseTime.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "actions/Speed.h"
#include "actions/TargetedAction.h"
#include "base/SizeCaps.h"
#include "engine/actions/ActionTestSupport.h"

namespace {

// One row of the table below: an action to build, the frame times to feed it and the exact log it
// must leave.
struct CompositeCase {
    const char* name;
    // A function rather than a finished action, so that the probes are built when their row runs
    // and receive the log to write to.
    std::function<gx::Action*(Calls*)> make;
    std::vector<float> frames; // manager steps; the first one's time is always dropped
    Calls expected;            // what the parts saw, through the final stop
};

// Adds nothing to the fixture; gtest takes the suite's name from the class given to TEST_F.
class ActionComposition : public ActionFixture {};

} // namespace

TEST_F(ActionComposition, CompositesDriveTheirPartsFrameByFrame) {
    // In the rows that repeat an interval, each finished run is followed by a new start, even
    // after the last one. That is why their logs end in one more "a start" and two stops: one for
    // that surplus start and one for the repeat's own stop.
    const CompositeCase cases[] = {
        {"sequence crossing its split on a frame boundary",
         [](Calls* c) {
             // Two parts of 1 s split at 0.5. The third frame reaches 1 s, exactly the split, so a
             // gets its 1 and stops, and b starts with 0 in the same frame.
             return gx::Sequence::create(ProbeAction::create("a", 1, c), ProbeAction::create("b", 1, c));
         },
         {0, 0.5f, 0.5f, 0.5f, 0.5f},
         {"a start", "a 0", "a 0.5", "a 1", "a stop", "b start", "b 0", "b 0.5", "b 1", "b stop"}},
        {"sequence jumping past its split finishes the first action before the second starts",
         [](Calls* c) {
             // The jump to 1.5 s is progress 0.75, past the split at 0.5. First a gets the 1 it
             // has missed, then b starts at (0.75 - 0.5) / 0.5 = 0.5 and never sees 0.
             return gx::Sequence::create(ProbeAction::create("a", 1, c), ProbeAction::create("b", 1, c));
         },
         {0, 1.5f, 0.5f},
         {"a start", "a 0", "a 1", "a stop", "b start", "b 0.5", "b 1", "b stop"}},
        {"sequence of 1 s and 0 s: split 1, the second gets 1 at the end",
         [](Calls* c) {
             // The split is 1 / (1 + 0) = 1, so nothing remains for b to progress through. It
             // starts and gets its 1 in the frame that ends a.
             return gx::Sequence::create(ProbeAction::create("a", 1, c), ProbeAction::create("b", 0, c));
         },
         {0, 1},
         {"a start", "a 0", "a 1", "a stop", "b start", "b 1", "b stop"}},
        {"sequence of no length runs both parts at its first step",
         [](Calls* c) {
             // With a total length of 0 there is no progress to share out: both parts get 1 on the
             // first frame, and neither sees 0.
             return gx::Sequence::create(ProbeAction::create("a", 0, c), ProbeAction::create("b", 0, c));
         },
         {0},
         {"a start", "a 1", "a stop", "b start", "b 1", "b stop"}},
        {"sequence ending in an instant action finishes once that ran",
         [](Calls* c) {
             // The second 0.6 brings the time to 1.2 s, past the end of a. The instant action must
             // still run before the sequence counts as done.
             return gx::Sequence::create(ProbeAction::create("a", 1, c), ProbeInstant::create("i", c));
         },
         {0, 0.6f, 0.6f},
         {"a start", "a 0", "a 0.6", "a 1", "a stop", "i start", "i run", "i stop"}},
        {"repeat 2 times: restarts at each end and gives the last execution its final update",
         [](Calls* c) { return gx::Repeat::create(ProbeAction::create("a", 1, c), 2); },
         {0, 0.5f, 0.5f, 0.5f, 0.5f},
         {"a start", "a 0", "a 0.5", "a 1", "a stop", "a start", "a 0", "a 0.5", "a 1", "a stop", "a start",
          "a stop", "a stop"}},
        {"repeat 3 times within one frame ends every execution",
         [](Calls* c) { return gx::Repeat::create(ProbeAction::create("a", 1, c), 3); },
         {0, 3},
         {"a start", "a 0", "a 1", "a stop", "a start", "a 1", "a stop", "a start", "a 1", "a stop",
          "a start", "a stop", "a stop"}},
        {"repeat 0 times updates once with 0 and is done",
         [](Calls* c) { return gx::Repeat::create(ProbeAction::create("a", 1, c), 0); },
         {0},
         {"a start", "a 0", "a stop"}},
        {"repeat of an instant action counts every time at once instead of never ending",
         [](Calls* c) { return gx::Repeat::create(ProbeInstant::create("i", c), 3); },
         {0},
         {"i start", "i run", "i stop", "i start", "i run", "i stop", "i start", "i run", "i stop", "i start",
          "i stop"}},
        {"spawn pads the shorter action, which holds its end",
         [](Calls* c) {
             // The spawn lasts as long as its longer part, 2 s. At 1 s, b is at its end and stops,
             // while a stands at 0.5 and goes on alone through 0.75 to 1.
             return gx::Spawn::create(ProbeAction::create("a", 2, c), ProbeAction::create("b", 1, c));
         },
         {0, 1, 0.5f, 0.5f},
         {"a start", "a 0", "b start", "b 0", "a 0.5", "b 1", "b stop", "a 0.75", "a 1", "a stop"}},
        {"reverse time runs a clone from 1 to 0",
         [](Calls* c) { return gx::ReverseTime::create(ProbeAction::create("a", 1, c)); },
         {0, 0.25f, 0.75f},
         {"a start", "a 1", "a 0.75", "a 0", "a stop"}},
        {"speed 2 steps its inner action twice as fast",
         [](Calls* c) { return gx::Speed::create(ProbeAction::create("a", 1, c), 2); },
         {0, 0.25f, 0.25f},
         {"a start", "a 0", "a 0.5", "a 1", "a stop"}},
    };
    for (const CompositeCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // A new node for each row keeps the count of running actions below to this row's action.
        gx::Node* node = makeNode();
        manager->addAction(c.make(&calls), node, false);
        for (float dt : c.frames)
            manager->update(dt);
        // Shows that the frames were just enough, and that the manager has already stopped the
        // action, so the log includes the last stop.
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0) << "done after the last frame";
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(ActionComposition, SequenceGoingBackRewindsTheSecondActionAndRunsAnInstantOneAgain) {
    gx::Node* node = makeNode();
    gx::Sequence* intervals =
        gx::Sequence::create(ProbeAction::create("a", 1, &calls), ProbeAction::create("b", 1, &calls));
    intervals->startWithTarget(node);
    // Progress 0.75 lies past the split, so a is run to its end in one go and b stands at 0.5.
    intervals->update(0.75f);
    // Going back over the split takes b to 0 and stops it before a starts again, at 0.25 / 0.5 =
    // 0.5.
    intervals->update(0.25f);
    EXPECT_EQ(calls,
              (Calls{"a start", "a 1", "a stop", "b start", "b 0.5", "b 0", "b stop", "a start", "a 0.5"}));

    calls.clear();
    gx::Sequence* withInstant =
        gx::Sequence::create(ProbeAction::create("a", 1, &calls), ProbeInstant::create("i", &calls));
    withInstant->startWithTarget(node);
    withInstant->update(1.0f);
    // The rewind reaches the instant action as one more update, and it runs on that too, hence the
    // second "i run" before its stop.
    withInstant->update(0.5f);
    EXPECT_EQ(calls,
              (Calls{"a start", "a 1", "a stop", "i start", "i run", "i run", "i stop", "a start", "a 0.5"}));
}

TEST_F(ActionComposition, ListsNestToTheLeftAndOneActionIsPaired) {
    auto* a = ProbeAction::create("a", 1, &calls);
    auto* b = ProbeAction::create("b", 2, &calls);
    auto* c = ProbeAction::create("c", 1, &calls);
    // Three actions become a pair whose first part is itself a pair: ((a, b), c). The casts and
    // getAction calls below check this shape.
    gx::Sequence* list = gx::Sequence::create({a, b, c});
    ASSERT_NE(list, nullptr);
    auto* head = dynamic_cast<gx::Sequence*>(list->getAction(0));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getAction(0), a);
    EXPECT_EQ(head->getAction(1), b);
    EXPECT_EQ(list->getAction(1), c);
    EXPECT_FLOAT_EQ(list->getDuration(), 4.0f);

    // The split of the outer sequence is 3 / 4: at 0.7 the third action has not started.
    list->startWithTarget(makeNode());
    list->update(0.7f);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "c start"), 0);
    // c covers the last quarter of the 4 s, so 0.8 gives it (0.8 - 0.75) / 0.25 = 0.2.
    list->update(0.8f);
    EXPECT_EQ(calls.back(), "c 0.2");

    // From here on the composites are just built and inspected, not run, so a can appear in
    // several of them.
    gx::Vector<gx::FiniteTimeAction*> one;
    one.pushBack(a);
    gx::Sequence* single = gx::Sequence::create(one);
    ASSERT_NE(single, nullptr);
    // A sequence holds two parts, so a lone action gets an ExtraAction as its partner.
    EXPECT_NE(dynamic_cast<gx::ExtraAction*>(single->getAction(1)), nullptr);
    // An empty list or a null part gives null instead of a composite with a hole in it.
    EXPECT_EQ(gx::Sequence::create(gx::Vector<gx::FiniteTimeAction*>()), nullptr);
    EXPECT_EQ(gx::Sequence::create(a, nullptr), nullptr);
    EXPECT_EQ(gx::Spawn::create(nullptr, a), nullptr);
    // Durations of 1, 2 and 1 s: parallel parts take as long as the longest, where the sequence
    // above took 4.
    EXPECT_FLOAT_EQ(gx::Spawn::create({a, b, c})->getDuration(), 2.0f);
}

TEST_F(ActionComposition, IntervalsShowTheStartFirstAndExactlyTheEndLast) {
    std::vector<float> values;
    gx::Node* node = makeNode();
    manager->addAction(gx::ActionFloat::create(1, 0, 10, [&](float v) { values.push_back(v); }), node, false);
    // The first frame's 5 seconds are dropped.
    frames({5, 0.25f, 0.25f, 0.25f});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    // The time reaches 1.25 s, but progress stops at 1, so the last value is exactly 10 and not
    // 12.5.
    frames({0.5f});
    EXPECT_EQ(values, (std::vector<float>{0, 2.5f, 5, 7.5f, 10}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);

    // No length: progress 1 at once.
    values.clear();
    manager->addAction(gx::ActionFloat::create(0, 3, 4, [&](float v) { values.push_back(v); }), node, false);
    frames({0.1f});
    // The start value 3 is not shown at all; the first frame goes straight to the end.
    EXPECT_EQ(values, (std::vector<float>{4}));
}

TEST_F(ActionComposition, EndlessRepeatCarriesTheOvershootIntoTheNextRun) {
    // Kept in a variable so that its elapsed time can be read after the repeat has restarted it.
    auto* inner = ProbeAction::create("a", 1, &calls);
    gx::Node* node = makeNode();
    manager->addAction(gx::RepeatForever::create(inner), node, false);
    frames({0, 2.5f});
    EXPECT_FLOAT_EQ(inner->getElapsed(), 0.5f) << "1.5 s past the end, reduced to one run";
    // At 2.5 s the first run ends, 1.5 s too late. The whole run inside that overshoot leaves no
    // trace in the log, and the new run shows 0 and then 0.5.
    EXPECT_EQ(calls, (Calls{"a start", "a 0", "a 1", "a start", "a 0", "a 0.5"}));

    // An inner action of no length is never restarted, and the repeat never ends.
    calls.clear();
    gx::Node* other = makeNode();
    manager->addAction(gx::RepeatForever::create(ProbeAction::create("z", 0, &calls)), other, false);
    frames({0, 1, 1});
    Calls zCalls;
    // The endless action on the first node is still running and writes to the same log, so the
    // lines of z are picked out by their first letter.
    for (const std::string& call : calls) {
        if (call[0] == 'z')
            zCalls.push_back(call);
    }
    // Three frames give three updates with 1, with one start and no stop.
    EXPECT_EQ(zCalls, (Calls{"z start", "z 1", "z 1", "z 1"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(other), 1);
}

// A repeat of billions of runs whose whole length passes in one update (a speed of 1e30, or
// runs of no length) ran every one of them in that update: an update runs at most
// kStepsPerFrame of them, the rest are dropped and the repeat ends on time.
TEST_F(ActionComposition, AnUpdateRunsABoundedNumberOfRepeats) {
    const struct {
        const char* name;
        std::function<gx::Action*(Calls*)> make;
    } cases[] = {
        {"a speed of 1e30",
         [](Calls* c) {
             // 4294967295 is the largest 32-bit unsigned count. At this speed a single second of
             // frame time covers the whole length.
             return gx::Speed::create(gx::Repeat::create(ProbeAction::create("a", 1, c), 4294967295u), 1e30f);
         }},
        {"runs of no length",
         [](Calls* c) { return gx::Repeat::create(ProbeInstant::create("i", c), 4294967295u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        gx::Node* node = makeNode();
        gx::Action* action = c.make(&calls);
        manager->addAction(action, node, false);
        frames({0, 1});
        // Counts the log lines that end in " start", which is 6 characters long. The size check
        // comes first so that call.size() - 6 cannot wrap below zero.
        const auto starts = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.size() > 6 && call.compare(call.size() - 6, 6, " start") == 0;
        });
        // One more than the limit is allowed because a repeat logs a start beyond its runs: in the
        // table above, three runs give four starts.
        EXPECT_LE(starts, static_cast<long>(gx::SizeCaps::kStepsPerFrame) + 1);
        // The repeat is over even though most of its runs were dropped.
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    }
}

TEST_F(ActionComposition, SpeedOfZeroHoldsAndNegativeRunsBackAndNeverEnds) {
    struct SpeedCase {
        float speed;
        float value; // the inner ramp's last value
        bool running;
    };
    // After 1 s the inner time is 0, -1 and 0.5 s. Negative time still shows the start value, and
    // half of the ramp from 0 to 10 gives 5.
    for (const SpeedCase& c : {SpeedCase{0, 0, true}, SpeedCase{-1, 0, true}, SpeedCase{0.5f, 5, true}}) {
        SCOPED_TRACE(c.speed);
        // Outside the ramp's range of 0 to 10, so a callback that did not run would show up.
        float value = -1;
        gx::Node* node = makeNode();
        auto* ramp = gx::ActionFloat::create(1, 0, 10, [&](float v) { value = v; });
        manager->addAction(gx::Speed::create(ramp, c.speed), node, false);
        frames({0, 1});
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node) == 1, c.running);
        // These actions are still running and their callback refers to the local value, so they
        // must go before this pass of the loop ends.
        manager->removeAllActionsFromTarget(node);
    }
    EXPECT_EQ(gx::Speed::create(nullptr, 1), nullptr);
}

TEST_F(ActionComposition, ReverseTimeAndTargetedActionMoveTheRightNode) {
    gx::Node* node = makeNode();
    node->setPosition(gx::Vec2(3, 4));
    manager->addAction(gx::ReverseTime::create(MoveProbe::create(1, gx::Vec2(10, 0))), node, false);
    // Progress 0 becomes 1 for the inner move by (10, 0), which puts the node at 3 + 10 = 13
    // straight away.
    frames({0});
    EXPECT_TRUE(isAt(node, 13, 4)) << "the first step shows the inner end";
    frames({1});
    EXPECT_TRUE(isAt(node, 3, 4));

    gx::Node* runner = makeNode();
    gx::Node* moved = makeNode();
    gx::TargetedAction* targeted = gx::TargetedAction::create(moved, MoveProbe::create(1, gx::Vec2(0, 8)));
    // The manager runs the action on runner, but the move must act on moved. Half of (0, 8) after
    // 0.5 s puts moved at (0, 4), with runner still at the origin.
    manager->addAction(targeted, runner, false);
    frames({0, 0.5f});
    EXPECT_TRUE(isAt(moved, 0, 4));
    EXPECT_TRUE(isAt(runner, 0, 0));
    frames({0.5f});
    EXPECT_TRUE(isAt(moved, 0, 8));
    EXPECT_EQ(targeted->getForcedTarget(), moved);
    EXPECT_EQ(gx::TargetedAction::create(moved, nullptr), nullptr);
}

TEST_F(ActionComposition, ClonesAreFreshAndReversesSwapTheOrder) {
    gx::Sequence* sequence =
        gx::Sequence::create(ProbeAction::create("a", 1, &calls), ProbeAction::create("b", 2, &calls));
    // Both the order and the parts are reversed: b' for 2 s, then a' for 1 s. The probes mark
    // their reverses with an apostrophe in the log.
    gx::Sequence* reversed = sequence->reverse();
    ASSERT_NE(reversed, nullptr);
    reversed->startWithTarget(makeNode());
    // The split is now 2 / 3, so an overall 0.1 gives b' a progress of 0.1 / (2 / 3) = 0.15.
    reversed->update(0.1f);
    EXPECT_EQ(calls, (Calls{"b' start", "b' 0.15"}));

    gx::Sequence* copy = sequence->clone();
    ASSERT_NE(copy, nullptr);
    // The clone has parts of its own, so running it cannot disturb the original's parts.
    EXPECT_NE(copy->getAction(0), sequence->getAction(0));
    EXPECT_FLOAT_EQ(copy->getDuration(), 3.0f);

    std::vector<float> values;
    // The reverse swaps the two ends and keeps the callback, so it fills the same vector from 6
    // down to 2.
    gx::ActionFloat* back =
        gx::ActionFloat::create(1, 2, 6, [&](float v) { values.push_back(v); })->reverse();
    back->startWithTarget(makeNode());
    back->update(0);
    back->update(1);
    EXPECT_EQ(values, (std::vector<float>{6, 2}));
}
