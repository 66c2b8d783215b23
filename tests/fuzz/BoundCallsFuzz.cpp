// Random sequences of bound script calls over a small pool of live objects, across frames:
// the engine as the content targets have it (FuzzEngine.h) and the script modules as the game
// registers them (BoundCallsRunner.h). The input is a short text of steps (BoundCallsScript.h);
// the fuzz build mutates it step by step (BoundCallsMutator.cpp), drawing functions from every
// class table and arguments from the kinds the bindings generator lists for each accepted form
// (BoundCallsCatalog.h). Script errors are expected: every call goes through pcall. Only a
// sanitizer report, a crash, a hang or memory without bound is a finding.
//
// BOUND_CALLS_LUA=1 writes the Lua each input amounts to on stderr, the start of a regression
// test; BOUND_CALLS_CATALOG=1 lists the class tables, functions and forms once at start-up;
// BOUND_CALLS_EVERY_TABLE=1 adds the plain tables of functions and the property setters.
// BOUND_CALLS_SKIP=<type>:<name>,... leaves those functions out too ("<type>:*" a whole class,
// "fn:<what>" a callback that does one thing): on code with a fault the fuzzer has found, so
// that inputs stop ending in it and reach others.
// BOUND_CALLS_LEAK_CHECK=1 looks for leaks after every input that left more heap blocks than
// it found, and aborts on one, so the input is kept: the runner's caches grow across inputs,
// and libFuzzer stops its own per-input check after a thousand tries, leaving only a report
// at exit that names no input. Containers the engine reuses from one input to the next (the
// scheduler's entries, the matrix stacks) leave a few blocks more after most inputs, so the
// check, which walks the whole heap (the GL driver's buffers with it) for some 200 ms, runs
// after most inputs; BOUND_CALLS_LEAK_CHECK=objects runs it only after an input that left alive
// an object it made and a script saw (one that joined the pool), as a leaked object or a loop of
// objects holding each other does: several times quicker, blind to other leaks.
//
// Never called (kExcluded below), each for its reason:
// - the program's end: gx.Director:end and gx.GLView:end end the process at the next frame;
//   gx.Application (its run loop, end and the system browser) and gx.Director:runPurification
//   (the whole engine made anew, which the game's run controller does, not a script).
//   gx.Director:popScene and popToSceneStackLevel are called, but the runner keeps a floor of
//   one scene: an empty stack ends the program too. The game's soft restart is called as a
//   script calls it (the "purge" step, kel.Vostel:purgeGame), and so is gx.Director:restart:
//   the next frame the host steps carries either out, and the runner starts its scenes (and,
//   after a soft restart, its pool on the new script state) again; a script's own frame
//   step is refused while one waits.
// - the world outside: the debug console (gx.Console) and the game's HTTP server listen on
//   ports, a rich text's link opens the system browser, the game's HTTP client and the
//   downloads of gx.ResourceManager fetch into folders, and the platform's device, network
//   and notification services reach outside the process; the file layer's writes, removals,
//   renames and folder changes would touch the disk (gx.FileUtils), and so would the settings
//   store's flushes to a path of the script's choosing. The WebSocket, XMLHttpRequest and RMI
//   sessions are called: "ws://peer/...", "http://peer/..." and "127.0.0.1:rmi" reach the
//   target's own peers on the loopback (BoundCallsPeers.h), and a string names no other place.
// - the harness's own wiring: gx.FileUtils:setSearchPaths, addSearchPath and the like would
//   hide the fixtures; the script engine is set up by the target, not by calls; the RMI
//   network's poll and the version check of kel.Vostel are the run's, not a script's.
// A script's retain, release and autorelease are called: the runner counts its retains and
// lets go of those left at the end, so a release past them is the engine's to refuse.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BoundCallsCatalog.h"
#include "BoundCallsPeers.h"
#include "BoundCallsRunner.h"
#include "BoundCallsScript.h"
#include "FuzzEngine.h"
#include "network/HttpClient.h"

namespace boundcalls {

namespace {

const char* const kExcluded[] = {
    "gx.Director:end",
    "gx.Director:runPurification",
    "gx.GLView:end",
    "gx.Application:*",
    "gx.Console:*",
    "gxui.RichText:openUrl",
    "gx.FileUtils:writeStringToFile",
    "gx.FileUtils:writeDataToFile",
    "gx.FileUtils:writeToFile",
    "gx.FileUtils:writeValueMapToFile",
    "gx.FileUtils:writeValueVectorToFile",
    "gx.FileUtils:removeFile",
    "gx.FileUtils:removeDirectory",
    "gx.FileUtils:renameFile",
    "gx.FileUtils:createDirectory",
    "gx.FileUtils:setWritablePath",
    "gx.FileUtils:setSearchPaths",
    "gx.FileUtils:addSearchPath",
    "gx.FileUtils:setSearchResolutionsOrder",
    "gx.FileUtils:addSearchResolutionsOrder",
    "gx.FileUtils:setDefaultResourceRootPath",
    "gx.FileUtils:setFilenameLookupDictionary",
    "gx.FileUtils:loadFilenameLookupDictionaryFromFile",
    "gx.UserDefault:setDefaultPath",
    "TamHttpClient:*",
    "TamHttpServer:*",
    "KelNetworkUtil:*",
    "KelPlatform:*",
    "KelDeviceUtil:*",
    "KelDeviceStatusListener:*",
    "TamEngineUtil:*",
    "gx.ResourceManager:*",
    "kel.Vostel:checkAppVersion",
    "kel.Vostel:startRMINetwork",
    "kel.Vostel:stopRMINetwork",
};

// The generator's tables, then the hand-written functions' (which replace the generated
// functions of their names).
std::vector<std::string> kindFiles() {
    std::vector<std::string> files;
    for (const char* module : {"gx", "gxexp", "gxui", "gxvideo"})
        files.push_back(std::string(BOUND_CALLS_ENGINE_KINDS) + "/" + module + ".kinds.lua");
    for (const char* module : {"skin", "util", "spx"})
        files.push_back(std::string(BOUND_CALLS_GAME_KINDS) + "/" + module + ".kinds.lua");
    files.push_back(std::string(VOSTEL_SOURCE_DIR) + "/tools/bindings/handwritten.kinds.lua");
    return files;
}

// The scratch folder with the skin source "figure" and the images folder, then the small fixtures of other
// tests: sprite sheets, tile maps, particle files, models and SPX files a script may name.
std::vector<std::string> searchPaths() {
    std::vector<std::string> paths{fuzzscratch::folder(), fuzzengine::imagesFolder()};
    for (const char* folder :
         {"tests/data/sprites/", "tests/data/tilemaps/", "tests/data/particles/", "tests/fuzz/c3b/seeds/",
          "tests/fuzz/model_bundle/seeds/", "tests/fuzz/spx/seeds/", "tests/fuzz/astar_map/seeds/"})
        paths.push_back(std::string(VOSTEL_SOURCE_DIR) + "/" + folder);
    return paths;
}

// A fiftieth of a second of a quiet 8 kHz tone, 16-bit mono, for the audio engine.
void writeTone(const std::string& path) {
    constexpr std::uint32_t kRate = 8000;
    constexpr std::uint32_t kSamples = kRate / 50;
    std::string bytes;
    auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes += "RIFF";
    put(36 + 2 * kSamples, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // one channel
    put(kRate, 4);
    put(2 * kRate, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(2 * kSamples, 4);
    for (std::uint32_t i = 0; i < kSamples; ++i)
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(i % 40 < 20 ? 800 : -800)), 2);
    fuzzscratch::write(path.substr(fuzzscratch::folder().size()), bytes.data(), bytes.size());
}

// kExcluded, and the "<type>:<name>" entries of BOUND_CALLS_SKIP (split by commas), less those
// of BOUND_CALLS_CALL.
std::set<std::string> excluded() {
    std::set<std::string> names(std::begin(kExcluded), std::end(kExcluded));
    const char* skip = std::getenv("BOUND_CALLS_SKIP");
    for (const char* at = skip; at != nullptr && *at != '\0';) {
        const char* end = std::strchr(at, ',');
        const std::string name = end ? std::string(at, end) : std::string(at);
        if (!name.empty())
            names.insert(name);
        at = end ? end + 1 : nullptr;
    }
    // The catalog test calls some of them all the same, with values of its choice.
    const char* call = std::getenv("BOUND_CALLS_CALL");
    for (const char* at = call; at != nullptr && *at != '\0';) {
        const char* end = std::strchr(at, ',');
        names.erase(end ? std::string(at, end) : std::string(at));
        at = end ? end + 1 : nullptr;
    }
    return names;
}

Catalog* s_catalog = nullptr;
Runner* s_runner = nullptr;

void listCatalog(const Catalog& catalog) {
    for (const std::string& type : catalog.types()) {
        const ClassInfo* info = catalog.find(type);
        std::fprintf(stderr, "class %s", type.c_str());
        for (const std::string& base : info->bases)
            std::fprintf(stderr, " < %s", base.c_str());
        std::fprintf(stderr, "\n");
        for (const Function* function : info->functions) {
            if (function->owner != type)
                continue;
            std::fprintf(stderr, "  %s", function->name.c_str());
            for (const auto& form : function->forms) {
                std::fprintf(stderr, " (");
                for (size_t i = 0; i < form.size(); ++i)
                    std::fprintf(stderr, "%s%s", i ? ", " : "", form[i].c_str());
                std::fprintf(stderr, ")");
            }
            std::fprintf(stderr, "%s\n", function->forms.empty() ? " (hand-written)" : "");
        }
    }
    std::fprintf(stderr, "bound_calls: %zu classes, %zu functions, %zu forms\n", catalog.types().size(),
                 catalog.functionCount(), catalog.formCount());
}

} // namespace

const Catalog& targetCatalog() {
    return *s_catalog;
}

} // namespace boundcalls

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace boundcalls;
    // Sounds play through OpenAL Soft's driver that plays nothing, on any machine.
    setenv("ALSOFT_DRIVERS", "null", 1);
    fuzzengine::start();
    writeTone(fuzzscratch::folder() + "tone.wav");
    startPeers();
    // A skin source is a folder holding a model file named "skin".
    std::filesystem::create_directories(fuzzscratch::folder() + "figure");
    std::filesystem::copy_file(std::string(VOSTEL_SOURCE_DIR) + "/tests/fuzz/model_bundle/seeds/skin_08.c3b",
                               fuzzscratch::folder() + "figure/skin",
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> paths = searchPaths();
    gx::FileUtils::getInstance()->setSearchPaths(paths);
    s_catalog = new Catalog;
    lua_State* L = openScriptState();
    // The catalog test reaches the plain tables of functions and the property setters too.
    Reach reach;
    reach.plainTables = reach.properties = std::getenv("BOUND_CALLS_EVERY_TABLE") != nullptr;
    s_catalog->build(L, kindFiles(), excluded(), reach);
    closeScriptState();
    if (std::getenv("BOUND_CALLS_CATALOG") != nullptr)
        listCatalog(*s_catalog);
    std::set<std::string> skippedCallbacks;
    for (const std::string& name : excluded())
        if (name.compare(0, 3, "fn:") == 0)
            skippedCallbacks.insert(name.substr(3));
    s_runner = new Runner(*s_catalog, paths, std::getenv("BOUND_CALLS_LUA") != nullptr, skippedCallbacks);
    s_runner->setPurges(excluded().count("kel.Vostel:purgeGame") == 0);
    // The HTTP client's workers are joined before the process ends, as the game's reset does.
    std::atexit([] { gx::network::HttpClient::destroyInstance(); });
    return 0;
}

// Present when the build has LeakSanitizer.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*))
    __attribute__((weak));

namespace {

// Blocks allocated and not freed, in every thread. A leak check walks the whole heap (the GL
// driver's buffers with it), some 200 ms: it is made only after an input that left more
// blocks than it found, as a leak does.
std::atomic<long long> s_liveBlocks{0};

void countMalloc(const volatile void*, size_t) {
    s_liveBlocks.fetch_add(1, std::memory_order_relaxed);
}

void countFree(const volatile void*) {
    s_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

enum class LeakCheck { None, Blocks, Objects };

LeakCheck leakCheckWanted() {
    static const LeakCheck wanted = [] {
        const char* mode = std::getenv("BOUND_CALLS_LEAK_CHECK");
        if (mode == nullptr || !__lsan_do_recoverable_leak_check)
            return LeakCheck::None;
        if (std::strcmp(mode, "objects") == 0)
            return LeakCheck::Objects;
        if (__sanitizer_install_malloc_and_free_hooks)
            __sanitizer_install_malloc_and_free_hooks(countMalloc, countFree);
        return LeakCheck::Blocks;
    }();
    return wanted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LeakCheck leakCheck = leakCheckWanted();
    const long long blocks = s_liveBlocks.load();
    boundcalls::s_runner->run(boundcalls::parseScript(reinterpret_cast<const char*>(data), size));
    const bool grew = leakCheck == LeakCheck::Objects
                          ? boundcalls::s_runner->leftObjects() > 0
                          : !__sanitizer_install_malloc_and_free_hooks || s_liveBlocks.load() > blocks;
    if (leakCheck != LeakCheck::None && grew && __lsan_do_recoverable_leak_check() != 0)
        std::abort();
    return 0;
}
