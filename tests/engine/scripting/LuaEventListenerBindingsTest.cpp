/*
 * Drives script functions through event listeners and checks which of them run, in what order and
 * with what arguments. Touches enter through the host application and its view, the acceleration
 * reading through the motion manager, and the other events go straight to the Director's
 * dispatcher. The script functions report with record, which appends a line to the global "calls";
 * calls() gives the lines joined by "|" and starts afresh, so an expectation holds only what came
 * since the last one. Handler types are written as plain numbers in the scripts, 38 and 39 for
 * keys, 40 to 47 for touches and 48 to 51 for the mouse.
 */
#include <memory>
#include <string>
#include <utility>

#include "ScriptingTestSupport.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "engine/director/DirectorTestSupport.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventKeyboard.h"
#include "event/EventListenerCustom.h"
#include "event/EventListenerKeyboard.h"
#include "event/EventListenerMouse.h"
#include "event/EventListenerTouch.h"
#include "event/EventMouse.h"
#include "host/app/Application.h"
#include "host/app/NotificationCenter.h"
#include "host/device/Screen.h"
#include "host/input/MotionManager.h"
#include "host/input/TouchInput.h"
#include "platform/AccelerometerDispatcher.h"
#include "platform/Device.h"
#include "platform/EAGLView.h"
#include "platform/GLViewImpl.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptHandlerMgr.h"

namespace gxtest {
namespace {

using Phase = host::TouchPhase;

// Finger i at surface pixel (100 i, 200): the 480 x 320 point view at scale 2 shows the
// 960 x 640 design one to one.
host::TouchPoint finger(int i) {
    // The first number stays the same for the same i, so a later phase can name a finger that
    // began before. It is not what scripts see: with fingers 1 and 2 down, getID answers 0 and 1,
    // not 1001 and 1002.
    return host::TouchPoint{1000 + i, 100.0f * i, 200.0f, 0.0f, 0.0f};
}

// Scripts over a headless host application whose view takes injected touches; the
// script global "calls" collects what handlers report, "dispatcher" is the Director's.
class LuaEventListenerBindingsTest : public ScriptingTest {
protected:
    // Builds from the outside in: script engine, screen, application, Director, view, and last the
    // script helpers, which already ask the Director for its dispatcher. No scene is run, so the
    // tests add their listeners with fixed priorities and not for a node.
    void SetUp() override {
        ScriptingTest::SetUp();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        // Comes before the view is made, since the view's 480 x 320 points are to give 960 x 640
        // pixels.
        host::Screen::main().setScale(2.0);
        host::ApplicationConfig config;
        config.headless = true;
        config.frames = 0;
        app = std::make_unique<host::Application>(config, center);
        director = gx::Director::getInstance();
        auto* eagl =
            gx::EAGLView::viewWithFrame(gx::Rect(0, 0, 480, 320), gx::EAGLView::kColorFormatRGBA8, 0x88F0);
        // A failure here ends SetUp and the test body is skipped, but TearDown still runs, so it
        // must cope with a Director that was given no view.
        ASSERT_NE(eagl, nullptr);
        view = gx::GLViewImpl::createWithEAGLView(eagl);
        director->setOpenGLView(view);
        // SHOW_ALL takes the smaller of the two ratios; 960/960 and 640/640 are both 1, so there
        // is neither scaling nor a border to reckon with in the touch positions.
        view->setDesignResolutionSize(960, 640, gx::ResolutionPolicy::SHOW_ALL);
        director->getEventDispatcher()->setEnabled(true);
        // record counts its arguments with select('#', ...), so a nil among them is written as
        // "nil" and not lost. kept is the registry table that maps ids to the script functions the
        // bindings hold; isKept looks for a function there by identity, which tells whether a
        // listener still holds it, whatever else in the script refers to it.
        run("calls = {}\n"
            "function record(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
            "  calls[#calls + 1] = table.concat(parts, ' ')\n"
            "end\n"
            "dispatcher = gx.Director:getInstance():getEventDispatcher()\n"
            "kept = debug.getregistry()['toluafix_refid_function_mapping']\n"
            "function isKept(f) for _, g in pairs(kept) do if g == f then return true end end return false "
            "end");
    }
    // The order matters. Objects waiting in the pool die first, while the Director, the view and
    // the script engine are still there for them; the script engine goes after the Director and
    // the application, because removing it deletes it, and a dying object reaches its script value
    // through it.
    void TearDown() override {
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        destroyDirector();
        app.reset();
        // The main screen outlives the test, so the scale from SetUp and the orientation that the
        // acceleration test sets have to be undone here.
        host::Screen::main().reset();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        ScriptingTest::TearDown();
    }

    // Fetches a script global as its C++ object. The value goes through gx::Ref and a
    // dynamic_cast, so an object of another class comes back as null and callers check before use.
    // The pointer is not retained: it is good only as long as something else keeps the object.
    template <class T> T* global(const char* name) {
        lua_getglobal(_luaState, name);
        auto* object = static_cast<gx::Ref*>(gx::LuaBinding::toObject(_luaState, -1));
        lua_pop(_luaState, 1);
        return dynamic_cast<T*>(object);
    }
    // Takes the way of real touches, through the application's touch input and the view, which
    // makes the gx.Touch objects and their ids.
    void inject(Phase phase, const std::vector<host::TouchPoint>& points) {
        app->touchInput().inject(phase, points);
    }
    // Skips the host side. The listeners run before this returns, so an event on the caller's
    // stack will do.
    void dispatch(gx::Event* event) { director->getEventDispatcher()->dispatchEvent(event); }

    // Handed to the application, and so declared before it: members are destroyed in reverse
    // order, which lets the center outlive it.
    host::NotificationCenter center;
    std::unique_ptr<host::Application> app;
    gx::Director* director = nullptr;
    gx::GLViewImpl* view = nullptr;
};

} // namespace

// Nine listeners differ only in what their began function answers and one raises an error; the
// last, at priority 11, claims its touches and reports the phases. None of them swallows, so that
// last one hears of a touch whatever those before it decided.
TEST_F(LuaEventListenerBindingsTest, OneByOneFunctionsGetEachPhaseOfTheTouchesTheyClaim) {
    // What the began function answers decides the claim, which shows in the later phases.
    run("for i, answer in ipairs({{'nil', nil}, {'false', false}, {'0', 0}, {'0.5', 0.5}, {'text', 'x'},\n"
        "                         {'true', true}, {'1', 1}, {'2.5', 2.5}, {\"'1'\", '1'}}) do\n"
        "  local l = gx.EventListenerTouchOneByOne:create()\n"
        "  l:registerScriptHandler(function() return answer[2] end, 40)\n"
        "  l:registerScriptHandler(function(t) record('ended', answer[1], t:getID()) end, 42)\n"
        "  dispatcher:addEventListenerWithFixedPriority(l, i)\n"
        "end\n"
        // A function that raises an error claims nothing.
        "local failing = gx.EventListenerTouchOneByOne:create()\n"
        "failing:registerScriptHandler(function() error('boom') end, 40)\n"
        "failing:registerScriptHandler(function() record('failing ended') end, 42)\n"
        "dispatcher:addEventListenerWithFixedPriority(failing, 10)\n"
        "local phases = gx.EventListenerTouchOneByOne:create()\n"
        "for type, name in pairs({[40] = 'began', [41] = 'moved', [42] = 'ended', [43] = 'cancelled'}) do\n"
        "  phases:registerScriptHandler(function(touch, event)\n"
        "    record(name, touch:getID(), tolua.type(touch), tolua.type(event))\n"
        "    return true\n"
        "  end, type)\n"
        "end\n"
        "dispatcher:addEventListenerWithFixedPriority(phases, 11)");
    // Two fingers in one injection still make two calls of a one-by-one function, one for each
    // touch.
    inject(Phase::Began, {finger(1), finger(2)});
    EXPECT_EQ(calls(), "began 0 gx.Touch gx.EventTouch|began 1 gx.Touch gx.EventTouch");
    // Silent for the claiming listeners of the loop, which have no function for type 41.
    inject(Phase::Moved, {finger(2)});
    EXPECT_EQ(calls(), "moved 1 gx.Touch gx.EventTouch");
    inject(Phase::Ended, {finger(1)});
    // The answers that claim are true, 1, 2.5 and '1'; nil, false, 0, 0.5 and 'x' do not. That
    // fits a number being cut to a whole one and tested against zero: 0.5 gives 0, 2.5 gives 2,
    // the text '1' gives 1. The lines stand in the order of the priorities, 6 to 9 and then 11,
    // and "failing ended" is missing because its began function raised.
    EXPECT_EQ(calls(), "ended true 0|ended 1 0|ended 2.5 0|ended '1' 0|ended 0 gx.Touch gx.EventTouch");
    inject(Phase::Cancelled, {finger(2)});
    // A cancelled touch does not pass for an ended one: finger 2 was claimed by the four listeners
    // above as well, yet their functions for type 42 stay silent.
    EXPECT_EQ(calls(), "cancelled 1 gx.Touch gx.EventTouch");
}

// An all-at-once function gets one array for the whole injection. The script records its length
// and ids next to the number of touches the view holds at that moment, so the two can be compared
// phase by phase.
TEST_F(LuaEventListenerBindingsTest, AllAtOnceFunctionsGetArraysOfTouchesWhileTheViewHoldsThem) {
    run("local l = gx.EventListenerTouchAllAtOnce:create()\n"
        "for type, name in pairs({[44] = 'began', [45] = 'moved', [46] = 'ended', [47] = 'cancelled'}) do\n"
        "  l:registerScriptHandler(function(touches, event)\n"
        "    local ids = {}\n"
        "    for i, t in ipairs(touches) do ids[i] = tolua.type(t) .. ' ' .. t:getID() end\n"
        "    local all = gx.Director:getInstance():getOpenGLView():getAllTouches()\n"
        "    record(name, #touches, table.concat(ids, ','), tolua.type(event), #all, tolua.type(all[1]))\n"
        "  end, type)\n"
        "end\n"
        "dispatcher:addEventListenerWithFixedPriority(l, 1)");
    inject(Phase::Began, {finger(1), finger(2)});
    inject(Phase::Moved, {finger(1), finger(2)});
    // Finger 2 ends alone: the array has one touch, id 1, and the view still holds one, that of
    // finger 1. When finger 1 is cancelled next, the array again has one touch, but the view holds
    // none, so all[1] is nil.
    inject(Phase::Ended, {finger(2)});
    inject(Phase::Cancelled, {finger(1)});
    // The view lets go of a touch before it tells of its end.
    EXPECT_EQ(calls(), "began 2 gx.Touch 0,gx.Touch 1 gx.EventTouch 2 gx.Touch|"
                       "moved 2 gx.Touch 0,gx.Touch 1 gx.EventTouch 2 gx.Touch|"
                       "ended 1 gx.Touch 1 gx.EventTouch 1 gx.Touch|"
                       "cancelled 1 gx.Touch 0 gx.EventTouch 0 nil");
    // Asks again outside of any handler, to show that the empty list is not just a state during
    // the call.
    run("record(#gx.Director:getInstance():getOpenGLView():getAllTouches())");
    EXPECT_EQ(calls(), "0");
}

// Only the clone is added to the dispatcher, so the calls seen here prove that it carries the
// functions given to its source.
TEST_F(LuaEventListenerBindingsTest, MouseFunctionsGetTheirEventsAndAClonesToo) {
    run("mouse = gx.EventListenerMouse:create()\n"
        "for type, name in pairs({[48] = 'down', [49] = 'up', [50] = 'move', [51] = 'scroll'}) do\n"
        "  mouse:registerScriptHandler(function(event) record(name, tolua.type(event), event:getCursorX()) "
        "end, type)\n"
        "end\n"
        "mouse:registerScriptHandler(function() record('52') end, 52)\n"
        "dispatcher:addEventListenerWithFixedPriority(mouse:clone(), 1)");
    using Type = gx::EventMouse::MouseEventType;
    // One event of each type has to reach just the function registered for it. The cursor's x is 7
    // and its y is 8, so a mix-up of the two would show in the text.
    for (Type type : {Type::MOUSE_DOWN, Type::MOUSE_UP, Type::MOUSE_MOVE, Type::MOUSE_SCROLL}) {
        gx::EventMouse event(type);
        event.setCursorPosition(7, 8);
        dispatch(&event);
    }
    // One line per event, not two: the source listener was never added and hears nothing.
    EXPECT_EQ(calls(), "down gx.EventMouse 7|up gx.EventMouse 7|move gx.EventMouse 7|scroll gx.EventMouse 7");
}

// Type 38 is registered twice. The function for 39, registered in between, must survive that, and
// the first one for 38 must be let go: isKept answers false although the script global "first"
// still refers to it.
TEST_F(LuaEventListenerBindingsTest, KeyFunctionsStandSideBySideAndASecondReplacesTheFirst) {
    run("keys = gx.EventListenerKeyboard:create()\n"
        "first = function(code) record('first', code) end\n"
        "keys:registerScriptHandler(first, 38)\n"
        "keys:registerScriptHandler(function(code, event) record('released', code, tolua.type(event)) end, "
        "39)\n"
        "keys:registerScriptHandler(function(code, event) record('pressed', code, tolua.type(event)) end, "
        "38)\n"
        "keys:registerScriptHandler(function() record('touch') end, 40)\n"
        "record(isKept(first))\n"
        "dispatcher:addEventListenerWithFixedPriority(keys, 1)");
    auto* keys = global<gx::EventListenerKeyboard>("keys");
    ASSERT_NE(keys, nullptr);
    using HandlerType = gx::ScriptHandlerMgr::HandlerType;
    EXPECT_EQ(gx::ScriptHandlerMgr::getInstance()->getObjectHandler(keys, HandlerType::EVENT_TOUCH_BEGAN), 0);
    // The second argument picks the function: true goes to type 38, false to type 39. The two
    // events carry different keys, so a swapped code would be noticed as well.
    gx::EventKeyboard pressed(gx::EventKeyboard::KeyCode::KEY_BACK, true);
    gx::EventKeyboard released(gx::EventKeyboard::KeyCode::KEY_MENU, false);
    dispatch(&pressed);
    dispatch(&released);
    // Scripts get the key code as a number. Taking it from the enum keeps the expected text right
    // if the values change.
    const int back = static_cast<int>(gx::EventKeyboard::KeyCode::KEY_BACK);
    const int menu = static_cast<int>(gx::EventKeyboard::KeyCode::KEY_MENU);
    EXPECT_EQ(calls(), "false|pressed " + std::to_string(back) + " gx.EventKeyboard|released " +
                           std::to_string(menu) + " gx.EventKeyboard");
}

// A clone needs its own registrations. Were it to share the ids of its source, the source's end
// would take away the functions the clone still calls.
TEST_F(LuaEventListenerBindingsTest, ClonesCallTheSameFunctionsUnderTheirOwnIdsAfterTheSourceIsGone) {
    run("local keys = gx.EventListenerKeyboard:create()\n"
        "keys:registerScriptHandler(function(code) record('pressed', code) end, 38)\n"
        "keys:registerScriptHandler(function(code) record('released', code) end, 39)\n"
        "copy = keys:clone()\n"
        "dispatcher:addEventListenerWithFixedPriority(copy, 1)\n"
        "source = keys");
    // Plain pointers: source is freed when the pool is cleared below and must not be used after
    // that, while copy lives on because the dispatcher has it.
    auto* source = global<gx::EventListenerKeyboard>("source");
    auto* copy = global<gx::EventListenerKeyboard>("copy");
    ASSERT_TRUE(source && copy);
    using HandlerType = gx::ScriptHandlerMgr::HandlerType;
    gx::ScriptHandlerMgr* handlers = gx::ScriptHandlerMgr::getInstance();
    for (HandlerType type : {HandlerType::EVENT_KEYBOARD_PRESSED, HandlerType::EVENT_KEYBOARD_RELEASED}) {
        // An id of 0 means that no function is registered, so both are checked: the clone has a
        // function for the type, and under an id other than the source's.
        EXPECT_NE(handlers->getObjectHandler(copy, type), 0);
        EXPECT_NE(handlers->getObjectHandler(copy, type), handlers->getObjectHandler(source, type));
    }
    // The source was only autoreleased: it goes with the pool, and its ids with it.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // The script global still exists, but its object is gone, so the call is refused. This proves
    // that the source has really died before the events are sent to its clone.
    EXPECT_EQ(errorOf("source:clone()"),
              "invalid 'self' in function 'tolua_gx_EventListenerKeyboard_clone'\n");
    gx::EventKeyboard pressed(gx::EventKeyboard::KeyCode::KEY_BACK, true);
    gx::EventKeyboard released(gx::EventKeyboard::KeyCode::KEY_BACK, false);
    dispatch(&pressed);
    dispatch(&released);
    const std::string back = std::to_string(static_cast<int>(gx::EventKeyboard::KeyCode::KEY_BACK));
    EXPECT_EQ(calls(), "pressed " + back + "|released " + back);
}

// The first half checks that a clone takes over the swallow setting and the functions, the second
// that cloning a listener without functions does not make up any.
TEST_F(LuaEventListenerBindingsTest, AClonedSwallowerSwallowsAndACloneWithoutFunctionsHasNone) {
    run("local swallower = gx.EventListenerTouchOneByOne:create()\n"
        "swallower:setSwallowTouches(true)\n"
        "swallower:registerScriptHandler(function() record('swallowed') return true end, 40)\n"
        "swallower:registerScriptHandler(function() end, 42)\n"
        "dispatcher:addEventListenerWithFixedPriority(swallower:clone(), 1)\n"
        "local below = gx.EventListenerTouchOneByOne:create()\n"
        "below:registerScriptHandler(function() record('below') return true end, 40)\n"
        "dispatcher:addEventListenerWithFixedPriority(below, 2)\n"
        "bare = gx.EventListenerTouchOneByOne:create():clone()\n"
        "bareAll = gx.EventListenerTouchAllAtOnce:create():clone()\n"
        "bareMouse = gx.EventListenerMouse:create():clone()\n"
        "bareKeys = gx.EventListenerKeyboard:create():clone()\n"
        "record(bare:isSwallowTouches(), bare:checkAvailable(), bareAll:checkAvailable(), "
        "bareKeys:checkAvailable())");
    // The clone at priority 1 claims and swallows the touch, so the listener at priority 2 must
    // not record "below". The flags of the bare clones come first in the result because the script
    // recorded them before any touch.
    inject(Phase::Began, {finger(1)});
    inject(Phase::Ended, {finger(1)});
    EXPECT_EQ(calls(), "false false false false|swallowed");

    auto* bare = global<gx::EventListenerTouchOneByOne>("bare");
    auto* bareMouse = global<gx::EventListenerMouse>("bareMouse");
    ASSERT_TRUE(bare && bareMouse);
    // The C++ callbacks themselves must be empty. A clone that wrapped a missing function in a
    // callback would look like a listener with something to call.
    EXPECT_FALSE(bare->onTouchBegan || bare->onTouchMoved || bare->onTouchEnded || bare->onTouchCancelled);
    EXPECT_FALSE(bareMouse->onMouseDown || bareMouse->onMouseUp || bareMouse->onMouseMove ||
                 bareMouse->onMouseScroll);
    // Goes through the key, touch and mouse types alike, so an id left under a type foreign to
    // this listener would be found too.
    for (int type = 38; type <= 51; ++type) {
        EXPECT_EQ(gx::ScriptHandlerMgr::getInstance()->getObjectHandler(
                      bare, static_cast<gx::ScriptHandlerMgr::HandlerType>(type)),
                  0);
    }
}

// "ping" is sent twice to a listener and its clone, which makes four lines. "pong" has no
// listener, and the one created with nil hears neither name.
TEST_F(LuaEventListenerBindingsTest, CustomListenersGetEachEventOfTheirName) {
    run("custom = gx.EventListenerCustom:create('ping', function(event)\n"
        "  record(tolua.type(event), event:getEventName())\n"
        "end)\n"
        "record(tolua.type(custom))\n"
        "dispatcher:addEventListenerWithFixedPriority(custom, 1)\n"
        "dispatcher:addEventListenerWithFixedPriority(custom:clone(), 2)\n"
        // nil names the empty event.
        "dispatcher:addEventListenerWithFixedPriority(gx.EventListenerCustom:create(nil, record), 3)");
    director->getEventDispatcher()->dispatchCustomEvent("ping");
    director->getEventDispatcher()->dispatchCustomEvent("pong");
    director->getEventDispatcher()->dispatchCustomEvent("ping");
    EXPECT_EQ(calls(), "gx.EventListenerCustom|gx.EventCustom ping|gx.EventCustom ping|gx.EventCustom ping|"
                       "gx.EventCustom ping");
}

TEST_F(LuaEventListenerBindingsTest, ScriptsSendCustomEventsByNameWithNoData) {
    // A listener of the engine's own sees what a script's event carries.
    std::string native;
    // The lambda refers to the local string above, while the dispatcher lives on until TearDown;
    // the listener is therefore removed at the end of the test, before the string goes.
    gx::EventListenerCustom* nativeListener =
        gx::EventListenerCustom::create("ping", [&native](gx::EventCustom* event) {
            native +=
                event->getEventName() + (event->getUserData() == nullptr ? " without data|" : " with data|");
        });
    // Priority 1 puts it ahead of the script's listener at 2. It keeps its own text, apart from
    // "calls", because a script cannot tell whether the event has user data.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(nativeListener, 1);
    run("dispatcher:addEventListenerWithFixedPriority(gx.EventListenerCustom:create('ping', function(event)\n"
        "  record(tolua.type(event), event:getEventName())\n"
        "end), 2)\n"
        "dispatcher:dispatchCustomEvent('ping')\n"
        "dispatcher:dispatchCustomEvent('pong')\n"
        "dispatcher:dispatchCustomEvent('ping')");
    EXPECT_EQ(calls(), "gx.EventCustom ping|gx.EventCustom ping");
    EXPECT_EQ(native, "ping without data|ping without data|");

    // The data argument is not there for scripts: passing one is a count error, as for any
    // other operation, and sends nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"dispatcher:dispatchCustomEvent('ping', {})",
         "gx.EventDispatcher:dispatchCustomEvent has wrong number of arguments: 2, was expecting 1 \n"},
        {"dispatcher:dispatchCustomEvent()",
         "gx.EventDispatcher:dispatchCustomEvent has wrong number of arguments: 0, was expecting 1 \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.first), c.second) << c.first;
    // native is never emptied, so the same two entries as before show that neither refused call
    // sent an event.
    EXPECT_EQ(native, "ping without data|ping without data|");
    director->getEventDispatcher()->removeEventListener(nativeListener);
}

TEST_F(LuaEventListenerBindingsTest, AccelerationListenersGetTheEventThenTheReading) {
    // The expected values hold for this orientation, in which x, y and z come out as they were put
    // in.
    host::Screen::main().setStatusBarOrientation(host::kOrientationPortrait);
    run("acceleration = gx.EventListenerAcceleration:create(function(event, x, y, z, t)\n"
        "  record(tolua.type(event), x, y, z, t)\n"
        "end)\n"
        "dispatcher:addEventListenerWithFixedPriority(acceleration, 1)");
    // Has to be on before the reading is injected, and is switched off again with its dispatcher
    // destroyed, so that the singleton does not stay for the next test.
    gx::Device::setAccelerometerEnabled(true);
    EXPECT_EQ(host::MotionManager::injectAccelerometerData({0.5, 0.25, 0.75, 42.0}), 1);
    gx::Device::setAccelerometerEnabled(false);
    gx::AccelerometerDispatcher::destroyInstance();
    // The values are halves and quarters, which a binary fraction holds exactly, so their text has
    // no rounding tail; Lua writes the time 42.0 as 42.
    EXPECT_EQ(calls(), "gx.EventAcceleration 0.5 0.25 0.75 42");
}

// An event lives on its sender's stack: a call on it that raises lets go of the call's hold
// there and then, not through the release pool, which is cleared after the event is gone.
TEST_F(LuaEventListenerBindingsTest, ACallOnAnEventThatRaisesKeepsNoHoldOnIt) {
    // The release raises because no script retain is left to undo on the event. pcall answers
    // false and a message, and tostring takes only the first of the two.
    run("dispatcher:addEventListenerWithFixedPriority(gx.EventListenerCustom:create('ping', function(event)\n"
        "  record(tostring(pcall(event.release, event)))\n"
        "end), 2)");
    gx::EventCustom event("ping");
    director->getEventDispatcher()->dispatchEvent(&event);
    EXPECT_EQ(calls(), "false");
    // Read before the pool is cleared: a hold left for the pool to drop would still show here as a
    // count of 2.
    EXPECT_EQ(event.getReferenceCount(), 1u);
    // Done while the event still exists, so an entry for it in the pool would be dealt with now
    // and not after its stack frame is gone.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

// A script's plain gx.Event claims whatever type it is given; the listeners of that kind read it
// as their own class. Sending it is an error, as is a custom name the engine files its own kind
// under, and no listener hears either.
TEST_F(LuaEventListenerBindingsTest, EventsThatAreNotWhatTheySayAreRefused) {
    // Both listeners would record something if a false event got through to them; without them the
    // empty result at the end would prove nothing.
    run("keys = gx.EventListenerKeyboard:create()\n"
        "keys:registerScriptHandler(function() record('key') end, 38)\n"
        "dispatcher:addEventListenerWithFixedPriority(keys, 1)\n"
        "touch = gx.EventListenerTouchOneByOne:create()\n"
        "touch:registerScriptHandler(function() record('touch') return true end, 40)\n"
        "dispatcher:addEventListenerWithFixedPriority(touch, 1)");
    const std::pair<const char*, const char*> cases[] = {
        {"dispatcher:dispatchEvent(gx.Event:new(1))", "the event is not of the kind its type names"},
        {"dispatcher:dispatchEvent(gx.Event:new(0))", "the event is not of the kind its type names"},
        {"dispatcher:dispatchEvent(gx.Event:new(6))", "the event is not of the kind its type names"},
        {"dispatcher:dispatchCustomEvent('__gx_keyboard')",
         "\"__gx_keyboard\" is the engine's name for a kind of its own events"},
        {"gx.EventListenerCustom:create('__gx_touch_one_by_one', record)",
         "\"__gx_touch_one_by_one\" is the engine's name for a kind of its own events"},
    };
    for (const auto& c : cases) {
        // Looks for the telling part only, since the raised text may have more around it; on a
        // failure the whole text is printed.
        const std::string error = errorOf(c.first);
        EXPECT_NE(error.find(c.second), std::string::npos) << c.first << ": " << error;
    }
    EXPECT_EQ(calls(), "");
}

// Two checks are at work: the number of arguments and the class of the receiver. The listeners are
// made once, as globals, because each case runs as a chunk of its own and could not see another's
// locals.
TEST_F(LuaEventListenerBindingsTest, WrongListenersAndCountsRaiseTheBindingsTexts) {
    run("keys = gx.EventListenerKeyboard:create()\n"
        "touch = gx.EventListenerTouchOneByOne:create()");
    // The counts leave out the receiver: keys:registerScriptHandler(print) counts as 1, not 2. The
    // calls written with a dot put something else in the receiver's place and otherwise pass the
    // right number of arguments, so only the check of the receiver can refuse them.
    const std::pair<const char*, const char*> cases[] = {
        {"gx.EventListenerKeyboard:create(1)",
         "gx.EventListenerKeyboard:create has wrong number of arguments: 1, was expecting 0\n"},
        {"keys:registerScriptHandler(print)", "gx.EventListenerKeyboard:registerScriptHandler has wrong "
                                              "number of arguments: 1, was expecting 2\n"},
        {"gx.EventListenerKeyboard.registerScriptHandler(nil, print, 38)",
         "invalid 'self' in function 'tolua_gx_EventListenerKeyboard_registerScriptHandler'\n"},
        // A listener of another class is refused like a missing one.
        {"gx.EventListenerMouse.clone(keys)",
         "invalid 'self' in function 'tolua_gx_EventListenerMouse_clone'\n"},
        {"gx.EventListenerTouchAllAtOnce.registerScriptHandler(touch, print, 44)",
         "invalid 'self' in function 'tolua_gx_EventListenerTouchAllAtOnce_registerScriptHandler'\n"},
        {"touch:clone(1)",
         "gx.EventListenerTouchOneByOne:clone has wrong number of arguments: 1, was expecting 0\n"},
        {"gx.EventListenerTouchAllAtOnce:create(1)",
         "gx.EventListenerTouchAllAtOnce:create has wrong number of arguments: 1, was expecting 0\n"},
        {"gx.EventListenerCustom:create('a')",
         "gx.EventListenerCustom:create has wrong number of arguments: 1, was expecting 2\n"},
        {"gx.EventListenerAcceleration:create(print, 1)",
         "gx.EventListenerAcceleration:create has wrong number of arguments: 2, was expecting 1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.first), c.second) << c.first;
}

} // namespace gxtest
