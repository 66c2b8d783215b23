#pragma once

struct lua_State;

// The scripts' view of the run controller: the table "kel.Vostel", whose functions are
// called with the colon form ("kel.Vostel:getInstance():purgeGame()").
class VostelBinding {
public:
    static void registerModule(lua_State* L);
};
