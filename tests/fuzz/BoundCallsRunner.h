#pragma once

// Runs one bound calls input (BoundCallsScript.h) from a clean state: a script state with the
// modules the game registers, two scenes on the Director's stack (the upper one running), the
// pool holding the Director and the running scene. Afterwards the scenes, the schedules, the
// listeners, the caches and the Director's settings are put back, so every input replays the
// same way.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BoundCallsCatalog.h"
#include "BoundCallsScript.h"

struct lua_State;

namespace boundcalls {

// The engine's script state with the script modules registered in the game's order: gx,
// gxui with gxvideo, gxexp, the audio and network modules, then the game's skin, util, RMI
// and spx groups, each generated layer followed by its hand-written functions. The engine is
// installed as the script engine.
lua_State* openScriptState();
// Deletes the script engine and with it the state.
void closeScriptState();

// The pool's size: results past it replace older ones, the Director and the scene stay.
constexpr unsigned kPoolSize = 24;

class Runner {
public:
    // With `trace` the run writes the Lua it amounts to on stderr.
    // `searchPaths` are the file layer's search paths, put back after every input.
    // `skippedCallbacks` names the "fn:<what>" callbacks that do nothing.
    Runner(const Catalog& catalog, std::vector<std::string> searchPaths, bool trace,
           std::set<std::string> skippedCallbacks)
        : _catalog(catalog), _searchPaths(std::move(searchPaths)), _trace(trace),
          _skippedCallbacks(std::move(skippedCallbacks)) {}

    void run(const std::vector<Step>& steps);
    // How many objects the last input made (those that joined its pool) were still alive
    // once its scenes, schedules, listeners and pool had gone.
    unsigned leftObjects() const { return _leftObjects; }
    // Whether "purge" steps ask for the game's soft restart (on by default).
    void setPurges(bool purges) { _purges = purges; }

private:
    // What a running callback sees: the stack slots of its caller and of the first object
    // the engine passed it.
    struct Callout {
        int caller = 0;
        int passed = 0;
        unsigned number = 0;
    };

    void begin();
    // The two scenes an input starts with, and its pool on the script state.
    void startScenes();
    void openPool();
    void finish();
    void applySettings();
    void purge();
    void dropDirectorHolds();
    void adoptRestart();
    void adoptReset();
    void resetScriptState();
    static std::uint64_t nextObjectId();
    unsigned madeObjectsAlive();
    void step(const Step& step);
    void call(const Step& step);
    void keep(const Step& step);
    void frames(unsigned count);
    void touch(const Step& step);
    void key(unsigned code);
    void wait();
    bool socketsBusy();
    static int callbackEntry(lua_State* L);
    int runBody(lua_State* L);
    // Pushes the object an argument names (nil when there is none); its Lua text in `text`.
    void pushObject(const Argument& argument, std::string* text);
    void pushParents(unsigned up, std::string* text);
    void pushArgument(const Argument& argument, int caller, const std::string& callerText, std::string* text);
    void pushCallback(const Argument& argument, int caller, const std::string& callerText, std::string* text);
    // Whether the harness lets a call through (the scene stack keeps a scene), and what it
    // counts once the call is made: the scenes, and the script's own retains, so the end
    // lets go of exactly those.
    struct Gate {
        bool allowed = true;
        std::string why;
        double level = 0;   // popToSceneStackLevel's
        bool scene = false; // a scene pushed
    };
    Gate check(const Function& function, int first, int count);
    void called(const Function& function, int self, const Gate& gate);
    void pushClassTable(const std::string& type);
    std::string typeAt(int index);
    void addResults(int first, int last, std::string* trace);
    void addToPool(int index, const std::string& text, std::string* trace);
    void traceLine(const std::string& line);

    const Catalog& _catalog;
    std::vector<std::string> _searchPaths;
    bool _trace;
    std::set<std::string> _skippedCallbacks;
    lua_State* L = nullptr;
    int _pool = 0; // registry reference of the pool table
    unsigned _size = 0;
    unsigned _next = 0;             // the next slot a result replaces once the pool is full
    std::vector<unsigned> _recent;  // slots in the order their objects joined, the last last
    bool _touchDown = false;        // a touch began and has not ended
    unsigned _scenes = 0;           // scenes on the Director's stack
    std::uint64_t _firstObject = 0; // the id of the first object the input makes
    unsigned _leftObjects = 0;
    // Callbacks with bodies: theirs this run, those running now, and how often they ran.
    std::vector<const Argument*> _bodies;
    std::vector<Callout> _callouts;
    unsigned _bodyRuns = 0;
    unsigned _waitedMs = 0;   // sleeps of this input's waits
    unsigned _generation = 0; // which run a callback belongs to: older ones do nothing
    bool _purges = true;
    bool _purgeAsked = false; // a soft restart waits for the next frame
    bool _resetAsked = false; // the Director's restart waits for the next frame
    bool _finishing = false;  // the input's steps are over
    bool _restarted = false;  // the script state is the one a soft restart made
    unsigned _adoptions = 0;  // restarts the runner has set its scenes up after
    // While a call runs, the trace of what its callbacks do, written after its own line.
    std::string _inner;
    int _capturing = 0;
};

} // namespace boundcalls
