#pragma once

struct lua_State;

// The A* classes' hand-written operations, registered after the util group's generated
// layer: "MapAStar:getAStarAsync", which takes a script function, and
// "AStarGrid:getCellData", which gives a cell as a table.
void registerAStarManualBindings(lua_State* L);
