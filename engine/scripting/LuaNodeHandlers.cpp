/*
 * Gives scripts the node functions that take script functions, accept several argument forms or
 * must refuse an object that would close a cycle. The tables at the end pair each script name with
 * a C function, its object check and mostly its argument count, and registerFunctions puts them
 * into three classes. A body therefore reads its arguments from index 2 on and deals with their
 * form itself. Script functions are turned into integer handlers, which the handler manager or the
 * node takes over, except in enumerateChildren, which removes its handler again.
 */
#include "scripting/LuaNodeHandlers.h"

#include <lua.hpp>

#include <string>

#include "2d/ClippingNode.h"
#include "2d/Node.h"
#include "2d/NodeGrid.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// Casts without a check of its own. The entries in the tables below declare the object through
// .object, and a new function that uses this needs the same.
Node* self(lua_State* L) {
    return static_cast<Node*>(LuaBinding::toObject(L, 1));
}

// Leaves out the node at index 1: node:setContentSize(10, 20) has three values on the stack and a
// count of 2.
int argumentCount(lua_State* L) {
    return lua_gettop(L) - 1;
}

// Ends with the count text although the count was right: the value had the wrong form.
int wrongForm(lua_State* L, const char* scriptName, int expected) {
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d \n", scriptName,
                      argumentCount(L), expected);
}

// Leaves the node as the one result, so calls can be chained.
int returnSelf(lua_State* L) {
    lua_settop(L, 1);
    return 1;
}

int registerScriptHandler(lua_State* L) {
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2));
    // The manager files the handler under the node and the NODE type; unregisterScriptHandler
    // finds it by the same pair.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(self(L), handler, HandlerType::NODE);
    return 0;
}

int unregisterScriptHandler(lua_State* L) {
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(self(L), HandlerType::NODE);
    return 0;
}

int scheduleUpdateWithPriorityLua(lua_State* L) {
    int priority = 0;
    // The priority, argument 3, is read before the function at 2 is referenced. The other way
    // round, a bad priority would leave a reference that nobody takes over.
    if (!luaval_to_int32(L, 3, &priority, "gx.Node:scheduleUpdateWithPriorityLua"))
        return 0;
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2));
    self(L)->scheduleUpdateWithPriorityLua(handler, priority);
    return 0;
}

int unscheduleUpdate(lua_State* L) {
    self(L)->unscheduleUpdate();
    return 0;
}

// Returns x and y as two numbers, not as a table. Its table entry states no count, so the limit is
// checked here: up to two arguments pass and are ignored.
int getPosition(lua_State* L) {
    const int count = argumentCount(L);
    if (count > 2)
        return luaL_error(L, "%s function in Node has wrong number of arguments: %d, was expecting %d\n",
                          "gx.Node:getPosition", count, 0);
    const Vec2& position = self(L)->getPosition();
    lua_pushnumber(L, position.x);
    lua_pushnumber(L, position.y);
    return 2;
}

int setContentSize(lua_State* L) {
    Size size;
    // One argument is a size table, otherwise width and height come as two numbers. The mask in
    // the function table lets only these two counts through, so the else branch can rely on index
    // 3.
    if (argumentCount(L) == 1) {
        if (!luaval_to_size(L, 2, &size, "gx.Node:setContentSize"))
            return 0;
    } else {
        double width = 0.0;
        double height = 0.0;
        // If either number cannot be read, the node keeps its size and the script gets no result,
        // so a chained call would then fail on nil.
        if (!luaval_to_number(L, 2, &width, "gx.Node:setContentSize") ||
            !luaval_to_number(L, 3, &height, "gx.Node:setContentSize"))
            return 0;
        size = Size(static_cast<float>(width), static_cast<float>(height));
    }
    self(L)->setContentSize(size);
    return returnSelf(L);
}

int setAnchorPoint(lua_State* L) {
    Vec2 anchor;
    // Same two forms as setContentSize: one point table, or x and y as numbers.
    if (argumentCount(L) == 1) {
        if (!luaval_to_vec2(L, 2, &anchor, "gx.Node:setAnchorPoint"))
            return 0;
    } else {
        double x = 0.0;
        double y = 0.0;
        if (!luaval_to_number(L, 2, &x, "gx.Node:setAnchorPoint") ||
            !luaval_to_number(L, 3, &y, "gx.Node:setAnchorPoint"))
            return 0;
        anchor = Vec2(static_cast<float>(x), static_cast<float>(y));
    }
    self(L)->setAnchorPoint(anchor);
    return returnSelf(L);
}

int enumerateChildren(lua_State* L) {
    Node* node = self(L);
    // Everything is read before the first call: a handler call empties the stack.
    std::string name;
    // A nil name is allowed and leaves the search name empty.
    if (!lua_isnil(L, 2))
        luaval_to_std_string(L, 2, &name, "enumerateChildren");
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 3));
    // The handler may drop the last other reference to the node, for instance by removing it from
    // its parent. This one keeps the node alive through the walk and until it is pushed as the
    // result.
    node->retain();
    LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
    // Each child is passed as the only argument. A nonzero result of the handler goes back to the
    // node's enumeration as true.
    node->enumerateChildren(name, [stack, handler](Node* child) {
        stack->pushObject(child, "gx.Node");
        const int result = stack->executeFunctionByHandler(handler, 1);
        stack->clean();
        return result != 0;
    });
    // The handler served this call alone. It can go only now, because the callback uses it for
    // each child.
    LuaEngine::getInstance()->removeScriptHandler(handler);
    // The stack was emptied by the calls: the node goes back as the result.
    lua_settop(L, 0);
    // returnSelf would not do here, as index 1 no longer holds the node. The push comes before the
    // release so that the node still exists when its script object is looked up or made.
    stack->pushObject(node, "gx.Node");
    node->release();
    return 1;
}

// Takes two kinds of table. The affine form is tried first and the 4x4 matrix only if that fails,
// so a table readable as both counts as affine.
int setAdditionalTransform(lua_State* L) {
    if (!lua_istable(L, 2))
        return wrongForm(L, "gx.Node:setAdditionalTransform", 1);
    AffineTransform affine;
    Mat4 matrix;
    if (luaval_to_affinetransform(L, 2, &affine, "gx.Node:setAdditionalTransform"))
        self(L)->setAdditionalTransform(affine);
    else if (luaval_to_mat4(L, 2, &matrix, "gx.Node:setAdditionalTransform"))
        self(L)->setAdditionalTransform(&matrix);
    else
        return wrongForm(L, "gx.Node:setAdditionalTransform", 1);
    return returnSelf(L);
}

int setRotationQuat(lua_State* L) {
    Quaternion quat;
    // Unlike in setContentSize, a value that cannot be read raises an error here instead of
    // returning nothing.
    if (!luaval_to_quaternion(L, 2, &quat, "gx.Node:setRotationQuat"))
        return wrongForm(L, "gx.Node:setRotationQuat", 1);
    self(L)->setRotationQuat(quat);
    return returnSelf(L);
}

// Describes a setter that refuses objects leading back to the node. If B is a child of A and A
// became the user object of B, each would hold the other and neither count could reach zero.
constexpr CycleSetter kSetUserObject{"gx.Node",
                                     "lua_gx_Node_setUserObject",
                                     "gx.Node:setUserObject",
                                     "userObject",
                                     "gx.Ref",
                                     true,
                                     "is the node itself, a node above it or a node holding it; it would "
                                     "never be freed"};
// The danger here is drawing: a stencil that contains the clipping node would draw that node,
// which draws its stencil again.
constexpr CycleSetter kSetStencil{"gx.ClippingNode",
                                  "lua_gx_ClippingNode_setStencil",
                                  "gx.ClippingNode:setStencil",
                                  "stencil",
                                  "gx.Node",
                                  true,
                                  "is the clipping node or holds it; it would be drawn without end"};
// The same loop for visits: a grid node that has its own ancestor as target would come back to
// itself through that ancestor.
constexpr CycleSetter kSetGridTarget{"gx.NodeGrid",
                                     "lua_gx_NodeGrid_setTarget",
                                     "gx.NodeGrid:setTarget",
                                     "target",
                                     "gx.Node",
                                     true,
                                     "is the grid node or a node above it; it would be visited without end"};

// setRefusingCycle gets the description, the two types and the member function as template
// arguments, so each setter becomes a plain C function of its own.
const LuaFunction kClippingNodeFunctions[] = {
    LuaFunction("setStencil", setRefusingCycle<kSetStencil, ClippingNode, Node, &ClippingNode::setStencil>)
        .object("cobj", "lua_gx_ClippingNode_setStencil")
        .count(1, "gx.ClippingNode:setStencil", LuaCountText::N2),
};
const LuaFunction kNodeGridFunctions[] = {
    LuaFunction("setTarget", setRefusingCycle<kSetGridTarget, NodeGrid, Node, &NodeGrid::setTarget>)
        .object("cobj", "lua_gx_NodeGrid_setTarget")
        .count(1, "gx.NodeGrid:setTarget", LuaCountText::N2),
};

// A count leaves out the node, and a mask has one bit per allowed count: 0b110 sets bits 1 and 2,
// so one or two arguments pass and none or three are refused. A function without either has to
// check for itself, as getPosition does.
const LuaFunction kNodeFunctions[] = {
    LuaFunction("setUserObject", setRefusingCycle<kSetUserObject, Node, Ref, &Node::setUserObject>)
        .object("cobj", "lua_gx_Node_setUserObject")
        .count(1, "gx.Node:setUserObject", LuaCountText::N2),
    LuaFunction("registerScriptHandler", registerScriptHandler)
        .object("self", "tolua_gx_Node_registerScriptHandler", true)
        .count(1, "gx.Node:registerScriptHandler"),
    LuaFunction("unregisterScriptHandler", unregisterScriptHandler)
        .object("self", "tolua_gx_Node_unregisterScriptHandler", true)
        .count(0, "gx.Node:unregisterScriptHandler"),
    LuaFunction("scheduleUpdateWithPriorityLua", scheduleUpdateWithPriorityLua)
        .object("self", "tolua_gx_Node_scheduleUpdateWithPriorityLua", true)
        .count(2, "gx.Node:scheduleUpdateWithPriorityLua"),
    LuaFunction("unscheduleUpdate", unscheduleUpdate)
        .object("self", "tolua_gx_Node_unscheduleUpdate", true)
        .count(0, "gx.Node:unscheduleUpdate"),
    LuaFunction("getPosition", getPosition).object("self", "tolua_gx_Node_getPosition", true),
    LuaFunction("setContentSize", setContentSize)
        .object("cobj", "lua_gx_Node_setContentSize")
        .counts(0b110, 1, "gx.Node:setContentSize", LuaCountText::N2),
    LuaFunction("setAnchorPoint", setAnchorPoint)
        .object("cobj", "lua_gx_Node_setAnchorPoint")
        .counts(0b110, 1, "gx.Node:setAnchorPoint", LuaCountText::N2),
    LuaFunction("enumerateChildren", enumerateChildren)
        .object("cobj", "lua_gx_Node_enumerateChildren")
        .count(2, "enumerateChildren", LuaCountText::N2),
    LuaFunction("setAdditionalTransform", setAdditionalTransform)
        .object("cobj", "lua_gx_Node_setAdditionalTransform")
        .count(1, "gx.Node:setAdditionalTransform", LuaCountText::N2),
    LuaFunction("setRotationQuat", setRotationQuat)
        .object("cobj", "lua_gx_Node_setRotationQuat")
        .count(1, "gx.Node:setRotationQuat", LuaCountText::N2),
};

} // namespace

// Lookup climbs from a class table to those of its parents, so one entry under "gx.Node" also
// serves the classes derived from it. The two setters go only into the class whose member function
// they call.
void LuaNodeHandlers::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.Node", kNodeFunctions);
    LuaBinding::registerInClass(L, "gx.ClippingNode", kClippingNodeFunctions);
    LuaBinding::registerInClass(L, "gx.NodeGrid", kNodeGridFunctions);
}

} // namespace gx
