/*
 * Delivers the outcome of one RMI call to its Lua handlers: a reply is lent to the shared script
 * stream while its handler runs, an exception arrives as two pushed values.
 */
#include "game/rmi/NXELuaRmiFunction.h"

#include "game/rmi/CLuaNxeSerializestream.h"
#include "game/rmi/LuaRmiScript.h"
#include "nxf/base/CException.h"
#include "scripting/LuaStack.h"

NXELuaRmiFunction::NXELuaRmiFunction(int replyHandler, int exceptionHandler)
    : _replyHandler(replyHandler), _exceptionHandler(exceptionHandler) {}

NXELuaRmiFunction::~NXELuaRmiFunction() {
    // An exception leaving a destructor would end the process, so whatever a release throws stops
    // here.
    try {
        LuaRmiScript::releaseHandler(_replyHandler);
        LuaRmiScript::releaseHandler(_exceptionHandler);
    } catch (...) {
    }
}

void NXELuaRmiFunction::onResponse(nxf::CSerializeStream& reply) {
    CLuaNxeSerializestream* stream = CLuaNxeSerializestream::getInstance(true);
    stream->setSource(&reply);
    if (gx::LuaStack* stack = LuaRmiScript::stack())
        stack->clean();
    LuaRmiScript::call(_replyHandler, 0);
    // The reply goes back to its pool when this returns: later reads must not reach it.
    if (stream->getSource() == &reply)
        stream->setSource(nullptr);
}

void NXELuaRmiFunction::onException(const nxf::CException& exception) {
    gx::LuaStack* stack = LuaRmiScript::stack();
    // Tested before the stack is emptied: without an exception handler the Lua stack stays
    // untouched.
    if (stack == nullptr || _exceptionHandler == 0)
        return;
    stack->clean();
    stack->pushInt(exception.code);
    stack->pushString(exception.text.data(), static_cast<int>(exception.text.size()));
    LuaRmiScript::call(_exceptionHandler, 2);
}
