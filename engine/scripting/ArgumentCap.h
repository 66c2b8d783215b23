#pragma once

struct lua_State;

namespace gx {

// The one check of a count or size a script passes (GX_AT_MOST in base/BindingAnnotations.h):
// returns when `value` is at most `cap`; raises "<script name>: argument <n> ('<name>') is
// <value>, past the cap of <cap>" otherwise, NaN included. Generated and hand-written
// bindings call it before the call they guard.
void checkArgumentCap(lua_State* L, const char* scriptName, int position, const char* argument, double value,
                      double cap);

// The one reading of a script's number into an int: the number at stack index `index`,
// truncated toward zero, when it lies in [lowest, highest]; raises "<script name>: argument
// '<name>' is <value>, outside <lowest> to <highest>" otherwise (NaN and infinities included),
// and "<script name>: argument '<name>' is not a number" for a value that is not one.
// Hand-written bindings read the integers a script passes through it, so that no value past
// an int is converted to one or computed with.
int checkIntArgument(lua_State* L, const char* scriptName, int index, const char* argument, int lowest,
                     int highest);

} // namespace gx
