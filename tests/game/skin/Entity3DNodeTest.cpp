// Entity nodes: screen headings to model angles, timed turns the short way round, the
// tilted transform; the container's depth order by screen height.
#include <cmath>

#include <gtest/gtest.h>

#include "base/RefPtr.h"
#include "game/skin/Entity3DContainer.h"
#include "game/skin/Entity3DNode.h"
#include "math/Mat4.h"

TEST(Entity3DNode, ScreenHeadingsBecomeModelAngles) {
    // The tangent of the model angle is about 0.574 times that of the heading, close to the sine
    // of the 35 degree tilt. Heading 200 lies 20 past 180: tan 20 is 0.364, times 0.574 gives
    // 0.209, whose arctangent is 11.80, hence 191.80. Multiples of 90 stay as they are. Headings
    // outside one turn wrap first, so 405 gives the same as 45, and results run from -90 up to
    // 270, which is why -135 comes out as 209.86.
    const struct {
        float heading;
        float model;
    } cases[] = {{45, 29.86f},   {135, 150.14f},  {90, 90},       {-90, -90},
                 {-45, -29.86f}, {-135, 209.86f}, {200, 191.80f}, {0, 0},
                 {405, 29.86f},  {-405, -29.86f}, {180, 180},     {-200, 168.20f}};
    for (const auto& c : cases) {
        gx::RefPtr<gx::Entity3DNode> node(gx::Entity3DNode::create());
        EXPECT_EQ(node->setRotation(c.heading, 0.0f), 0.0f);
        EXPECT_NEAR(node->getRotation(), c.model, 0.01f) << "heading " << c.heading;
    }
}

TEST(Entity3DNode, TimedTurnTakesTheShortWayAndEndsOnTheHeading) {
    gx::RefPtr<gx::Entity3DNode> node(gx::Entity3DNode::create());
    // The one-argument call sets the model angle as given, without the heading conversion. The
    // turn to 200 therefore covers 191.80 - 170 = 21.80 degrees, and over 0.5 s that is a rate of
    // 43.60 per second.
    node->setRotation(170.0f);
    const float rate = node->setRotation(200.0f, 0.5f);
    EXPECT_NEAR(rate, 43.60f, 0.01f);
    EXPECT_NEAR(node->getRemainingTurn(), 21.80f, 0.01f);

    node->update(0.4f);
    EXPECT_NEAR(node->getRotation(), 170.0f + 0.4f * rate, 1e-3f);
    // This step would overshoot: the turn ends on the heading and stops.
    node->update(0.4f);
    EXPECT_NEAR(node->getRotation(), 191.80f, 0.01f);
    EXPECT_NEAR(node->getRotation(), gx::Entity3DNode::modelHeading(200.0f), 1e-4f);
    EXPECT_EQ(node->getTurnRate(), 0.0f);
    // With the rate at zero, further updates must leave the angle alone.
    node->update(0.4f);
    EXPECT_NEAR(node->getRotation(), 191.80f, 0.01f);

    // From -170 to heading 170 (174.22) is 15.78 degrees backwards, not 344 forwards.
    node->setRotation(-170.0f);
    EXPECT_NEAR(node->setRotation(170.0f, 1.0f), -15.78f, 0.01f);
    // An immediate heading stops the turn in progress.
    node->setRotation(90.0f, 0.0f);
    node->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.0f);
}

TEST(Entity3DNode, TransformTurnsByHeadingThenTiltsAboutTheAnchor) {
    gx::RefPtr<gx::Entity3DNode> node(gx::Entity3DNode::create());
    node->setContentSize(gx::Size(100, 60));
    node->setAnchorPoint(gx::Vec2(0.5f, 0.5f));
    node->setPosition(gx::Vec2(200, 300));
    node->setRotation(90.0f, 0.0f);
    const gx::Mat4& m = node->getNodeToParentTransform();

    gx::Vec3 anchor;
    m.transformPoint(gx::Vec3(50, 30, 0), &anchor);
    EXPECT_NEAR(anchor.x, 200.0f, 1e-3f);
    EXPECT_NEAR(anchor.y, 300.0f, 1e-3f);
    EXPECT_NEAR(anchor.z, 0.0f, 1e-3f);
    // x turns to -z about the vertical axis, then the tilt of 35 degrees raises it.
    gx::Vec3 x;
    // The order shows here: tilting first would leave x unchanged, and the heading would then give
    // it no height at all. Heading 90 is also model angle 90, so the conversion does not blur the
    // numbers.
    m.transformVector(gx::Vec3(1, 0, 0), &x);
    EXPECT_NEAR(x.x, 0.0f, 1e-5f);
    EXPECT_NEAR(x.y, std::sin(0.61084723f), 1e-5f);
    EXPECT_NEAR(x.z, -std::cos(0.61084723f), 1e-5f);
}

TEST(Entity3DContainer, ChildrenOrderAndDepthFollowScreenHeight) {
    gx::RefPtr<gx::Entity3DContainer> container(gx::Entity3DContainer::create());
    gx::Node* high = gx::Node::create();
    gx::Node* low = gx::Node::create();
    gx::Node* middle = gx::Node::create();
    high->setPosition(gx::Vec2(0, 100));
    low->setPosition(gx::Vec2(0, -0.5f));
    middle->setPosition(gx::Vec2(0, 50));
    container->addChild(low);
    container->addChild(high);
    container->addChild(middle);

    container->sortAllChildren();
    // Depth is about -1.4268 times the height. The local order is that depth cut towards zero:
    // -142.68 gives -142, 50 gives -71.34 and so -71, and -0.5 gives 0.71 and so 0.
    EXPECT_NEAR(high->getPositionZ(), -142.68292f, 1e-4f);
    EXPECT_EQ(high->getLocalZOrder(), -142);
    EXPECT_EQ(low->getLocalZOrder(), 0);
    EXPECT_EQ(middle->getLocalZOrder(), -71);
    const auto& children = container->getChildren();
    ASSERT_EQ(children.size(), 3u);
    // The children were added low, high, middle, so this order comes from the sort: the highest on
    // screen is first and the lowest last.
    EXPECT_EQ(children.at(0), high);
    EXPECT_EQ(children.at(1), middle);
    EXPECT_EQ(children.at(2), low);
}
