#include <string>

#include "ScriptingTestSupport.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/FontFreeType.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "actions/ActionInterval.h"
#include "actions/TargetedAction.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "engine/director/DirectorTestSupport.h"
#include "renderer/GLStateCache.h"
#include "scripting/ScriptObjectConversions.h"
#include "support/GLContext.h"

namespace gxtest {
namespace {

// Objects the engine makes of classes that have no script type of their own, handed to a
// script as a class above the one they are (as a list of children or an action lookup
// gives them). Labels need a current GL context for their font pages.
class LuaCastsTest : public ScriptingTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::GLContext::instance().makeCurrent())
            << testsupport::GLContext::instance().reason();
        gx::GL::invalidateStateCache();
        ScriptingTest::SetUp();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        gx::Director::getInstance();
    }
    void TearDown() override {
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::FontAtlasRegistry::purgeCachedData();
        destroyDirector();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        ScriptingTest::TearDown();
        gx::FontFreeType::shutdownFreeType();
    }
};

// The action every gx.CallFunc:create makes, as its clone gives it back (a gx.Action).
void pushScriptCallFunc(lua_State* L) {
    luaL_dostring(L, "return gx.CallFunc:create(function() end):clone()");
}

// A label's letter, as the label's children give it (a gx.Node).
void pushLabelLetter(lua_State* L) {
    gx::Label* label = gx::Label::createWithTTF("Hi", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
    gx::object_to_luaval(L, "gx.Node", label ? label->getLetter(0) : nullptr);
}

// An action run on another node, as an action lookup gives it (a gx.Action).
void pushTargetedAction(lua_State* L) {
    gx::object_to_luaval(L, "gx.Action",
                         gx::TargetedAction::create(gx::Node::create(), gx::DelayTime::create(1.0f)));
}

} // namespace

// tolua.cast decides by what the object is: the nearest class of it that scripts know, and
// that class's bases. Each row starts from a fresh object, as a cast to a deeper class
// leaves the value of that class.
TEST_F(LuaCastsTest, AnObjectWithoutAScriptTypeCastsToTheBoundClassesItIs) {
    const struct {
        const char* object;
        void (*push)(lua_State*);
        const char* target;
        const char* answer; // the type of the value cast, or the error
    } rows[] = {
        {"script call func", pushScriptCallFunc, "gx.CallFunc", "gx.CallFuncN"},
        {"script call func", pushScriptCallFunc, "gx.CallFuncN", "gx.CallFuncN"},
        {"script call func", pushScriptCallFunc, "gx.ActionInstant", "gx.CallFuncN"},
        {"script call func", pushScriptCallFunc, "gx.Action", "gx.Action"},
        {"script call func", pushScriptCallFunc, "gx.Sequence",
         "tolua.cast: a gx.Action is no gx.Sequence; a value casts only to a class it is"},
        {"script call func", pushScriptCallFunc, "gx.Node",
         "tolua.cast: a gx.Action is no gx.Node; a value casts only to a class it is"},
        {"label letter", pushLabelLetter, "gx.Sprite", "gx.Sprite"},
        {"label letter", pushLabelLetter, "gx.Node", "gx.Node"},
        {"label letter", pushLabelLetter, "gx.Label",
         "tolua.cast: a gx.Node is no gx.Label; a value casts only to a class it is"},
        {"label letter", pushLabelLetter, "gx.Sprite3D",
         "tolua.cast: a gx.Node is no gx.Sprite3D; a value casts only to a class it is"},
        {"targeted action", pushTargetedAction, "gx.ActionInterval", "gx.ActionInterval"},
        {"targeted action", pushTargetedAction, "gx.FiniteTimeAction", "gx.ActionInterval"},
        {"targeted action", pushTargetedAction, "gx.Sequence",
         "tolua.cast: a gx.Action is no gx.Sequence; a value casts only to a class it is"},
        {"targeted action", pushTargetedAction, "gx.ActionInstant",
         "tolua.cast: a gx.Action is no gx.ActionInstant; a value casts only to a class it is"},
    };
    for (const auto& row : rows) {
        row.push(_luaState);
        lua_setglobal(_luaState, "object");
        lua_pushstring(_luaState, row.target);
        lua_setglobal(_luaState, "target");
        const std::string answer = errorOf("answer = tolua.type(tolua.cast(object, target))");
        if (answer == "no error") {
            lua_getglobal(_luaState, "answer");
            EXPECT_STREQ(lua_tostring(_luaState, -1), row.answer) << row.object << " as " << row.target;
            lua_pop(_luaState, 1);
        } else {
            EXPECT_EQ(answer, row.answer) << row.object << " as " << row.target;
        }
        run("object, answer = nil, nil");
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
}

} // namespace gxtest
