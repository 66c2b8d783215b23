/*
 * Checks how an action manager behaves when its list changes while it is being stepped: actions
 * that remove themselves or others, nodes that are dropped or moved to another manager, and holds
 * that would close a circle. Tests add actions, call update by hand, then compare the shared list
 * of calls, the counts of running actions and the reference counts. StepHook runs a test's lambda
 * from inside a step, and TrackedNode reports its own destruction. Where ownership matters, a test
 * clears the pool first, because created objects stay alive in it until then.
 */
#include <functional>
#include <string>

#include "actions/Speed.h"
#include "actions/Sequence.h"
#include "engine/actions/ActionTestSupport.h"

namespace {

// Runs a function at each of its steps; never done.
class StepHook : public gx::ActionInterval {
public:
    static StepHook* create(std::function<void(StepHook*)> hook, bool* destroyed = nullptr) {
        auto* action = new StepHook();
        action->initWithDuration(100);
        action->_hook = std::move(hook);
        action->_destroyed = destroyed;
        action->autorelease();
        return action;
    }
    ~StepHook() override {
        if (_destroyed)
            *_destroyed = true;
    }
    // The base step goes first, so time has advanced before the hook runs, and the hook may remove
    // this very action. The increment after it writes to a member, so an action freed too early
    // would be touched after its release.
    void step(float dt) override {
        gx::ActionInterval::step(dt);
        _hook(this);
        // Still alive here although removed: the manager holds it until the step returns.
        ++_stepsFinished;
    }
    int _stepsFinished = 0;

private:
    std::function<void(StepHook*)> _hook;
    bool* _destroyed = nullptr;
};

class TrackedNode : public gx::Node {
public:
    explicit TrackedNode(bool* destroyed) : _destroyed(destroyed) {}
    ~TrackedNode() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

class ActionManagerTest : public ActionFixture {};

} // namespace

TEST_F(ActionManagerTest, AnActionRemovingAllActionsOfItsNodeOutlivesItsStep) {
    gx::RefPtr<gx::Node> node(makeNode());
    bool destroyed = false;
    manager->addAction(
        StepHook::create([&](StepHook*) { manager->removeAllActionsFromTarget(node.get()); }, &destroyed),
        node.get(), false);
    // Adding starts the action at once, so "p start" is recorded here, before any update.
    manager->addAction(ProbeAction::create("p", 10, &calls), node.get(), false);
    pool.clear(); // the manager and the test are the only owners now
    // The two holds are the test's RefPtr and the manager's entry; before the pool was cleared it
    // had a third.
    EXPECT_EQ(node->getReferenceCount(), 2u) << "the entry holds the node";

    manager->update(0.1f);
    EXPECT_TRUE(destroyed) << "released once its step returned";
    EXPECT_EQ(calls, (Calls{"p start"})) << "the other action was removed before its turn, without a stop";
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    EXPECT_EQ(node->getReferenceCount(), 1u) << "the emptied entry went after its pass";
}

TEST_F(ActionManagerTest, ActionsAddedDuringAPassRunInItAndKeepTheEntry) {
    gx::RefPtr<gx::Node> node(makeNode());
    bool added = false;
    manager->addAction(StepHook::create([&](StepHook* self) {
                           if (added)
                               return;
                           added = true;
                           // Removing first leaves the entry empty in the middle of its pass. The
                           // add must then still reach an entry that the pass goes on with, or the
                           // probe would be lost.
                           manager->removeAction(self);
                           manager->addAction(ProbeAction::create("p", 1, &calls), node.get(), false);
                       }),
                       node.get(), false);
    pool.clear(); // the hook's only owner is the manager's list
    manager->update(0.1f);
    // The hook left its slot, so the new action moved into the place the pass goes on with.
    EXPECT_EQ(calls, (Calls{"p start", "p 0"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node.get()), 1);
    // The first step of an interval action shows progress 0 and does not count its time, so 0.5 s
    // of 1 s gives 0.5 and not 0.6.
    manager->update(0.5f);
    EXPECT_EQ(calls.back(), "p 0.5");
}

// An action may step another manager but not the one stepping it: that update is refused and
// the pass goes on. A node moved to another manager by its own action lets go of the one whose
// pass runs, which lives to the pass's end.
TEST_F(ActionManagerTest, AnActionStepsAnotherManagerButNeverItsOwn) {
    gx::RefPtr<gx::Node> node(makeNode());
    auto* own = new gx::ActionManager();
    gx::RefPtr<gx::Node> board(makeNode());
    board->setActionManager(own);
    own->release(); // the board holds it
    own->addAction(ProbeAction::create("inner", 10, &calls), board.get(), false);
    // Also picks the hook's branch: own may be used only on the first run, because by the second
    // one the board has let it go and the pointer is no longer valid.
    int steps = 0;
    manager->addAction(StepHook::create([&](StepHook*) {
                           ++steps;
                           // Were this nested update carried out, it would step this hook again
                           // and recurse without end.
                           manager->update(1.0f);
                           if (steps == 1)
                               own->update(0.5f);
                           else
                               board->setActionManager(manager.get());
                       }),
                       node.get(), false);
    pool.clear();
    manager->update(0.1f);
    EXPECT_EQ(calls, (Calls{"inner start", "inner 0"}))
        << "the inner manager stepped once, the outer not again";
    own->addAction(StepHook::create([&](StepHook*) { board->setActionManager(manager.get()); }), board.get(),
                   false);
    own->update(0.1f); // the board lets its manager go from inside its update
    manager->update(0.1f);
    EXPECT_EQ(steps, 2);
}

TEST_F(ActionManagerTest, ANodeOnlyTheManagerHoldsIsFreedAtTheNextUpdateEvenWhenPaused) {
    bool destroyed = false;
    // Made with new and not put in the pool, so after release() the manager's entry is the only
    // hold left.
    auto* node = new TrackedNode(&destroyed);
    node->setActionManager(manager.get());
    manager->addAction(ProbeAction::create("p", 10, &calls), node, true);
    node->release();
    EXPECT_FALSE(destroyed);
    manager->update(0.1f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    EXPECT_EQ(calls, (Calls{"p start"})) << "paused: never stepped";
}

TEST_F(ActionManagerTest, PausedFlagBelongsToTheEntry) {
    gx::Node* node = makeNode();
    manager->addAction(ProbeAction::create("a", 1, &calls), node, false);
    // The paused argument counts only when the node gets its entry. This node already has a
    // running one, so b runs in spite of true.
    manager->addAction(ProbeAction::create("b", 1, &calls), node, true);
    manager->update(0);
    EXPECT_EQ(calls, (Calls{"a start", "b start", "a 0", "b 0"})) << "an existing entry keeps running";

    gx::Node* other = makeNode();
    manager->addAction(ProbeAction::create("c", 1, &calls), other, false);
    gx::Vector<gx::Node*> paused = manager->pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 2);
    EXPECT_EQ(paused.at(0), node);
    EXPECT_EQ(paused.at(1), other);
    calls.clear();
    manager->update(0.1f);
    EXPECT_TRUE(calls.empty());
    manager->resumeTargets(paused);
    manager->update(0.1f);
    // c was paused before its first step, so that step comes only now and shows 0, while a and b
    // go on from 0 to 0.1.
    EXPECT_EQ(calls, (Calls{"a 0.1", "b 0.1", "c 0"}));
}

TEST_F(ActionManagerTest, TargetsAreVisitedInTheOrderTheyCameStableUnderRemoval) {
    std::string order;
    gx::Node* nodes[4];
    for (int i = 0; i < 4; ++i)
        nodes[i] = makeNode();
    auto visit = [&](char name) { return StepHook::create([&order, name](StepHook*) { order += name; }); };
    // Many targets that come and go before the ones watched.
    gx::Node* many[40];
    for (gx::Node*& n : many) {
        n = makeNode();
        manager->addAction(visit('.'), n, false);
    }
    for (int i = 0; i < 4; ++i)
        manager->addAction(visit(static_cast<char>('A' + i)), nodes[i], false);
    for (gx::Node* n : many)
        manager->removeAllActionsFromTarget(n);
    // Taking B out must leave the others in their order, and adding it again puts it last: ABCD
    // becomes ACD, then ACDB. Filling the gap with the last entry would give ADCB instead.
    manager->removeAllActionsFromTarget(nodes[1]);
    manager->addAction(visit('B'), nodes[1], false);
    manager->update(0.1f);
    EXPECT_EQ(order, "ACDB");
}

TEST_F(ActionManagerTest, TagsAndFlagsFindAndRemoveOnlyTheirActions) {
    gx::Node* node = makeNode();
    gx::Node* elsewhere = makeNode();
    auto tagged = [&](const char* name, int tag, unsigned int flags) {
        ProbeAction* action = ProbeAction::create(name, 1, &calls);
        action->setTag(tag);
        action->setFlags(flags);
        manager->addAction(action, node, false);
        return action;
    };
    ProbeAction* foreign = tagged("foreign", 7, 0);
    foreign->setOriginalTarget(elsewhere); // listed here, started elsewhere
    tagged("a", 7, 0x1);
    tagged("b", 7, 0x3);
    tagged("c", 8, 0x2);

    EXPECT_EQ(manager->getActionByTag(7, node), foreign) << "the lookup does not compare original targets";
    EXPECT_EQ(manager->getNumberOfRunningActionsInTargetByTag(node, 7), 3);
    // Removal, unlike the lookup, passes over an action whose original target is another node. So
    // a is the first match and goes, and foreign, b and c are left.
    manager->removeActionByTag(7, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 3) << "the foreign one stays, a goes";
    EXPECT_EQ(manager->getActionByTag(7, node), foreign);

    // Flags match when they share a bit, so a mask of 0 matches nothing.
    manager->removeActionsByFlags(0, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 3);
    // b has 0x3 and c has 0x2, so both share the bit and go; foreign has no flags and stays.
    manager->removeActionsByFlags(0x2, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    EXPECT_EQ(manager->getActionByTag(8, node), nullptr);

    foreign->setOriginalTarget(node);
    tagged("d", 7, 0);
    manager->removeAllActionsByTag(7, node);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    EXPECT_EQ(manager->getActionByTag(7, node), nullptr);
}

TEST_F(ActionManagerTest, NodeServicesGoThroughItsManager) {
    gx::Node* node = makeNode();
    ProbeAction* action = ProbeAction::create("a", 1, &calls);
    action->setTag(3);
    EXPECT_EQ(node->runAction(action), action);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    EXPECT_EQ(node->getActionByTag(3), action);
    manager->update(0.1f);
    EXPECT_EQ(calls, (Calls{"a start"})) << "a node that is not running gets paused actions";

    node->resume();
    manager->update(0.1f);
    EXPECT_EQ(calls.back(), "a 0");
    node->pause();
    // A step here would have written "a 0.1", so an unchanged last record shows that the pause
    // holds.
    manager->update(0.1f);
    EXPECT_EQ(calls.back(), "a 0");

    // A new manager takes over; the old one forgets the node.
    gx::RefPtr<gx::ActionManager> other = gx::RefPtr<gx::ActionManager>::adopt(new gx::ActionManager());
    node->setActionManager(other.get());
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    node->runAction(ProbeAction::create("b", 1, &calls));
    EXPECT_EQ(other->getNumberOfRunningActionsInTarget(node), 1);
    // Also empties the second manager. TearDown clears only the fixture's, and an entry left here
    // would hold a node that holds its manager.
    node->stopAllActions();
    EXPECT_EQ(other->getNumberOfRunningActions(), 0);
}

TEST_F(ActionManagerTest, EveryActionDescribesItselfTheSameWay) {
    gx::Action* actions[] = {ProbeAction::create("a", 1, &calls), gx::CallFunc::create(nullptr),
                             gx::Speed::create(ProbeAction::create("b", 1, &calls), 2),
                             gx::Sequence::create(gx::Show::create(), gx::Hide::create())};
    for (gx::Action* action : actions) {
        action->setTag(42);
        EXPECT_EQ(action->getDescription(), "<Action | Tag = 42");
    }
    EXPECT_EQ(gx::Show::create()->getDescription(), "<Action | Tag = -1");
}

// A sequence run by a manager that is neither the node's nor the one asked: its running inner
// action is still refused on another node, whose removal (without a stop) and end would
// otherwise leave the sequence moving freed memory.
TEST_F(ActionManagerTest, AnInnerActionRunsOnOneNodeWhicheverManagersAreInvolved) {
    auto third = gx::RefPtr<gx::ActionManager>::adopt(new gx::ActionManager());
    auto other = gx::RefPtr<gx::ActionManager>::adopt(new gx::ActionManager());
    gx::RefPtr<gx::Node> first(makeNode());
    gx::RefPtr<MoveProbe> inner(MoveProbe::create(10, gx::Vec2(100, 0)));
    third->addAction(gx::Sequence::create(inner.get(), gx::DelayTime::create(1)), first.get(), false);
    // Uses up the sequence's first step, which counts no time, so the next update really plays 1 s
    // of inner's 10.
    third->update(0.0f);
    third->update(1.0f);
    ASSERT_EQ(inner->getTarget(), first.get());

    bool secondGone = false;
    for (gx::ActionManager* asked : {manager.get(), other.get(), third.get()}) {
        auto* second = new TrackedNode(&secondGone);
        second->setActionManager(asked);
        // inner still runs on first, so each manager has to turn it down, even third, which lists
        // the sequence and not inner itself.
        asked->addAction(inner.get(), second, false);
        EXPECT_EQ(asked->getNumberOfRunningActionsInTarget(second), 0);
        asked->removeAction(inner.get());
        second->release();
        EXPECT_TRUE(secondGone);
        secondGone = false;
    }
    const float before = first->getPosition().x;
    // One more second takes first from about x 10 to 20, which shows that the refusals did not
    // stop inner.
    third->update(1.0f);
    EXPECT_GT(first->getPosition().x, before);
    EXPECT_EQ(inner->getTarget(), first.get());
    third->removeAllActions();
    other->removeAllActions();
}

// The manager's entry holds its node: a node that holds the manager (as its user object)
// would keep it, and the manager the node, for good.
TEST_F(ActionManagerTest, ANodeAndTheManagerRunningItsActionsNeverHoldEachOther) {
    bool gone = false;
    auto* node = new TrackedNode(&gone);
    node->setActionManager(manager.get());
    // The entry made here holds the node, so the user object set next would close the circle.
    node->runAction(MoveProbe::create(10, gx::Vec2(1, 0)));
    EXPECT_FALSE(node->setUserObject(manager.get())) << "the manager holds the node";
    EXPECT_EQ(node->getUserObject(), nullptr);
    manager->removeAllActionsFromTarget(node);

    EXPECT_TRUE(node->setUserObject(manager.get()));
    node->runAction(MoveProbe::create(10, gx::Vec2(1, 0)));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0) << "the node holds the manager";
    // Through a child's hold too.
    gx::Node* holder = gx::Node::create();
    // Clears the direct hold, so that only the path from node through holder to the manager is
    // left to be found.
    node->setUserObject(nullptr);
    node->addChild(holder);
    EXPECT_TRUE(holder->setUserObject(manager.get()));
    node->runAction(MoveProbe::create(10, gx::Vec2(1, 0)));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    holder->setUserObject(nullptr);
    node->runAction(MoveProbe::create(10, gx::Vec2(1, 0)));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    manager->removeAllActions();
    // The entry is gone by now, so this gives up the last hold and the flag must turn true.
    node->release();
    EXPECT_TRUE(gone);
}
