#pragma once

struct lua_State;

// The spx group's hand-written operations, registered right after its generated layer: the
// six handler operations of "SPX_Sprite" (frame, click, loaded data, loaded image, each
// frame, touch). Each callback holds its function: a handler replaced, or the sprite gone,
// lets go of it.
// Nothing is added when the class table is missing.
void registerKelSpxManualBindings(lua_State* L);
