#pragma once

struct lua_State;

namespace gx {

// Registers the video player's script class "gxexp.VideoPlayer" (the generated module)
// and its hand-written addEventListener; called from registerUiManualBindings.
int registerVideoPlayerManualBindings(lua_State* L);

} // namespace gx
