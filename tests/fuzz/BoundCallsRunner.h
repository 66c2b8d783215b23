#pragma once

// Runs one bound calls input (BoundCallsScript.h) from a clean state: a fresh script state
// with the modules the game registers, a fresh running scene, the pool holding the Director
// and that scene. Afterwards the scene, the schedules, the listeners, the caches and the
// Director's settings are put back, so every input replays the same way.

#include <string>
#include <utility>
#include <vector>

#include "BoundCallsCatalog.h"
#include "BoundCallsScript.h"

struct lua_State;

namespace boundcalls {

// The engine's script state with the script modules registered in the game's order: gx,
// gxui with gxvideo, gxexp, then the game's skin, util and spx groups, each generated layer
// followed by its hand-written functions. The engine is installed as the script engine.
lua_State* openScriptState();
// Deletes the script engine and with it the state.
void closeScriptState();

// The pool's size: results past it replace older ones, the Director and the scene stay.
constexpr unsigned kPoolSize = 24;

class Runner {
public:
    // With `trace` the run writes the Lua it amounts to on stderr.
    // `searchPaths` are the file layer's search paths, put back after every input.
    Runner(const Catalog& catalog, std::vector<std::string> searchPaths, bool trace)
        : _catalog(catalog), _searchPaths(std::move(searchPaths)), _trace(trace) {}

    void run(const std::vector<Step>& steps);

private:
    void begin();
    void finish();
    void call(const Step& step);
    void keep(const Step& step);
    // Pushes the object an argument names (nil when there is none); its Lua text in `text`.
    void pushObject(const Argument& argument, std::string* text);
    void pushArgument(const Argument& argument, int caller, const std::string& callerText, std::string* text);
    std::string typeAt(int index);
    void addResults(int first, int last, std::string* trace);
    void addToPool(int index, const std::string& text, std::string* trace);
    void traceLine(const std::string& line);

    const Catalog& _catalog;
    std::vector<std::string> _searchPaths;
    bool _trace;
    lua_State* L = nullptr;
    int _pool = 0; // registry reference of the pool table
    unsigned _size = 0;
    unsigned _next = 0;      // the next slot a result replaces once the pool is full
    bool _touchDown = false; // a touch began and has not ended
};

} // namespace boundcalls
