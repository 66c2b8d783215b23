/*
 * Builds small widget trees in a hosted scene, moves focus through them by requests, key releases,
 * taps and direct searches, and checks who ends up focused and which change events were sent. A
 * fixture listener turns each focus change into a "lost>gained" string, and the tests compare that
 * list with what they expect. The focused widget and the navigation switch are static state of
 * Widget, shared between tests, so teardown switches navigation off. Most tests follow one order:
 * build the tree, run a frame to arrange it, set the starting focus, which also empties the event
 * list, then navigate.
 */
#include <string>
#include <vector>

#include "event/EventKeyboard.h"
#include "event/EventListenerFocus.h"
#include "ui/Button.h"
#include "ui/HBox.h"
#include "ui/Layout.h"
#include "ui/VBox.h"
#include "WidgetTestSupport.h"

using gx::Vec2;
using gx::ui::Button;
using gx::ui::HBox;
using gx::ui::Layout;
using gx::ui::VBox;
using Widget = gx::ui::Widget;
using Direction = Widget::FocusDirection;
using Key = gx::EventKeyboard::KeyCode;

namespace {

// Exposes how a layout hands focus to one of its children.
class HandingLayout : public Layout {
public:
    static HandingLayout* create() { return gx::createAutoreleased<HandingLayout>(); }
    using Layout::handFocusToChild;
};

// The cast gives null for a child that is not a Widget. Callers use most results unchecked, so the
// name passed has to match one given by row() or button().
Widget* childOf(gx::Node* parent, const std::string& name) {
    return dynamic_cast<Widget*>(parent->getChildByName(name));
}

std::string nameOf(const Widget* widget) {
    return widget ? widget->getName() : "nil";
}

class FocusTest : public uitest::HostedSceneTest {
protected:
    void SetUp() override {
        HostedSceneTest::SetUp();
        auto* listener = gx::EventListenerFocus::create();
        // Runs during the focus change itself, so `events` keeps the order in which changes
        // happened. A change from no widget to a is stored as "nil>a".
        listener->onFocusChanged = [this](Widget* lost, Widget* gained) {
            events.push_back(nameOf(lost) + ">" + nameOf(gained));
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override {
        // Done before the base class tears the scene down, as the switch is static and would
        // otherwise stay on for the next test.
        Widget::enableDpadNavigation(false);
        HostedSceneTest::TearDown();
    }

    Button* button(gx::Node* parent, const std::string& name) {
        Button* widget = Button::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(gx::Size(40, 40));
        widget->setName(name);
        parent->addChild(widget);
        return widget;
    }
    // A row of buttons named by the letters of `names`.
    HBox* row(gx::Node* parent, const std::string& prefix, const std::string& names) {
        HBox* box = HBox::create(gx::Size(300, 60));
        box->setName(prefix);
        // Button names join prefix and letter: prefix "b" with "123" gives b1, b2 and b3, while an
        // empty prefix leaves the bare letters. The box itself carries the prefix as its name,
        // which is how tests find a row inside a column.
        for (char letter : names)
            button(box, prefix + letter);
        parent->addChild(box);
        return box;
    }
    // Emptying the list after the request keeps the starting focus out of the expected events, so
    // it must come before the moves under test.
    void focus(Widget* widget) {
        widget->requestFocus();
        events.clear();
    }
    // The default sends a release, because a release is what moves focus; a press has to be asked
    // for.
    void key(Key code, bool pressed = false) {
        gx::EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    static Key keyOf(char move) {
        switch (move) {
        case 'l':
            return Key::KEY_DPAD_LEFT;
        case 'r':
            return Key::KEY_DPAD_RIGHT;
        case 'u':
            return Key::KEY_DPAD_UP;
        default:
            return Key::KEY_DPAD_DOWN;
        }
    }
    // Releases the direction keys of `moves` (l, r, u, d) and answers the focused
    // widget's name after each.
    std::string navigate(const std::string& moves) {
        std::string trail;
        for (char move : moves) {
            key(keyOf(move));
            // Adds a name even when focus stayed put, so a trail has as many names as there were
            // moves: "ll" from b in a row abc gives "a a".
            trail += (trail.empty() ? "" : " ") + nameOf(Widget::getCurrentFocusedWidget());
        }
        return trail;
    }
    // Runs one frame so the boxes arrange their children. Needed before moves that search by
    // position and before reading a position to tap.
    void layOut() { director->mainLoop(1.0f / 60); }

    std::vector<std::string> events;
};

// One row abc with its moves. `trail` has a name per move, whereas `events` lists real changes
// only, so a move stopped at the row's end adds to the first and not to the second.
struct RowCase {
    bool loop;
    std::string disabled; // the button with focus disabled, if any
    std::string start;
    std::string moves;
    std::string trail;
    std::vector<std::string> events;
};

} // namespace

TEST_F(FocusTest, DirectionKeysMoveAlongARowOfButtons) {
    // The last two cases skip a disabled button. With b disabled, r from a lands on c. With
    // looping on and a disabled, the second r from b wraps past a, back to b.
    const RowCase cases[] = {
        {false, "", "b", "rr", "c c", {"b>c"}},
        {false, "", "a", "l", "a", {}},
        {false, "", "b", "ll", "a a", {"b>a"}},
        {true, "", "c", "r", "a", {"c>a"}},
        {true, "", "a", "l", "c", {"a>c"}},
        {false, "b", "a", "rl", "c a", {"a>c", "c>a"}},
        {true, "a", "b", "rr", "c b", {"b>c", "c>b"}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.start + " " + c.moves + (c.loop ? " looping" : ""));
        HBox* box = row(scene, "", "abc");
        box->setLoopFocus(c.loop);
        if (!c.disabled.empty())
            childOf(box, c.disabled)->setFocusEnabled(false);
        layOut();
        focus(childOf(box, c.start));
        Widget::enableDpadNavigation(true);
        EXPECT_EQ(navigate(c.moves), c.trail);
        EXPECT_EQ(events, c.events);
        // Switching off also clears the focused widget, so the next case does not start with focus
        // on a button of the removed row.
        Widget::enableDpadNavigation(false);
        box->removeFromParent();
    }
}

TEST_F(FocusTest, UpAndDownLeaveARowForItsNeighboursAndEnterTheNearestChild) {
    VBox* column = VBox::create(gx::Size(400, 400));
    row(column, "a", "123");
    row(column, "b", "123");
    Button* below = button(column, "t");
    scene->addChild(column);
    layOut();
    Widget::enableDpadNavigation(true);

    focus(childOf(column->getChildByName("a"), "a2"));
    // Into the row below at the child under the focused one, then out to the plain button
    // below it, and back up into the row at the child nearest to that button.
    EXPECT_EQ(navigate("ddu"), "b2 t b1");
    EXPECT_EQ(events, (std::vector<std::string>{"a2>b2", "b2>t", "t>b1"}));
    focus(childOf(column->getChildByName("a"), "a3"));
    EXPECT_EQ(navigate("dudd"), "b3 a3 b3 t");
    // Nothing beyond the column's ends.
    EXPECT_EQ(navigate("d"), "t");
    focus(childOf(column->getChildByName("a"), "a1"));
    EXPECT_EQ(navigate("u"), "a1");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(below->isFocusEnabled());
}

TEST_F(FocusTest, FocusEnteringALayoutGoesToTheNearestOrFarthestChild) {
    // Children on a diagonal; the first one, at (100, 100), decides which search is used.
    HandingLayout* target = HandingLayout::create();
    for (int i = 1; i <= 3; ++i) {
        // Gives a at (100, 100), b at (200, 200) and c at (300, 300). Positions are set by hand in
        // a plain layout, so no frame is run to arrange them.
        Button* child = button(target, std::string(1, char('a' + i - 1)));
        child->setPosition(Vec2(100.0f * i, 100.0f * i));
    }
    scene->addChild(target);
    Button* base = button(scene, "base");
    struct Case {
        Direction direction;
        Vec2 base;
        std::string child;
    };
    // Each direction gives the same child from both bases, once as the nearest and once as the
    // farthest. For LEFT, c is about 71 away from (350, 350) and about 354 away from (50, 50),
    // where a would be nearer.
    const Case cases[] = {
        {Direction::LEFT, {350, 350}, "c"}, {Direction::LEFT, {50, 50}, "c"},
        {Direction::RIGHT, {50, 50}, "a"},  {Direction::RIGHT, {350, 350}, "a"},
        {Direction::UP, {50, 50}, "a"},     {Direction::UP, {350, 350}, "a"},
        {Direction::DOWN, {350, 350}, "c"}, {Direction::DOWN, {50, 50}, "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.direction)) + " from " + std::to_string(c.base.x));
        base->setPosition(c.base);
        focus(base);
        // The call moves the focus itself and also returns the widget that took it, so both are
        // checked.
        Widget* taken = target->handFocusToChild(c.direction, base);
        EXPECT_EQ(nameOf(taken), c.child);
        EXPECT_EQ(nameOf(Widget::getCurrentFocusedWidget()), c.child);
        EXPECT_EQ(events, std::vector<std::string>{"base>" + c.child});
    }
}

TEST_F(FocusTest, RequestFocusAndTapsSendOneEventPerChange) {
    HBox* box = row(scene, "", "ab");
    box->setPosition(Vec2(100, 300));
    layOut();
    Widget* a = childOf(box, "a");
    Widget* b = childOf(box, "b");

    // The second request finds a already focused and sends nothing, which leaves two events for
    // three requests.
    a->requestFocus();
    a->requestFocus();
    b->requestFocus();
    EXPECT_EQ(events, (std::vector<std::string>{"nil>a", "a>b"}));
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());

    events.clear();
    a->setTouchEnabled(true);
    // Read after the frame has arranged the row, so the taps land on the button. The first takes
    // focus from b; the second changes nothing.
    const Vec2 centre = a->getWorldPosition();
    tap(centre.x, centre.y);
    tap(centre.x, centre.y);
    EXPECT_EQ(events, std::vector<std::string>{"b>a"});
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
}

TEST_F(FocusTest, OnlyReleasesOfDirectionKeysWithNavigationOnMoveFocus) {
    HBox* box = row(scene, "", "ab");
    layOut();
    // No focused widget: nothing moves and nothing breaks.
    Widget::enableDpadNavigation(true);
    key(Key::KEY_DPAD_RIGHT);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);

    focus(childOf(box, "a"));
    // A press, a plain arrow key and the centre key in turn: none of them may move focus from a.
    key(Key::KEY_DPAD_RIGHT, true);
    key(Key::KEY_RIGHT_ARROW);
    key(Key::KEY_DPAD_CENTER);
    EXPECT_EQ(nameOf(Widget::getCurrentFocusedWidget()), "a");
    Widget::enableDpadNavigation(false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    // Focus can still be requested while navigation is off; only the keys stop working.
    childOf(box, "a")->requestFocus();
    events.clear();
    key(Key::KEY_DPAD_RIGHT);
    EXPECT_EQ(nameOf(Widget::getCurrentFocusedWidget()), "a");
    EXPECT_TRUE(events.empty());
}

TEST_F(FocusTest, TheNextFocusCallableDecidesTheMove) {
    HBox* box = row(scene, "", "abc");
    layOut();
    Widget* a = childOf(box, "a");
    Widget* c = childOf(box, "c");
    std::vector<int> asked;
    a->nextFocusCallback = [&](Direction direction) -> Widget* {
        asked.push_back(int(direction));
        return direction == Direction::RIGHT ? c : nullptr;
    };
    focus(a);
    Widget::enableDpadNavigation(true);
    EXPECT_EQ(navigate("r"), "c");
    // One release asks the callable twice, both times with RIGHT, whose value is 1. LEFT is 0, and
    // below it is asked once.
    EXPECT_EQ(asked, (std::vector<int>{1, 1}));
    EXPECT_EQ(events, std::vector<std::string>{"a>c"});
    // A callable answering null leaves the search to the layout.
    asked.clear();
    focus(a);
    // The row does not loop and a is its first button, so the layout's search finds nothing to the
    // left and focus stays.
    EXPECT_EQ(navigate("l"), "a");
    EXPECT_EQ(asked, std::vector<int>{0});
}

TEST_F(FocusTest, ASearchMeetingNothingToFocusAnswersAtOnce) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        HBox* box = HBox::create(gx::Size(300, 60));
        box->setLoopFocus(loop);
        Button* only = button(box, "only");
        // A plain node is not a widget, so the search has to step over it as well as over the
        // disabled button.
        box->addChild(gx::Node::create());
        button(box, "off")->setFocusEnabled(false);
        box->addChild(gx::Node::create());
        scene->addChild(box);
        layOut();
        focus(only);
        for (Direction direction : {Direction::LEFT, Direction::RIGHT, Direction::UP, Direction::DOWN})
            EXPECT_EQ(only->findNextFocusedWidget(direction, only), only);
        // The focused widget itself may have lost its focus-enabled flag meanwhile.
        only->setFocusEnabled(false);
        // Now no child of the row accepts focus, so a looping search cannot rely on meeting an
        // enabled widget to stop. It must still end and answer the starting widget.
        for (Direction direction : {Direction::LEFT, Direction::RIGHT})
            EXPECT_EQ(only->findNextFocusedWidget(direction, only), only);
        EXPECT_TRUE(events.empty());
        box->removeFromParent();
    }
}

TEST_F(FocusTest, LayoutsHandingFocusToEachOtherEndTheSearch) {
    // The lower layout's only child is an empty layout, which hands focus back up.
    VBox* column = VBox::create(gx::Size(400, 400));
    row(column, "r", "a");
    Layout* lower = Layout::create();
    lower->setContentSize(gx::Size(300, 60));
    lower->addChild(Layout::create());
    column->addChild(lower);
    scene->addChild(column);
    layOut();
    focus(childOf(column->getChildByName("r"), "ra"));
    Widget::enableDpadNavigation(true);
    // Down from ra reaches a layout with no widget to take focus, so the search has to give up and
    // leave focus where it was.
    EXPECT_EQ(navigate("d"), "ra");
    EXPECT_TRUE(events.empty());
}

TEST_F(FocusTest, DestroyingTheFocusedWidgetSwitchesNavigationOff) {
    HBox* box = row(scene, "", "ab");
    layOut();
    focus(childOf(box, "a"));
    Widget::enableDpadNavigation(true);
    box->removeFromParent();
    // Drops references still held by the pool, so the row and its focused button are destroyed
    // here and not later.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    // The controller is gone: a key finds nothing to move, and a new widget with focus
    // is not moved by keys until navigation is switched on again.
    key(Key::KEY_DPAD_RIGHT);
    HBox* again = row(scene, "", "cd");
    layOut();
    focus(childOf(again, "c"));
    EXPECT_EQ(navigate("r"), "c");
    Widget::enableDpadNavigation(true);
    EXPECT_EQ(navigate("r"), "d");
}
