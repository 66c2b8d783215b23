/*
 * Drives widget, layout, radio button group and video player bindings from Lua, and checks what
 * their listeners receive and how long the script functions behind them are kept. A test runs a
 * script that installs listeners, fires the event from C++ or calls a bound method, then compares
 * the text gathered in the Lua table "calls". Entries are joined by "|", and an expectation covers
 * what was recorded since the previous one. Function lifetime is read from the registry table that
 * maps ids to script functions, so set-up must register the bindings before a script uses them.
 */
#include "ScriptingTestSupport.h"
#include "base/ScriptEngineHolder.h"
#include "scripting/LuaUiManualBindings.h"
#include "scripting/ScriptObjectConversions.h"
#include "ui/RadioButtonGroup.h"
#include "ui/Widget.h"
#include "video/VideoPlayer.h"

namespace gxtest {
namespace {

// A widget whose release and cancel phases the test runs by hand.
class TappableWidget : public gx::ui::Widget {
public:
    static TappableWidget* create() { return gx::createAutoreleased<TappableWidget>(); }
    void releaseUp() { dispatchReleaseUp(); }
    void cancelUp() { dispatchCancelUp(); }
};

// Scripts with the "gxui" module; the global "calls" collects what listeners report, and
// isKept tells whether the engine still keeps a script function under an id.
class LuaUiManualBindingsTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        gx::registerUiManualBindings(_luaState);
        // record counts its arguments with select('#'), so a nil keeps its place and is written as
        // "nil"; the extra parentheses around select cut its result to one value. isKept compares
        // the functions themselves, so a global that still names a function does not make it count
        // as kept.
        run("calls = {}\n"
            "function record(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
            "  calls[#calls + 1] = table.concat(parts, ' ')\n"
            "end\n"
            "kept = debug.getregistry()['toluafix_refid_function_mapping']\n"
            "function isKept(f) for _, g in pairs(kept) do if g == f then return true end end return false "
            "end");
    }
    void TearDown() override {
        // The pool is emptied first, so autoreleased widgets that die here let go of their script
        // functions while the script engine is still set.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        ScriptingTest::TearDown();
    }

    // A widget held by the test and known to scripts as the global of that name.
    TappableWidget* widget(const char* global) {
        // create() hands back an autoreleased widget; the extra retain carries it past a pool
        // clear, and the calling test must balance it with a release.
        TappableWidget* made = TappableWidget::create();
        made->retain();
        gx::object_to_luaval(_luaState, "gxui.Widget", made);
        lua_setglobal(_luaState, global);
        return made;
    }
};

} // namespace

TEST_F(LuaUiManualBindingsTest, ListenerFunctionsLiveAsLongAsTheCallbackHoldingThem) {
    TappableWidget* button = widget("button");
    run("first = function(sender) record('first', tolua.type(sender)) end\n"
        "second = function(sender) record('second', sender == button) end\n"
        "touch = function(sender, event) record('touch', event) end\n"
        "button:addClickEventListener(first)\n"
        "button:addClickEventListener(second)\n"
        "button:addTouchEventListener(touch)\n"
        "record(isKept(first), isKept(second), isKept(touch))");
    EXPECT_EQ(calls(), "false true true") << "a replaced function is released at once";
    // The release phase reports touch event 2 before the click, and the click reaches the second
    // function alone because it replaced the first. The cancel phase reports touch event 3 and no
    // click.
    button->releaseUp();
    button->cancelUp();
    EXPECT_EQ(calls(), "touch 2|second true|touch 3");

    // A clone shares the functions: they outlive the model and go with the clone.
    gx::ui::Widget* copy = button->clone();
    // The copy needs its own reference before the pool is cleared. That clear, after the release
    // of the button, drops the model's remaining engine reference, so what is still kept
    // afterwards is held through the copy.
    copy->retain();
    button->release();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    run("record(isKept(second), isKept(touch))");
    EXPECT_EQ(calls(), "true true");
    copy->release();
    run("record(isKept(second), isKept(touch))");
    EXPECT_EQ(calls(), "false false");
}

TEST_F(LuaUiManualBindingsTest, NilCallsNothingAndAValueThatIsNotAFunctionIsAnError) {
    TappableWidget* button = widget("button");
    // Nil is accepted as "no listener", whereas the string below raises an error naming the
    // argument and the script position.
    run("button:addClickEventListener(nil)");
    EXPECT_EQ(errorOf("button:addTouchEventListener('text')"),
              "gxui.Widget:addTouchEventListener argument 1 ('handler') expected function or nil, got string "
              "([string \"button:addTouchEventListener('text')\"]:1)");
    button->releaseUp();
    EXPECT_EQ(calls(), "");
    button->release();
}

TEST_F(LuaUiManualBindingsTest, MarginTablesAreReadThroughMetatables) {
    // The right margin is a plain field (3), the left comes from __index (7), and top and bottom
    // are found nowhere and become 0. A string can be indexed too but has none of these fields, so
    // it gives four zeros instead of an error. The last value recorded shows that getMargin builds
    // a new table per call.
    run("p = gxui.LayoutParameter:create()\n"
        "p:setMargin(setmetatable({right = 3}, {__index = function(_, key) "
        "  if key == 'left' then return 7 end end}))\n"
        "local m = p:getMargin()\n"
        "record(m.left, m.top, m.right, m.bottom)\n"
        "p:setMargin('text')\n"
        "m = p:getMargin()\n"
        "record(m.left, m.top, m.right, m.bottom, p:getMargin() ~= m)");
    EXPECT_EQ(calls(), "7 0 3 0|0 0 0 0 true");
    // None of these values can be indexed in Lua, so setMargin raises an error for them.
    for (const char* value : {"nil", "5", "true"}) {
        SCOPED_TRACE(value);
        EXPECT_NE(errorOf(std::string("p:setMargin(") + value + ")")
                      .find("gxui.LayoutParameter:setMargin: argument 1 ('margin') is "),
                  std::string::npos);
    }
}

// With nothing selected the group's listener gets nil for the button, then -1 and the event.
TEST_F(LuaUiManualBindingsTest, AGroupWithoutSelectionReportsNilIndexAndEvent) {
    // The group is autoreleased and not retained here, so it must be used before the pool is
    // cleared in TearDown.
    gx::ui::RadioButtonGroup* group = gx::ui::RadioButtonGroup::create();
    gx::object_to_luaval(_luaState, "gxui.RadioButtonGroup", group);
    lua_setglobal(_luaState, "group");
    run("group:addEventListener(function(button, index, event) record(button, index, event) end)\n"
        "group:setAllowedNoSelection(true)");
    group->setSelectedButton(nullptr);
    EXPECT_EQ(calls(), "nil -1 0");
    EXPECT_NE(errorOf("group:addEventListener()")
                  .find("'addEventListener' function of RadioButtonGroup has wrong "
                        "number of arguments: 0, was expecting 1"),
              std::string::npos);
}

} // namespace gxtest

namespace gxtest {

TEST_F(LuaUiManualBindingsTest, VideoPlayerEventsReachOnlyTheLastListener) {
    run("player = gxexp.VideoPlayer:create()\n"
        "first = function(sender, event) record('first', event) end\n"
        "second = function(sender, event) record(tolua.type(sender), sender == player, event) end\n"
        "player:addEventListener(first)\n"
        "player:addEventListener(second)\n"
        "record(isKept(first), isKept(second))");
    // The replaced function is let go of: a player whose listener is set again and again
    // keeps one.
    EXPECT_EQ(calls(), "false true");
    lua_getglobal(_luaState, "player");
    // The C++ object is taken out of its Lua box so the test can raise events on it directly. The
    // global "player" stays set meanwhile, and the pop leaves the Lua stack as it was.
    auto* player =
        gx::detail::objectFromBox<gx::experimental::ui::VideoPlayer>(gx::LuaBinding::toObject(_luaState, -1));
    lua_pop(_luaState, 1);
    ASSERT_NE(player, nullptr);
    // Event 0 comes twice to show that a repeated event is reported again; the numbers reach the
    // script unchanged and in order.
    for (int event : {0, 1, 0, 2, 3})
        player->onPlayEvent(event);
    EXPECT_EQ(calls(), "gxexp.VideoPlayer true 0|gxexp.VideoPlayer true 1|gxexp.VideoPlayer true 0|"
                       "gxexp.VideoPlayer true 2|gxexp.VideoPlayer true 3");

    EXPECT_EQ(errorOf("player:addEventListener()"),
              "gxexp.VideoPlayer:addEventListener has wrong number of arguments: 0, was expecting 1\n ");
    // The count leaves out the player itself, so two functions make 2, and the call is refused
    // rather than the extra one ignored.
    EXPECT_EQ(errorOf("player:addEventListener(first, second)"),
              "gxexp.VideoPlayer:addEventListener has wrong number of arguments: 2, was expecting 1\n ");
    // The generated part is there too.
    run("player:setKeepAspectRatioEnabled(true) record(player:isKeepAspectRatioEnabled(), "
        "player:isPlaying())");
    EXPECT_EQ(calls(), "true false");
}

} // namespace gxtest
