/*
 * Samples memory figures and live object counts of the running process into a CSV file. open must
 * succeed first; until then both after-frame calls do nothing, so the main loop can call them
 * whether or not statistics were asked for. Both end in write, which gathers the figures and
 * flushes the line, so a run that is killed keeps the lines already written.
 */
#include "app/RunStats.h"

#include <malloc.h>
#include <unistd.h>

#include <lua.hpp>

#include <cstddef>
#include <fstream>
#include <map>
#include <utility>

#include "base/RefTracker.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "game/rmi/CLuaSessionManager.h"
#include "host/app/SanitizerBuild.h"
#include "scheduler/Scheduler.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptRefMaps.h"

#if VOSTEL_ASAN_BUILD
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The columns must keep the order and number of the values that write prints.
const char* const kHeader =
    "seconds,resident_kib,heap_kib,lua_kib,script_refs,textures,scheduled,"
    "listeners,rmi_sessions,live_refs,refs_by_class,draw_calls,drawn_vertices,event\n";

// The second field of statm counts resident pages: 2500 pages of 4096 bytes give 10000 KiB. An
// unreadable file gives -1.
long residentKib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident))
        return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The bytes the program holds from the allocator, -1 where the build cannot tell. The
// sanitizer's allocator replaces glibc's, whose figures then answer zeros.
long heapInUseKib() {
#if VOSTEL_ASAN_BUILD
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#elif defined(__GLIBC__) && !VOSTEL_TSAN_BUILD
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped outside the arenas and counted only in hblkhd, so both figures are
    // needed.
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
}

} // namespace

RunStats::RunStats(std::string path, double everySeconds) : _path(std::move(path)), _every(everySeconds) {}

RunStats::~RunStats() {
    if (_file)
        std::fclose(_file);
}

// Empties a file left by an earlier run. Tracking is turned on only once the file is open.
bool RunStats::open(std::string& error) {
    _file = std::fopen(_path.c_str(), "w");
    if (_file == nullptr) {
        error = "cannot write " + _path;
        return false;
    }
    std::fputs(kHeader, _file);
    std::fflush(_file);
    gx::RefTracker::setTrackingAll(true);
    return true;
}

// The first frame writes a line, as _next starts at 0. Adding _every to _next, not to the current
// time, avoids drift: with 60, a line written at 60.3 is followed by one due at 120. After a jump
// over several samples, each following frame writes one line until _next has caught up.
void RunStats::afterFrame(double gameSeconds) {
    if (_file == nullptr || gameSeconds < _next)
        return;
    write(gameSeconds, "");
    _next += _every;
}

// Leaves _next alone, so the same frame may also get its regular line.
void RunStats::afterMemoryWarning(double gameSeconds) {
    if (_file != nullptr)
        write(gameSeconds, "memwarn");
}

// Needs an open file, which both callers check. Memory is read only when the line is printed,
// after the Lua collection. Without a script engine the Lua figure stays -1.
void RunStats::write(double gameSeconds, const char* event) {
    gx::Director* director = gx::Director::getInstance();
    long luaKib = -1;
    std::size_t scriptRefs = 0;
    if (gx::LuaEngine::hasInstance()) {
        lua_State* L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        // Live memory only: without a full collection the figure follows the garbage.
        lua_gc(L, LUA_GCCOLLECT, 0);
        luaKib = lua_gc(L, LUA_GCCOUNT, 0);
        scriptRefs = gx::ScriptRefMaps::count(L);
    }
    const std::size_t textures =
        director->getTextureCache() ? director->getTextureCache()->getTextureCount() : 0;
    const std::size_t scheduled =
        director->getScheduler() ? director->getScheduler()->getScheduledCount() : 0;
    const std::size_t listeners =
        director->getEventDispatcher() ? director->getEventDispatcher()->getListenerCount() : 0;
    const std::size_t sessions = CLuaSessionManager::getInstance()->getSessionCount();

    // The map is sorted by class name, so lines compare easily: "A=12;B=3" with a live total of
    // 15.
    const std::map<std::string, std::size_t> byClass = gx::RefTracker::countByClass();
    std::size_t live = 0;
    std::string classes;
    for (const auto& entry : byClass) {
        live += entry.second;
        if (!classes.empty())
            classes += ';';
        classes += entry.first + '=' + std::to_string(entry.second);
    }
    // What the renderer drew in the frame just ended (its figures stay until the next one).
    const gx::Renderer* renderer = director->getRenderer();
    const long long drawCalls = renderer ? static_cast<long long>(renderer->getDrawnBatches()) : 0;
    const long long drawnVertices = renderer ? static_cast<long long>(renderer->getDrawnVertices()) : 0;
    // Class names hold no quotes, but template arguments may hold commas.
    std::fprintf(_file, "%.1f,%ld,%ld,%ld,%zu,%zu,%zu,%zu,%zu,%zu,\"%s\",%lld,%lld,%s\n", gameSeconds,
                 residentKib(), heapInUseKib(), luaKib, scriptRefs, textures, scheduled, listeners, sessions,
                 live, classes.c_str(), drawCalls, drawnVertices, event);
    std::fflush(_file);
}
