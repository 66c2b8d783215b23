#pragma once

struct lua_State;

// The scripts' view of the RMI glue: the global classes CLuaSessionManager,
// CLuaNxeOutgoing, CLuaNxeSerializestream and NXELuaMessageHandler. Every function goes
// through the one script boundary.
//
// RmiBinding.cpp: the classes, the session manager, the outgoing call and the message
// handler; RmiBindingStream.cpp: the script stream.
class RmiBinding {
public:
    static void registerModule(lua_State* L);

private:
    static void registerStream(lua_State* L);
};
