#include "scripting/LuaCallFunc.h"

#include "base/RefPtr.h"
#include "base/ScriptEngineHolder.h"
#include "base/ScriptEngineProtocol.h"
#include "scripting/ScriptHandlerMgr.h"

namespace gx {

using HandlerType = ScriptHandlerMgr::HandlerType;

// A clone no script has seen is never reported to the script engine when it dies: its
// handlers go here, so that no later object at the same address finds them.
LuaCallFunc::~LuaCallFunc() {
    _luaCallback = nullptr;
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    if (ScriptEngineHolder::getInstance()->getScriptEngine() &&
        handlers->getObjectHandler(this, HandlerType::CALLFUNC) != 0)
        handlers->removeObjectAllHandlers(this);
}

bool LuaCallFunc::initWithFunction(const Callback& callback) {
    _luaCallback = callback;
    return true;
}

void LuaCallFunc::execute() {
    if (!_luaCallback) {
        CallFuncN::execute();
        return;
    }
    // Held, and called through a copy: the script may replace this action in the action that
    // holds it, freeing it and the callback that runs the script.
    const RefPtr<LuaCallFunc> hold(this);
    const Callback callback = _luaCallback;
    callback(this, _target);
}

LuaCallFunc* LuaCallFunc::clone() const {
    auto* self = const_cast<LuaCallFunc*>(this);
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(self, HandlerType::CALLFUNC);
    if (handler == 0)
        return nullptr;
    auto* copy = new LuaCallFunc();
    if (_luaCallback)
        copy->initWithFunction(_luaCallback);
    copy->autorelease();
    ScriptEngineProtocol* engine = ScriptEngineHolder::getInstance()->getScriptEngine();
    const int newHandler = engine ? engine->reallocateScriptHandler(handler) : 0;
    ScriptHandlerMgr::getInstance()->registerScriptHandler(copy, newHandler, HandlerType::CALLFUNC);
    return copy;
}

} // namespace gx
