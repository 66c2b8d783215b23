/*
 * Adds drawing functions to existing class tables: draw node shapes that take Lua tables of
 * points, the descendants of a sprite batch as a Lua array, and a blend-function setter for
 * several classes. The shape functions read the points and then the other arguments, and draw only
 * once everything has converted. A bad point count raises an error, while a point or colour that
 * does not convert ends the call with nothing drawn. The spline calls take the whole table without
 * a count and hold their segments to a cap.
 */
#include "scripting/LuaDrawingBindings.h"

#include <vector>

#include <lua.hpp>

#include "2d/DrawNode.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/SizeCaps.h"
#include "scripting/ArgumentCap.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaBlendFuncBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

const char* const kDrawNodeType = "gx.DrawNode";

// The count text in the binding layer's N1 and N2 forms, for counts the body finds wrong.
int drawNodeCountError(lua_State* L, bool n1, const char* scriptName, int expected) {
    // The two forms differ only in the blank before the line break. One is subtracted from the
    // stack size because the receiver is not counted as an argument.
    const char* format = n1 ? "%s has wrong number of arguments: %d, was expecting %d\n"
                            : "%s has wrong number of arguments: %d, was expecting %d \n";
    return luaL_error(L, format, scriptName, lua_gettop(L) - 1, expected);
}

// The count error of the polygon calls, which take (points, count, ...).
int pointCountError(lua_State* L, const char* scriptName) {
    // The text says argument 2 for what lies at stack position 3, since scripts do not count the
    // receiver.
    return luaL_error(L, "%s: argument 2 ('count') must be a number of points above 0", scriptName);
}

// The point count at argument 3: a number other than 0, else false.
bool pointCount(lua_State* L, unsigned* count) {
    // lua_type is used because lua_isnumber would also accept a string such as "12".
    if (lua_type(L, 3) != LUA_TNUMBER)
        return false;
    if (!luaval_to_uint32(L, 3, count))
        return false;
    return *count != 0;
}

// Entries 1 to count of the table at argument 2; false when one is not a table.
bool pointList(lua_State* L, unsigned count, std::vector<Vec2>* points) {
    if (!lua_istable(L, 2))
        return false;
    // A count past the end stops at the first nil: with 3 points and a count of 5, the fourth
    // fetch fails and the result is false. The vector then still holds three points, so callers
    // must not use it after a false.
    for (unsigned i = 1; i <= count; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i));
        const bool isTable = lua_istable(L, -1);
        Vec2 point;
        // The entry is passed by its absolute position, which stays right even while a conversion
        // pushes values of its own; -1 would then mean something else.
        const bool converted = isTable && luaval_to_vec2(L, lua_gettop(L), &point);
        lua_pop(L, 1);
        if (!converted)
            return false;
        points->push_back(point);
    }
    return true;
}

// Every entry of the table at argument 2, in order; false when it or an entry is not a
// table, or when there is no point to draw through.
bool pointArray(lua_State* L, std::vector<Vec2>* points) {
    if (!lua_istable(L, 2))
        return false;
    // The length is what Lua's # operator gives. A nil inside that length is an entry that is not
    // a table, so it fails the whole list and is not skipped.
    const int length = static_cast<int>(lua_objlen(L, 2));
    for (int i = 1; i <= length; ++i) {
        lua_rawgeti(L, 2, i);
        Vec2 point;
        const bool converted = lua_istable(L, -1) && luaval_to_vec2(L, lua_gettop(L), &point);
        lua_pop(L, 1);
        if (!converted)
            return false;
        points->push_back(point);
    }
    return !points->empty();
}

// The object at position 1, checked for its class.
DrawNode* drawNodeSelf(lua_State* L, const char* binding, bool lineBreak = false) {
    return luaval_to_self<DrawNode>(L, kDrawNodeType, "self", binding, lineBreak);
}

int nodeDrawPolygon(lua_State* L) {
    DrawNode* self = drawNodeSelf(L, "tolua_gx_DrawNode_drawPolygon", true);
    unsigned count = 0;
    if (!pointCount(L, &count))
        return pointCountError(L, "gx.DrawNode:drawPolygon");
    std::vector<Vec2> points;
    if (!pointList(L, count, &points))
        return 0; // a count past the points draws nothing
    Color4F fill;
    double width = 0;
    Color4F border;
    // Fill, width and border are at positions 4, 5 and 6, after the receiver, the points and the
    // count.
    if (!luaval_to_color4f(L, 4, &fill) || !luaval_to_number(L, 5, &width) ||
        !luaval_to_color4f(L, 6, &border))
        return 0;
    // count equals the size of the vector here: pointList returns true only after adding one point
    // for each number from 1 to count.
    self->drawPolygon(points.data(), count, fill, static_cast<float>(width), border);
    return 0;
}

int nodeDrawSolidPoly(lua_State* L) {
    DrawNode* self = drawNodeSelf(L, "lua_gx_DrawNode_drawSolidPoly");
    unsigned count = 0;
    if (!pointCount(L, &count))
        return pointCountError(L, "gx.DrawNode:drawSolidPoly");
    std::vector<Vec2> points;
    Color4F color;
    if (!pointList(L, count, &points) || !luaval_to_color4f(L, 4, &color))
        return 0;
    self->drawSolidPoly(points.data(), count, color);
    return 0;
}

int nodeDrawPoly(lua_State* L) {
    DrawNode* self = drawNodeSelf(L, "lua_gx_DrawNode_drawPoly");
    unsigned count = 0;
    if (!pointCount(L, &count))
        return pointCountError(L, "gx.DrawNode:drawPoly");
    std::vector<Vec2> points;
    if (!pointList(L, count, &points))
        return 0;
    // The closed flag is a boolean or nil.
    if (!lua_isboolean(L, 4) && !lua_isnil(L, 4))
        return 0;
    Color4F color;
    if (!luaval_to_color4f(L, 5, &color))
        return 0;
    // A nil flag reads as false and draws the outline open.
    self->drawPoly(points.data(), count, lua_toboolean(L, 4) != 0, color);
    return 0;
}

int nodeDrawPoints(lua_State* L) {
    DrawNode* self = drawNodeSelf(L, "lua_gx_DrawNode_drawPoints");
    unsigned count = 0;
    // Unlike the polygon calls, this one reports a bad point count with the
    // wrong-number-of-arguments text.
    if (!pointCount(L, &count))
        return drawNodeCountError(L, false, "gx.DrawNode:drawPoints", 3);
    std::vector<Vec2> points;
    if (!pointList(L, count, &points))
        return 0;
    Color4F color;
    // With four arguments after the receiver the order is points, count, size, colour, which puts
    // the colour at position 5. With three there is no size, and the colour is at 4.
    if (lua_gettop(L) - 1 == 4) {
        double size = 0;
        if (!luaval_to_number(L, 4, &size) || !luaval_to_color4f(L, 5, &color))
            return 0;
        self->drawPoints(points.data(), count, static_cast<float>(size), color);
        return 0;
    }
    if (luaval_to_color4f(L, 4, &color))
        self->drawPoints(points.data(), count, color);
    return 0;
}

int nodeDrawCardinalSpline(lua_State* L) {
    DrawNode* self = drawNodeSelf(L, "lua_gx_DrawNode_drawCardinalSpline");
    std::vector<Vec2> points;
    if (!pointArray(L, &points))
        return 0;
    double tension = 0;
    unsigned segments = 0;
    Color4F color;
    if (!luaval_to_number(L, 3, &tension) || !luaval_to_uint32(L, 4, &segments) ||
        !luaval_to_color4f(L, 5, &color))
        return 0;
    // The cap is tested on the script's own number at stack position 4, not on the converted one.
    // The 3 is that argument's place as scripts count it, without the receiver.
    checkArgumentCap(L, "gx.DrawNode:drawCardinalSpline", 3, "segments", lua_tonumber(L, 4),
                     SizeCaps::kCurveSegments);
    self->drawCardinalSpline(points, static_cast<float>(tension), segments, color);
    return 0;
}

int nodeDrawCatmullRom(lua_State* L) {
    DrawNode* self = drawNodeSelf(L, "lua_gx_DrawNode_drawCatmullRom");
    std::vector<Vec2> points;
    if (!pointArray(L, &points))
        return 0;
    unsigned segments = 0;
    Color4F color;
    if (!luaval_to_uint32(L, 3, &segments) || !luaval_to_color4f(L, 4, &color))
        return 0;
    // The same shift as in the cardinal spline: argument 2 for the script is stack position 3, one
    // earlier because there is no tension.
    checkArgumentCap(L, "gx.DrawNode:drawCatmullRom", 2, "segments", lua_tonumber(L, 3),
                     SizeCaps::kCurveSegments);
    self->drawCatmullRom(points, segments, color);
    return 0;
}

int batchGetDescendants(lua_State* L) {
    auto* batch =
        luaval_to_self<SpriteBatchNode>(L, "gx.SpriteBatchNode", "tolua_gx_SpriteBatchNode_getDescendants");
    lua_newtable(L);
    // Counted apart from the loop so that a skipped null leaves no hole: the descendants A, null,
    // B become entries 1 and 2.
    int index = 1;
    for (Sprite* sprite : batch->getDescendants()) {
        if (sprite == nullptr)
            continue;
        object_to_luaval(L, "gx.Sprite", sprite);
        // The sprite is on top and the result table below it, hence -2; storing the entry also
        // pops the sprite.
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

// Counts leave out the receiver and must agree with the positions read in the bodies:
// drawPolygon's 5 covers positions 2 to 6. For drawPoints the mask has bits 3 and 4 set, one for
// each of its two forms.
const LuaFunction kDrawNodeFunctions[] = {
    LuaFunction("drawPolygon", nodeDrawPolygon)
        .object("self", "tolua_gx_DrawNode_drawPolygon", true)
        .count(5, "gx.DrawNode:drawPolygon"),
    LuaFunction("drawSolidPoly", nodeDrawSolidPoly)
        .object("self", "lua_gx_DrawNode_drawSolidPoly")
        .count(3, "gx.DrawNode:drawSolidPoly", LuaCountText::N2),
    LuaFunction("drawPoly", nodeDrawPoly)
        .object("self", "lua_gx_DrawNode_drawPoly")
        .count(4, "gx.DrawNode:drawPoly", LuaCountText::N2),
    LuaFunction("drawCardinalSpline", nodeDrawCardinalSpline)
        .object("self", "lua_gx_DrawNode_drawCardinalSpline")
        .count(4, "gx.DrawNode:drawCardinalSpline", LuaCountText::N2),
    LuaFunction("drawCatmullRom", nodeDrawCatmullRom)
        .object("self", "lua_gx_DrawNode_drawCatmullRom")
        .count(3, "gx.DrawNode:drawCatmullRom", LuaCountText::N2),
    LuaFunction("drawPoints", nodeDrawPoints)
        .object("self", "lua_gx_DrawNode_drawPoints")
        .counts((1u << 3) | (1u << 4), 3, "gx.DrawNode:drawPoints", LuaCountText::N2),
};

const LuaFunction kBatchNodeFunctions[] = {
    LuaFunction("getDescendants", batchGetDescendants)
        .object("cobj", "tolua_gx_SpriteBatchNode_getDescendants")
        .count(0, "gx.SpriteBatchNode:getDescendants", LuaCountText::N2),
};

} // namespace

void LuaDrawingBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, kDrawNodeType, kDrawNodeFunctions);
    LuaBinding::registerInClass(L, "gx.SpriteBatchNode", kBatchNodeFunctions);
    // install keeps the setBlendFunc it finds in the class table for other argument counts, so the
    // generated functions must be registered before this runs. Its result is not looked at: a
    // class that is not registered is passed over and the loop goes on.
    for (const char* type : {"gx.DrawNode", "gx.Sprite", "gx.LayerColor", "gx.SpriteBatchNode",
                             "gx.MotionStreak", "gx.AtlasNode"})
        LuaBlendFuncBinding::install(L, type);
}

} // namespace gx
