#pragma once

struct lua_State;

namespace gx {

// The one check of a count or size a script passes (GX_AT_MOST in base/BindingAnnotations.h):
// returns when `value` is at most `cap`; raises "<script name>: argument <n> ('<name>') is
// <value>, past the cap of <cap>" otherwise, NaN included. Generated and hand-written
// bindings call it before the call they guard.
void checkArgumentCap(lua_State* L, const char* scriptName, int position, const char* argument, double value,
                      double cap);

} // namespace gx
