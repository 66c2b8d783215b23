/*
 * Applies interval actions to nodes and compares the resulting position, rotation, skew, scale,
 * colour, opacity and visibility with numbers worked out beforehand. The helper runAt starts an
 * action and sets one point of its progress, so no clock is involved. The stacking test instead
 * hands its actions to the fixture's manager and steps it with frames, because there several
 * actions share one node. The closing test sends a table of action factories through the same
 * clone and reverse checks. An action has to be started on a node before it is updated, since its
 * start values come from that node.
 */
#include <cmath>
#include <functional>
#include <typeinfo>

#include "actions/ActionBezier.h"
#include "actions/ActionCamera.h"
#include "actions/ActionCatmullRom.h"
#include "actions/ActionFade.h"
#include "actions/ActionJump.h"
#include "actions/ActionMove.h"
#include "actions/ActionRotate.h"
#include "actions/ActionScale.h"
#include "actions/ActionSkew.h"
#include "engine/actions/ActionTestSupport.h"

class NodeActions : public ActionFixture {
protected:
    // Starts the action on the node and applies one progress.
    static void runAt(gx::ActionInterval* action, gx::Node* node, float t) {
        // Start values are taken from the node here, so its properties must be set before the
        // call. A second runAt on the same node therefore measures from wherever the first one
        // left it.
        action->startWithTarget(node);
        // t is the share of the run that has passed, not seconds: 0 is the start and 1 the end.
        action->update(t);
    }
};

// The turn is the target minus the reduced start, brought within half a circle. From 0 to -181 the
// plain difference is -181, so the node turns +179 instead and passes 89.5 at half time.
TEST_F(NodeActions, RotateToTurnsTheShorterWay) {
    struct Row {
        // Expected angles are not folded back into one circle: a turn from 350 to 10 ends at 370,
        // not at 10.
        float from, to, atHalf, atEnd;
    };
    const Row rows[] = {
        {350, 10, 360, 370},                        // +20 through 360
        {170, -170, 180, 190},                      // +20
        {-170, 170, -180, -190}, {720, 90, 45, 90}, // the start is reduced to 0 first
        {-400, 0, -20, 0},       {0, 180, 90, 180}, // exactly 180 stays
        {0, -181, 89.5f, 179},
    };
    for (const Row& row : rows) {
        gx::Node* node = makeNode();
        node->setRotation(row.from);
        auto* rotate = gx::RotateTo::create(1.0f, row.to);
        runAt(rotate, node, 0.5f);
        // setRotation gives both skew angles the same value, so reading X at half time and Y at
        // the end covers both axes in one run.
        EXPECT_FLOAT_EQ(node->getRotationSkewX(), row.atHalf) << row.from << " -> " << row.to;
        rotate->update(1.0f);
        EXPECT_FLOAT_EQ(node->getRotationSkewY(), row.atEnd) << row.from << " -> " << row.to;
    }
}

TEST_F(NodeActions, RotateFormsDriveTheRightAngles) {
    gx::Node* node = makeNode();
    node->setRotationSkewX(10);
    node->setRotationSkewY(20);
    // Two angles turn the axes separately: X goes 10 + 30 = 40 and Y goes 20 - 40 = -20.
    runAt(gx::RotateBy::create(1.0f, 30, -40), node, 1.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 40);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), -20);

    gx::Node* spun = makeNode();
    spun->setRotation3D(gx::Vec3(10, 0, 350));
    // The shorter way holds in the 3D form as well: z has to get from 350 to 10, which is +20, and
    // so ends at 370.
    runAt(gx::RotateTo::create(1.0f, gx::Vec3(0, 90, 10)), spun, 1.0f);
    const gx::Vec3 r = spun->getRotation3D();
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.y, 90);
    EXPECT_FLOAT_EQ(r.z, 370);
}

TEST_F(NodeActions, SkewReducesXBy180AndYBy360) {
    gx::Node* node = makeNode();
    node->setSkewX(200);
    node->setSkewY(200);
    auto* skew = gx::SkewTo::create(1.0f, 10, 10);
    // Progress 0 exposes the reduced start before any movement: 200 becomes 20 on X, whose period
    // is 180, but stays 200 on Y, whose period is 360.
    runAt(skew, node, 0.0f);
    EXPECT_FLOAT_EQ(node->getSkewX(), 20);
    EXPECT_FLOAT_EQ(node->getSkewY(), 200);
    skew->update(1.0f);
    EXPECT_FLOAT_EQ(node->getSkewX(), 10);  // delta -10
    EXPECT_FLOAT_EQ(node->getSkewY(), 370); // -190 brought to +170

    node->setSkewX(-30);
    node->setSkewY(0);
    // Runs from the values set just above, not from those the SkewTo left: -30 + 15 = -15, and 0 -
    // 400 stays -400 because neither the start nor the delta is reduced.
    runAt(gx::SkewBy::create(1.0f, 15, -400), node, 1.0f);
    EXPECT_FLOAT_EQ(node->getSkewX(), -15);
    EXPECT_FLOAT_EQ(node->getSkewY(), -400); // a By delta is taken as given
}

// Several position actions on one node must add up. That works only if an action applies its own
// change on top of the current position instead of writing an absolute one that wipes out the
// others.
TEST_F(NodeActions, MovesJumpsAndBeziersStack) {
    gx::Node* node = makeNode();
    node->setPosition(10, 10);
    manager->addAction(gx::MoveBy::create(1.0f, gx::Vec2(100, 0)), node, false);
    manager->addAction(gx::MoveBy::create(1.0f, gx::Vec2(0, 100)), node, false);
    // Contributes only its (8, 0) offset in the end, as the two hops of height 50 are back on the
    // ground when the run is over.
    manager->addAction(gx::JumpBy::create(1.0f, gx::Vec2(8, 0), 50, 2), node, false);
    // The first point of the config is the end of the curve, here (0, 16); the other two are
    // control points and leave no trace in the final position.
    manager->addAction(gx::BezierBy::create(1.0f, gx::BezierConfig{{0, 16}, {4, 4}, {-4, 4}}), node, false);
    // The leading zero step lets the actions start and show their first state; the four quarters
    // then add up to the full second.
    frames({0.0f, 0.25f, 0.25f, 0.25f, 0.25f});
    EXPECT_NEAR(node->getPosition().x, 10 + 100 + 8, 1e-4);
    EXPECT_NEAR(node->getPosition().y, 10 + 100 + 16, 1e-4);
    // Finished actions leave the manager by themselves, so the node has none left.
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);

    // MoveTo keeps what another mover adds, in 3D too.
    gx::Node* other = makeNode();
    // z starts at 4 and heads for 8, hence 6 at half time. The 2D MoveBy running beside it must
    // not disturb that.
    other->setPosition3D(gx::Vec3(0, 0, 4));
    manager->addAction(gx::MoveTo::create(1.0f, gx::Vec3(40, 0, 8)), other, false);
    manager->addAction(gx::MoveBy::create(1.0f, gx::Vec2(0, 12)), other, false);
    frames({0.0f, 0.5f});
    EXPECT_TRUE(isAt(other, 20, 6));
    EXPECT_EQ(other->getPositionZ(), 6);
    // At half time the node is at (20, 6), so this puts it at (21, 7). The second half adds (20,
    // 6) and gives (41, 13): the nudge survives even though MoveTo aims at x = 40.
    other->setPosition(other->getPosition() + gx::Vec2(1, 1)); // moved by hand meanwhile
    frames({0.5f});
    EXPECT_TRUE(isAt(other, 41, 13));
}

TEST_F(NodeActions, JumpLandsEveryHalfAndPeaksBetween) {
    gx::Node* node = makeNode();
    node->setPosition(5, 5);
    // Two jumps share the run, so each takes half of it: the node is on the ground at 0, 0.5 and 1
    // and at the top, 5 + 50 = 55, at 0.25 and 0.75.
    auto* jump = gx::JumpBy::create(1.0f, gx::Vec2(0, 0), 50, 2);
    jump->startWithTarget(node);
    const float expectedY[] = {5, 55, 5, 55, 5};
    for (int i = 0; i <= 4; ++i) {
        jump->update(0.25f * static_cast<float>(i));
        EXPECT_TRUE(isAt(node, 5, expectedY[i])) << i;
    }
    // A negative count of jumps or blinks makes create return null instead of an action.
    EXPECT_EQ(gx::JumpBy::create(1.0f, gx::Vec2(), 1, -1), nullptr);
    EXPECT_EQ(gx::JumpTo::create(1.0f, gx::Vec2(), 1, -1), nullptr);
    EXPECT_EQ(gx::Blink::create(1.0f, -1), nullptr);

    gx::Node* to = makeNode();
    to->setPosition(10, 0);
    // Half of the way from (10, 0) to (30, 4) is (20, 2), and the single jump is at its top there,
    // which adds 10 and gives y = 12.
    runAt(gx::JumpTo::create(1.0f, gx::Vec2(30, 4), 10, 1), to, 0.5f);
    EXPECT_TRUE(isAt(to, 20, 12));
}

TEST_F(NodeActions, ScaleFormsAndScaleByMultiplies) {
    gx::Node* node = makeNode();
    node->setScale(3);
    // Z is set on its own so that the three axes start from the same 3 before the factor is
    // applied.
    node->setScaleZ(3);
    auto* by = gx::ScaleBy::create(1.0f, 2);
    runAt(by, node, 1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 6);
    EXPECT_FLOAT_EQ(node->getScaleY(), 6);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 6);
    // The reverse starts from the 6 reached above and divides by the same factor, which gives 3
    // again.
    runAt(by->reverse(), node, 1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 3);

    // Starts at 3 on each axis: halfway to 2 is 2.5, halfway to 4 is 3.5, and halfway to 1 is 2.
    runAt(gx::ScaleTo::create(1.0f, 2, 4), node, 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.5f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2); // two values: z goes to 1
}

TEST_F(NodeActions, BlinkShowsInTheSecondHalfOfEachSliceAndRestoresAtStop) {
    gx::Node* node = makeNode();
    auto* blink = gx::Blink::create(1.0f, 5);
    blink->startWithTarget(node);
    // Five blinks give slices of 0.2. Progress 0.25 lies 0.05 into the second slice, in its hidden
    // half, while 0.35 lies 0.15 into it and is shown.
    const std::pair<float, bool> samples[] = {{0.05f, false}, {0.15f, true},  {0.25f, false},
                                              {0.35f, true},  {0.85f, false}, {0.95f, true}};
    for (const auto& [t, visible] : samples) {
        blink->update(t);
        EXPECT_EQ(node->isVisible(), visible) << t;
    }
    // Leaves the node hidden in the middle of a slice, so that only stop can account for its being
    // visible afterwards.
    blink->update(0.05f);
    blink->stop();
    EXPECT_TRUE(node->isVisible());
}

TEST_F(NodeActions, ColourValuesTruncateAndWrap) {
    gx::Node* node = makeNode();
    node->setOpacity(0);
    runAt(gx::FadeTo::create(1.0f, 255), node, 0.5f);
    EXPECT_EQ(node->getOpacity(), 127); // 127.5 truncated

    node->setColor(gx::Color3B(255, 10, 0));
    auto* tint = gx::TintBy::create(1.0f, -300, 0, 3);
    // 255 - 300 = -45, and the low 8 bits of that are 256 - 45 = 211.
    runAt(tint, node, 1.0f);
    EXPECT_EQ(node->getColor().r, 211); // -45 keeps its low 8 bits
    // Computed from the colour at the start, not from the wrapped 211: 255 - 150 = 105.
    tint->update(0.5f);
    EXPECT_EQ(node->getColor().r, 105);
    EXPECT_EQ(node->getColor().b, 1); // 1.5 truncated

    node->setColor(gx::Color3B(0, 100, 200));
    auto* to = gx::TintTo::create(1.0f, gx::Color3B(255, 0, 0));
    runAt(to, node, 0.5f);
    EXPECT_EQ(node->getColor().r, 127);
    EXPECT_EQ(node->getColor().g, 50);
    EXPECT_EQ(node->getColor().b, 100);
    to->update(1.2f); // an eased overshoot wraps: 306 -> 50
    EXPECT_EQ(node->getColor().r, 50);
}

TEST_F(NodeActions, AReversedFadeReturnsToWhereItsPairStarted) {
    gx::Node* node = makeNode();
    node->setOpacity(180);
    // Holds the reverse beyond the inner pool, which would otherwise let go of it when the block
    // ends.
    gx::RefPtr<gx::FadeTo> back;
    {
        gx::ReleasePool inner{"fade out"};
        auto* out = gx::FadeOut::create(1.0f);
        runAt(out, node, 1.0f);
        EXPECT_EQ(node->getOpacity(), 0);
        // Taken after the fade out has started, because the opacity to return to, 180, is known
        // only from then on.
        back.reset(out->reverse());
    } // the fade out is gone from every list but the reverse's
    runAt(back.get(), node, 1.0f);
    EXPECT_EQ(node->getOpacity(), 180);
    // The static type is FadeTo, so typeid has to look at the object itself to show that the
    // reverse is a FadeIn.
    EXPECT_EQ(typeid(*back), typeid(gx::FadeIn));

    node->setOpacity(30);
    // A FadeIn that is nobody's reverse has no remembered opacity and goes to full 255.
    runAt(gx::FadeIn::create(1.0f), node, 1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
}

// Every node action's clone repeats it and its reverse undoes it, or there is none.
TEST_F(NodeActions, ReverseAndCloneRules) {
    struct Row {
        // Not just a label for failures: the end of the test searches it for "To" to decide
        // whether the reverse must restore the node.
        const char* name;
        std::function<gx::ActionInterval*()> make;
        bool reversible;
    };
    auto* points = gx::PointArray::create(3);
    for (gx::Vec2 p : {gx::Vec2(0, 0), gx::Vec2(10, 0), gx::Vec2(10, 10)})
        points->addControlPoint(p);
    const gx::BezierConfig config{{30, 10}, {0, 20}, {30, 20}};
    const Row rows[] = {
        {"RotateTo", [] { return gx::RotateTo::create(1, 45); }, false},
        {"RotateTo 3D", [] { return gx::RotateTo::create(1, gx::Vec3(10, 20, 30)); }, false},
        {"RotateBy", [] { return gx::RotateBy::create(1, 45, 10); }, true},
        {"RotateBy 3D", [] { return gx::RotateBy::create(1, gx::Vec3(10, 20, 30)); }, true},
        {"MoveTo", [] { return gx::MoveTo::create(1, gx::Vec2(7, 9)); }, false},
        {"MoveBy", [] { return gx::MoveBy::create(1, gx::Vec3(7, 9, 2)); }, true},
        {"SkewTo", [] { return gx::SkewTo::create(1, 10, 20); }, false},
        {"SkewBy", [] { return gx::SkewBy::create(1, 10, 20); }, true},
        {"JumpTo", [] { return gx::JumpTo::create(1, gx::Vec2(8, 4), 5, 2); }, false},
        {"JumpBy", [] { return gx::JumpBy::create(1, gx::Vec2(8, 4), 5, 2); }, true},
        {"BezierTo", [&] { return gx::BezierTo::create(1, config); }, false},
        {"BezierBy", [&] { return gx::BezierBy::create(1, config); }, true},
        {"ScaleTo", [] { return gx::ScaleTo::create(1, 2, 4); }, false},
        {"ScaleBy", [] { return gx::ScaleBy::create(1, 2, 4, 0.5f); }, true},
        {"FadeTo", [] { return gx::FadeTo::create(1, 100); }, false},
        {"TintTo", [] { return gx::TintTo::create(1, 1, 2, 3); }, false},
        {"TintBy", [] { return gx::TintBy::create(1, 10, -20, 30); }, true},
        {"CardinalSplineTo", [&] { return gx::CardinalSplineTo::create(1, points, 0.2f); }, true},
        {"CardinalSplineBy", [&] { return gx::CardinalSplineBy::create(1, points, 0.2f); }, true},
        {"CatmullRomTo", [&] { return gx::CatmullRomTo::create(1, points); }, true},
        {"CatmullRomBy", [&] { return gx::CatmullRomBy::create(1, points); }, true},
    };
    struct State {
        gx::Vec3 position, rotation;
        float skewX, skewY, scaleX, scaleY, scaleZ;
        gx::Color3B color;
        std::uint8_t opacity;
        bool operator==(const State& o) const {
            // A run and its reverse leave rounding errors in the floats, hence the tolerance.
            // Colour and opacity are whole bytes and must match exactly.
            auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
            return near(position.x, o.position.x) && near(position.y, o.position.y) &&
                   near(position.z, o.position.z) && near(rotation.x, o.rotation.x) &&
                   near(rotation.y, o.rotation.y) && near(rotation.z, o.rotation.z) && near(skewX, o.skewX) &&
                   near(skewY, o.skewY) && near(scaleX, o.scaleX) && near(scaleY, o.scaleY) &&
                   near(scaleZ, o.scaleZ) && color.r == o.color.r && color.g == o.color.g &&
                   color.b == o.color.b && opacity == o.opacity;
        }
    };
    // Values away from the usual defaults, so an action that ignores its start or multiplies a
    // scale shows up in the comparison.
    auto freshNode = [this] {
        gx::Node* node = makeNode();
        node->setPosition3D(gx::Vec3(3, 4, 5));
        node->setScale(1.5f);
        node->setColor(gx::Color3B(50, 60, 70));
        node->setOpacity(200);
        return node;
    };
    auto stateOf = [](const gx::Node* n) {
        return State{n->getPosition3D(), n->getRotation3D(), n->getSkewX(), n->getSkewY(),  n->getScaleX(),
                     n->getScaleY(),     n->getScaleZ(),     n->getColor(), n->getOpacity()};
    };
    auto runTo = [](gx::ActionInterval* action, gx::Node* node, float t) {
        action->startWithTarget(node);
        action->update(t);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gx::ActionInterval* action = row.make();
        ASSERT_NE(action, nullptr);
        gx::Node* original = freshNode();
        gx::Node* copied = freshNode();
        runTo(action, original, 0.6f);
        // Cloned after the action has already run on another node: none of that run may leak into
        // what the copy does on a fresh one.
        gx::ActionInterval* copy = action->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(typeid(*copy), typeid(*action));
        EXPECT_EQ(copy->getDuration(), action->getDuration());
        runTo(copy, copied, 0.6f);
        EXPECT_TRUE(stateOf(original) == stateOf(copied));

        auto* reversed = static_cast<gx::ActionInterval*>(action->reverse());
        if (!row.reversible) {
            EXPECT_EQ(reversed, nullptr);
            continue;
        }
        ASSERT_NE(reversed, nullptr);
        gx::Node* there = freshNode();
        // Starts the same action again on a new node, so it must take its start values afresh
        // before the reverse is run from its end.
        runTo(action, there, 1.0f);
        runTo(reversed, there, 1.0f);
        // The reverse of a spline "To" walks its absolute points backwards and ends at the first
        // of them, (0, 0), not at the node's old position (3, 4), so only the "By" rows must come
        // back.
        if (std::string(row.name).find("To") == std::string::npos) {
            EXPECT_TRUE(stateOf(there) == stateOf(freshNode()));
        }
    }
}
