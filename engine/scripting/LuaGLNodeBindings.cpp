/*
 * Exposes GLNode to Lua as "gx.GLNode", with script functions to create a node, set its shader
 * program and attach or remove a Lua draw handler. Each function checks its Lua arguments first
 * and raises a Lua error on a mismatch, so the engine is called only with arguments that passed.
 * Registration has two entry points: one declares the class, the DrawPrimitives table and the
 * global "gl" table, the other adds the draw handler functions to the class by its type name.
 */
#include "scripting/LuaGLNodeBindings.h"

#include <string>
#include <typeinfo>

#include <lua.hpp>
#include <tolua++.h>

#include "renderer/GLProgram.h"
#include "scripting/GLNode.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaDrawPrimitivesBindings.h"
#include "scripting/LuaGLBindings.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptTypeMaps.h"

namespace gx {

namespace {

const char* const kGLNodeType = "gx.GLNode";

// tolua_error raises a Lua error and does not come back, so the return only satisfies the
// signature. The leading "#f" makes tolua add which argument failed and the type it expected, both
// read from the error record.
int glNodeKindError(lua_State* L, const char* name, tolua_Error* error) {
    const std::string text = std::string("#ferror in function '") + name + "'.";
    tolua_error(L, text.c_str(), error);
    return 0;
}

// The boxed pointer is read back as a Ref, so the dynamic_cast yields null for an object that is
// not a GLNode.
GLNode* glNodeAt(lua_State* L, int index) {
    void* box = tolua_tousertype(L, index, nullptr);
    return box != nullptr ? dynamic_cast<GLNode*>(static_cast<Ref*>(box)) : nullptr;
}

// A nil self passes tolua's type test; it fails here as a missing GL node.
bool hasGLNode(lua_State* L, tolua_Error* error) {
    if (glNodeAt(L, 1) != nullptr)
        return true;
    error->index = 1;
    // Zero marks the argument itself as wrong, not an element of an array argument.
    error->array = 0;
    error->type = kGLNodeType;
    return false;
}

// Called as gx.GLNode:create(), so index 1 holds the class table and index 2 must be empty.
int createGLNode(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertable(L, 1, kGLNodeType, 0, &error) || !tolua_isnoobj(L, 2, &error))
        return glNodeKindError(L, "create", &error);
    object_to_luaval(L, kGLNodeType, GLNode::create());
    return 1;
}

int setShaderProgram(lua_State* L) {
    tolua_Error error;
    GLProgram* program = nullptr;
    if (!tolua_isusertype(L, 1, kGLNodeType, 0, &error) ||
        !luaval_to_object<GLProgram>(L, 2, "gx.GLProgram", &program, &error) || !tolua_isnoobj(L, 3, &error))
        return glNodeKindError(L, "setShaderProgram", &error);
    GLNode* self = glNodeAt(L, 1);
    if (self == nullptr) {
        lua_pushstring(L, "invalid 'self' in function 'setShaderProgram'");
        return lua_error(L);
    }
    self->setGLProgram(program);
    return 0;
}

int registerScriptDrawHandler(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertype(L, 1, kGLNodeType, 0, &error) || !hasGLNode(L, &error) ||
        !ScriptRefMaps::isFunction(L, 2, "LUA_FUNCTION", 0, &error) || !tolua_isnoobj(L, 3, &error))
        return glNodeKindError(L, "registerScriptDrawHandler", &error);
    // The reference is taken only after every check has passed, so a rejected call leaves none
    // behind.
    const int handler = ScriptRefMaps::referenceFunction(L, 2);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(glNodeAt(L, 1), handler,
                                                           ScriptHandlerMgr::HandlerType::GL_NODE_DRAW);
    return 0;
}

int unregisterScriptDrawHandler(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertype(L, 1, kGLNodeType, 0, &error) || !hasGLNode(L, &error) ||
        !tolua_isnoobj(L, 2, &error))
        return glNodeKindError(L, "unregisterScriptDrawHandler", &error);
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(glNodeAt(L, 1),
                                                             ScriptHandlerMgr::HandlerType::GL_NODE_DRAW);
    return 0;
}

const LuaFunction kGLNodeFunctions[] = {
    {"create", createGLNode},
    {"setShaderProgram", setShaderProgram},
};

const LuaFunction kGLNodeHandlerFunctions[] = {
    {"registerScriptDrawHandler", registerScriptDrawHandler},
    {"unregisterScriptDrawHandler", unregisterScriptDrawHandler},
};

} // namespace

void LuaGLNodeBindings::registerGLNodeAndGLBindings(lua_State* L) {
    tolua_usertype(L, kGLNodeType);
    tolua_module(L, nullptr, 0);
    // Each beginmodule pushes a table that its endmodule pops, so the pairs must stay balanced;
    // lua_gettop gives the innermost open table.
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "gx", 0);
    tolua_beginmodule(L, "gx");
    tolua_cclass(L, "GLNode", kGLNodeType, "gx.Node", nullptr);
    tolua_beginmodule(L, "GLNode");
    LuaBinding::registerInTable(L, lua_gettop(L), kGLNodeFunctions);
    tolua_endmodule(L);
    tolua_module(L, "DrawPrimitives", 0);
    tolua_beginmodule(L, "DrawPrimitives");
    LuaDrawPrimitivesBindings::registerFunctions(L, lua_gettop(L));
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    scriptTypeByEngineType[typeid(GLNode).name()] = kGLNodeType;
    scriptTypeByClassName["GLNode"] = kGLNodeType;

    LuaGLBindings::registerModule(L);
}

void LuaGLNodeBindings::registerGLNodeDrawHandlerBindings(lua_State* L) {
    LuaBinding::registerInClass(L, kGLNodeType, kGLNodeHandlerFunctions);
}

} // namespace gx
