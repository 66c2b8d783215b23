#pragma once

struct lua_State;

namespace gx {

// Registers the generated "gxexp" audio classes (when "_G" is a table) and adds what the
// generator cannot express: the callback forms of "gxexp.AudioEngine" and the fields of
// "gxexp.AudioProfile". Returns 0.
int registerAudioEngineManualBindings(lua_State* L);

} // namespace gx
