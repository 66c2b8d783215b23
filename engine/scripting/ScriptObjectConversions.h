#pragma once

#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>

#include <lua.hpp>
#include <tolua++.h>

#include "base/FrameHold.h"
#include "base/FramePass.h"
#include "base/Ref.h"
#include "base/ScriptRefusal.h"
#include "base/Vector.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptRefMaps.h"

// Engine objects across the script boundary, for the generated bindings. A script object
// of a reference-counted class holds the gx::Ref pointer (that is how the reference maps
// push it), so every read goes through Ref and a cast to the class asked for. The class
// table has been checked first, so the cast is a static one; only a class that holds Ref
// as a virtual base (which a static cast cannot undo) is cast dynamically.

namespace gx {

namespace detail {

template <class T, class = void> struct RefCastsStatically : std::false_type {};
template <class T>
struct RefCastsStatically<T, std::void_t<decltype(static_cast<T*>(std::declval<Ref*>()))>> : std::true_type {
};

template <class T> T* objectFromBox(void* box) {
    if constexpr (std::is_base_of<Ref, T>::value) {
        auto* ref = static_cast<Ref*>(box);
        if constexpr (RefCastsStatically<T>::value) {
            // The class table proved the type; a debug build checks the proof.
            assert(ref == nullptr || dynamic_cast<T*>(ref) == static_cast<T*>(ref));
            return static_cast<T*>(ref);
        } else {
            return dynamic_cast<T*>(ref);
        }
    } else {
        return static_cast<T*>(box);
    }
}

} // namespace detail

// The object at position 1 as a T. The binding layer has already refused a dead or
// missing object; an object whose script type is not the class's (or derived from it)
// raises the same invalid-object text, before any cast is tried on it.
template <class T> T* luaval_to_self(lua_State* L, const char* type, const char* bindingName) {
    T* object = detail::objectFromBox<T>(LuaBinding::toSelf(L, type));
    if (object == nullptr) {
        lua_pushfstring(L, "invalid 'cobj' in function '%s'", bindingName);
        lua_error(L);
    }
    return object;
}

// The same check for bindings whose invalid-object text has another word ("self") or
// ends with a line break.
template <class T>
T* luaval_to_self(lua_State* L, const char* type, const char* word, const char* bindingName, bool lineBreak) {
    T* object = detail::objectFromBox<T>(LuaBinding::toSelf(L, type));
    if (object == nullptr) {
        lua_pushfstring(L, "invalid '%s' in function '%s'%s", word, bindingName, lineBreak ? "\n" : "");
        lua_error(L);
    }
    return object;
}

namespace detail {
// The dying-object rule for an object read from a script value: one whose count is already 0
// is being destroyed (a handler its destructor runs reached it), and whatever took it (a list,
// a table's holder, the call) would revive it for the parked delete to free under its new
// holder. Noted as a refusal, which the bound call under way raises once it returns.
void refuseObjectBeingDestroyed(const char* type);
} // namespace detail

// An object argument of the script type (or one derived from it); nil and a dead object
// read as null. False, with the error record filled, for anything else, and for an object
// being destroyed, which every route from a script refuses (a single argument, an entry of a
// list or table).
template <class T>
bool luaval_to_object(lua_State* L, int lo, const char* type, T** out, tolua_Error* error) {
    if (!LuaBinding::isOfType(L, lo, type)) {
        tolua_isusertype(L, lo, type, 0, error); // fills the error record
        return false;
    }
    void* box = tolua_tousertype(L, lo, nullptr);
    T* object = box != nullptr ? detail::objectFromBox<T>(box) : nullptr;
    bool dying = false;
    if constexpr (std::is_base_of<Ref, T>::value)
        dying = object != nullptr && FrameHold::isBeingDestroyed(object);
    if ((box != nullptr && object == nullptr) || dying) {
        if (dying)
            detail::refuseObjectBeingDestroyed(type);
        error->index = lo;
        error->array = 0;
        error->type = type;
        return false;
    }
    *out = object;
    return true;
}

// Pushes the object as its most derived registered script type, else as the type given;
// nil for null.
inline void object_to_luaval(lua_State* L, const char* type, Ref* object) {
    if (object == nullptr) {
        lua_pushnil(L);
        return;
    }
    ScriptRefMaps::pushObject(L, static_cast<std::int64_t>(object->_ID), &object->_luaID, object, type);
}

// Objects that are not reference counted (the file layer, the settings store) are pushed
// as they are.
template <class T, typename std::enable_if<!std::is_base_of<Ref, T>::value, int>::type = 0>
void object_to_luaval(lua_State* L, const char* type, T* object) {
    if (object == nullptr)
        lua_pushnil(L);
    else
        tolua_pushusertype(L, object, type);
}

// A new array of the objects, each as its most derived script type. Walks a held copy: a
// push allocates, and a finalizer the allocation runs may change the list (remove a child).
template <class T> void ccvector_to_luaval(lua_State* L, const char* type, const Vector<T*>& objects) {
    const Vector<T*> held = objects;
    lua_newtable(L);
    int index = 1;
    for (T* object : held) {
        object_to_luaval(L, type, object);
        lua_rawseti(L, -2, index++);
    }
}

// An array of objects of the script type (or derived from it) into a new list, which holds
// each. False, changing nothing, for a value that is not a table or an entry that is not a
// live object of the type: a list with a hole would reach code that expects none.
template <class T> bool luaval_to_ccvector(lua_State* L, int lo, const char* type, Vector<T*>* out) {
    if (out == nullptr || !lua_istable(L, lo))
        return false;
    if (lo < 0)
        lo = lua_gettop(L) + lo + 1;
    Vector<T*> objects;
    const auto count = lua_objlen(L, lo);
    for (std::size_t i = 1; i <= count; ++i) {
        lua_rawgeti(L, lo, static_cast<int>(i));
        T* object = nullptr;
        tolua_Error error{};
        const bool read = luaval_to_object(L, lua_gettop(L), type, &object, &error);
        lua_pop(L, 1);
        if (!read || object == nullptr)
            return false;
        objects.pushBack(object);
    }
    *out = std::move(objects);
    return true;
}

// A step of the frame asked from inside the pass it starts (GX_FRAME_STEP); raises "<script
// name> would re-enter <the pass>, which is running: call it from outside it".
inline int bindingReentry(lua_State* L, const char* scriptName, FramePass::Kind pass) {
    return luaL_error(L, "%s would re-enter %s, which is running: call it from outside it", scriptName,
                      FramePass::describe(pass));
}

// An object argument the call cannot do without was nil or an object freed since; raises
// "<script name>: argument <n> ('<name>') is nil or a freed object; a <type> is needed".
inline int bindingNullArgument(lua_State* L, const char* scriptName, int position, const char* argument,
                               const char* type) {
    return luaL_error(L, "%s: argument %d ('%s') is nil or a freed object; a %s is needed", scriptName,
                      position, argument, type);
}

// No accepted form matched the arguments: the argument-type text when an object argument
// was of the wrong type, the invalid-arguments text otherwise, followed by why a reader
// refused an argument when it noted a reason (a table standing for too many values).
inline int bindingArgumentError(lua_State* L, const char* bindingName, tolua_Error* error) {
    if (error != nullptr) {
        lua_pushfstring(L, "#ferror in function '%s'.", bindingName);
        tolua_error(L, lua_tostring(L, -1), error);
    } else if (ScriptRefusal::isNoted()) {
        lua_pushfstring(L, "invalid arguments in function '%s': %s", bindingName,
                        ScriptRefusal::noted().c_str());
        tolua_error(L, lua_tostring(L, -1), nullptr);
    } else {
        lua_pushfstring(L, "invalid arguments in function '%s'", bindingName);
        tolua_error(L, lua_tostring(L, -1), nullptr);
    }
    return 0;
}

// A setter of one object argument that answers false when the object would hold its receiver
// (itself, an ancestor, a cycle): from a script the refusal is an error naming the call.
struct CycleSetter {
    const char* selfType;    // "gx.ClippingNode"
    const char* bindingName; // "lua_gx_ClippingNode_setStencil", for the argument-type text
    const char* scriptName;  // "gx.ClippingNode:setStencil"
    const char* argument;    // "stencil"
    const char* argumentType;
    bool nilAllowed;
    const char* refusal; // what the argument may not be, after "argument 1 ('stencil') "
};

template <const CycleSetter& Setter, class Self, class Arg, bool (Self::*Set)(Arg*)>
int setRefusingCycle(lua_State* L) {
    auto* self = luaval_to_self<Self>(L, Setter.selfType, Setter.bindingName);
    Arg* argument = nullptr;
    tolua_Error error{};
    if (!luaval_to_object(L, 2, Setter.argumentType, &argument, &error))
        return bindingArgumentError(L, Setter.bindingName, &error);
    if (argument == nullptr && !Setter.nilAllowed)
        return bindingNullArgument(L, Setter.scriptName, 1, Setter.argument, Setter.argumentType);
    // A cap the setter met is raised as noted; a loop in the setter's own words.
    if (!(self->*Set)(argument) && !ScriptRefusal::isNoted(ScriptRefusal::Kind::Other))
        return luaL_error(L, "%s: argument 1 ('%s') %s", Setter.scriptName, Setter.argument, Setter.refusal);
    return 0;
}

} // namespace gx
