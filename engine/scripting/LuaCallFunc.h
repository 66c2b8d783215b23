#pragma once

#include <functional>

#include "actions/ActionInstant.h"

namespace gx {

// The call-func action of scripts: its callback gets the running action and its target.
// The script function itself hangs on the action as its call-func handler.
class LuaCallFunc : public CallFuncN {
public:
    using Callback = std::function<void(LuaCallFunc*, Node*)>;

    LuaCallFunc() = default;
    ~LuaCallFunc() override;

    bool initWithFunction(const Callback& callback);

    void execute() override;
    // A new action with the same callback and its own handler id for the same script
    // function; null when this action has no script function.
    LuaCallFunc* clone() const override;

private:
    Callback _luaCallback;
};

} // namespace gx
