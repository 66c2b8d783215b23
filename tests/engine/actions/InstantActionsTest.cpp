/*
 * Checks the actions that take no time: they do their work in a single step of the action manager
 * and are then gone from it. The tests add actions to nodes made by the fixture, step the manager
 * by hand, and look at the node and at the number of actions still running on it. Timed probe
 * actions stand beside them where a test needs something that is still running or has to finish
 * first.
 */
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "engine/actions/ActionTestSupport.h"

namespace {

class InstantActions : public ActionFixture {};

} // namespace

TEST_F(InstantActions, VisibilityActionsFinishAtTheirFirstStep) {
    struct VisibilityCase {
        const char* name;
        gx::FiniteTimeAction* (*make)();
        bool visibleBefore;
        bool visibleAfter;
    };
    // Each row starts from a given visibility, so that an action which does nothing can be told
    // from one that sets the state the node already has only by the other rows.
    const VisibilityCase cases[] = {
        {"show on a visible node", [] { return static_cast<gx::FiniteTimeAction*>(gx::Show::create()); },
         true, true},
        {"show", [] { return static_cast<gx::FiniteTimeAction*>(gx::Show::create()); }, false, true},
        {"hide", [] { return static_cast<gx::FiniteTimeAction*>(gx::Hide::create()); }, true, false},
        {"toggle", [] { return static_cast<gx::FiniteTimeAction*>(gx::ToggleVisibility::create()); }, true,
         false},
        {"two toggles in a row",
         [] {
             // Both toggles must run within the one update below: hidden becomes visible and then
             // hidden again. Had just one of them run, the node would end up visible.
             return static_cast<gx::FiniteTimeAction*>(
                 gx::Sequence::create(gx::ToggleVisibility::create(), gx::ToggleVisibility::create()));
         },
         false, false},
        {"the reverse of show", []() -> gx::FiniteTimeAction* { return gx::Show::create()->reverse(); }, true,
         false},
    };
    for (const VisibilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        gx::Node* node = makeNode();
        node->setVisible(c.visibleBefore);
        manager->addAction(c.make(), node, false);
        manager->update(0.1f);
        EXPECT_EQ(node->isVisible(), c.visibleAfter);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    }
}

TEST_F(InstantActions, RemoveSelfWithCleanupStopsTheNodesOtherActions) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup);
        gx::Node* parent = makeNode();
        gx::Node* child = makeNode();
        parent->addChild(child);
        // The form without an argument cleans up. The removal is added before the probe, so with
        // cleanup the probe must go although it was added later.
        manager->addAction(cleanup ? gx::RemoveSelf::create() : gx::RemoveSelf::create(false), child, false);
        manager->addAction(ProbeAction::create("later", 1, &calls), child, false);
        manager->update(0.1f);
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_EQ(parent->getChildrenCount(), 0);
        // The removal itself is finished in both rounds; the one action left without cleanup is
        // the probe, which lasts 1 s and has had 0.1 s at most.
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(child), cleanup ? 0 : 1);
        // The probe that survives the round without cleanup is taken out of the manager here.
        manager->removeAllActions();
    }
}

TEST_F(InstantActions, PlaceAndItsReverseSetThePosition) {
    gx::Node* node = makeNode();
    gx::Place* place = gx::Place::create(gx::Vec2(5, -2));
    gx::Place* back = place->reverse();
    manager->addAction(place, node, false);
    manager->update(0);
    EXPECT_TRUE(isAt(node, 5, -2));
    // Moving the node away first makes the second check count, since the reverse of a Place goes
    // to the same position and not back.
    node->setPosition(0, 0);
    manager->addAction(back, node, false);
    manager->update(0);
    EXPECT_TRUE(isAt(node, 5, -2));
}

TEST_F(InstantActions, CallActionsReachTheirNodeThroughComposites) {
    gx::Node* node = makeNode();
    std::vector<gx::Node*> seen;
    auto record = [&](gx::Node* n) { seen.push_back(n); };
    manager->addAction(
        gx::Sequence::create(ProbeAction::create("a", 0.5f, &calls), gx::CallFuncN::create(record)), node,
        false);
    manager->addAction(
        gx::Spawn::create(ProbeAction::create("b", 0.5f, &calls), gx::CallFuncN::create(record)), node,
        false);
    manager->addAction(gx::CallFunc::create(nullptr), node, false);
    // The step of 0 starts the composites and the step of 0.5 brings both probes to their end.
    // Each recorder must have run exactly once by then, with the node that the composite was added
    // to.
    manager->update(0);
    manager->update(0.5f);
    EXPECT_EQ(seen, (std::vector<gx::Node*>{node, node}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0) << "an empty call still finishes";
}

TEST_F(InstantActions, ACallWithATargetObjectClonesIntoOneThatCallsNothing) {
    int calledCount = 0;
    gx::Node* keptAlive = makeNode();
    gx::CallFunc* call = gx::CallFunc::create([&] { ++calledCount; });
    // This clone is taken before a target object is set and therefore keeps the function.
    gx::CallFunc* plain = call->clone();
    call->setTargetCallback(keptAlive);
    gx::CallFunc* silent = call->clone();
    EXPECT_EQ(silent->getTargetCallback(), keptAlive);

    gx::Node* node = makeNode();
    for (gx::CallFunc* action : {call, plain, silent})
        manager->addAction(action, node, false);
    manager->update(0);
    // The two calls come from the original, which still calls its function with a target object
    // set, and from the early clone; the late clone adds none.
    EXPECT_EQ(calledCount, 2);
}
