/*
 * Runs Lua files as components: a script is written under bundle/, ComponentLua::create loads it,
 * and a container, a node or the test itself calls its handlers. The scripts leave a trace in the
 * Lua global "seen", which the fixture reads back and clears. Two Lua tables shared between
 * components are checked directly: the "gx.ComponentLua" metatable, which receives script fields,
 * and the registry's "component" table, whose entries come and go with the components.
 */
#include "ScriptingTestSupport.h"
#include "2d/ComponentContainer.h"
#include "2d/Node.h"
#include "scripting/ComponentLua.h"
#include "scripting/LuaBinding.h"

namespace gxtest {
namespace {

// Component scripts record their calls in the global "seen".
const char* const kRecordingScript =
    "local c = { name = '%s' }\n"
    "function c.onEnter(self) seen = (seen or '') .. 'enter:' .. c.name .. ' ' end\n"
    "function c.update(self, dt) seen = (seen or '') .. 'update:' .. dt .. ' ' end\n"
    "function c.onExit(self) seen = (seen or '') .. 'exit ' end\n"
    "return c";

class ComponentLuaTest : public ScriptingTest {
protected:
    // The table name lands inside a quoted Lua string, so it must hold no quote or backslash. Text
    // beyond the buffer's 1024 bytes would be cut off.
    void writeScript(const std::string& name, const std::string& tableName) {
        char text[1024];
        snprintf(text, sizeof(text), kRecordingScript, tableName.c_str());
        writeFile("bundle/" + name, text);
    }

    // Reading clears the global, so each call returns just what was recorded since the one before,
    // or an empty text. The text is copied before the pop, after which Lua may free the original.
    std::string seen() {
        lua_getglobal(_luaState, "seen");
        std::string text = lua_isstring(_luaState, -1) ? lua_tostring(_luaState, -1) : "";
        lua_pop(_luaState, 1);
        _stack->executeString("seen = nil");
        return text;
    }

    std::string classField(const char* key) {
        luaL_getmetatable(_luaState, "gx.ComponentLua");
        lua_getfield(_luaState, -1, key);
        std::string text = lua_isstring(_luaState, -1) ? lua_tostring(_luaState, -1) : "";
        lua_pop(_luaState, 2);
        return text;
    }

    int registryEntries() {
        lua_getfield(_luaState, LUA_REGISTRYINDEX, "component");
        int count = 0;
        if (lua_istable(_luaState, -1)) {
            lua_pushnil(_luaState);
            // lua_next takes the last key and pushes the next key and value; popping just the
            // value leaves the key for the next round, and at the end only the table is left.
            while (lua_next(_luaState, -2) != 0) {
                ++count;
                lua_pop(_luaState, 1);
            }
        }
        lua_pop(_luaState, 1);
        return count;
    }
};

TEST_F(ComponentLuaTest, ContainerDrivesTheScriptTable) {
    writeScript("enemy.lua", "enemy");
    gx::ComponentLua* component = gx::ComponentLua::create("enemy.lua");
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->isLoaded());
    component->setName("brain");

    gx::ComponentContainer container(nullptr);
    ASSERT_TRUE(container.add(component));
    container.onEnter();
    // Both steps are exact binary fractions, so Lua prints them as 0.5 and 0.25; 0.1f would widen
    // to a double and print as 0.10000000149012.
    container.visit(0.5f);
    container.visit(0.25f);
    container.onExit();
    EXPECT_EQ(seen(), "enter:enemy update:0.5 update:0.25 exit ");
    EXPECT_EQ(lua_gettop(_luaState), 0);

    // The released component takes its registry entry with it.
    EXPECT_EQ(registryEntries(), 1);
    container.removeAll();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(registryEntries(), 0);
}

// Scripts make components through the bound class and add them to nodes; the handlers get
// the component itself as self.
TEST_F(ComponentLuaTest, ScriptsCreateComponentsAndHandlersGetThemAsSelf) {
    writeFile("bundle/self.lua",
              "local c = {}\n"
              "function c.onEnter(self)\n"
              "  seen = tolua.type(self) .. ' ' .. tostring(self == made) .. ' ' .. self:getName()\n"
              "end\n"
              "return c");
    // made and holder are globals because onEnter compares self with made and the lines below
    // fetch holder from C++. The final return 1 shows that the chunk ran to its end.
    ASSERT_EQ(_stack->executeString("made = gx.ComponentLua:create('self.lua')\n"
                                    "made:setName('brain')\n"
                                    "holder = gx.Node:create()\n"
                                    "holder:addComponent(made)\n"
                                    "return 1"),
              1);
    // Entering is the scene graph's own call (scripts add the node to a running scene).
    lua_getglobal(_luaState, "holder");
    auto* holder = static_cast<gx::Node*>(gx::LuaBinding::toObject(_luaState, -1));
    lua_pop(_luaState, 1);
    ASSERT_NE(holder, nullptr);
    holder->onEnter();
    holder->onExit();
    EXPECT_EQ(seen(), "gx.ComponentLua true brain");
    EXPECT_EQ(registryEntries(), 1);
}

TEST_F(ComponentLuaTest, ScriptFieldsLandInTheSharedClassTable) {
    writeScript("a.lua", "first");
    writeScript("b.lua", "second");
    gx::ComponentLua* first = gx::ComponentLua::create("a.lua");
    EXPECT_EQ(classField("name"), "first");
    gx::ComponentLua* second = gx::ComponentLua::create("b.lua");
    EXPECT_EQ(registryEntries(), 2);
    // The second file's fields replace the first's for every component; scripts rely on it.
    EXPECT_EQ(classField("name"), "second");
    // The handlers read c.name from their own file's table, not the class table, so the first
    // component still reports "first" after the field was replaced.
    first->onEnter();
    second->onEnter();
    EXPECT_EQ(seen(), "enter:first enter:second ");
}

TEST_F(ComponentLuaTest, MissingNamesTryTheOtherExtension) {
    struct Case {
        const char* file;  // the only file there is
        const char* asked; // the name given to create
        const char* used;  // the name the component ran
        bool loaded;
    };
    // The part replaced has a fixed length, whatever the name ends in: boss.luac loses five
    // characters and gains .lua, and hero.txt loses the same five to become her.lua.
    const Case cases[] = {
        {"enemy.luac", "enemy.lua", "enemy.luac", true},
        {"boss.lua", "boss.luac", "boss.lua", true},
        {"x.lua", "abc", "abc", false}, // shorter than the part it would replace
        {"y.lua", "hero.txt", "her.lua", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        writeScript(c.file, c.file);
        gx::ComponentLua* component = gx::ComponentLua::create(c.asked);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->getScriptFile(), c.used);
        EXPECT_EQ(component->isLoaded(), c.loaded);
    }
}

TEST_F(ComponentLuaTest, BrokenOrPartialScriptsStayInert) {
    writeFile("bundle/partial.lua", "return { onEnter = function() seen = 'entered' end }");
    writeFile("bundle/syntax.lua", "return {");
    writeFile("bundle/fails.lua", "error('no')");
    writeFile("bundle/number.lua", "return 5");
    gx::ComponentLua* partial = gx::ComponentLua::create("partial.lua");
    for (int i = 0; i < 3; ++i)
        partial->update(0.1f); // no update in the table: nothing, and nothing left behind
    EXPECT_EQ(lua_gettop(_luaState), 0);
    partial->onEnter();
    EXPECT_EQ(seen(), "entered");

    for (const char* name : {"syntax.lua", "fails.lua", "number.lua", "missing.lua"}) {
        SCOPED_TRACE(name);
        gx::ComponentLua* component = gx::ComponentLua::create(name);
        EXPECT_FALSE(component->isLoaded());
        component->onEnter();
        EXPECT_EQ(lua_gettop(_luaState), 0);
    }
    // The read above cleared seen, so an empty text shows that none of the four failed components
    // ran the onEnter that partial.lua defined.
    EXPECT_EQ(seen(), "");
    EXPECT_EQ(registryEntries(), 1);
}

TEST_F(ComponentLuaTest, ANewScriptStateGetsItsOwnRegistryTable) {
    writeScript("enemy.lua", "enemy");
    gx::ComponentLua::create("enemy.lua");
    // The component goes first, while the state holding its registry entry still exists.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    delete _engine;
    // getInstance makes a new engine once the old one is gone. The fixture's helpers work through
    // these members, so the three must be fetched again or they would point into the deleted
    // engine.
    _engine = gx::LuaEngine::getInstance();
    _stack = _engine->getLuaStack();
    _luaState = _stack->getLuaState();

    gx::ComponentLua* component = gx::ComponentLua::create("enemy.lua");
    EXPECT_TRUE(component->isLoaded());
    EXPECT_EQ(registryEntries(), 1);
    component->onEnter();
    EXPECT_EQ(seen(), "enter:enemy ");
}

} // namespace
} // namespace gxtest
