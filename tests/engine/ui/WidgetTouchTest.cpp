/*
 * Sends touches to probe widgets in a hosted scene and checks which ones hit, which phases are
 * logged and how the widget looks meanwhile. A test places a widget with probe(), sends began,
 * moved, ended and cancelled one by one or a whole tap, then compares take() with the phases
 * expected. take() also empties the log, so a comparison covers just what came since the one
 * before. Touch points are screen points; through the default camera they equal scene points, and
 * the second-camera test is there to tell the two apart.
 */
#include <cmath>

#include "3d/Camera.h"
#include "event/EventListenerTouch.h"
#include "event/Touch.h"
#include "ui/Layout.h"
#include "WidgetTestSupport.h"

using gx::Vec2;
using gx::ui::Layout;
using uitest::HostedSceneTest;
using uitest::Phases;
using uitest::ProbeWidget;
using Widget = gx::ui::Widget;

namespace {

// One row of the hit table. The point may be negative or lie past the size, because a factor above
// 1 reaches beyond the content.
struct HitCase {
    float width, height;
    // Scales the hit area about the content's centre: a factor of 2 on a width of 100 gives 200,
    // from 50 - 100 = -50 to 50 + 100 = 150.
    Vec2 factor;
    Vec2 local; // from the content's bottom-left corner
    bool hits;
};

} // namespace

TEST_F(HostedSceneTest, HitAreaFollowsTheSizeAndTheHitFactor) {
    ProbeWidget* widget = probe(scene, 100, 40, 480, 320, "w");
    // Where the area is not empty, the points lie one unit inside or outside an edge, so no row
    // depends on whether the edge itself counts. The last six rows all tap the widget's centre,
    // (480, 320), so only the factor or the empty size can make them miss.
    const HitCase cases[] = {
        {100, 40, {1, 1}, {1, 1}, true},
        {100, 40, {1, 1}, {99, 39}, true},
        {100, 40, {1, 1}, {-1, 20}, false},
        {100, 40, {1, 1}, {101, 20}, false},
        {100, 40, {1, 1}, {50, 41}, false},
        // (2, 2): from (-50, -20) to (150, 60).
        {100, 40, {2, 2}, {-49, -19}, true},
        {100, 40, {2, 2}, {149, 59}, true},
        {100, 40, {2, 2}, {-51, 20}, false},
        {100, 40, {2, 2}, {50, 61}, false},
        // (0.5, 0.5): the central quarter, from (25, 10) to (75, 30).
        {100, 40, {0.5f, 0.5f}, {26, 11}, true},
        {100, 40, {0.5f, 0.5f}, {74, 29}, true},
        {100, 40, {0.5f, 0.5f}, {24, 20}, false},
        {100, 40, {0.5f, 0.5f}, {50, 31}, false},
        // A factor of 0 or below never hits, nor does an empty widget.
        {100, 40, {0, 1}, {50, 20}, false},
        {100, 40, {1, 0}, {50, 20}, false},
        {100, 40, {-1, -1}, {50, 20}, false},
        {100, 40, {-2, 2}, {50, 20}, false},
        {0, 40, {1, 1}, {0, 20}, false},
        {100, 0, {2, 2}, {50, 0}, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " factor " << c.factor.x << ","
                                        << c.factor.y << " at " << c.local.x << "," << c.local.y);
        // One widget serves all rows, so size and factor are both set anew before each tap.
        widget->setContentSize(gx::Size(c.width, c.height));
        widget->setHitFactor(c.factor);
        // The widget is placed by its centre, so its corner moves with the size. For 100 x 40 the
        // corner is (430, 300), and the local point (-49, -19) is touched at (381, 281).
        const Vec2 corner(480 - c.width / 2, 320 - c.height / 2);
        tap(corner.x + c.local.x, corner.y + c.local.y);
        // A miss must leave the log empty, not hold a began followed by a cancel.
        EXPECT_EQ(take(), c.hits ? Phases({"w began", "w ended", "w click"}) : Phases());
    }
}

TEST_F(HostedSceneTest, OneArgumentHitTestUsesTheCameraVisitingNow) {
    ProbeWidget* widget = probe(scene, 100, 40, 480, 320, "w");
    EXPECT_FALSE(widget->hitTest(Vec2(480, 320))) << "no camera visits outside touch dispatch";
    // Both start with the wrong answer, so the checks at the end also fail if the listener never
    // runs.
    bool inside = false;
    bool beside = true;
    widget->addTouchEventListener([&](gx::Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::BEGAN) {
            inside = widget->hitTest(Vec2(480, 320));
            // The widget ends at x = 530, so this point misses even though the finger itself is on
            // the widget.
            beside = widget->hitTest(Vec2(600, 320));
        }
    });
    tap(480, 320);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(beside);
}

TEST_F(HostedSceneTest, PhasesFollowTheFingerInAndOut) {
    // The widget spans x 430 to 530 and y 300 to 340: (500, 330) and (470, 310) are inside, (700,
    // 320) and (700, 400) are not.
    ProbeWidget* widget = probe(scene, 100, 40, 480, 320, "w");
    EXPECT_EQ(widget->look, "normal");

    began(480, 320);
    EXPECT_EQ(widget->look, "pressed");
    moved(500, 330);
    ended(500, 330);
    EXPECT_EQ(take(), Phases({"w began", "w moved", "w ended", "w click"}));
    EXPECT_EQ(widget->look, "normal");
    // The positions can still be read once the touch is over, each from its own phase.
    EXPECT_TRUE(uitest::near(widget->getTouchBeganPosition(), Vec2(480, 320), 1e-2f));
    EXPECT_TRUE(uitest::near(widget->getTouchMovePosition(), Vec2(500, 330), 1e-2f));
    EXPECT_TRUE(uitest::near(widget->getTouchEndPosition(), Vec2(500, 330), 1e-2f));

    // Out and ended there: a cancel without click.
    began(480, 320);
    // Leaving drops the pressed look at once but is reported as a plain move; the cancel waits
    // until the touch ends.
    moved(700, 320);
    EXPECT_EQ(widget->look, "normal");
    moved(700, 400);
    ended(700, 400);
    EXPECT_EQ(take(), Phases({"w began", "w moved", "w moved", "w cancelled"}));

    // Out and back in before the end.
    began(480, 320);
    moved(700, 320);
    // Coming back restores the pressed look, and the state after the last move decides between
    // click and cancel.
    moved(470, 310);
    EXPECT_EQ(widget->look, "pressed");
    ended(470, 310);
    EXPECT_EQ(take(), Phases({"w began", "w moved", "w moved", "w ended", "w click"}));

    // The end position is not tested: without a move, the touch clicks wherever it ends.
    began(480, 320);
    ended(800, 600);
    EXPECT_EQ(take(), Phases({"w began", "w ended", "w click"}));

    // A cancelled touch gives no click even with the finger still on the widget, and the look goes
    // back to normal.
    began(480, 320);
    cancelled(480, 320);
    EXPECT_EQ(take(), Phases({"w began", "w cancelled"}));
    EXPECT_EQ(widget->look, "normal");
}

TEST_F(HostedSceneTest, DisabledOrInvisibleAncestorsTakeTheTouchAway) {
    enum class Block {
        DisabledParentWidget,
        DisabledWidgetAbovePlainNodes,
        InvisiblePlainNode,
        InvisibleWidget
    };
    for (Block block : {Block::DisabledParentWidget, Block::DisabledWidgetAbovePlainNodes,
                        Block::InvisiblePlainNode, Block::InvisibleWidget}) {
        SCOPED_TRACE(static_cast<int>(block));
        Widget* outer = Widget::create();
        // With zero anchor and position, the coordinates inside outer equal the scene's, so the
        // widget below it still sits at (480, 320).
        outer->setAnchorPoint(Vec2());
        scene->addChild(outer);
        gx::Node* first = gx::Node::create();
        gx::Node* second = gx::Node::create();
        outer->addChild(first);
        first->addChild(second);
        ProbeWidget* widget = probe(second, 100, 40, 480, 320, "w");

        // A tap that hits comes first, which shows that the silence after the switch is due to the
        // block and not to the placing.
        tap(480, 320);
        EXPECT_EQ(take(), Phases({"w began", "w ended", "w click"}));
        switch (block) {
        case Block::DisabledParentWidget: {
            // Moved right under a disabled widget.
            Widget* parent = Widget::create();
            parent->setAnchorPoint(Vec2());
            parent->setEnabled(false);
            // The old parent may hold the last reference, so the widget is retained until the new
            // parent has taken it.
            widget->retain();
            widget->removeFromParent();
            parent->addChild(widget);
            widget->release();
            second->addChild(parent);
            break;
        }
        // Two plain nodes stand between outer and the widget, so the search for a disabled
        // ancestor has to go on past nodes that are not widgets.
        case Block::DisabledWidgetAbovePlainNodes:
            outer->setEnabled(false);
            break;
        case Block::InvisiblePlainNode:
            first->setVisible(false);
            break;
        case Block::InvisibleWidget:
            outer->setVisible(false);
            break;
        }
        tap(480, 320);
        EXPECT_EQ(take(), Phases());
        // Takes the whole tree of this pass away, so the next pass taps its own widget alone.
        outer->removeFromParent();
    }

    // The widget's own state.
    ProbeWidget* widget = probe(scene, 100, 40, 480, 320, "w");
    widget->setEnabled(false);
    EXPECT_EQ(widget->look, "disabled");
    tap(480, 320);
    // Enabled again, so that in the second tap only the touch setting can hold the widget back.
    // The one take() below covers both taps.
    widget->setEnabled(true);
    widget->setTouchEnabled(false);
    tap(480, 320);
    EXPECT_EQ(take(), Phases());
}

TEST_F(HostedSceneTest, AncestorWidgetsSeeThePhasesOfTheirChildsTouch) {
    ProbeWidget* grandparent = ProbeWidget::create();
    grandparent->setName("grandparent");
    scene->addChild(grandparent);
    ProbeWidget* parent = ProbeWidget::create();
    parent->setName("parent");
    grandparent->addChild(parent);
    ProbeWidget* child = probe(parent, 100, 40, 480, 320, "child");

    began(480, 320);
    moved(490, 320);
    ended(490, 320);
    // Three entries, although the child logs a click as well: the click is not handed up to the
    // ancestors.
    const Phases seen = {"began child", "moved child", "ended child"};
    EXPECT_EQ(parent->intercepted, seen);
    EXPECT_EQ(grandparent->intercepted, seen);
    began(480, 320);
    cancelled(480, 320);
    EXPECT_EQ(parent->intercepted.back(), "cancelled child");
    EXPECT_EQ(parent->hitCamera(), nullptr) << "an ancestor only borrows the camera during the call";
    EXPECT_EQ(take(), Phases({"child began", "child moved", "child ended", "child click", "child began",
                              "child cancelled"}));

    // The lists still hold the two touches above and must be emptied before a check for silence
    // means anything.
    parent->intercepted.clear();
    grandparent->intercepted.clear();
    // Switched off at the child, this silences the grandparent too, not only the direct parent.
    child->setPropagateTouchEvents(false);
    tap(480, 320);
    EXPECT_TRUE(parent->intercepted.empty());
    EXPECT_TRUE(grandparent->intercepted.empty());
}

TEST_F(HostedSceneTest, WidgetSeenOnlyBySecondCameraIsHitThroughItsUnprojection) {
    // A perspective camera twice as far away as the default one, looking at (200, 320): the
    // plane z = 0 shows at half size, so scene point (200 + dx, 320 + dy) is on screen at
    // (480 + dx / 2, 320 + dy / 2).
    const float distance = 2.0f * 320.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    // At this distance, about 1108.5, a 60 degree view takes in 1280 units of the plane's height
    // on a screen 640 high, hence the half size. The plane lies well between the near and far
    // limits of 10 and 5000.
    gx::Camera* camera = gx::Camera::createPerspective(60, 960.0f / 640.0f, 10, 5000);
    camera->setCameraFlag(2);
    camera->setPosition3D(gx::Vec3(200, 320, distance));
    camera->lookAt(gx::Vec3(200, 320, 0));
    scene->addChild(camera);
    ProbeWidget* widget = probe(scene, 100, 40, 300, 320, "w");
    // The mask matches the flag of the second camera, so that one sees the widget and the default
    // one does not.
    widget->setCameraMask(2);
    director->mainLoop(1.0f / 60);

    // Where the default camera would show it, nothing.
    tap(300, 320);
    EXPECT_EQ(take(), Phases());

    // Seen through the second camera: the widget spans screen x 505 to 555.
    began(530, 320);
    // The touch keeps the camera it was hit through, and the moves below are tested with that one.
    EXPECT_EQ(widget->hitCamera(), camera);
    EXPECT_TRUE(widget->isHighlighted());
    // Inside on screen through the second camera, outside through the default one.
    moved(540, 324);
    // Screen point (540, 324) goes back to scene point (320, 328), within the widget's x 250 to
    // 350 and y 300 to 340.
    EXPECT_TRUE(widget->isHighlighted());
    // Inside the widget's scene rectangle, but off it through the kept camera.
    moved(300, 320);
    // Through the kept camera, screen x 300 is scene x 200 - 360 = -160, far to the left of the
    // widget.
    EXPECT_FALSE(widget->isHighlighted());
    // This is scene point (280, 312), inside again, so the touch ends in a click.
    moved(520, 316);
    ended(520, 316);
    EXPECT_EQ(take(), Phases({"w began", "w moved", "w moved", "w moved", "w ended", "w click"}));
}

TEST_F(HostedSceneTest, ClippingLayoutsAboveBoundTheHitArea) {
    // The outer layout covers x 400 to 600, the inner x 450 to 650, the widget x 400 to 700.
    // Centred anchors; a plain node between the two layouts does not break the walk.
    Layout* outer = Layout::create();
    outer->setContentSize(gx::Size(200, 200));
    outer->setAnchorPoint(Vec2(0.5f, 0.5f));
    outer->setPosition(Vec2(500, 320));
    scene->addChild(outer);
    gx::Node* plain = gx::Node::create();
    outer->addChild(plain);
    Layout* inner = Layout::create();
    inner->setContentSize(gx::Size(200, 200));
    inner->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Positions count from the parent's corner. The outer corner is (400, 220), so the inner
    // centre is at (550, 320) and its corner at (450, 220); the widget at (100, 100) in there is
    // centred on (550, 320) too.
    inner->setPosition(Vec2(150, 100));
    plain->addChild(inner);
    ProbeWidget* widget = probe(inner, 300, 40, 100, 100, "w");

    // Every x lies within the widget's own 400 to 700, so a miss can come only from a layout that
    // clips.
    struct Case {
        float x;
        bool outerClips, innerClips, hits;
    };
    const Case cases[] = {
        {500, true, true, true},   // inside both
        {420, true, true, false},  // outside the inner layout
        {620, true, true, false},  // outside the outer layout
        {420, true, false, true},  // the inner layout does not clip
        {620, false, true, true},  // the outer layout does not clip
        {660, false, true, false}, // outside the inner one still
        {410, false, false, true}, // no clipping at all
        {670, true, false, false}, // outside the outer one still
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " outer " << c.outerClips << " inner " << c.innerClips);
        outer->setClippingEnabled(c.outerClips);
        inner->setClippingEnabled(c.innerClips);
        // Both kinds of clipping bound the touch alike.
        outer->setClippingType(c.x < 500 ? Layout::ClippingType::SCISSOR : Layout::ClippingType::STENCIL);
        tap(c.x, 320);
        EXPECT_EQ(take(), c.hits ? Phases({"w began", "w ended", "w click"}) : Phases());
        // Tells whether a layout above clips at all, not whether it stopped this touch: it holds
        // for the hit at 500 as for the miss at 420.
        EXPECT_EQ(widget->affectedByClipping(), c.outerClips || c.innerClips);
    }
}

TEST_F(HostedSceneTest, SwallowingIsTheListenersAndOnlyWhileTouchIsOn) {
    // Counts the touches that get past the widget.
    int below = 0;
    auto* listener = gx::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](gx::Touch*, gx::Event*) {
        ++below;
        // The touch is not claimed, so the listener hears only its beginning and each tap counts
        // once at most.
        return false;
    };
    // A fixed priority above 0 comes after the listeners of the scene graph, so the widget gets
    // the touch first.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    ProbeWidget* widget = ProbeWidget::create();
    widget->setContentSize(gx::Size(100, 40));
    widget->setPosition(Vec2(480, 320));
    scene->addChild(widget);
    widget->setSwallowTouches(false);
    EXPECT_FALSE(widget->isSwallowTouches());
    // Turning touch on starts with swallowing on, so whoever wants touches to go through has to
    // say so after this call.
    widget->setTouchEnabled(true);
    EXPECT_TRUE(widget->isSwallowTouches()) << "the setting before touch was on is not kept";
    tap(480, 320);
    EXPECT_EQ(below, 0);
    tap(700, 320);
    EXPECT_EQ(below, 1) << "a touch beside the widget goes on";

    // Set while touch is on, the choice holds: the tap on the widget now reaches the listener as
    // well.
    widget->setSwallowTouches(false);
    EXPECT_FALSE(widget->isSwallowTouches());
    tap(480, 320);
    EXPECT_EQ(below, 2);
}

TEST_F(HostedSceneTest, CallbacksMayRemoveTheirOwnWidget) {
    // Each widget is held only by its parent; the callbacks take it out of the scene.
    ProbeWidget* first = probe(scene, 100, 40, 200, 320, "first");
    // The removal happens in the ended phase, before the click is due, so the rest of the touch
    // handling works on a widget that has already left the scene.
    first->addTouchEventListener([first](gx::Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::ENDED)
            first->removeFromParent();
    });
    ProbeWidget* second = probe(scene, 100, 40, 480, 320, "second");
    second->addClickEventListener([second](gx::Ref*) { second->removeFromParent(); });
    ProbeWidget* third = probe(scene, 100, 40, 700, 320, "third");
    third->addWidgetEventCallback([third](gx::Ref*, int) { third->removeFromParent(); });
    // A callback that replaces itself while it runs.
    ProbeWidget* fourth = probe(scene, 100, 40, 480, 500, "fourth");
    int replaced = 0;
    // The counter is raised after the callback has been replaced, so the running function and its
    // captures must outlive their own replacement.
    fourth->addClickEventListener([fourth, &replaced](gx::Ref*) {
        fourth->addClickEventListener([&replaced](gx::Ref*) { replaced += 10; });
        ++replaced;
    });
    // Drops the references left from creation. Without this the pool would keep the widgets alive,
    // and removal inside a callback would not put their lifetime to the test.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();

    tap(200, 320);
    tap(480, 320);
    third->sendWidgetEvent(1);
    // Looked up by name, since the pointers may no longer lead to living widgets.
    for (const char* name : {"first", "second", "third"})
        EXPECT_EQ(scene->getChildByName(name), nullptr) << name;
    tap(480, 500);
    tap(480, 500);
    // The first tap runs the old callback and adds 1, the second runs the new one and adds 10.
    // Were the new one also run within the first tap, the sum would be 21.
    EXPECT_EQ(replaced, 11);
}
