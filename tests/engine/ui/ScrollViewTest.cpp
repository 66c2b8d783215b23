/*
 * Drives a hosted scroll view with simulated touches and hand-stepped frames, then checks where
 * its inner container ends up and which events it reported. The fixture owns a fake millisecond
 * clock that the widgets read, and stepping a frame advances both that clock and the director.
 * Touch speed therefore depends on how far a test moves the clock between moves, while automatic
 * scrolls progress with the frame time. Events from the views made by the fixture collect as names
 * in one list, which a test empties before the part it wants to judge. Vertical positions are
 * negative: the container's y is view height minus container height at the top and 0 at the
 * bottom.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/ObjectFactory.h"
#include "base/RefPtr.h"
#include "engine/ui/WidgetTestSupport.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/WidgetClock.h"

using gx::Size;
using gx::Vec2;
using gx::ui::ScrollView;
using Direction = gx::ui::ScrollView::ScrollDirection;
using Events = std::vector<std::string>;

namespace {

// Turns an event into the word used in the expected lists, so that a failed comparison prints
// readable names.
const char* eventName(ScrollView::EventType type) {
    // The order must match the numeric order of EventType, because the enum value is the index.
    // There is no bounds check, so an event type added to the enum needs an entry here as well.
    static const char* const names[] = {
        "to top",       "to bottom",     "to left", "to right", "scrolling", "bounced top", "bounced bottom",
        "bounced left", "bounced right", "moved",   "began",    "ended",     "finished"};
    return names[static_cast<int>(type)];
}

// Ease-out curve 1 + (t - 1)^5 over normalised time: fast at first, flat at the end. For example t
// = 0.5 gives 1 - 0.03125 = 0.96875. Times past 1 are clamped, so the result stays at 1 once the
// scroll is over.
float quintic(float t) {
    return 1.0f + std::pow(std::min(t, 1.0f) - 1.0f, 5.0f);
}

// A 400 x 400 view with its bottom-left corner at (280, 120) of the scene, whose inner
// container starts at its top; the widgets' clock is the test's.
class ScrollViewTest : public uitest::HostedSceneTest {
protected:
    // The base set-up runs first, then the widget clock is redirected to clockMs. The lambda reads
    // the member at the time of the call, so a test changes the time just by adding to clockMs.
    void SetUp() override {
        HostedSceneTest::SetUp();
        gx::ui::WidgetClock::setSource([this] { return clockMs; });
    }
    // The clock source captures this fixture, so it has to be taken away before the fixture is
    // destroyed.
    void TearDown() override {
        gx::ui::WidgetClock::setSource(nullptr);
        HostedSceneTest::TearDown();
    }

    // Creates a view, hooks it to the event list and puts it in the scene. It overwrites the view
    // member, so a test that needs a second view first takes the old one out of the scene. With an
    // inner height of 1000 the container starts at y = 400 - 1000 = -600.
    ScrollView* makeView(const Size& inner, Direction direction = Direction::VERTICAL) {
        view = ScrollView::create();
        view->setDirection(direction);
        view->setContentSize(Size(400, 400));
        view->setPosition(Vec2(280, 120));
        view->setInnerContainerSize(inner);
        // The listener is attached after the sizes are set, and it captures the fixture, whose
        // event list is shared by successive views.
        view->addEventListener(
            [this](gx::Ref*, ScrollView::EventType type) { events.push_back(eventName(type)); });
        scene->addChild(view);
        return view;
    }
    // Advances the fake clock and the director together. The clock step is rounded to whole
    // milliseconds, so a 1/60 s frame adds 17 ms and eight of them add 136 ms.
    void frames(int count, float dt = 1.0f / 60) {
        for (int i = 0; i < count; ++i) {
            clockMs += static_cast<std::int64_t>(std::lround(dt * 1000));
            director->mainLoop(dt);
        }
    }
    // Runs frames until the automatic scroll ends (at most ten seconds of them).
    void settle() {
        // The frame limit keeps a scroll that never ends from hanging the test; the assertions
        // after the call then fail instead.
        for (int i = 0; i < 600 && view->isAutoScrolling(); ++i)
            frames(1);
    }
    // The events since the last look, without the container moves unless asked.
    Events takeEvents(bool withMoves = false) {
        Events seen;
        for (const std::string& name : events) {
            if (withMoves || name != "moved")
                seen.push_back(name);
        }
        events.clear();
        return seen;
    }
    float innerY() const { return view->getInnerContainerPosition().y; }

    std::int64_t clockMs = 1000;
    // A plain pointer to the view made last; the fixture does not release it.
    ScrollView* view = nullptr;
    Events events;
};

} // namespace

TEST_F(ScrollViewTest, FlickGlidesSevenTenthsOfItsSpeedAlongTheQuinticCurve) {
    makeView(Size(400, 2000));
    // Four moves of 10 points 10 ms apart: 1000 points per second upwards.
    began(480, 200);
    // The clock moves before each touch move, so each sample covers 10 points in 10 ms. The
    // release comes at the time of the last move, which keeps the samples fresh.
    for (int i = 1; i <= 4; ++i) {
        clockMs += 10;
        moved(480, 200 + 10.0f * i);
    }
    ended(480, 240);
    EXPECT_EQ(takeEvents(), Events({"began", "scrolling", "scrolling", "scrolling", "scrolling", "ended"}));
    // The container starts at 400 - 2000 = -1600 and has followed the finger 40 points up.
    const float start = -1600 + 40;
    EXPECT_NEAR(innerY(), start, 1e-2);
    ASSERT_TRUE(view->isAutoScrolling());

    // The glide lasts the fourth root of a fifth of the speed: 1000 / 5 = 200, whose fourth root
    // is about 3.76 s. Its length is 0.7 of the speed, 700 points, so it runs from -1560 to -860.
    const float duration = std::sqrt(std::sqrt(1000.0f / 5));
    EXPECT_NEAR(duration, 3.76f, 0.01f);
    int frame = 0;
    // The listed frames are counted from the release, so each pass runs just the difference: 1,
    // 29, 90 and 80 frames. All of them lie before the end of the glide, since frame 200 is at
    // 3.33 s.
    for (int check : {1, 30, 120, 200}) {
        frames(check - frame);
        frame = check;
        EXPECT_NEAR(innerY(), start + 700 * quintic(frame / 60.0f / duration), 0.01f) << "frame " << frame;
    }
    settle();
    EXPECT_NEAR(innerY(), start + 700, 1e-2);
    // The list was emptied after the release, so the whole glide adds a single event apart from
    // the container moves.
    EXPECT_EQ(takeEvents(), Events({"finished"}));

    // With less room than that the glide stops at the edge.
    ScrollView* first = view;
    // The old view leaves the scene so that the new one, placed at the same spot, receives the
    // touches.
    first->removeFromParent();
    // The container now starts at -600 and is at -560 on release. A glide of 700 would end at 140,
    // beyond the bottom edge at 0, so it has to stop there, and exactly there.
    makeView(Size(400, 1000));
    began(480, 200);
    for (int i = 1; i <= 4; ++i) {
        clockMs += 10;
        moved(480, 200 + 10.0f * i);
    }
    ended(480, 240);
    takeEvents();
    settle();
    EXPECT_EQ(innerY(), 0.0f);
    EXPECT_EQ(takeEvents(), Events({"finished"}));
}

// Both rows drag the same 40 points as the flick test and differ only in timing, so a missing
// glide can be put down to the age or the slowness of the samples.
TEST_F(ScrollViewTest, SlowOrStaleSamplesStartNoInertia) {
    struct Row {
        const char* name;
        // In the first row the moves are quick, but eight frames of 17 ms make a rest of 136 ms.
        // In the second there is no rest, but four gaps of 125 ms add up to 500 ms.
        int moveGapMs;  // between the moves
        int holdFrames; // frames at rest before the release
    };
    const Row rows[] = {
        {"held still for more than 0.1 s", 10, 8},
        {"samples adding up to 0.5 s", 125, 0},
    };
    for (const Row& row : rows) {
        makeView(Size(400, 2000));
        began(480, 200);
        for (int i = 1; i <= 4; ++i) {
            clockMs += row.moveGapMs;
            moved(480, 200 + 10.0f * i);
        }
        frames(row.holdFrames);
        ended(480, 240);
        EXPECT_FALSE(view->isAutoScrolling()) << row.name;
        // Ten more frames show that nothing creeps on after the release: the container stays at
        // -1600 + 40.
        frames(10);
        EXPECT_NEAR(innerY(), -1560, 1e-2) << row.name;
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, DraggingPastTheTopBouncesOrStopsAtTheEdge) {
    makeView(Size(400, 1000));
    view->setBounceEnabled(true);
    // The container is already at its top, y = -600, so pulling the finger down drags it straight
    // out of bounds.
    began(480, 300);
    moved(480, 290);
    moved(480, 280);
    moved(480, 270);
    // The first move leaves the boundary at full speed, the next ones at half speed.
    EXPECT_NEAR(innerY(), -600 - 10 - 5 - 5, 1e-3);
    // The first move reports the bounce before "began", because the touch counts as a scroll only
    // once the finger moves. After that each step repeats the edge events for as long as the
    // container is outside.
    EXPECT_EQ(takeEvents(), Events({"bounced top", "began", "scrolling", "to top", "bounced top", "scrolling",
                                    "to top", "bounced top", "scrolling", "to top"}));
    // The finger rests for 200 ms, so the samples are stale and the movement after the release is
    // the way back to the edge, not a flick.
    clockMs += 200;
    ended(480, 270);
    ASSERT_TRUE(view->isAutoScrolling());
    // One attenuated second back.
    frames(30);
    // Halfway through the second the curve stands at 0.96875, so the container has covered 19.375
    // of its 20 points and is at about -600.6.
    EXPECT_NEAR(innerY(), -620 + 20 * quintic(0.5f), 0.01f);
    // Together with the 30 frames before, this is one frame more than the full second. The
    // position is then compared exactly, since the scroll must end on the edge itself.
    frames(31);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(innerY(), -600.0f);
    const Events back = takeEvents();
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.front(), "ended");
    EXPECT_EQ(back.back(), "finished");

    // Bouncing off: the step that reaches the edge reports it; the container stays inside.
    view->setBounceEnabled(false);
    // One percent of the 600-point range puts the container at -594, so the first 10-point move
    // would overshoot to -604 and is cut at -600.
    view->jumpToPercentVertical(1); // 6 points below the top
    takeEvents();
    began(480, 300);
    moved(480, 290);
    moved(480, 280);
    ended(480, 280);
    EXPECT_EQ(innerY(), -600.0f);
    // Two moves give a single "scrolling": the second finds the container already at the edge and
    // reports nothing.
    EXPECT_EQ(takeEvents(), Events({"began", "scrolling", "to top", "ended"}));
}

TEST_F(ScrollViewTest, DiagonalDragsOnOneAxisReportNoEdgeOfTheOther) {
    // The container is as wide as the view, so horizontally it sits at both edges at once. With
    // bouncing on, any sideways share of the drag that got through would show up as a left or
    // right event.
    makeView(Size(400, 1000));
    view->setBounceEnabled(true);
    began(480, 200);
    moved(500, 220);
    moved(470, 240);
    ended(470, 240);
    EXPECT_EQ(view->getInnerContainerPosition().x, 0.0f);
    EXPECT_EQ(takeEvents(), Events({"began", "scrolling", "scrolling", "ended"}));
}

TEST_F(ScrollViewTest, ScrollsAndJumpsReachTheirDestinations) {
    // View 400 x 400 over 1000 x 1200, starting at (-100, -300).
    struct Row {
        const char* name;
        // Each destination can be reached in two ways, animated and at once, and both must end at
        // the same position.
        std::function<void(ScrollView*)> scroll;
        std::function<void(ScrollView*)> jump;
        Vec2 destination;
    };
    // The container can move from -600 to 0 in x and from -800 to 0 in y. Vertical percents count
    // from the top: 25% is -800 + 200 = -600. Horizontal percents count from the left: 75% is
    // -450. Single-axis calls keep the other coordinate of the start.
    const Row rows[] = {
        {"bottom", [](ScrollView* v) { v->scrollToBottom(0.5f, false); },
         [](ScrollView* v) { v->jumpToBottom(); }, Vec2(-100, 0)},
        {"top", [](ScrollView* v) { v->scrollToTop(0.5f, true); }, [](ScrollView* v) { v->jumpToTop(); },
         Vec2(-100, -800)},
        {"left", [](ScrollView* v) { v->scrollToLeft(0.5f, false); }, [](ScrollView* v) { v->jumpToLeft(); },
         Vec2(0, -300)},
        {"right", [](ScrollView* v) { v->scrollToRight(0.5f, false); },
         [](ScrollView* v) { v->jumpToRight(); }, Vec2(-600, -300)},
        {"top left", [](ScrollView* v) { v->scrollToTopLeft(0.5f, false); },
         [](ScrollView* v) { v->jumpToTopLeft(); }, Vec2(0, -800)},
        {"top right", [](ScrollView* v) { v->scrollToTopRight(0.5f, false); },
         [](ScrollView* v) { v->jumpToTopRight(); }, Vec2(-600, -800)},
        {"bottom left", [](ScrollView* v) { v->scrollToBottomLeft(0.5f, false); },
         [](ScrollView* v) { v->jumpToBottomLeft(); }, Vec2(0, 0)},
        {"bottom right", [](ScrollView* v) { v->scrollToBottomRight(0.5f, false); },
         [](ScrollView* v) { v->jumpToBottomRight(); }, Vec2(-600, 0)},
        {"25% down", [](ScrollView* v) { v->scrollToPercentVertical(25, 0.5f, false); },
         [](ScrollView* v) { v->jumpToPercentVertical(25); }, Vec2(-100, -600)},
        {"75% across", [](ScrollView* v) { v->scrollToPercentHorizontal(75, 0.5f, false); },
         [](ScrollView* v) { v->jumpToPercentHorizontal(75); }, Vec2(-450, -300)},
        {"both 50%", [](ScrollView* v) { v->scrollToPercentBothDirection(Vec2(50, 50), 0.5f, false); },
         [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(50, 50)); }, Vec2(-300, -400)},
    };
    makeView(Size(1000, 1200), Direction::BOTH);
    for (const Row& row : rows) {
        // Each row starts from the same point, away from all edges, so that every destination
        // needs a real movement.
        view->setInnerContainerPosition(Vec2(-100, -300));
        row.scroll(view);
        // Fifteen frames are half of the 0.5 s, so the scroll must still be running here.
        frames(15);
        EXPECT_TRUE(view->isAutoScrolling()) << row.name;
        settle();
        EXPECT_TRUE(uitest::near(view->getInnerContainerPosition(), row.destination, 1e-3f)) << row.name;
        EXPECT_EQ(takeEvents().back(), "finished") << row.name;

        // Putting the container back makes the jump prove itself, rather than pass on the position
        // that the scroll left.
        view->setInnerContainerPosition(Vec2(-100, -300));
        row.jump(view);
        EXPECT_FALSE(view->isAutoScrolling()) << row.name;
        EXPECT_TRUE(uitest::near(view->getInnerContainerPosition(), row.destination, 1e-3f)) << row.name;
        takeEvents();
    }

    // Corner and both-direction forms need both directions; an axis the view does not
    // scroll stays.
    view->setDirection(Direction::VERTICAL);
    view->setInnerContainerPosition(Vec2(-100, -300));
    view->scrollToTopLeft(0.5f, false);
    view->jumpToBottomRight();
    view->jumpToPercentBothDirection(Vec2(50, 50));
    view->jumpToLeft();
    // None of the four calls above may start a scroll or move the container. scrollToTopLeft is
    // the one that would show here, the jumps in the position below.
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_TRUE(uitest::near(view->getInnerContainerPosition(), Vec2(-100, -300)));
}

TEST_F(ScrollViewTest, ScrolledPercentsFollowThePosition) {
    makeView(Size(1000, 1200), Direction::BOTH);
    view->setInnerContainerPosition(Vec2(-150, -200));
    // From the top at -800 the container has moved 600 of 800 points, which is 75%. Horizontally
    // it has moved 150 of 600, which is 25%.
    EXPECT_FLOAT_EQ(view->getScrolledPercentVertical(), 75);
    EXPECT_FLOAT_EQ(view->getScrolledPercentHorizontal(), 25);
    EXPECT_TRUE(uitest::near(view->getScrolledPercentBothDirection(), Vec2(25, 75)));
    // A container exactly as large as the view has nothing to scroll: 0, not a division by zero.
    view->setInnerContainerSize(Size(100, 100));
    // The requested 100 x 100 is raised to the size of the view, so the container never becomes
    // smaller than what it has to fill.
    EXPECT_EQ(view->getInnerContainerSize().width, 400);
    EXPECT_EQ(view->getInnerContainerSize().height, 400);
    EXPECT_EQ(view->getScrolledPercentVertical(), 0.0f);
    EXPECT_EQ(view->getScrolledPercentHorizontal(), 0.0f);
}

TEST_F(ScrollViewTest, FingerOutsideTheViewMovesNothing) {
    makeView(Size(400, 1000));
    // Half of the 600-point range is y = -300, which leaves room in both directions.
    view->jumpToPercentVertical(50);
    began(480, 200);
    moved(480, 210);
    EXPECT_NEAR(innerY(), -290, 1e-2);
    // The view covers y 120 to 520 in the scene, so 600 and 620 are both outside.
    moved(480, 600); // above the view
    moved(480, 620);
    EXPECT_NEAR(innerY(), -290, 1e-2);
    // The point is inside again, but the step starts at 620. Counting it would make the container
    // leap by 120 points.
    moved(480, 500); // back in, from a point outside
    EXPECT_NEAR(innerY(), -290, 1e-2);
    // Both ends of this step are inside, so it counts in full: 20 points down, from -290 to -310.
    moved(480, 480);
    EXPECT_NEAR(innerY(), -310, 1e-2);
    ended(480, 480);
}

TEST_F(ScrollViewTest, PressDuringAnAutomaticScrollStopsItSilently) {
    makeView(Size(400, 1000));
    view->scrollToBottom(1, true);
    frames(10);
    const float where = innerY();
    // Whatever the scroll itself reported is dropped, so the last check sees just the press and
    // the release.
    takeEvents();
    began(480, 200);
    EXPECT_FALSE(view->isAutoScrolling());
    // Two seconds are longer than the whole scroll would have taken, so one that was merely paused
    // would show up in the position.
    frames(120);
    ended(480, 200);
    EXPECT_EQ(innerY(), where);
    // A press and release without a move in between reports neither "began" nor "ended", and the
    // stopped scroll does not report "finished".
    EXPECT_EQ(takeEvents(), Events());
}

TEST_F(ScrollViewTest, ChildrenLiveInTheInnerContainer) {
    makeView(Size(400, 1000));
    gx::Node* plain = gx::Node::create();
    // The view hands its children on to the inner container. Counting, searching by name or tag,
    // removing and the layout type must go the same way, or the view would answer for the wrong
    // node.
    view->addChild(plain, 3, "plain");
    gx::ui::Widget* widget = gx::ui::Widget::create();
    widget->setTag(7);
    view->addChild(widget);
    EXPECT_EQ(plain->getParent(), view->getInnerContainer());
    EXPECT_EQ(widget->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildrenCount(), 2);
    EXPECT_EQ(view->getChildByName("plain"), plain);
    EXPECT_EQ(view->getChildByTag(7), widget);
    view->setLayoutType(gx::ui::Layout::Type::VERTICAL);
    EXPECT_EQ(view->getInnerContainer()->getLayoutType(), gx::ui::Layout::Type::VERTICAL);
    view->removeChild(plain);
    EXPECT_EQ(view->getChildrenCount(), 1);
    view->removeAllChildren();
    EXPECT_EQ(view->getInnerContainer()->getChildrenCount(), 0);

    // The type is also registered by name, so that it can be created from a string. The factory
    // returns a plain Ref, and the dynamic cast has to succeed before the static cast below may be
    // used.
    const gx::ObjectFactory::TInfo* entry = gx::ObjectFactory::getInstance()->getTypeInfo("ScrollView");
    ASSERT_NE(entry, nullptr);
    gx::Ref* made = entry->_fun();
    ASSERT_NE(dynamic_cast<ScrollView*>(made), nullptr);
    EXPECT_EQ(static_cast<ScrollView*>(made)->getDescription(), "ScrollView");
}

TEST_F(ScrollViewTest, CloneKeepsTheScrollingSettingsAndChildren) {
    makeView(Size(600, 1000), Direction::BOTH);
    // The settings are changed from what a new view has, or a clone that forgot to copy them could
    // pass unnoticed.
    view->setBounceEnabled(true);
    view->setInertiaScrollEnabled(false);
    view->setScrollBarWidth(6);
    view->setScrollBarColor(gx::Color3B(200, 10, 10));
    view->setScrollBarPositionFromCornerForVertical(Vec2(8, 30));
    view->addChild(gx::ui::Widget::create());
    view->setInnerContainerPosition(Vec2(-100, -200));
    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), Direction::BOTH);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_FALSE(copy->isInertiaScrollEnabled());
    EXPECT_EQ(copy->getInnerContainerSize().height, 1000);
    EXPECT_NEAR(copy->getScrollBarWidth(), 6, 1e-4);
    EXPECT_EQ(copy->getScrollBarColor().r, 200);
    EXPECT_TRUE(uitest::near(copy->getScrollBarPositionFromCornerForVertical(), Vec2(8, 30)));
    EXPECT_EQ(copy->getChildrenCount(), 1);
    // The clone reports to the same listener.
    copy->jumpToBottomLeft();
    EXPECT_FALSE(takeEvents(true).empty());

    // Without bars the getters answer neutral values.
    view->setScrollBarEnabled(false);
    EXPECT_TRUE(uitest::near(view->getScrollBarPositionFromCornerForVertical(), Vec2()));
    EXPECT_TRUE(uitest::near(view->getScrollBarPositionFromCornerForHorizontal(), Vec2()));
    EXPECT_EQ(view->getScrollBarWidth(), 0.0f);
    EXPECT_EQ(view->getScrollBarOpacity(), 255);
}

TEST_F(ScrollViewTest, WidgetEventCallbackHearsTheSameNumbers) {
    makeView(Size(400, 1000));
    std::vector<int> codes;
    // This callback receives the event as a plain integer, next to the typed listener set in
    // makeView. A jump reports one container move and nothing else.
    view->addWidgetEventCallback([&codes](gx::Ref*, int code) { codes.push_back(code); });
    view->jumpToBottom();
    EXPECT_EQ(codes, std::vector<int>({static_cast<int>(ScrollView::EventType::CONTAINER_MOVED)}));
}

// The cancel distance is 0.04375 inch: 14.26 points at 326 dots per inch (scale 2), 7.13 at
// 163 (scale 1). The device's dots per inch are fixed for a process, so each scale runs in
// its own child process.
TEST_F(ScrollViewTest, ButtonInsideKeepsItsClickWithinTheCancelDistance) {
    struct Row {
        double screenScale;
        float within;
        float beyond;
    };
    // Each pair encloses its limit as closely as whole points allow: 14 < 14.26 < 15 and 7 < 7.13
    // < 8.
    const Row rows[] = {{2.0, 14, 15}, {1.0, 7, 8}};
    // In this style each EXPECT_EXIT starts the test program anew instead of just forking, so the
    // child has not yet fixed a value for the dots per inch when it sets the screen scale.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Row& row : rows) {
        EXPECT_EXIT(
            {
                host::Screen::main().setScale(row.screenScale);
                makeView(Size(400, 1000));
                gx::ui::Button* button = gx::ui::Button::create();
                button->ignoreContentAdaptWithSize(false);
                button->setContentSize(Size(200, 80));
                button->setPosition(Vec2(200, 800)); // at the view's centre
                view->addChild(button);
                int clicks = 0;
                button->addClickEventListener([&clicks](gx::Ref*) { ++clicks; });
                int failures = 0;
                for (float distance : {row.within, row.beyond}) {
                    // The comparison is exact, which works because distance is an unchanged copy
                    // of one of the two row values.
                    const bool beyond = distance == row.beyond;
                    // The container and the click count are reset, so that the second distance
                    // does not build on the first.
                    view->jumpToTop();
                    clicks = 0;
                    began(480, 320);
                    // The button is 80 points high around y = 320, so even 15 points leave the
                    // finger on it. A lost highlight therefore comes from the drag being taken
                    // over, not from leaving the button.
                    moved(480, 320 + distance);
                    const bool highlighted = button->isHighlighted();
                    ended(480, 320 + distance);
                    const float moved = innerY() + 600;
                    // Within the limit the button must stay highlighted, click once and leave the
                    // container still. Beyond it the highlight and the click are gone, and the
                    // container has followed the finger by the whole distance.
                    if (highlighted == beyond || clicks != (beyond ? 0 : 1) ||
                        std::abs(moved - (beyond ? distance : 0.0f)) > 1e-3f) {
                        std::fprintf(stderr, "scale %g, %g points: highlighted %d, clicks %d, moved %g\n",
                                     row.screenScale, distance, highlighted, clicks, moved);
                        // The count becomes the exit code of the child, so the parent passes the
                        // row only when it is 0.
                        ++failures;
                    }
                }
                std::fflush(stderr);
                // _exit passes the fixture's destructor by: its temporary data root goes here.
                std::filesystem::remove_all(
                    std::filesystem::path(std::getenv("VOSTEL_DATA_ROOT")).parent_path());
                _exit(failures);
            },
            ::testing::ExitedWithCode(0), "")
            << "screen scale " << row.screenScale;
    }
}

TEST_F(ScrollViewTest, AChildGoneInTheMiddleOfItsTouchLeavesTheViewItsDrags) {
    // Two lifetimes are covered: a child that nothing else holds once it is removed, and one that
    // outlives its removal because the test keeps a reference.
    for (bool keptAlive : {false, true}) {
        SCOPED_TRACE(keptAlive ? "removed" : "removed and destroyed");
        if (view)
            view->removeFromParent();
        makeView(Size(400, 1000));
        // At the view's centre, swallowing its finger; it goes while the finger is down.
        uitest::ProbeWidget* gone = probe(view, 100, 100, 200, 800, "gone");
        gx::RefPtr<uitest::ProbeWidget> keep(keptAlive ? gone : nullptr);
        began(480, 320);
        // The child leaves between press and release, so it cannot end its touch in the usual way;
        // the frame and the release that follow must cope with that.
        gone->removeFromParent();
        frames(1);
        ended(480, 320);
        settle();
        began(480, 200);
        moved(480, 220);
        moved(480, 300);
        // A new drag from 200 to 300 moves the container the full 100 points, from -600 to -500. A
        // touch still booked to the missing child would have kept the view from following.
        EXPECT_NEAR(innerY(), -500.0f, 1e-3f);
        ended(480, 300);
        settle();
    }
}

TEST_F(ScrollViewTest, ScrollToADestinationOutOnTheSameSideBrakesFromWhereTheContainerIs) {
    makeView(Size(400, 1000));
    view->setBounceEnabled(true);
    view->setInnerContainerPosition(Vec2(0, -650)); // 50 points out at the top
    // The percent may lie outside 0 to 100: -10 means -600 - 60 = -660, a little further out than
    // the -650 where the container is.
    view->scrollToPercentVertical(-10, 1, true);    // 60 points out at the top
    frames(1);
    // Braking slows the scroll to a twentieth near where it was; it never jumps.
    EXPECT_LT(innerY(), -649);
    // After one frame the container has to be between start and destination, with a point of
    // tolerance at either end. A leap back to the edge at -600 or past -660 would break one of the
    // two limits.
    EXPECT_GT(innerY(), -661);
}

TEST_F(ScrollViewTest, FocusSearchGoesThroughTheInnerContainer) {
    makeView(Size(400, 1000));
    // The vertical layout stacks the buttons in the order they are added, so the second lies below
    // the first and the search has a direction to follow.
    view->setLayoutType(gx::ui::Layout::Type::VERTICAL);
    gx::ui::Button* first = gx::ui::Button::create();
    gx::ui::Button* second = gx::ui::Button::create();
    for (gx::ui::Button* button : {first, second}) {
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(100, 40));
        view->addChild(button);
    }
    first->requestFocus();
    // The view is asked, although the buttons are children of its inner container; the search has
    // to pass through that container to find the neighbour.
    EXPECT_EQ(view->findNextFocusedWidget(gx::ui::Widget::FocusDirection::DOWN, first), second);
    second->requestFocus();
    EXPECT_EQ(view->findNextFocusedWidget(gx::ui::Widget::FocusDirection::UP, second), first);
}
