// The skin group's hand-written script functions: wrong counts and arguments raise the texts
// the generated functions of the same classes raise.
#include <string>

#include <gtest/gtest.h>

#include "../services/ServicesTestSupport.h"
#include "game/skin/SkinPreloader.h"

namespace {

// Runs script lines in the Lua state L of the base fixture and hands back the raised message as
// text for comparison.
class SkinManualBindingsTest : public gametest::ScriptServicesTest {
protected:
    // The error a script line raises; empty when it runs.
    std::string errorOf(const std::string& code) {
        // Zero means the chunk compiled and ran; otherwise the error message is left on top of the
        // stack.
        if (luaL_dostring(L, code.c_str()) == 0)
            return "";
        // Copied before the stack is cleared, since Lua may free the string once nothing refers to
        // it.
        std::string message = lua_tostring(L, -1);
        lua_settop(L, 0);
        return message;
    }
};

} // namespace

TEST_F(SkinManualBindingsTest, WrongCountsAndArgumentsRaiseTheGeneratedTexts) {
    // Set without "local", so these are globals that the separately run chunks below can still
    // see.
    run("node = kel.SkinNode:create(); effect = kel.FxEffect:create('none.json'); "
        "preloader = kel.SkinPreloader:getInstance()");
    // The object before the colon is not counted: preload({'a'}) counts as 1. Rows with the right
    // count fail on an argument's type instead. The trailing space and newline belong to the
    // expected text.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"node:setEventListener()",
         "gx.SkinNode:setEventListener has wrong number of arguments: 0, was expecting 1 \n"},
        {"preloader:preload({'a'})",
         "gx.SkinPreloader:preload has wrong number of arguments: 1, was expecting 2 \n"},
        {"preloader:preload('a', print)",
         "invalid arguments in function 'lua_kel_skin_SkinPreloader_preload'"},
        {"preloader:add('a')", "gx.SkinPreloader:add has wrong number of arguments: 1, was expecting 2 \n"},
        {"preloader:add({}, print)", "invalid arguments in function 'lua_kel_skin_SkinPreloader_add'"},
        {"kel.FxEffect:checkExistAndDownload('a')",
         "gx.FxEffect:checkExistAndDownload has wrong number of arguments: 1, was expecting 2 \n"},
        {"kel.FxEffect:checkExistAndDownload({}, print)",
         "invalid arguments in function 'lua_kel_skin_FxEffect_checkExistAndDownload'"},
        {"effect:insertCallBack(print)",
         "gx.FxEffect:insertCallBack has wrong number of arguments: 1, was expecting 2 \n"},
        {"effect:insertCallBack('x', print)",
         "invalid arguments in function 'lua_kel_skin_FxEffect_insertCallBack'"},
        {"effect:setEndCallBack(print, 1)",
         "gx.FxEffect:setEndCallBack has wrong number of arguments: 2, was expecting 1 \n"},
        {"effect:setShakeCallBack()",
         "gx.FxEffect:setShakeCallBack has wrong number of arguments: 0, was expecting 1 \n"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.code);
        // Searches within the message, so a position put before the text does no harm. A call that
        // raises nothing gives an empty string and fails here.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << " raised: " << error;
    }
}
