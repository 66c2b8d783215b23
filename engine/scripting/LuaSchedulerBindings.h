#pragma once

struct lua_State;

namespace gx {

// The script timers of "gx.Scheduler": a script function called every interval until its
// entry is unscheduled.
class LuaSchedulerBindings {
public:
    // Into the generated class table; skipped when there is none.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
