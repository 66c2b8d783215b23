/*
 * Drives keyboard, mouse, acceleration, focus, custom and touch listeners and checks which
 * callbacks run and what they receive. The dispatching tests register a listener at fixed priority
 * 1, send stack-built events through the fixture's dispatcher and check the results straight
 * afterwards. Callbacks capture test locals by reference, so they must not be invoked once the
 * test body has ended. Other tests set positions on touch and mouse objects directly, without a
 * dispatch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "event/EventAcceleration.h"
#include "event/EventController.h"
#include "event/EventFocus.h"
#include "event/EventKeyboard.h"
#include "event/EventListenerAcceleration.h"
#include "event/EventListenerFocus.h"
#include "event/EventListenerKeyboard.h"
#include "event/EventListenerMouse.h"
#include "event/EventListenerTouch.h"
#include "event/EventMouse.h"
#include "event/EventTouch.h"
#include "event/Touch.h"

using namespace gx;
using Log = std::vector<std::string>;

namespace {

class EventListenerTest : public SceneFixture {
protected:
    void TearDown() override {
        // The converter is static state shared by every Touch, so it is cleared here or a later
        // test would read flipped coordinates.
        Touch::setViewToGLConverter(nullptr);
        SceneFixture::TearDown();
    }
};

// Makes distinct non-null pointers without building widgets: widget(1) is address 16, widget(2) is
// address 32. They may only be compared, never dereferenced.
ui::Widget* widget(int n) {
    return reinterpret_cast<ui::Widget*>(static_cast<intptr_t>(n) * 16);
}

} // namespace

TEST_F(EventListenerTest, KeyboardListenerTakesTheCallbackOfThePhase) {
    Log log;
    auto* keyboard = EventListenerKeyboard::create();
    EXPECT_FALSE(keyboard->checkAvailable());
    // Only the release callback is set. That is enough to make the listener available, and the
    // press event sent below must pass without a log entry.
    keyboard->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        log.push_back("released " + std::to_string(static_cast<int>(code)));
    };
    EXPECT_TRUE(keyboard->checkAvailable());
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    EventKeyboard press(EventKeyboard::KeyCode::KEY_SPACE, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_SPACE, false);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&release);
    EXPECT_EQ(log, Log({"released " + std::to_string(static_cast<int>(EventKeyboard::KeyCode::KEY_SPACE))}));
}

TEST_F(EventListenerTest, MouseListenerCallsByTypeAndIgnoresOthers) {
    Log log;
    auto* mouse = EventListenerMouse::create();
    // Unlike the keyboard listener, this one is available before any callback is set.
    EXPECT_TRUE(mouse->checkAvailable());
    mouse->onMouseDown = [&](EventMouse*) { log.push_back("down"); };
    mouse->onMouseUp = [&](EventMouse*) { log.push_back("up"); };
    mouse->onMouseMove = [&](EventMouse*) { log.push_back("move"); };
    mouse->onMouseScroll = [&](EventMouse*) { log.push_back("scroll"); };
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);
    // Six raw type values are sent but only four entries may appear, so two of them must match no
    // callback. The log order also pins the numeric order of the four handled types.
    for (int type : {0, 1, 2, 3, 4, 5}) {
        EventMouse event(static_cast<EventMouse::MouseEventType>(type));
        dispatcher->dispatchEvent(&event);
    }
    EXPECT_EQ(log, Log({"down", "up", "move", "scroll"}));
}

TEST_F(EventListenerTest, AccelerationAndFocusListenersGetTheirValues) {
    double seenX = 0.0;
    auto* acceleration =
        EventListenerAcceleration::create([&](Acceleration* acc, Event*) { seenX = acc->x; });
    dispatcher->addEventListenerWithFixedPriority(acceleration, 1);
    Acceleration reading;
    // 0.25 has an exact binary form, so the plain equality check below is reliable.
    reading.x = 0.25;
    EventAcceleration accelerationEvent(reading);
    dispatcher->dispatchEvent(&accelerationEvent);
    EXPECT_EQ(seenX, 0.25);

    auto* focus = EventListenerFocus::create();
    EXPECT_FALSE(focus->checkAvailable());
    ui::Widget* lost = nullptr;
    ui::Widget* got = nullptr;
    // Set before registration, since the listener is unavailable without it. The event's first
    // widget arrives as the one losing focus, the second as the one gaining it.
    focus->onFocusChanged = [&](ui::Widget* l, ui::Widget* g) {
        lost = l;
        got = g;
    };
    dispatcher->addEventListenerWithFixedPriority(focus, 1);
    EventFocus focusEvent(widget(1), widget(2));
    dispatcher->dispatchEvent(&focusEvent);
    EXPECT_EQ(lost, widget(1));
    EXPECT_EQ(got, widget(2));
}

TEST_F(EventListenerTest, CustomListenerNeedsItsCallback) {
    // A null callback still yields a listener with its id and type; only checkAvailable reports
    // the gap.
    auto* custom = EventListenerCustom::create("x", nullptr);
    EXPECT_FALSE(custom->checkAvailable());
    EXPECT_EQ(custom->getListenerID(), "x");
    EXPECT_EQ(custom->getType(), EventListener::Type::CUSTOM);
}

TEST_F(EventListenerTest, CloneCopiesCallbacksAndOnlyTheOneByOneStateCarriesOver) {
    auto* touch = new Touch();
    auto* oneByOne = EventListenerTouchOneByOne::create();
    int began = 0;
    // Returns true on each call here, which makes the listener claim the touch.
    oneByOne->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
    oneByOne->setSwallowTouches(true);
    dispatcher->addEventListenerWithFixedPriority(oneByOne, 1);
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.getTouches().push_back(touch);
    dispatcher->dispatchEvent(&event);
    // Stops the test if nothing was claimed, because comparing two empty lists below would prove
    // nothing.
    ASSERT_EQ(oneByOne->getClaimedTouches().size(), 1u);

    EventListenerTouchOneByOne* copy = oneByOne->clone();
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_EQ(copy->getClaimedTouches(), oneByOne->getClaimedTouches());
    // The copied lambda still refers to the same counter, so this direct call raises began from 1
    // to 2.
    EXPECT_TRUE(copy->onTouchBegan(touch, &event));
    // Registration belongs to the original alone; the clone would have to be added to the
    // dispatcher itself.
    EXPECT_FALSE(copy->isRegistered());

    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [](EventKeyboard::KeyCode, Event*) {};
    EXPECT_TRUE(keyboard->clone()->checkAvailable());
    auto* custom = EventListenerCustom::create("c", [](EventCustom*) {});
    EventListenerCustom* customCopy = custom->clone();
    EXPECT_EQ(customCopy->getListenerID(), "c");
    EXPECT_TRUE(customCopy->checkAvailable());
    touch->release();
}

TEST_F(EventListenerTest, TouchPositionsOnFirstAndLaterUpdates) {
    auto* touch = new Touch();
    // The first update fills start, previous and current alike. The second moves only previous and
    // current, so start stays at (10, 20).
    touch->setTouchInfo(3, 10.0f, 20.0f);
    EXPECT_EQ(touch->getID(), 3);
    EXPECT_TRUE(touch->getStartLocationInView().equals(Vec2(10.0f, 20.0f)));
    EXPECT_TRUE(touch->getPreviousLocationInView().equals(Vec2(10.0f, 20.0f)));
    touch->setTouchInfo(3, 15.0f, 25.0f, 0.5f, 1.0f);
    EXPECT_TRUE(touch->getPreviousLocationInView().equals(Vec2(10.0f, 20.0f)));
    EXPECT_TRUE(touch->getLocationInView().equals(Vec2(15.0f, 25.0f)));
    EXPECT_TRUE(touch->getStartLocationInView().equals(Vec2(10.0f, 20.0f)));
    EXPECT_EQ(touch->getCurrentForce(), 0.5f);
    EXPECT_EQ(touch->getMaxForce(), 1.0f);

    // Converted through the installed view-to-GL conversion (here: flip y in a 100-high view).
    Touch::setViewToGLConverter([](const Vec2& p) { return Vec2(p.x, 100.0f - p.y); });
    EXPECT_TRUE(touch->getLocation().equals(Vec2(15.0f, 75.0f)));
    // Both ends are converted before subtracting: (15, 75) minus (10, 80) gives (5, -5), so y
    // changes sign.
    EXPECT_TRUE(touch->getDelta().equals(Vec2(5.0f, -5.0f)));
    touch->release();
}

TEST_F(EventListenerTest, MouseFirstPositionLeavesThePreviousAtZero) {
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    EXPECT_EQ(event.getMouseButton(), -1);
    event.setCursorPosition(4.0f, 6.0f);
    // A touch copies its first position into previous, but the mouse event keeps zero, so the
    // first delta equals the whole position (4, 6).
    EXPECT_TRUE(event.getPreviousLocationInView().equals(Vec2(0.0f, 0.0f)));
    EXPECT_TRUE(event.getStartLocationInView().equals(Vec2(4.0f, 6.0f)));
    EXPECT_TRUE(event.getDelta().equals(Vec2(4.0f, 6.0f)));
    event.setCursorPosition(5.0f, 6.0f);
    EXPECT_TRUE(event.getDelta().equals(Vec2(1.0f, 0.0f)));
    EXPECT_TRUE(event.getStartLocationInView().equals(Vec2(4.0f, 6.0f)));
}

TEST_F(EventListenerTest, ControllerEventConstructors) {
    // The type of the third argument selects the constructor: an int is a key code and leaves
    // connected true, a bool is the connection state and leaves the key code 0.
    EventController key(EventController::ControllerEventType::BUTTON_STATUS_CHANGED, nullptr, 7);
    EXPECT_TRUE(key.isConnected());
    EXPECT_EQ(key.getKeyCode(), 7);
    EventController connection(EventController::ControllerEventType::CONNECTION, nullptr, false);
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(connection.getKeyCode(), 0);
    // Filed under an id that no listener kind carries: reaches nobody.
    dispatcher->dispatchEvent(&key);
    EXPECT_FALSE(dispatcher->hasEventListener("__gx_controller"));
}
