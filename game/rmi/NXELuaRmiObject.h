#pragma once

#include "game/rmi/NXELuaRmiFunction.h"

// The reply object of an object-addressed script call; it behaves as a script call's
// reply function, with the one handler as its reply handler.
class NXELuaRmiObject : public NXELuaRmiFunction {
public:
    explicit NXELuaRmiObject(int replyHandler) : NXELuaRmiFunction(replyHandler, 0) {}
};
