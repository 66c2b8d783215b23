/*
 * Drives the menu, menu item, layer multiplex, scheduler and console bindings from Lua and checks
 * what the scripts saw. Script code logs through record, which joins its arguments with spaces
 * into one entry of the Lua table calls. The C++ calls() joins the entries with '|' and empties
 * the table, so each comparison covers just what was logged since the one before. Chunks that must
 * succeed go through run, and those expected to raise go through errorOf, which hands back the
 * message.
 */
#include <cstring>

#include "ScriptingTestSupport.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "engine/director/DirectorTestSupport.h"
#include "event/EventDispatcher.h"
#include "scheduler/Scheduler.h"

namespace gxtest {
namespace {

// The engine installed before any node is made (items take the engine's kind when they
// are built), and a script global "calls" that handlers append to.
class LuaMenuBindingsTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        director = gx::Director::getInstance();
        director->getEventDispatcher()->setEnabled(true);
        // select('#', ...) counts nil arguments too, so record(nil, 1) logs "nil 1". The
        // parentheses around select(i, ...) cut its result, which runs from argument i to the
        // last, down to one value.
        run("calls = {}\n"
            "function record(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
            "  calls[#calls + 1] = table.concat(parts, ' ')\n"
            "end");
    }
    // The pool is emptied while the director and the engine are still there for whatever the
    // released objects need; the Lua state goes after them, with the base class.
    void TearDown() override {
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        destroyDirector();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        ScriptingTest::TearDown();
    }

    // The assertion returns from this helper alone, so after a failed chunk the calling test goes
    // on with its next statement.
    void run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(_luaState, code.c_str()), 0) << lua_tostring(_luaState, -1);
    }
    // An empty result means the chunk raised nothing; a search for the expected text then finds
    // nothing and the check fails.
    std::string errorOf(const std::string& code) {
        if (luaL_dostring(_luaState, code.c_str()) == 0)
            return "";
        std::string text = lua_tostring(_luaState, -1);
        lua_settop(_luaState, 0);
        return text;
    }
    // Reading the log also clears it. Calling this twice in a row gives the entries first and ""
    // after.
    std::string calls() {
        run("joined = table.concat(calls, '|'); calls = {}");
        lua_getglobal(_luaState, "joined");
        std::string text = lua_tostring(_luaState, -1);
        lua_pop(_luaState, 1);
        return text;
    }

    // Set in SetUp and not owned here; destroyDirector ends its use.
    gx::Director* director = nullptr;
};

} // namespace

TEST_F(LuaMenuBindingsTest, ATapCallsTheItemHandlerWithItsTagAndTheItem) {
    // The handler logs the tag it was given and whether the item it was given equals the global
    // one, hence "7 true".
    run("item = gx.MenuItemImage:create()\n"
        "item:setTag(7)\n"
        "item:registerScriptTapHandler(function(tag, it) record(tag, it == item) end)\n"
        "item:activate()");
    EXPECT_EQ(calls(), "7 true");
    // A disabled item sends nothing.
    run("item:setEnabled(false); item:activate(); item:setEnabled(true)");
    EXPECT_EQ(calls(), "");

    // The item was enabled again above, so silence here can come from the removed handler and not
    // from a disabled item.
    run("item:unregisterScriptTapHandler(); item:activate()");
    EXPECT_EQ(calls(), "");
    // The dot call passes nil where the colon would pass the item, which reaches the binding's own
    // check of self.
    EXPECT_NE(errorOf("gx.MenuItem.registerScriptTapHandler(nil, print)")
                  .find("invalid 'cobj' in function 'tolua_gx_MenuItem_registerScriptTapHandler'\n"),
              std::string::npos);
}

TEST_F(LuaMenuBindingsTest, CreateFunctionsTakeVariableArgumentLists) {
    // Values that are not objects are skipped.
    run("a = gx.MenuItemImage:create(); b = gx.MenuItemImage:create('', '', '')\n"
        "menu = gx.Menu:create(a, nil, b, 5)\n"
        "record(menu:getChildrenCount(), tolua.type(menu))\n"
        "record(gx.Menu:create():getChildrenCount())\n"
        "c = gx.MenuItemImage:create(); d = gx.MenuItemImage:create()\n"
        "toggle = gx.MenuItemToggle:create(c, 'x', d, gx.Node:create())\n"
        "record(#toggle:getSubItems(), toggle:getSelectedIndex(), tolua.type(toggle))\n"
        "sprite = gx.MenuItemSprite:create(gx.Node:create(), gx.Node:create())\n"
        "record(tolua.type(sprite), sprite:getDisabledImage() == nil)\n"
        "label = gx.MenuItemLabel:create(gx.Node:create())\n"
        "record(tolua.type(label))\n"
        "multiplex = gx.LayerMultiplex:create(gx.Layer:create(), 3, gx.Layer:create())\n"
        "record(tolua.type(multiplex), multiplex:getChildrenCount())");
    // The nil between a and b does not end the list, so the menu has 2 children. The toggle drops
    // both the string and the plain node, which is an object but no menu item, and keeps 2 of 4.
    // The multiplex reports 1 child although it was given two layers.
    EXPECT_EQ(calls(), "2 gx.Menu|0|2 0 gx.MenuItemToggle|gx.MenuItemSprite true|gx.MenuItemLabel|"
                       "gx.LayerMultiplex 1");

    // The counts leave out self. A dot call without arguments therefore gives 0 - 1 = -1. The last
    // row passes a userdata that is no engine object, which raises an error, whereas the number 3
    // among the layers above was skipped.
    const std::pair<const char*, const char*> errors[] = {
        {"gx.Menu.create()", "create wrong number of arguments: -1, was expecting 0\n"},
        {"gx.MenuItemImage:create('a')",
         "gx.MenuItemImage:create has wrong number of arguments: 1, was expecting 0\n"},
        {"gx.MenuItemSprite:create(gx.Node:create())",
         "gx.MenuItemSprite:create has wrong number of arguments: 1, was expecting 3\n"},
        {"gx.MenuItemToggle:create()",
         "gx.MenuItemToggle:create has wrong number of arguments: 0, was expecting 1\n"},
        {"gx.MenuItemLabel:create()",
         "gx.MenuItemLabel:create has wrong number of arguments: 0, was expecting 1\n"},
        {"gx.LayerMultiplex:create()",
         "gx.LayerMultiplex:create has wrong number of arguments: 0, was expecting 1\n"},
        {"gx.LayerMultiplex:create(io.stdout)", "error in tolua_gx_LayerMultiplex_create \n"},
    };
    // The streamed text is evaluated when a check fails, so a passing chunk runs once and a
    // failing one runs again for its message.
    for (const auto& c : errors)
        EXPECT_NE(errorOf(c.first).find(c.second), std::string::npos)
            << c.first << " -> " << errorOf(c.first);
}

// Both calls split five items as 2 and 3 or 3 and 2. The nil among the row counts is skipped, and
// the string '2' is taken as a number. The two x values lie 45 apart, an item's width of 40 plus
// 5, and the two y values 25 apart, its height of 20 plus 5.
TEST_F(LuaMenuBindingsTest, GridLayoutsTakeTheirCountsAsArguments) {
    run("items = {}\n"
        "for i = 1, 5 do\n"
        "  items[i] = gx.MenuItemImage:create(); items[i]:setContentSize({width = 40, height = 20})\n"
        "end\n"
        "menu = gx.Menu:create(items[1], items[2], items[3], items[4], items[5])\n"
        "menu:alignItemsInRows(2, nil, 3)\n"
        "for i = 1, 5 do record(items[i]:getPositionX()) end");
    // Two columns: two items on the left, three on the right.
    EXPECT_EQ(calls(), "-25|-25|20|20|20");

    run("menu:alignItemsInColumns(3, '2')\n"
        "for i = 1, 5 do record(items[i]:getPositionY()) end");
    const std::string rows = calls();
    EXPECT_EQ(rows, "12|12|12|-13|-13");

    EXPECT_NE(
        errorOf("menu:alignItemsInRows()")
            .find("'alignItemsInRows' has wrong number of arguments in tolua_gx_Menu_alignItemsInRows: 0, "
                  "was expecting 1\n"),
        std::string::npos);
    EXPECT_NE(errorOf("gx.Menu.alignItemsInColumns(nil, 1)")
                  .find("invalid 'self' in function 'tolua_gx_Menu_alignItemsInColumns'\n"),
              std::string::npos);
}

TEST_F(LuaMenuBindingsTest, ScriptTimersRunUntilTheirEntryIsUnscheduled) {
    // tick reads the global first when it runs, so it may be defined before first is assigned. The
    // second timer is scheduled paused, and its id must be greater than the first's.
    run("scheduler = gx.Director:getInstance():getScheduler()\n"
        "ticks = 0\n"
        "function tick(dt)\n"
        "  ticks = ticks + 1; record('tick', dt)\n"
        "  if ticks == 2 then scheduler:unscheduleScriptEntry(first) end\n"
        "end\n"
        "first = scheduler:scheduleScriptFunc(tick, 0, false)\n"
        "second = scheduler:scheduleScriptFunc(function() end, 0, true)\n"
        "record(second > first)");
    EXPECT_EQ(calls(), "true");
    gx::Scheduler* scheduler = director->getScheduler();
    // With an interval of 0 the timer fires on each update. It unschedules itself from inside its
    // second call, so four updates leave two entries. The step of 0.5 is exact in a float and
    // prints unchanged.
    for (int i = 0; i < 4; ++i)
        scheduler->update(0.5f);
    EXPECT_EQ(calls(), "tick 0.5|tick 0.5");

    // An id that names no entry must be accepted quietly; run would fail the test if this raised
    // an error.
    run("scheduler:unscheduleScriptEntry(12345)");
    EXPECT_NE(
        errorOf("scheduler:scheduleScriptFunc(tick, 1)")
            .find("gx.Scheduler:scheduleScriptFunc has wrong number of arguments: 2, was expecting 3\n"),
        std::string::npos);
}

TEST_F(LuaMenuBindingsTest, VariableListsTakeAnyNumberOfItems) {
    // The menu and the toggle get separate sets of items, so no item is handed to two holders.
    // Forty arguments each must all arrive, with none cut off by a fixed limit.
    run("items, more, layers = {}, {}, {}\n"
        "for i = 1, 40 do\n"
        "  items[i] = gx.MenuItemImage:create(); more[i] = gx.MenuItemImage:create()\n"
        "  layers[i] = gx.Layer:create()\n"
        "end\n"
        "record(gx.Menu:create(unpack(items)):getChildrenCount())\n"
        "record(#gx.MenuItemToggle:create(unpack(more)):getSubItems())\n"
        "record(tolua.type(gx.LayerMultiplex:create(unpack(layers))))");
    EXPECT_EQ(calls(), "40|40|gx.LayerMultiplex");
}

// Every row uses a dot call to pass a live engine object of the wrong class as self, so a check
// for nil alone would not stop it.
TEST_F(LuaMenuBindingsTest, MethodsRefuseAnObjectOfAnotherClassAsSelf) {
    run("function f() record('called') end");
    const std::pair<const char*, const char*> cases[] = {
        {"gx.Menu.alignItemsInRows(gx.Node:create(), 1)",
         "invalid 'self' in function 'lua_gx_Menu_alignItemsInRows'\n"},
        {"gx.Menu.alignItemsInColumns(gx.Layer:create(), 1)",
         "invalid 'self' in function 'tolua_gx_Menu_alignItemsInColumns'\n"},
        {"gx.Scheduler.scheduleScriptFunc(gx.Node:create(), f, 1, false)",
         "invalid 'self' in function 'tolua_gx_Scheduler_scheduleScriptFunc'\n"},
        {"gx.Scheduler.unscheduleScriptEntry(gx.Node:create(), 1)",
         "invalid 'self' in function 'tolua_gx_Scheduler_unscheduleScriptEntry'\n"},
        {"gx.Console.wait(gx.Node:create(), 0)", "invalid 'cobj' in function 'lua_gx_Console_wait'"},
        {"gx.Console.send(gx.Node:create(), 1, 'x')", "invalid 'cobj' in function 'lua_gx_Console_send'"},
        {"gx.Console.addCommand(gx.Node:create(), {name = 'x'}, f)",
         "invalid 'cobj' in function 'lua_gx_Console_addCommand'"},
    };
    for (const auto& c : cases) {
        // rfind with position 0 can match at the start alone, so the message has to begin with the
        // binding's text and not merely contain it.
        const std::string error = errorOf(c.first);
        // The binding's text, then what the method was called on and where.
        EXPECT_EQ(error.rfind(c.second, 0), 0u) << c.first << " -> " << error;
        EXPECT_NE(error.find(" called on gx."), std::string::npos) << error;
    }
    // f would log 'called', so the empty log after an update shows that no refused call ran it.
    director->getScheduler()->update(1.0f);
    EXPECT_EQ(calls(), "");
}

} // namespace gxtest
