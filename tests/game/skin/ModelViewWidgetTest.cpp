// The model view widget under injected touches: the trackball's sphere mapping, the turn a
// drag gives wherever the widget sits, no extra turn on release or after the finger left
// the widget, and reset.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/WidgetTestSupport.h"
#include "game/skin/ModelViewWidget.h"
#include "game/skin/Trackball.h"

namespace {

// The content node's turn about the vertical axis, degrees.
float turnAboutY(gx::Node* content) {
    const float* m = content->getNodeToParentTransform().m;
    // The matrix is column-major, so m[0] and m[2] are the x and z of the turned x axis. A turn by
    // t about y makes them cos t and -sin t, hence the minus sign. The result wraps at 180
    // degrees, so the turns tested must add up to less.
    return std::atan2(-m[2], m[0]) * 57.29578f;
}

::testing::AssertionResult isIdentity(const gx::Mat4& m) {
    for (int i = 0; i < 16; ++i)
        if (std::abs(m.m[i] - gx::Mat4::IDENTITY.m[i]) > 1e-5f)
            return ::testing::AssertionFailure() << "element " << i << " is " << m.m[i];
    return ::testing::AssertionSuccess();
}

class ModelViewWidgetTest : public uitest::HostedSceneTest {
protected:
    // The tests treat x and y as the widget's lower left corner. The scene keeps the widget alive,
    // and one frame runs before a test reads or touches it.
    ModelViewWidget* widgetAt(float x, float y) {
        ModelViewWidget* widget = ModelViewWidget::create();
        widget->setContentSize(gx::Size(200, 200));
        widget->setPosition(gx::Vec2(x, y));
        scene->addChild(widget);
        director->mainLoop(1.0f / 60);
        return widget;
    }
};

} // namespace

TEST(Trackball, MapsPointsOntoTheSphereOverTheArea) {
    const struct {
        int width, height, x, y;
        float px, py, pz;
    } cases[] = {
        {200, 200, 100, 100, 0, 0, 1},
        {200, 200, 200, 100, 1, 0, 0},
        {200, 200, 300, 100, 1, 0, 0},
        {200, 200, 150, 100, 0.5f, 0, 0.8660254f},
        {400, 200, 250, 100, 0.5f, 0, 0.8660254f},
        {400, 200, 200, 125, 0, 0.5f, 0.8660254f},
        {400, 200, 200, 0, 0, -1, 0},
        {400, 200, 400, 200, 0.70710677f, 0.70710677f, 0},
    };
    for (const auto& c : cases) {
        Trackball ball;
        ball.width = c.width;
        ball.height = c.height;
        // The factor is the short side over the long one, and offsets are measured in half sides
        // and divided by it. In 400 by 200 it is 0.5: 50 right of the centre is 0.25 of the half
        // width and becomes 0.5, and 25 up is 0.25 of the half height and also becomes 0.5. Points
        // that land beyond the unit circle are pulled back to the rim with z at 0.
        ball.radiusFactor = static_cast<float>(std::min(c.width, c.height)) / std::max(c.width, c.height);
        const gx::Vec3 p = ball.mapToSphere(c.x, c.y);
        EXPECT_NEAR(p.x, c.px, 1e-5f) << c.width << "x" << c.height << " (" << c.x << ", " << c.y << ")";
        EXPECT_NEAR(p.y, c.py, 1e-5f) << c.width << "x" << c.height << " (" << c.x << ", " << c.y << ")";
        EXPECT_NEAR(p.z, c.pz, 1e-5f) << c.width << "x" << c.height << " (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(ModelViewWidgetTest, DragTurnsTheContentTheSameWhereverTheWidgetSits) {
    for (const gx::Vec2 origin : {gx::Vec2(0, 0), gx::Vec2(300, 200)}) {
        ModelViewWidget* widget = widgetAt(origin.x, origin.y);
        EXPECT_TRUE(uitest::near(widget->getRotNode()->getPosition(), gx::Vec2(100, 100)));
        began(origin.x + 100, origin.y + 100);
        moved(origin.x + 150, origin.y + 100);
        // The press is at the sphere's front and the move ends 30 degrees round it, at (0.5, 0,
        // 0.866). The turn is 4 atan(tan(15) / 2) = 30.52 degrees, slightly more than the angle on
        // the sphere.
        EXPECT_NEAR(turnAboutY(widget->getRotNode()), 30.52f, 0.01f) << origin.x;
        // The release adds no turn.
        ended(origin.x + 150, origin.y + 100);
        EXPECT_NEAR(turnAboutY(widget->getRotNode()), 30.52f, 0.01f) << origin.x;
        // A tap neither.
        began(origin.x + 20, origin.y + 30);
        ended(origin.x + 20, origin.y + 30);
        EXPECT_NEAR(turnAboutY(widget->getRotNode()), 30.52f, 0.01f) << origin.x;
        // A second drag adds its own turn.
        began(origin.x + 100, origin.y + 100);
        moved(origin.x + 150, origin.y + 100);
        ended(origin.x + 150, origin.y + 100);
        EXPECT_NEAR(turnAboutY(widget->getRotNode()), 30.52f + 30.52f, 0.05f) << origin.x;

        widget->reset();
        // The comparison includes the translation elements, so the transform must hold no offset
        // either, although the node's position read (100, 100) at the start.
        EXPECT_TRUE(isIdentity(widget->getRotNode()->getNodeToParentTransform()));
        widget->removeFromParent();
    }
}

TEST_F(ModelViewWidgetTest, TurningStopsOnceTheFingerLeavesTheWidget) {
    ModelViewWidget* widget = widgetAt(0, 0);
    began(100, 100);
    moved(150, 100);
    // From 30 degrees on the sphere to its rim, outside the widget: 4 atan(tan(30) / 2) more.
    moved(250, 100);
    const float turned = turnAboutY(widget->getRotNode());
    // The move that crosses the edge still turns the content; the ones after it must not. The
    // value is kept so that the later checks compare with the turn actually reached.
    EXPECT_NEAR(turned, 30.52f + 64.43f, 0.05f);
    moved(260, 100);
    moved(270, 100);
    EXPECT_NEAR(turnAboutY(widget->getRotNode()), turned, 1e-4f);
    ended(270, 100);
    EXPECT_NEAR(turnAboutY(widget->getRotNode()), turned, 1e-4f);
}

TEST_F(ModelViewWidgetTest, TouchOutsideTheWidgetStartsNoDrag) {
    ModelViewWidget* widget = widgetAt(300, 200);
    // The widget covers x from 300 to 500 and y from 200 to 400, so this press misses it, and the
    // moves that follow belong to no drag.
    began(100, 100);
    moved(150, 100);
    ended(150, 100);
    EXPECT_TRUE(uitest::near(widget->getRotNode()->getPosition(), gx::Vec2(100, 100)));
    EXPECT_FALSE(widget->getTrackball().dragging);
}
