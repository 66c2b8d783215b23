#pragma once

struct lua_State;

// The spx group's hand-written operations, registered right after its generated layer: the
// six handler operations of "SPX_Sprite" (frame, click, loaded data, loaded image, each
// frame, touch). Each ties its handler id to the sprite, so the ids go with the sprite.
// Nothing is added when the class table is missing.
void registerKelSpxManualBindings(lua_State* L);
