/*
 * Checks how a node turns its position, anchor, scale, rotation and skew into a matrix, and how
 * opacity and colour pass from parent to child. Nodes are built directly, with no scene, window or
 * renderer, so each expected value can be worked out by hand. Matrices are compared element by
 * element, or by sending a content point through them and looking at where it lands. Several tests
 * read a matrix, change the node and read again, so the order of setters and getters is part of
 * what they check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Node.h"
#include "base/RefPtr.h"

using gx::Mat4;
using gx::Node;
using gx::RefPtr;
using gx::Vec2;

namespace {

RefPtr<Node> makeNode() {
    return RefPtr<Node>::adopt(new Node());
}

::testing::AssertionResult matricesNear(const Mat4& a, const Mat4& b, float tolerance = 1e-4f) {
    // Stops at the first element out of tolerance, so a failure names one index even when several
    // elements differ.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.m[i] - b.m[i]) > tolerance)
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

// Treats the matrix as column-major: elements 12 and 13 hold the translation. The point is taken
// at z = 0 and the resulting z is dropped, so a turn about x shows up only as a shorter y.
Vec2 apply(const Mat4& m, Vec2 p) {
    return Vec2(m.m[0] * p.x + m.m[4] * p.y + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[13]);
}

} // namespace

TEST(NodeTransformTest, LocalTransformPlacesContentCorners) {
    // Each row: node settings, then where the content point (px, py) lands in the parent.
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*set)(Node&);
        Vec2 point;
        Vec2 expected;
    };
    // Position is (10, 20) and size 100 x 50 in every row. A centred anchor is the content point
    // (50, 25), so the origin lands at 10 - 50 = -40 and 20 - 25 = -5, while (50, 25) itself stays
    // on the position at any scale. Turning 60 degrees about x leaves cos 60 = 0.5 of y, hence
    // 20.5.
    const Case cases[] = {
        {"anchor centred", [](Node& n) { n.setAnchorPoint(Vec2(0.5f, 0.5f)); }, Vec2(0, 0), Vec2(-40, -5)},
        {"anchor ignored",
         [](Node& n) {
             n.setAnchorPoint(Vec2(0.5f, 0.5f));
             n.setIgnoreAnchorPointForPosition(true);
         },
         Vec2(0, 0), Vec2(10, 20)},
        {"scale about the anchor",
         [](Node& n) {
             n.setAnchorPoint(Vec2(0.5f, 0.5f));
             n.setScale(2.0f);
         },
         Vec2(50, 25), Vec2(10, 20)},
        {"rotation is clockwise", [](Node& n) { n.setRotation(90.0f); }, Vec2(1, 0), Vec2(10, 19)},
        {"skew x leans along x", [](Node& n) { n.setSkewX(45.0f); }, Vec2(0, 1), Vec2(11, 21)},
        {"skew y leans along y", [](Node& n) { n.setSkewY(45.0f); }, Vec2(1, 0), Vec2(11, 21)},
        {"scale x only", [](Node& n) { n.setScaleX(3.0f); }, Vec2(1, 1), Vec2(13, 21)},
        {"turned about x, y shortens", [](Node& n) { n.setRotation3D(gx::Vec3(60.0f, 0.0f, 0.0f)); },
         Vec2(0, 1), Vec2(10, 20.5f)},
        {"turned and back",
         [](Node& n) {
             // The matrix is read while turned, so going back to 0 has to replace a result that
             // was already worked out.
             n.setRotation(45.0f);
             (void)n.getNodeToParentTransform();
             n.setRotation(0.0f);
         },
         Vec2(1, 0), Vec2(11, 20)},
    };
    for (const Case& c : cases) {
        // A fresh node for each row keeps one row's settings out of the next.
        RefPtr<Node> node = makeNode();
        node->setContentSize(gx::Size(100, 50));
        node->setPosition(10, 20);
        c.set(*node);
        const Vec2 p = apply(node->getNodeToParentTransform(), c.point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.what;
    }
}

TEST(NodeTransformTest, RotationFormsAgree) {
    RefPtr<Node> plain = makeNode();
    plain->setRotation(30.0f);
    RefPtr<Node> skewed = makeNode();
    skewed->setRotationSkewX(30.0f);
    skewed->setRotationSkewY(30.0f);
    EXPECT_TRUE(matricesNear(plain->getNodeToParentTransform(), skewed->getNodeToParentTransform()));

    RefPtr<Node> shear = makeNode();
    shear->setRotationSkewX(30.0f);
    EXPECT_EQ(shear->getRotationQuat().z, 0.0f);
    // One axis turns, the other stays: a shear, not a rotation.
    const Mat4& m = shear->getNodeToParentTransform();
    EXPECT_NEAR(m.m[0], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[1], 0.0f, 1e-5f);
    // The y axis alone turns clockwise by 30 degrees, to (sin 30, cos 30) = (0.5, 0.866), while
    // the x axis stays at (1, 0).
    EXPECT_NEAR(m.m[4], 0.5f, 1e-5f);
    EXPECT_NEAR(m.m[5], 0.8660254f, 1e-5f);
}

TEST(NodeTransformTest, QuaternionRoundTrip) {
    RefPtr<Node> node = makeNode();
    // A quaternion holds half the angle, so pi / 4 stands for 90 degrees. That turn is
    // anticlockwise about z and getRotation counts clockwise, hence -90.
    const float half = 3.14159265f / 4.0f;
    node->setRotationQuat(gx::Quaternion(0.0f, 0.0f, std::sin(half), std::cos(half)));
    EXPECT_NEAR(node->getRotation(), -90.0f, 1e-3f);

    RefPtr<Node> angles = makeNode();
    angles->setRotation3D(gx::Vec3(20.0f, -35.0f, 50.0f));
    RefPtr<Node> fromQuat = makeNode();
    fromQuat->setRotationQuat(angles->getRotationQuat());
    const gx::Vec3 back = fromQuat->getRotation3D();
    EXPECT_NEAR(back.x, 20.0f, 1e-2f);
    EXPECT_NEAR(back.y, -35.0f, 1e-2f);
    EXPECT_NEAR(back.z, 50.0f, 1e-2f);
    EXPECT_TRUE(matricesNear(angles->getNodeToParentTransform(), fromQuat->getNodeToParentTransform()));
}

TEST(NodeTransformTest, SetTransformAndAdditionalTransformAndRestore) {
    RefPtr<Node> node = makeNode();
    node->setPosition(5, 6);
    // Kept as a copy, not a reference, because it is compared again after the node's matrix has
    // changed.
    const Mat4 original = node->getNodeToParentTransform();

    Mat4 given;
    Mat4::createScale(2, 3, 1, &given);
    node->setNodeToParentTransform(given);
    EXPECT_TRUE(matricesNear(node->getNodeToParentTransform(), given));
    EXPECT_TRUE(matricesNear(node->getParentToNodeTransform(), given.getInversed()));
    // The given matrix has no translation, so 7 in element 13 shows that a property set later
    // counts again. Going back to y = 6 afterwards lets the last check compare with the original.
    node->setPosition(5, 7);
    EXPECT_NEAR(node->getNodeToParentTransform().m[13], 7.0f, 1e-6f);
    node->setPosition(5, 6);

    Mat4 extra;
    Mat4::createTranslation(100, 0, 0, &extra);
    node->setAdditionalTransform(&extra);
    // Position 5 plus the extra 100.
    EXPECT_NEAR(node->getNodeToParentTransform().m[12], 105.0f, 1e-4f);
    node->setAdditionalTransform(nullptr);
    EXPECT_TRUE(matricesNear(node->getNodeToParentTransform(), original));
}

TEST(NodeTransformTest, SpaceConversionsFollowTheChain) {
    RefPtr<Node> parent = makeNode();
    parent->setPosition(100, 0);
    parent->setScale(2.0f);
    RefPtr<Node> child = makeNode();
    child->setPosition(10, 10);
    child->setContentSize(gx::Size(4, 4));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->addChild(child.get());

    // The anchor sits 2 points inside the child, so its origin is at 10 - 2 = 8 in the parent and
    // at 8 * 2 + 100 = 116, 8 * 2 = 16 in the world.
    const Vec2 world = child->convertToWorldSpace(Vec2(0, 0));
    EXPECT_NEAR(world.x, 116.0f, 1e-4f);
    EXPECT_NEAR(world.y, 16.0f, 1e-4f);
    const Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0.0f, 1e-4f);
    EXPECT_NEAR(back.y, 0.0f, 1e-4f);
    // Measured from the anchor, the same point is the child's position: 10 * 2 + 100 = 120.
    const Vec2 centre = child->convertToWorldSpaceAR(Vec2(0, 0));
    EXPECT_NEAR(centre.x, 120.0f, 1e-4f);

    // The box is in the parent's space, so the parent's scale of 2 does not widen it.
    const gx::Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 8.0f, 1e-4f);
    EXPECT_NEAR(box.size.width, 4.0f, 1e-4f);
}

TEST(NodeTransformTest, CascadeOpacityAndColour) {
    // Each row: parent opacity, child opacity, cascading on the parent, child's displayed opacity.
    struct OpacityCase {
        std::uint8_t parent, child;
        bool cascade;
        std::uint8_t displayed;
    };
    const OpacityCase opacities[] = {
        {128, 255, true, 128},
        {100, 100, true, 39}, // 100 * 100 / 255, truncated
        {100, 100, false, 100},
        {0, 200, true, 0},
    };
    for (const OpacityCase& c : opacities) {
        RefPtr<Node> parent = makeNode();
        RefPtr<Node> child = makeNode();
        parent->addChild(child.get());
        parent->setCascadeOpacityEnabled(c.cascade);
        // The child's value is set first, so the parent's setter has to pass its own down.
        child->setOpacity(c.child);
        parent->setOpacity(c.parent);
        EXPECT_EQ(child->getDisplayedOpacity(), c.displayed) << int(c.parent) << " " << int(c.child);
    }

    RefPtr<Node> parent = makeNode();
    RefPtr<Node> child = makeNode();
    RefPtr<Node> grandchild = makeNode();
    parent->addChild(child.get());
    child->addChild(grandchild.get());
    parent->setCascadeColorEnabled(true);
    child->setCascadeColorEnabled(true);
    parent->setColor(gx::Color3B(200, 100, 0));
    // Here the child is set after the parent, so its setter has to take in the parent's colour.
    // The grandchild never gets a colour of its own, and its values come down through the child.
    child->setColor(gx::Color3B(128, 255, 255));
    EXPECT_EQ(child->getDisplayedColor().r, 100); // 128 * 200 / 255
    EXPECT_EQ(child->getDisplayedColor().g, 100);
    EXPECT_EQ(grandchild->getDisplayedColor().r, 100);
    EXPECT_EQ(grandchild->getDisplayedColor().b, 0);

    // Turning cascading off resets the children but not the node itself.
    parent->setCascadeColorEnabled(false);
    // The child is back to its own red of 128.
    EXPECT_EQ(child->getDisplayedColor().r, 128);
    EXPECT_EQ(parent->getDisplayedColor().r, 200);
}
