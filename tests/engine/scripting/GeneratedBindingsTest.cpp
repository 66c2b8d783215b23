/*
 * Tries the generated Lua bindings from both sides: a Lua file builds a scene in steps, and native
 * objects are pushed to Lua to see which script type they get. The release pool is cleared after
 * each step, so that pooled objects go between steps as they would between frames.
 */
#include <string>
#include <typeinfo>

#include "2d/Scene.h"
#include "ScriptingTestSupport.h"
#include "event/EventListenerKeyboard.h"
#include "base/ScriptEngineHolder.h"
#include "scripting/ScriptTypeMaps.h"
#include "TestPaths.h"

namespace gxtest {
namespace {

// The engine is installed, as in a game run, so a dying object reaches its script object.
class GeneratedBindingsTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
    }
    void TearDown() override {
        // The pool is emptied before the engine goes, so objects dying here can still reach their
        // script objects.
        endFrame();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine(); // deletes the engine
        ScriptingTest::TearDown();
    }

    void endFrame() { gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear(); }

    // The script type of the object as a script receives it.
    std::string scriptTypeOf(gx::Ref* object, const char* hint) {
        // With the object, tolua and its type function on the stack, the object is at -3. The
        // whole stack is cleared at the end, so a caller must keep nothing on it.
        _stack->pushObject(object, hint);
        lua_getglobal(_luaState, "tolua");
        lua_getfield(_luaState, -1, "type");
        lua_pushvalue(_luaState, -3);
        lua_call(_luaState, 1, 1);
        std::string type = lua_tostring(_luaState, -1);
        lua_settop(_luaState, 0);
        return type;
    }
};

// The script builds its scene through the generated functions only; each step is one frame.
TEST_F(GeneratedBindingsTest, SceneScriptPassesEveryStep) {
    const std::string script = std::string(VOSTEL_TEST_DATA) + "/scripting/generated_bindings.lua";
    ASSERT_EQ(luaL_loadfile(_luaState, script.c_str()), 0) << lua_tostring(_luaState, -1);
    ASSERT_EQ(lua_pcall(_luaState, 0, 1, 0), 0) << lua_tostring(_luaState, -1);
    // The absolute index of the returned list, still valid while rows are pushed above it; each
    // row holds a name and a function.
    const int steps = lua_gettop(_luaState);
    const int count = static_cast<int>(lua_objlen(_luaState, steps));
    ASSERT_EQ(count, 3);
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(_luaState, steps, i);
        lua_rawgeti(_luaState, -1, 1);
        const std::string name = lua_tostring(_luaState, -1);
        lua_rawgeti(_luaState, -2, 2);
        const int status = lua_pcall(_luaState, 0, 0, 0);
        // lua_pcall leaves a message on the stack only when it fails, hence the check before
        // reading it.
        EXPECT_EQ(status, 0) << name << ": " << (status != 0 ? lua_tostring(_luaState, -1) : "");
        lua_settop(_luaState, steps);
        endFrame();
    }
}

TEST_F(GeneratedBindingsTest, NativeObjectsArriveAsTheirMostDerivedType) {
    gx::Scene* scene = gx::Scene::create();
    EXPECT_EQ(scriptTypeOf(scene, "gx.Node"), "gx.Scene");
    gx::EventListenerKeyboard* listener = gx::EventListenerKeyboard::create();
    EXPECT_EQ(scriptTypeOf(listener, "gx.Ref"), "gx.EventListenerKeyboard");
    EXPECT_EQ(gx::scriptTypeByClassName["Scene"], "gx.Scene");
    EXPECT_EQ(gx::scriptTypeByEngineType[typeid(gx::Node).name()], "gx.Node");
}

} // namespace
} // namespace gxtest
