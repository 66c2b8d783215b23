// The script face of LuaMinXmlHttpRequest: the class "gx.XMLHttpRequest".

#include "scripting/ArgumentCap.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaMinXmlHttpRequest.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"

#include <lua.hpp>
#include <tolua++.h>

#include <climits>
#include <string>

namespace gx {

namespace {

// The self check, script_create and the registration all use this one name. An object pushed under
// another name would fail the check in requestSelf.
const char* const kRequestType = "gx.XMLHttpRequest";
constexpr LuaCountText kMethodText = LuaCountText::N6;

// Gives the request behind argument 1 or ends the call with a script error. lua_error does not
// return, so callers use the result without a null test. A wrong type and an object that is gone
// end the same way, with the binding name in the message.
LuaMinXmlHttpRequest* requestSelf(lua_State* L, const char* binding) {
    tolua_Error error;
    auto* object = tolua_isusertype(L, 1, kRequestType, 0, &error)
                       ? static_cast<LuaMinXmlHttpRequest*>(static_cast<Ref*>(LuaBinding::toObject(L, 1)))
                       : nullptr;
    if (object == nullptr) {
        lua_pushfstring(L, "invalid 'self' in function '%s'\n", binding);
        lua_error(L);
    }
    return object;
}

// Takes the length from Lua, so zero bytes inside the text are kept. A number is turned into its
// text; nil, a table or a missing argument gives an empty string instead of an error.
std::string stringAt(lua_State* L, int index) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text != nullptr ? std::string(text, length) : std::string();
}

// Properties: a getter is called with (object, name), a setter with (object, value).

int getResponseType(lua_State* L) {
    lua_pushinteger(L, requestSelf(L, "lua_get_XMLHttpRequest_responseType")->getResponseType());
    return 1;
}

int setResponseType(lua_State* L) {
    // The bounds let the whole int range through, not just the values of ResponseType. getResponse
    // treats a value it has no case for like STRING.
    requestSelf(L, "lua_set_XMLHttpRequest_responseType")
        ->setResponseType(
            checkIntArgument(L, "gx.XMLHttpRequest.responseType", 2, "value", INT_MIN, INT_MAX));
    return 0;
}

int getWithCredentials(lua_State* L) {
    lua_pushboolean(L, requestSelf(L, "lua_get_XMLHttpRequest_withCredentials")->getWithCredentials());
    return 1;
}

int setWithCredentials(lua_State* L) {
    // Lua truth applies: only nil, false or a missing value switches it off, so 0 switches it on.
    requestSelf(L, "lua_set_XMLHttpRequest_withCredentials")->setWithCredentials(lua_toboolean(L, 2) != 0);
    return 0;
}

int getTimeout(lua_State* L) {
    // Pushed as a number because the field is unsigned and may not fit a signed integer.
    lua_pushnumber(L, requestSelf(L, "lua_get_XMLHttpRequest_timeout")->getTimeout());
    return 1;
}

int setTimeout(lua_State* L) {
    // The lower bound of 0 matters for the cast: -1 would turn into 4294967295.
    requestSelf(L, "lua_set_XMLHttpRequest_timeout")
        ->setTimeout(static_cast<unsigned int>(
            checkIntArgument(L, "gx.XMLHttpRequest.timeout", 2, "value", 0, INT_MAX)));
    return 0;
}

int getReadyState(lua_State* L) {
    lua_pushinteger(L, requestSelf(L, "lua_get_XMLHttpRequest_readyState")->getReadyState());
    return 1;
}

int getStatus(lua_State* L) {
    lua_pushinteger(L, requestSelf(L, "lua_get_XMLHttpRequest_status")->getStatus());
    return 1;
}

int getStatusText(lua_State* L) {
    const std::string& text = requestSelf(L, "lua_get_XMLHttpRequest_statusText")->getStatusText();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Gives the stored body whatever the ready state is, so after open and before an answer it is the
// empty string.
int getResponseText(lua_State* L) {
    const std::string& data = requestSelf(L, "lua_get_XMLHttpRequest_responseText")->getData();
    lua_pushlstring(L, data.data(), data.size());
    return 1;
}

// The response type picks the form when the property is read, not when the answer comes in, so a
// script can change the type afterwards and read the same body in another form.
int getResponse(lua_State* L) {
    LuaMinXmlHttpRequest* request = requestSelf(L, "lua_get_XMLHttpRequest_response");
    const std::string& data = request->getData();
    const bool done = request->getReadyState() == 4 && !request->hasError();
    switch (static_cast<LuaMinXmlHttpRequest::ResponseType>(request->getResponseType())) {
    // Before a good answer is there, no value is returned, which a script reads as nil. An answer
    // with an empty body gives an empty table instead, so the two can be told apart.
    case LuaMinXmlHttpRequest::ResponseType::ARRAY_BUFFER:
        if (!done)
            return 0;
        lua_createtable(L, static_cast<int>(data.size()), 0);
        for (size_t i = 0; i < data.size(); ++i) {
            // The cast keeps bytes from 128 up positive where char is signed: 0xFF arrives as 255,
            // not -1. Lua arrays start at 1, so byte 0 of the body goes to index 1.
            lua_pushinteger(L, static_cast<unsigned char>(data[i]));
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return 1;
    // The text is handed over undecoded; parsing it is left to the script. Unlike the default
    // case, it is held back until the answer is in.
    case LuaMinXmlHttpRequest::ResponseType::JSON:
        if (!done)
            return 0;
        lua_pushlstring(L, data.data(), data.size());
        return 1;
    // STRING, BLOB, DOCUMENT and unknown values end here and get the stored body without a look at
    // the ready state or the error flag.
    default:
        lua_pushlstring(L, data.data(), data.size());
        return 1;
    }
}

// Methods

int script_create(lua_State* L) {
    auto* request = new LuaMinXmlHttpRequest();
    // The script object owns the one reference; the collector gives it back.
    tolua_pushusertype(L, request, kRequestType);
    // Takes the object just pushed, so it has to follow the push directly. Without it the
    // collector would not give the reference back and the request would leak.
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// Reads the object without requestSelf, so that an object already gone is passed over instead of
// raising an error during collection. The release need not destroy the request: a send under way
// holds a reference of its own until its answer is handled.
int script_collect(lua_State* L) {
    if (auto* request = static_cast<LuaMinXmlHttpRequest*>(tolua_tousertype(L, 1, nullptr)))
        request->release();
    return 0;
}

// Script arguments start at index 2, after the object: method, URL and the optional async flag at
// 4. Leaving the flag out means true, while passing nil means false, because the number of
// arguments decides.
int script_open(lua_State* L) {
    LuaMinXmlHttpRequest* request = requestSelf(L, "lua_gx_XMLHttpRequest_open");
    const bool async = lua_gettop(L) >= 4 ? lua_toboolean(L, 4) != 0 : true;
    request->open(stringAt(L, 2), stringAt(L, 3), async);
    return 0;
}

int script_send(lua_State* L) {
    LuaMinXmlHttpRequest* request = requestSelf(L, "lua_gx_XMLHttpRequest_send");
    // A body is taken only when it is the single argument. lua_isstring also accepts numbers, so
    // send(12) passes "12"; send(nil) goes without a body.
    if (lua_gettop(L) == 2 && lua_isstring(L, 2)) {
        const std::string body = stringAt(L, 2);
        request->send(&body);
    } else {
        request->send(nullptr);
    }
    return 0;
}

int script_abort(lua_State* L) {
    requestSelf(L, "lua_gx_XMLHttpRequest_abort")->abort();
    return 0;
}

int script_setRequestHeader(lua_State* L) {
    requestSelf(L, "lua_gx_XMLHttpRequest_setRequestHeader")
        ->setRequestHeader(stringAt(L, 2), stringAt(L, 3));
    return 0;
}

int script_getAllResponseHeaders(lua_State* L) {
    const std::string text =
        requestSelf(L, "lua_gx_XMLHttpRequest_getAllResponseHeaders")->getAllResponseHeaders();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// A header that is missing gives no value, read as nil, while one that is present but empty gives
// "".
int script_getResponseHeader(lua_State* L) {
    const std::string* value =
        requestSelf(L, "lua_gx_XMLHttpRequest_getResponseHeader")->getResponseHeader(stringAt(L, 2));
    if (value == nullptr)
        return 0;
    lua_pushlstring(L, value->data(), value->size());
    return 1;
}

int script_registerScriptHandler(lua_State* L) {
    LuaMinXmlHttpRequest* request = requestSelf(L, "lua_gx_XMLHttpRequest_registerScriptHandler");
    tolua_Error error;
    // The function is checked before it is referenced, so a wrong argument ends the call with no
    // reference left behind.
    if (!ScriptRefMaps::isFunction(L, 2, "LUA_FUNCTION", 0, &error))
        return bindingArgumentError(L, "lua_gx_XMLHttpRequest_registerScriptHandler", &error);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(
        request, ScriptRefMaps::referenceFunction(L, 2),
        ScriptHandlerMgr::HandlerType::XMLHTTPREQUEST_READY_STATE);
    return 0;
}

// Object and handler type together name the entry, so the type must be the one used when
// registering and in onResponse.
int script_unregisterScriptHandler(lua_State* L) {
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(
        requestSelf(L, "lua_gx_XMLHttpRequest_unregisterScriptHandler"),
        ScriptHandlerMgr::HandlerType::XMLHTTPREQUEST_READY_STATE);
    return 0;
}

// Common start of the methods called on a request. "new" does without it, since it is called on
// the class table and has no object yet.
LuaFunction requestMethod(const char* name, lua_CFunction body, const char* binding) {
    return LuaFunction(name, body).object("self", binding, true);
}

// Stores the function under the name in the class table's ".get" or ".set" table.
void addAccessor(lua_State* L, const char* table, const char* name, const LuaFunction& function) {
    // Expects the class table on top of the stack and leaves it there. Raw access looks at this
    // class alone, so an accessor table of a parent class is not mistaken for its own.
    lua_pushstring(L, table);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, table);
        lua_pushvalue(L, -2);
        // The stack is now class, new table, name, new table, so -4 is the class. One copy of the
        // new table stays on top for the entry below.
        lua_rawset(L, -4);
    }
    lua_pushstring(L, name);
    LuaBinding::push(L, function, kRequestType);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// One script property with its getter and optional setter. A null set makes it read-only, and the
// two setter texts are then null as well.
struct Property {
    const char* name;
    lua_CFunction get;
    const char* getBinding;
    lua_CFunction set;
    const char* setBinding;
    const char* setScriptName;
};

// The first three can be assigned. The other five report on the transfer and have a getter only.
const Property kProperties[] = {
    {"responseType", getResponseType, "lua_get_XMLHttpRequest_responseType", setResponseType,
     "lua_set_XMLHttpRequest_responseType", "'setResponseType' function of XMLHttpRequest"},
    {"withCredentials", getWithCredentials, "lua_get_XMLHttpRequest_withCredentials", setWithCredentials,
     "lua_set_XMLHttpRequest_withCredentials", "'setWithCredentials' function of XMLHttpRequest"},
    {"timeout", getTimeout, "lua_get_XMLHttpRequest_timeout", setTimeout, "lua_set_XMLHttpRequest_timeout",
     "'setTimeout' function of XMLHttpRequest"},
    {"readyState", getReadyState, "lua_get_XMLHttpRequest_readyState", nullptr, nullptr, nullptr},
    {"status", getStatus, "lua_get_XMLHttpRequest_status", nullptr, nullptr, nullptr},
    {"statusText", getStatusText, "lua_get_XMLHttpRequest_statusText", nullptr, nullptr, nullptr},
    {"responseText", getResponseText, "lua_get_XMLHttpRequest_responseText", nullptr, nullptr, nullptr},
    {"response", getResponse, "lua_get_XMLHttpRequest_response", nullptr, nullptr, nullptr},
};

} // namespace

int LuaMinXmlHttpRequest::registerXMLHttpRequest(lua_State* L) {
    // The counts leave out the object itself. For "open" the mask has bits 0 and 1 clear, so two
    // arguments or more pass. "send" states no count, and script_send sorts out its arguments
    // itself.
    const LuaFunction methods[] = {
        LuaFunction("new", script_create).onTable().count(0, "XMLHttpRequest", LuaCountText::N2),
        requestMethod("open", script_open, "lua_gx_XMLHttpRequest_open")
            .counts(~std::uint32_t{3}, 2, "'open' function of XMLHttpRequest", kMethodText),
        requestMethod("send", script_send, "lua_gx_XMLHttpRequest_send"),
        requestMethod("abort", script_abort, "lua_gx_XMLHttpRequest_abort")
            .count(0, "abort", LuaCountText::Silent),
        requestMethod("setRequestHeader", script_setRequestHeader, "lua_gx_XMLHttpRequest_setRequestHeader")
            .count(2, "'setRequestHeader' function of XMLHttpRequest", kMethodText),
        requestMethod("getAllResponseHeaders", script_getAllResponseHeaders,
                      "lua_gx_XMLHttpRequest_getAllResponseHeaders")
            .count(0, "'getAllResponseHeaders' function of XMLHttpRequest", kMethodText),
        requestMethod("getResponseHeader", script_getResponseHeader,
                      "lua_gx_XMLHttpRequest_getResponseHeader")
            .count(1, "'getResponseHeader' function of XMLHttpRequest", kMethodText),
        requestMethod("registerScriptHandler", script_registerScriptHandler,
                      "lua_gx_XMLHttpRequest_registerScriptHandler")
            .count(1, "'registerScriptHandler' function of XMLHttpRequest", kMethodText),
        requestMethod("unregisterScriptHandler", script_unregisterScriptHandler,
                      "lua_gx_XMLHttpRequest_unregisterScriptHandler")
            .count(0, "'unregisterScriptHandler' function of XMLHttpRequest", kMethodText),
    };

    // The type name has to be known before the class is made from it. LuaMethodLookup::install
    // takes over only classes registered before it, so it must run after this for requests to use
    // the cached lookup.
    tolua_usertype(L, kRequestType);
    tolua_module(L, "gx", 0);
    tolua_beginmodule(L, "gx");
    tolua_cclass(L, "XMLHttpRequest", kRequestType, "gx.Ref", nullptr);
    // Puts the class table on top of the stack, where addAccessor and the registration at -1
    // expect it.
    tolua_beginmodule(L, "XMLHttpRequest");
    for (const Property& property : kProperties) {
        addAccessor(L, ".get", property.name,
                    LuaFunction(property.name, property.get).object("self", property.getBinding, true));
        if (property.set != nullptr)
            addAccessor(L, ".set", property.name,
                        LuaFunction(property.name, property.set)
                            .object("self", property.setBinding, true)
                            .count(1, property.setScriptName, kMethodText));
    }
    LuaBinding::registerInTable(L, -1, methods);
    // Collection gives back the script object's reference.
    LuaBinding::setCollector(L, script_collect);
    // Two calls, one for the class and one for "gx", undo the two beginmodule calls and bring the
    // stack back to its level.
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

} // namespace gx
