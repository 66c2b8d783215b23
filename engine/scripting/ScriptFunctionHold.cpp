#include "scripting/ScriptFunctionHold.h"

#include "scripting/LuaEngine.h"

namespace gx {

ScriptFunctionHold::~ScriptFunctionHold() {
    // An id of a script state closed meanwhile names nothing in the new one: ids are never
    // handed out twice.
    if (_handler != 0 && LuaEngine::hasInstance())
        LuaEngine::getInstance()->removeScriptHandler(_handler);
}

LuaStack* ScriptFunctionHold::stack() const {
    if (_handler == 0 || !LuaEngine::hasInstance())
        return nullptr;
    return LuaEngine::getInstance()->getLuaStack();
}

} // namespace gx
