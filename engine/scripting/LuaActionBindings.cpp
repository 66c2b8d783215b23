/*
 * Builds composite, spline, Bezier and callback actions from script arguments, and adds reverse
 * and inner-action setters to existing ones. The create functions share a pattern: read the
 * arguments from slot 2 on, turn them into C++ values, make the action and push it under its
 * script type. Lists of actions go through actionList and lists of points through readPoints,
 * while two templates cover the spline and Bezier variants. A callback action keeps its function
 * in the handler manager under the action itself, and its optional extra table in a CallFuncExtra
 * shared by the copies of its callback.
 */
#include "scripting/LuaActionBindings.h"

#include <lua.hpp>

#include <memory>
#include <type_traits>

#include "2d/Node.h"
#include "actions/ActionBezier.h"
#include "actions/ActionCatmullRom.h"
#include "actions/GridAction.h"
#include "actions/Repeat.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "actions/Speed.h"
#include "base/Vector.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaCallFunc.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

constexpr const char* kCountFormat = "%s has wrong number of arguments: %d, was expecting %d\n";

// Arguments start after the class table.
int argumentCount(lua_State* L) {
    // For Sequence:create(a, b) the top is 3 and the count is 2.
    return lua_gettop(L) - 1;
}

// The arguments in order, or the entries of a single table argument; values that are not
// userdata are skipped. A userdata that is not an action raises the argument-type text
// (for the table form, as an array argument) and leaves the list unfinished.
bool actionList(lua_State* L, const char* binding, Vector<FiniteTimeAction*>* actions) {
    // Also serves as the failure flag: type stays null until a conversion fails, and both loops
    // and the final test rely on that.
    tolua_Error error{};
    auto take = [&](int index) {
        // Counts as taken, so a gap does not end the list: create(a, nil, b) yields a and b.
        if (lua_type(L, index) != LUA_TUSERDATA)
            return true;
        FiniteTimeAction* action = nullptr;
        if (!luaval_to_object(L, index, "gx.FiniteTimeAction", &action, &error))
            return false;
        // A userdata holding no object converts to null and is left out, so the list holds no null
        // action.
        if (action)
            actions->pushBack(action);
        return true;
    };
    if (argumentCount(L) == 1 && lua_istable(L, 2)) {
        // In a table with holes Lua may report a length that stops at a nil, so entries after the
        // gap can be missed.
        const int length = static_cast<int>(lua_objlen(L, 2));
        for (int i = 1; i <= length; ++i) {
            lua_rawgeti(L, 2, i);
            const bool taken = take(lua_gettop(L));
            // The entry is popped before the outcome is looked at, so the stack is level whether
            // the loop goes on or breaks.
            lua_pop(L, 1);
            if (!taken) {
                // The failed entry sat in a temporary slot that is now gone, so the error is
                // pointed at slot 2, the table the script passed.
                error.index = 2;
                error.array = 1;
                break;
            }
        }
    } else {
        // The error flag stops this loop, so what take returns is not needed here.
        for (int i = 2; i <= lua_gettop(L) && error.type == nullptr; ++i)
            take(i);
    }
    if (error.type == nullptr)
        return true;
    bindingArgumentError(L, binding, &error);
    return false;
}

int sequenceCreate(lua_State* L) {
    // The function table sets no count for this create, as a sequence takes one argument or many.
    // An empty table is still one argument: it passes here and gives Sequence::create an empty
    // list.
    if (argumentCount(L) == 0)
        return luaL_error(L, kCountFormat, "gx.Sequence:create", 0, 1);
    Vector<FiniteTimeAction*> actions;
    if (!actionList(L, "tolua_gx_Sequence_create", &actions))
        return 0;
    object_to_luaval(L, "gx.Sequence", Sequence::create(actions));
    return 1;
}

int spawnCreate(lua_State* L) {
    if (argumentCount(L) == 0)
        return luaL_error(L, kCountFormat, "gx.Spawn:create", 0, 1);
    Vector<FiniteTimeAction*> actions;
    if (!actionList(L, "tolua_gx_Spawn_create", &actions))
        return 0;
    object_to_luaval(L, "gx.Spawn", Spawn::create(actions));
    return 1;
}

// A table of {x =, y =} entries; false when an entry is not a table.
bool readPoints(lua_State* L, int index, std::unique_ptr<Vec2[]>* points, int* count) {
    Vec2* array = nullptr;
    *count = 0;
    if (!luaval_to_array_of_vec2(L, index, &array, count))
        return false;
    // The converter hands over an array the caller must free; from here the unique_ptr does so on
    // a normal return.
    points->reset(array);
    return true;
}

// Makes room for count points up front and adds them in script order, which is the order the
// spline follows.
PointArray* pointArrayOf(const Vec2* points, int count) {
    PointArray* array = PointArray::create(count);
    for (int i = 0; i < count; ++i)
        array->addControlPoint(points[i]);
    return array;
}

// The spline constructors: duration, points and, for the cardinal ones, the tension.
template <class Spline>
int createSpline(lua_State* L, const char* scriptName, const char* scriptType, int expected) {
    double duration = 0.0;
    if (!luaval_to_number(L, 2, &duration, scriptName))
        return 0;
    std::unique_ptr<Vec2[]> points;
    int count = 0;
    if (!readPoints(L, 3, &points, &count))
        return 0;
    // The cardinal splines overwrite this default with their own argument; the Catmull-Rom ones
    // take no tension and do not use it.
    double tension = 0.5;
    // expected is the number of script arguments without the class table: 3 means that slot 4
    // holds a tension, 2 that there is no such slot.
    if (expected == 3 && !luaval_to_number(L, 4, &tension, scriptName))
        return 0;
    if (count == 0)
        return luaL_error(L, "%s: argument 2 ('points') holds no point; a table of {x =, y =} is needed",
                          scriptName);
    PointArray* array = pointArrayOf(points.get(), count);
    // Freed before the error below can be raised: luaL_error does not return, and in a Lua built
    // as C it jumps past destructors.
    points.reset();
    Spline* action = nullptr;
    // Must be decided at compile time: with a plain if, both calls would have to compile for each
    // spline type, and their create functions take different arguments.
    if constexpr (std::is_same<Spline, CardinalSplineBy>::value ||
                  std::is_same<Spline, CardinalSplineTo>::value)
        action = Spline::create(static_cast<float>(duration), array, static_cast<float>(tension));
    else
        action = Spline::create(static_cast<float>(duration), array);
    if (!action)
        return luaL_error(L, "%s: no action could be made from these points", scriptName);
    object_to_luaval(L, scriptType, action);
    return 1;
}

int cardinalSplineByCreate(lua_State* L) {
    return createSpline<CardinalSplineBy>(L, "gx.CardinalSplineBy:create", "gx.CardinalSplineBy", 3);
}

int cardinalSplineToCreate(lua_State* L) {
    return createSpline<CardinalSplineTo>(L, "gx.CardinalSplineTo:create", "gx.CardinalSplineTo", 3);
}

int catmullRomByCreate(lua_State* L) {
    return createSpline<CatmullRomBy>(L, "gx.CatmullRomBy:create", "gx.CatmullRomBy", 2);
}

int catmullRomToCreate(lua_State* L) {
    return createSpline<CatmullRomTo>(L, "gx.CatmullRomTo:create", "gx.CatmullRomTo", 2);
}

// Points 1 and 2 are the control points, point 3 the end; further points are ignored.
template <class Bezier> int createBezier(lua_State* L, const char* scriptName, const char* scriptType) {
    double duration = 0.0;
    if (!luaval_to_number(L, 2, &duration, scriptName))
        return 0;
    std::unique_ptr<Vec2[]> points;
    int count = 0;
    if (!readPoints(L, 3, &points, &count))
        return 0;
    // The test keeps points[2] inside the array; with two points it would read past the end.
    if (count < 3)
        return luaL_error(L,
                          "%s: argument 2 ('points') holds %d points; three are needed, the two "
                          "control points and the end",
                          scriptName, count);
    // BezierConfig takes the end first and then the two control points, so the script's {a, b, c}
    // becomes {c, a, b}.
    const BezierConfig config{points[2], points[0], points[1]};
    Bezier* action = Bezier::create(static_cast<float>(duration), config);
    if (!action)
        return luaL_error(L, "%s: no action could be made from these points", scriptName);
    object_to_luaval(L, scriptType, action);
    return 1;
}

int bezierByCreate(lua_State* L) {
    return createBezier<BezierBy>(L, "gx.BezierBy:create", "gx.BezierBy");
}

int bezierToCreate(lua_State* L) {
    return createBezier<BezierTo>(L, "gx.BezierTo:create", "gx.BezierTo");
}

// The extra table of a call-func action, kept under a handler id: it goes when the action
// has run once or when the last copy of the callback goes, whichever comes first, and an id
// left from an earlier script state names nothing in a later one.
class CallFuncExtra {
public:
    explicit CallFuncExtra(int id) : _id(id) {}
    ~CallFuncExtra() { release(); }
    // Two objects with the same id would both remove it, so sharing goes through a shared_ptr
    // instead.
    CallFuncExtra(const CallFuncExtra&) = delete;
    CallFuncExtra& operator=(const CallFuncExtra&) = delete;

    int id() const { return _id; }
    // May be called more than once: the id is set to 0 the first time, so the destructor has
    // nothing left to remove after a run. The engine is tested first because asking for its
    // instance could create one during shutdown.
    void release() {
        if (_id != 0 && LuaEngine::hasInstance())
            LuaEngine::getInstance()->removeScriptHandler(_id);
        _id = 0;
    }

private:
    int _id;
};

// "gx.CallFunc:create" (function [, extra]): the function hangs on the action as its
// call-func handler (id 0, calling nothing, for a value that is not a function); an extra
// table reaches the function on its first run only.
int callFuncCreate(lua_State* L) {
    // The reference is taken before the action exists; registerScriptHandler below ties the id to
    // the action.
    const int handler = ScriptRefMaps::referenceFunction(L, 2);
    // Only a table is ever passed on, so nothing else needs keeping.
    std::shared_ptr<CallFuncExtra> extra;
    if (argumentCount(L) == 2 && lua_istable(L, 3))
        extra = std::make_shared<CallFuncExtra>(ScriptRefMaps::referenceValue(L, 3));
    auto* action = new LuaCallFunc();
    // The function's id is not captured but looked up from self at each run, so the callback
    // depends on what is registered for the action running it. The extra is captured as a shared
    // pointer, so the first copy to run uses it up for the others too.
    action->initWithFunction([extra](LuaCallFunc* self, Node* target) {
        // A run after the script engine went must not build a new one.
        if (!LuaEngine::hasInstance())
            return;
        const int id =
            ScriptHandlerMgr::getInstance()->getObjectHandler(self, ScriptHandlerMgr::HandlerType::CALLFUNC);
        if (id == 0)
            return;
        LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
        lua_State* L = stack->getLuaState();
        // A missing target still fills the first place with nil, which keeps the extra table as
        // the second argument.
        if (target)
            stack->pushObject(target, "gx.Node");
        else
            lua_pushnil(L);
        int args = 1;
        if (extra && extra->id() != 0) {
            // Despite its name the call is used here to push whatever is stored under the id. The
            // type test then decides: a table stays as the second argument, anything else is
            // popped so that args matches what is on the stack.
            ScriptRefMaps::pushFunction(L, extra->id());
            if (lua_istable(L, -1))
                ++args;
            else
                lua_pop(L, 1);
        }
        stack->executeFunctionByHandler(id, args);
        // Let go of after the function has returned; a later run finds id 0 and passes the target
        // alone.
        if (extra)
            extra->release();
        stack->clean();
    });
    // Balances the reference that new gave, so the action lives on only if something retains it
    // before the pool is drained.
    action->autorelease();
    ScriptHandlerMgr::getInstance()->registerScriptHandler(action, handler,
                                                           ScriptHandlerMgr::HandlerType::CALLFUNC);
    object_to_luaval(L, "gx.CallFunc", action);
    return 1;
}

// "gx.GridAction:reverse" (): the effect played backwards over a copy of it, pushed as its
// most derived script type.
int gridActionReverse(lua_State* L) {
    auto* action = static_cast<GridAction*>(LuaBinding::toObject(L, 1));
    object_to_luaval(L, "gx.GridAction", action->reverse());
    return 1;
}

// Bit n permits n arguments, so bits 1 and 2 accept create(function) and create(function, extra)
// and refuse none or three.
constexpr std::uint32_t kOneOrTwo = (1u << 1) | (1u << 2);
// The end of the refusal message shared by the three setters below. If action A is the inner
// action of B, making B the inner action of A would have them step each other in a circle.
constexpr const char* kHoldsThisOne = "holds this action; it would step itself without end";
// The records are template arguments of setRefusingCycle, so they have to be compile-time
// constants. The script type named here must agree with the C++ type given beside it in the
// function table: "gx.FiniteTimeAction" goes with FiniteTimeAction, and the two setters that
// follow need an ActionInterval.
constexpr CycleSetter kRepeatInner{"gx.Repeat",  "lua_gx_Repeat_setInnerAction", "gx.Repeat:setInnerAction",
                                   "action",     "gx.FiniteTimeAction",          false,
                                   kHoldsThisOne};
constexpr CycleSetter kRepeatForeverInner{"gx.RepeatForever",
                                          "lua_gx_RepeatForever_setInnerAction",
                                          "gx.RepeatForever:setInnerAction",
                                          "action",
                                          "gx.ActionInterval",
                                          false,
                                          kHoldsThisOne};
constexpr CycleSetter kSpeedInner{"gx.Speed",   "lua_gx_Speed_setInnerAction", "gx.Speed:setInnerAction",
                                  "action",     "gx.ActionInterval",           false,
                                  kHoldsThisOne};

const LuaFunction kRepeatFunctions[] = {
    LuaFunction("setInnerAction",
                setRefusingCycle<kRepeatInner, Repeat, FiniteTimeAction, &Repeat::setInnerAction>)
        .object("cobj", "lua_gx_Repeat_setInnerAction")
        .count(1, "gx.Repeat:setInnerAction", LuaCountText::N2),
};
const LuaFunction kRepeatForeverFunctions[] = {
    LuaFunction(
        "setInnerAction",
        setRefusingCycle<kRepeatForeverInner, RepeatForever, ActionInterval, &RepeatForever::setInnerAction>)
        .object("cobj", "lua_gx_RepeatForever_setInnerAction")
        .count(1, "gx.RepeatForever:setInnerAction", LuaCountText::N2),
};
const LuaFunction kSpeedFunctions[] = {
    LuaFunction("setInnerAction",
                setRefusingCycle<kSpeedInner, Speed, ActionInterval, &Speed::setInnerAction>)
        .object("cobj", "lua_gx_Speed_setInnerAction")
        .count(1, "gx.Speed:setInnerAction", LuaCountText::N2),
};

// No count is declared for these two; sequenceCreate and spawnCreate refuse an empty call
// themselves.
const LuaFunction kSequenceFunctions[] = {LuaFunction("create", sequenceCreate).onTable()};
const LuaFunction kSpawnFunctions[] = {LuaFunction("create", spawnCreate).onTable()};
// The declared count must match the last argument given to createSpline: 3 for the cardinal
// splines, 2 for the Catmull-Rom ones.
const LuaFunction kCardinalSplineByFunctions[] = {
    LuaFunction("create", cardinalSplineByCreate).onTable().count(3, "gx.CardinalSplineBy:create")};
const LuaFunction kCardinalSplineToFunctions[] = {
    LuaFunction("create", cardinalSplineToCreate).onTable().count(3, "gx.CardinalSplineTo:create")};
const LuaFunction kCatmullRomByFunctions[] = {
    LuaFunction("create", catmullRomByCreate).onTable().count(2, "gx.CatmullRomBy:create")};
const LuaFunction kCatmullRomToFunctions[] = {
    LuaFunction("create", catmullRomToCreate).onTable().count(2, "gx.CatmullRomTo:create")};
const LuaFunction kBezierByFunctions[] = {
    LuaFunction("create", bezierByCreate).onTable().count(2, "gx.BezierBy:create")};
const LuaFunction kBezierToFunctions[] = {
    LuaFunction("create", bezierToCreate).onTable().count(2, "gx.BezierTo:create")};
const LuaFunction kCallFuncFunctions[] = {
    LuaFunction("create", callFuncCreate).onTable().counts(kOneOrTwo, 1, "gx.CallFunc:create")};
const LuaFunction kGridActionFunctions[] = {LuaFunction("reverse", gridActionReverse)
                                                .object("cobj", "lua_gx_GridAction_reverse")
                                                .count(0, "gx.GridAction:reverse", LuaCountText::N2)};

} // namespace

// The functions are added to class tables that exist already, so this has to run after the classes
// are registered. The order of the calls does not matter, as each works on a different class.
void LuaActionBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.Sequence", kSequenceFunctions);
    LuaBinding::registerInClass(L, "gx.Spawn", kSpawnFunctions);
    LuaBinding::registerInClass(L, "gx.CardinalSplineBy", kCardinalSplineByFunctions);
    LuaBinding::registerInClass(L, "gx.CardinalSplineTo", kCardinalSplineToFunctions);
    LuaBinding::registerInClass(L, "gx.Repeat", kRepeatFunctions);
    LuaBinding::registerInClass(L, "gx.RepeatForever", kRepeatForeverFunctions);
    LuaBinding::registerInClass(L, "gx.Speed", kSpeedFunctions);
    LuaBinding::registerInClass(L, "gx.CatmullRomBy", kCatmullRomByFunctions);
    LuaBinding::registerInClass(L, "gx.CatmullRomTo", kCatmullRomToFunctions);
    LuaBinding::registerInClass(L, "gx.BezierBy", kBezierByFunctions);
    LuaBinding::registerInClass(L, "gx.BezierTo", kBezierToFunctions);
    LuaBinding::registerInClass(L, "gx.CallFunc", kCallFuncFunctions);
    LuaBinding::registerInClass(L, "gx.GridAction", kGridActionFunctions);
}

} // namespace gx
