/*
 * Exposes the immediate drawing functions to scripts as plain functions without a receiver, so
 * arguments start at stack position 1. Each one first checks the kinds of its arguments and that
 * nothing follows the last, and raises an error naming the function on a mismatch. Small helpers
 * then turn Lua's doubles and tables into the engine's types, with a defined result for NaN and
 * numbers out of range. Point lists are copied into a vector before drawing, and segment counts of
 * circles and curves must pass a cap first.
 */
#include "scripting/LuaDrawPrimitivesBindings.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <lua.hpp>
#include <tolua++.h>

#include "2d/DrawPrimitives.h"
#include "actions/PointArray.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "math/Vec2.h"
#include "scripting/ArgumentCap.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

namespace dp = DrawPrimitives;

// The leading "#f" is a tolua marker: tolua_error strips it and adds the argument's position with
// the kind given and the kind expected. It raises a Lua error and does not come back; the 0 only
// lets callers return this call directly.
int kindError(lua_State* L, const char* name, tolua_Error* error) {
    const std::string text = std::string("#ferror in function '") + name + "'.";
    tolua_error(L, text.c_str(), error);
    return 0;
}

// Segments and counts: truncated toward zero, negative numbers 0.
unsigned unsignedAt(lua_State* L, int index) {
    const double value = lua_tonumber(L, index);
    // The negated comparison also catches NaN, which compares false with everything, so NaN gives
    // 0 as well.
    if (!(value > 0))
        return 0;
    // Casting a double beyond the target's range is undefined in C++, so large values are pinned:
    // with a 32-bit unsigned, 5e9 becomes 4294967295.
    if (value >= static_cast<double>(std::numeric_limits<unsigned>::max()))
        return std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(value);
}

// The segments of a circle or curve at `index`, checked against their cap.
unsigned segmentsAt(lua_State* L, int index, const char* scriptName) {
    // The cap is given the number as the script wrote it, before negative, NaN or huge values are
    // folded into the unsigned range.
    checkArgumentCap(L, scriptName, index, "segments", lua_tonumber(L, index), SizeCaps::kCurveSegments);
    return unsignedAt(L, index);
}

float floatAt(lua_State* L, int index) {
    const double value = lua_tonumber(L, index);
    // A magnitude no float can hold becomes an infinity of the same sign, so 1e39 gives plus
    // infinity. NaN fails this comparison and stays NaN through the cast.
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::uint8_t byteAt(lua_State* L, int index) {
    const double value = lua_tonumber(L, index);
    // NaN and magnitudes from 2147483648 up give 0, since the cast to int below would be undefined
    // for them. Other values lose their fraction and keep the low eight bits: 1.9 gives 1, 300
    // gives 44 and -1 gives 255. There is no clamping to 255.
    if (!(value == value) || std::fabs(value) >= 2147483648.0)
        return 0;
    return static_cast<std::uint8_t>(static_cast<int>(value));
}

// Does not report a failed conversion, so callers must have checked that the argument is a table,
// as the functions below do.
Vec2 pointAt(lua_State* L, int index) {
    Vec2 point;
    luaval_to_vec2(L, index, &point);
    return point;
}

// The first count points of the list at argument 1. An entry that is not a table raises
// the function's text; false when the count is 0.
bool readPoints(lua_State* L, unsigned count, const char* name, std::vector<Vec2>* points) {
    if (count == 0)
        return false;
    for (unsigned i = 1; i <= count; ++i) {
        // The index is kept within int for a count beyond it. A count larger than the list stops
        // at the first absent entry: with 3 points and a count of 5, entry 4 is nil, fails the
        // table check and raises the error.
        lua_rawgeti(L, 1, static_cast<int>(std::min<unsigned>(i, std::numeric_limits<int>::max())));
        tolua_Error error;
        if (!tolua_istable(L, lua_gettop(L), 0, &error)) {
            kindError(L, name, &error);
            return false;
        }
        Vec2 point;
        const bool converted = luaval_to_vec2(L, -1, &point);
        // Each entry is popped before the next is fetched, so the Lua stack does not grow with the
        // length of the list.
        lua_pop(L, 1);
        if (!converted)
            return false;
        points->push_back(point);
    }
    return true;
}

// Every entry of the list at argument 1 as the control points of a spline; false when an
// entry does not convert or there is none.
bool readControlPoints(lua_State* L, std::vector<Vec2>* points) {
    Vec2* read = nullptr;
    int count = 0;
    // On success the array belongs to this function, so every way out from here on has to delete
    // it.
    if (!luaval_to_array_of_vec2(L, 1, &read, &count))
        return false;
    RefPtr<PointArray> array(PointArray::create(count));
    if (!array) {
        delete[] read;
        return false;
    }
    // The points pass through a PointArray because the splines draw from its control points; the
    // raw array is no longer needed once they are added.
    for (int i = 0; i < count; ++i)
        array->addControlPoint(read[i]);
    delete[] read;
    *points = array->getControlPoints();
    return !points->empty();
}

int drawPoint(lua_State* L) {
    tolua_Error error;
    // tolua_isnoobj demands that the position after the last argument is empty, so a surplus
    // argument is an error and not ignored.
    if (!tolua_istable(L, 1, 0, &error) || !tolua_isnoobj(L, 2, &error))
        return kindError(L, "drawPoint", &error);
    dp::drawPoint(pointAt(L, 1));
    return 0;
}

int drawPoints(lua_State* L) {
    tolua_Error error;
    // The number check follows Lua's own rule and also takes a string that reads as a number,
    // which lua_tonumber then converts.
    if (!tolua_istable(L, 1, 0, &error) || !tolua_isnumber(L, 2, 0, &error) || !tolua_isnoobj(L, 3, &error))
        return kindError(L, "drawPoints", &error);
    std::vector<Vec2> points;
    // A count of 0 or less ends here without an error and without drawing.
    if (readPoints(L, unsignedAt(L, 2), "drawPoints", &points))
        dp::drawPoints(points.data(), static_cast<unsigned>(points.size()));
    return 0;
}

int drawLine(lua_State* L) {
    tolua_Error error;
    if (!tolua_istable(L, 1, 0, &error) || !tolua_istable(L, 2, 0, &error) || !tolua_isnoobj(L, 3, &error))
        return kindError(L, "drawLine", &error);
    dp::drawLine(pointAt(L, 1), pointAt(L, 2));
    return 0;
}

int drawRect(lua_State* L) {
    tolua_Error error;
    if (!tolua_istable(L, 1, 0, &error) || !tolua_istable(L, 2, 0, &error) || !tolua_isnoobj(L, 3, &error))
        return kindError(L, "drawRect", &error);
    dp::drawRect(pointAt(L, 1), pointAt(L, 2));
    return 0;
}

int drawSolidRect(lua_State* L) {
    tolua_Error error;
    if (!tolua_istable(L, 1, 0, &error) || !tolua_istable(L, 2, 0, &error) ||
        !tolua_istable(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error))
        return kindError(L, "drawSolidRect", &error);
    Color4F color;
    // The kind check only showed that argument 3 is a table; whether it is a colour is decided
    // here, and if not, nothing is drawn.
    if (luaval_to_color4f(L, 3, &color))
        dp::drawSolidRect(pointAt(L, 1), pointAt(L, 2), color);
    return 0;
}

int drawPoly(lua_State* L) {
    tolua_Error error;
    // Errors name gxDrawPoly, the engine's function, although scripts know the call as drawPoly.
    if (!tolua_istable(L, 1, 0, &error) || !tolua_isnumber(L, 2, 0, &error) ||
        !tolua_isboolean(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error))
        return kindError(L, "gxDrawPoly", &error);
    std::vector<Vec2> points;
    if (readPoints(L, unsignedAt(L, 2), "gxDrawPoly", &points))
        dp::gxDrawPoly(points.data(), static_cast<unsigned>(points.size()), lua_toboolean(L, 3) != 0);
    return 0;
}

int drawSolidPoly(lua_State* L) {
    tolua_Error error;
    if (!tolua_istable(L, 1, 0, &error) || !tolua_isnumber(L, 2, 0, &error) ||
        !tolua_istable(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error))
        return kindError(L, "drawSolidPoly", &error);
    std::vector<Vec2> points;
    if (!readPoints(L, unsignedAt(L, 2), "drawSolidPoly", &points))
        return 0;
    Color4F color;
    if (luaval_to_color4f(L, 3, &color))
        dp::drawSolidPoly(points.data(), static_cast<unsigned>(points.size()), color);
    return 0;
}

// The two trailing scales may be absent; they default to 1.
float scaleAt(lua_State* L, int index) {
    // Goes by the number of arguments and not by nil: a drawCircle call with six arguments reads
    // the first scale from position 6 and uses 1 for the second. An explicit nil does not get this
    // far, because the kind check lets only an absent argument pass.
    return lua_gettop(L) >= index ? floatAt(L, index) : 1.0f;
}

int drawCircle(lua_State* L) {
    tolua_Error error;
    // The third parameter of the checks marks an argument as optional; it is 1 just for the two
    // scales.
    if (!tolua_istable(L, 1, 0, &error) || !tolua_isnumber(L, 2, 0, &error) ||
        !tolua_isnumber(L, 3, 0, &error) || !tolua_isnumber(L, 4, 0, &error) ||
        !tolua_isboolean(L, 5, 0, &error) || !tolua_isnumber(L, 6, 1, &error) ||
        !tolua_isnumber(L, 7, 1, &error) || !tolua_isnoobj(L, 8, &error))
        return kindError(L, "drawCircle", &error);
    // Taken before the drawing call is put together, so a count over the cap raises before
    // anything is drawn.
    const unsigned segments = segmentsAt(L, 4, "gx.DrawPrimitives.drawCircle");
    dp::drawCircle(pointAt(L, 1), floatAt(L, 2), floatAt(L, 3), segments, lua_toboolean(L, 5) != 0,
                   scaleAt(L, 6), scaleAt(L, 7));
    return 0;
}

int drawSolidCircle(lua_State* L) {
    tolua_Error error;
    if (!tolua_istable(L, 1, 0, &error) || !tolua_isnumber(L, 2, 0, &error) ||
        !tolua_isnumber(L, 3, 0, &error) || !tolua_isnumber(L, 4, 0, &error) ||
        !tolua_isnumber(L, 5, 1, &error) || !tolua_isnumber(L, 6, 1, &error) || !tolua_isnoobj(L, 7, &error))
        return kindError(L, "drawSolidCircle", &error);
    // There is no boolean here as in drawCircle, so the optional scales sit one place earlier, at
    // 5 and 6.
    const unsigned segments = segmentsAt(L, 4, "gx.DrawPrimitives.drawSolidCircle");
    dp::drawSolidCircle(pointAt(L, 1), floatAt(L, 2), floatAt(L, 3), segments, scaleAt(L, 5), scaleAt(L, 6));
    return 0;
}

int drawQuadBezier(lua_State* L) {
    tolua_Error error;
    if (!tolua_istable(L, 1, 0, &error) || !tolua_istable(L, 2, 0, &error) ||
        !tolua_istable(L, 3, 0, &error) || !tolua_isnumber(L, 4, 0, &error) || !tolua_isnoobj(L, 5, &error))
        return kindError(L, "drawQuadBezier", &error);
    dp::drawQuadBezier(pointAt(L, 1), pointAt(L, 2), pointAt(L, 3),
                       segmentsAt(L, 4, "gx.DrawPrimitives.drawQuadBezier"));
    return 0;
}

int drawCubicBezier(lua_State* L) {
    tolua_Error error;
    if (!tolua_istable(L, 1, 0, &error) || !tolua_istable(L, 2, 0, &error) ||
        !tolua_istable(L, 3, 0, &error) || !tolua_istable(L, 4, 0, &error) ||
        !tolua_isnumber(L, 5, 0, &error) || !tolua_isnoobj(L, 6, &error))
        return kindError(L, "drawCubicBezier", &error);
    const unsigned segments = segmentsAt(L, 5, "gx.DrawPrimitives.drawCubicBezier");
    dp::drawCubicBezier(pointAt(L, 1), pointAt(L, 2), pointAt(L, 3), pointAt(L, 4), segments);
    return 0;
}

int drawCatmullRom(lua_State* L) {
    tolua_Error error;
    if (!tolua_istable(L, 1, 0, &error) || !tolua_isnumber(L, 2, 0, &error) || !tolua_isnoobj(L, 3, &error))
        return kindError(L, "drawCatmullRom", &error);
    // Checked before the list is read, so a count over the cap raises without any points having
    // been copied.
    const unsigned segments = segmentsAt(L, 2, "gx.DrawPrimitives.drawCatmullRom");
    std::vector<Vec2> points;
    // An empty list has no control point to read: nothing is drawn.
    if (readControlPoints(L, &points))
        dp::drawCatmullRom(points, segments);
    return 0;
}

int drawCardinalSpline(lua_State* L) {
    tolua_Error error;
    if (!tolua_istable(L, 1, 0, &error) || !tolua_isnumber(L, 2, 0, &error) ||
        !tolua_isnumber(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error))
        return kindError(L, "drawCardinalSpline", &error);
    // Segments are the third argument here, because the tension stands between them and the list.
    const unsigned segments = segmentsAt(L, 3, "gx.DrawPrimitives.drawCardinalSpline");
    std::vector<Vec2> points;
    if (readControlPoints(L, &points))
        dp::drawCardinalSpline(points, floatAt(L, 2), segments);
    return 0;
}

// Shared check of the two colour calls: exactly four numbers, alpha included, with no default for
// a missing one.
bool fourNumbers(lua_State* L, tolua_Error* error) {
    return tolua_isnumber(L, 1, 0, error) && tolua_isnumber(L, 2, 0, error) &&
           tolua_isnumber(L, 3, 0, error) && tolua_isnumber(L, 4, 0, error) && tolua_isnoobj(L, 5, error);
}

int drawColor4B(lua_State* L) {
    tolua_Error error;
    if (!fourNumbers(L, &error))
        return kindError(L, "drawColor4B", &error);
    // The components are whole bytes and wrap as described at byteAt, whereas drawColor4F passes
    // its numbers on unclamped.
    dp::drawColor4B(byteAt(L, 1), byteAt(L, 2), byteAt(L, 3), byteAt(L, 4));
    return 0;
}

int drawColor4F(lua_State* L) {
    tolua_Error error;
    if (!fourNumbers(L, &error))
        return kindError(L, "drawColor4F", &error);
    dp::drawColor4F(floatAt(L, 1), floatAt(L, 2), floatAt(L, 3), floatAt(L, 4));
    return 0;
}

int setPointSize(lua_State* L) {
    tolua_Error error;
    if (!tolua_isnumber(L, 1, 0, &error) || !tolua_isnoobj(L, 2, &error))
        return kindError(L, "setPointSize", &error);
    dp::setPointSize(floatAt(L, 1));
    return 0;
}

// The entries carry no object or count check as the class bindings do: there is no receiver, and
// each function checks its own arguments.
const LuaFunction kDrawPrimitivesFunctions[] = {
    {"drawPoint", drawPoint},
    {"drawPoints", drawPoints},
    {"drawLine", drawLine},
    {"drawRect", drawRect},
    {"drawSolidRect", drawSolidRect},
    {"drawPoly", drawPoly},
    {"drawSolidPoly", drawSolidPoly},
    {"drawCircle", drawCircle},
    {"drawSolidCircle", drawSolidCircle},
    {"drawQuadBezier", drawQuadBezier},
    {"drawCubicBezier", drawCubicBezier},
    {"drawCatmullRom", drawCatmullRom},
    {"drawCardinalSpline", drawCardinalSpline},
    {"drawColor4B", drawColor4B},
    {"drawColor4F", drawColor4F},
    {"setPointSize", setPointSize},
};

} // namespace

// The index is the stack position of a table the caller has already made; the functions go
// straight into it and not into a class table.
void LuaDrawPrimitivesBindings::registerFunctions(lua_State* L, int tableIndex) {
    LuaBinding::registerInTable(L, tableIndex, kDrawPrimitivesFunctions);
}

} // namespace gx
