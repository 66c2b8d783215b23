#include <string>

#include "ScriptingTestSupport.h"

namespace gxtest {
namespace {

// "show" prints what a call returned: its count, then each value (tables as their sorted
// keys with values, numbers rounded to 4 places).
class LuaUtilityBindingsTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        run("local function one(v)\n"
            "  if type(v) == 'number' then return string.format('%.4g', v) end\n"
            "  if type(v) ~= 'table' then return tostring(v) end\n"
            "  local keys = {}\n"
            "  for k in pairs(v) do keys[#keys + 1] = k end\n"
            "  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)\n"
            "  local parts = {}\n"
            "  for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. one(v[k]) end\n"
            "  return '{' .. table.concat(parts, ',') .. '}'\n"
            "end\n"
            "function show(...)\n"
            "  local parts = {tostring(select('#', ...))}\n"
            "  for i = 1, select('#', ...) do parts[#parts + 1] = one((select(i, ...))) end\n"
            "  return table.concat(parts, ' ')\n"
            "end\n"
            "I = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}\n"
            "M = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}\n"
            "T = mat4_createTranslation(1, 2, 3)\n");
    }

    std::string eval(const std::string& expression) {
        run("result = show(" + expression + ")");
        lua_getglobal(_luaState, "result");
        std::string text = lua_tostring(_luaState, -1);
        lua_pop(_luaState, 1);
        return text;
    }
};

TEST_F(LuaUtilityBindingsTest, MatrixFunctionsAnswerOrGiveNoResult) {
    const struct {
        const char* expression;
        const char* shown;
    } cases[] = {
        {"mat4_multiply(I, M)",
         "1 {1=1,10=10,11=11,12=12,13=13,14=14,15=15,16=16,2=2,3=3,4=4,5=5,6=6,7=7,8=8,9=9}"},
        {"mat4_multiply(mat4_createTranslation(1, 0, 0), mat4_createTranslation({x = 0, y = 2, z = 0}))",
         "1 {1=1,10=0,11=1,12=0,13=1,14=2,15=0,16=1,2=0,3=0,4=0,5=0,6=1,7=0,8=0,9=0}"},
        {"mat4_transformVector(I, {x = 1, y = 2, z = 3, w = 1})", "1 {w=1,x=1,y=2,z=3}"},
        {"mat4_transformVector(T, 1, 1, 1, 1)", "1 {x=2,y=3,z=4}"},
        {"mat4_transformVector(T, 1, 1, 1, 0, 'ignored')", "1 {x=1,y=1,z=1}"},
        {"mat4_transformVector(T, 1, 1)", "0"},
        {"mat4_decompose(T, nil, nil, {})", "1 {translation={x=1,y=2,z=3}}"},
        {"(next(mat4_decompose(mat4_createRotationZ(I, math.pi / 2), nil, {}, nil)))", "1 rotation"},
        {"mat4_decompose(mat4_createRotationZ(I, math.pi / 2), nil, {}, nil).rotation.w", "1 0.7071"},
        {"mat4_decompose(T, nil, nil, nil)", "0"},
        // A missing argument is not nil: the translation is wanted and does not convert.
        {"mat4_decompose(T, nil, nil)", "0"},
        {"mat4_decompose(T, 5, nil, nil)", "0"},
        {"mat4_getInversed({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0})", "0"},
        {"mat4_getInversed(T)[13]", "1 -1"},
        {"mat4_translate(T, {x = 1, y = 1, z = 1})[15]", "1 4"},
        {"mat4_translate(T)", "0"},
        {"mat4_setIdentity(M)[2]", "1 0"},
        {"mat4_createRotation({x = 0, y = 0, z = 1}, math.pi)[1]", "1 -1"},
        {"mat4_createRotation({x = 0, y = 0, z = 0, w = 1})[6]", "1 1"},
        {"mat4_createTranslation(1, 2)", "0"},
        {"vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0})", "1 {x=0,y=0,z=1}"},
        {"vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}, {})", "1 {x=0,y=0,z=1}"},
        {"vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}, 3)", "0"},
        {"vec3_cross({x = 1, y = 0, z = 0})", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.shown) << c.expression;
}

TEST_F(LuaUtilityBindingsTest, NodeSearchReadsItsArgumentsWhereItsCallFormPutsThem) {
    run("root = gx.Node:create()\n"
        "for i, name in ipairs({'hero', 'hero', 'foe'}) do\n"
        "  local child = gx.Node:create(); child:setName(name); child:setTag(i); root:addChild(child)\n"
        "end");
    // Both call forms, for both searches.
    EXPECT_EQ(eval("gx.utils.findChild(root, 'foe'):getTag()"), "1 3");
    EXPECT_EQ(eval("gx.utils:findChild(root, 'foe'):getTag()"), "1 3");
    EXPECT_EQ(eval("#gx.utils:findChildren(root, 'hero')"), "1 2");
    EXPECT_EQ(eval("gx.utils.findChildren(root, 'hero')[2]:getTag()"), "1 2");
    EXPECT_EQ(eval("gx.utils:findChildren({}, 'hero')"), "0");
    EXPECT_EQ(eval("gx.utils.findChildren({}, 'hero')"), "0");
}

// A name pattern runs in time linear in the name and without recursion where it can, and a
// pattern that needs backtracking (a backreference) is bounded in steps: past the bound the
// search ends with an error naming it, never a stack overflow or a run without end.
TEST_F(LuaUtilityBindingsTest, NamePatternsNeitherOverflowTheStackNorRunWithoutBound) {
    run("root = gx.Node:create()\n"
        "for _, name in ipairs({string.rep('a', 50000), string.rep('a', 40), string.rep('a', 40) .. 'b',\n"
        "                       string.rep('a', 40) .. 'cb'}) do\n"
        "  local child = gx.Node:create(); child:setName(name); root:addChild(child)\n"
        "end");
    const struct {
        const char* expression;
        const char* shown;
    } cases[] = {
        // One frame of recursion a character in the old matcher: 50,000 overflowed the stack.
        {"#gx.utils:findChildren(root, '.*')", "1 4"},
        {"#gx.utils:findChildren(root, 'a*b')", "1 1"},
        // Exponential in the old matcher: every split of the 40 letters was tried.
        {"#gx.utils:findChildren(root, '(a|aa)*c')", "1 0"},
        {"#gx.utils:findChildren(root, '(a|aa)*b')", "1 1"},
        // A backreference the bounded matcher takes, within its bound.
        {"#gx.utils:findChildren(root, '(a+)\\\\1b')", "1 1"},
        {"#gx.utils:findChildren(root, '(a{21})\\\\1b')", "1 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.shown) << c.expression;
    EXPECT_EQ(
        errorOf("gx.utils:findChildren(root, '((a|aa)*)\\\\1c')"),
        "gx.utils:findChildren: the pattern \"((a|aa)*)\\1c\" took more than 1000000 backtracking steps "
        "on one name (the bound of patterns with backreferences or lookarounds)");
}

// A capture's name stays inside the folders the file layer may change: an absolute name or a
// climb out of the writable folder is refused before anything is captured.
TEST_F(LuaUtilityBindingsTest, AScreenCaptureNameStaysInsideTheWritableFolders) {
    const char* refused = "lies outside the writable, caches and temporary folders";
    for (const char* name :
         {"'/etc/vostel-capture.png'",
          "gx.FileUtils:getInstance():getWritablePath() .. string.rep('../', 32) .. 'capture.png'"}) {
        run(std::string("ok, message = pcall(gx.utils.captureScreen, gx.utils, function() end, ") + name +
            ")");
        EXPECT_EQ(eval("ok"), "1 false") << name;
        EXPECT_NE(eval("message").find(refused), std::string::npos) << name;
    }
}

} // namespace
} // namespace gxtest
