// The effect node as scripts reach it: its frame callback.
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "FxSceneTest.h"
#include "base/RefPtr.h"
#include "base/ScriptEngineHolder.h"
#include "game/skin/KelSkinManualBindings.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/generated/SkinBindings.h"
#include "support/LuaChunk.h"

using namespace fxtest;
using gx::fx::FxEffect;

namespace {

// The fixture registers the skin bindings in a live Lua engine, and the test calls insertCallBack
// on an effect from Lua chunks. The effect is made in C++, set as a Lua global and then updated
// from C++, so a chunk run afterwards can check which Lua callbacks were reached. TearDown undoes
// this in a fixed order: pool, script engine holder, engine, scene.
class FxEffectBindingTest : public FxSceneTest {
protected:
    void SetUp() override {
        FxSceneTest::SetUp();
        engine = gx::LuaEngine::getInstance();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        gx::register_all_skin(L);
        registerKelSkinManualBindings(L);
    }
    void TearDown() override {
        // Emptied while the Lua state still exists, so that autoreleased objects go before the
        // engine does.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        delete gx::LuaEngine::getInstance();
        FxSceneTest::TearDown();
    }
    // The error the chunk raises, empty when none.
    std::string run(const std::string& code) { return testsupport::luaChunkError(L, code); }

    gx::LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

} // namespace

TEST_F(FxEffectBindingTest, AFrameCallbackNeedsAFrameNumber) {
    gx::RefPtr<FxEffect> effect(FxEffect::create(writeEffect(
        effectFile(10, {layer(parentLayer("hang", "a", ""), "[" + motion("X", {{0, 0}, {10, 10}}) + "]")}))));
    ASSERT_TRUE(effect);
    gx::object_to_luaval(L, "gx.FxEffect", effect.get());
    lua_setglobal(L, "effect");
    for (const char* frame : {"'three'", "{}", "nil"}) {
        const std::string error = run(std::string("effect:insertCallBack(") + frame + ", function() end)");
        EXPECT_NE(error.find("invalid arguments in function 'lua_kel_skin_FxEffect_insertCallBack'"),
                  std::string::npos)
            << frame << ": " << error;
    }
    // The string '3' is accepted where 'three' is not, in line with Lua's own conversion of
    // numeric strings. A nil function raises no error either.
    ASSERT_EQ(run("reached = {}\n"
                  "effect:insertCallBack('3', function() reached[#reached + 1] = 3 end)\n"
                  "effect:insertCallBack(5, nil)"),
              "");
    effect->play();
    // Six updates show frames 0 to 5. A callback runs once a later frame is shown, so the one for
    // 3 runs at frame 4, and only once.
    for (int update = 0; update < 6; ++update)
        effect->update(kFrame);
    EXPECT_EQ(run("assert(#reached == 1 and reached[1] == 3)"), "");
}
