// Random sequences of bound script calls over a small pool of live objects, across frames:
// the engine as the content targets have it (FuzzEngine.h) and the script modules as the game
// registers them (BoundCallsRunner.h). The input is a short text of steps (BoundCallsScript.h);
// the fuzz build mutates it step by step (BoundCallsMutator.cpp), drawing functions from every
// class table and arguments from the kinds the bindings generator lists for each accepted form
// (BoundCallsCatalog.h). Script errors are expected: every call goes through pcall. Only a
// sanitizer report, a crash, a hang or memory without bound is a finding.
//
// BOUND_CALLS_LUA=1 writes the Lua each input amounts to on stderr, the start of a regression
// test; BOUND_CALLS_CATALOG=1 lists the class tables, functions and forms once at start-up.
// BOUND_CALLS_LEAK_CHECK=1 looks for leaks after every input and aborts on one, so the input
// is kept: the runner's caches grow across inputs, and libFuzzer stops its own per-input check
// after a thousand tries, leaving only a report at exit that names no input.
//
// Never called (kExcluded below), each for its reason:
// - the program's end: gx.Director:end and gx.GLView:end end the process at the next frame,
//   and so do gx.Director:popScene and popToSceneStackLevel when they empty the scene stack,
//   which the pool's first scene makes the common case; gx.Application (its run loop, end and
//   the system browser) and gx.Director:restart and runPurification (the whole engine made
//   anew, which the game's run controller does, not a script).
// - counts a script gives itself: gx.Ref:retain, release and autorelease unbalance the
//   object's count whatever the engine does; "keep" and "fn:release" retain and release in
//   pairs instead.
// - the world outside: the debug console (gx.Console) and the game's HTTP server listen on
//   ports, a rich text's link opens the system browser, the HTTP client, the downloads of gx.ResourceManager
//   and the platform's device, network and notification services reach outside the process; the file layer's
//   writes, removals, renames and folder changes would touch the disk (gx.FileUtils), and so would the
//   settings store's flushes to a path of the script's choosing.
// - the harness's own wiring: gx.FileUtils:setSearchPaths, addSearchPath and the like would
//   hide the fixtures; the script engine is set up by the target, not by calls.

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "BoundCallsCatalog.h"
#include "BoundCallsRunner.h"
#include "BoundCallsScript.h"
#include "FuzzEngine.h"

namespace boundcalls {

namespace {

const char* const kExcluded[] = {
    "gx.Director:end",
    "gx.Director:restart",
    "gx.Director:runPurification",
    "gx.Director:popScene",
    "gx.Director:popToSceneStackLevel",
    "gx.GLView:end",
    "gx.Application:*",
    "gx.Ref:retain",
    "gx.Ref:release",
    "gx.Ref:autorelease",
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
};

std::vector<std::string> kindFiles() {
    std::vector<std::string> files;
    for (const char* module : {"gx", "gxexp", "gxui", "gxvideo"})
        files.push_back(std::string(BOUND_CALLS_ENGINE_KINDS) + "/" + module + ".kinds.lua");
    for (const char* module : {"skin", "util", "spx"})
        files.push_back(std::string(BOUND_CALLS_GAME_KINDS) + "/" + module + ".kinds.lua");
    return files;
}

// The scratch folder with its two images and the skin source "figure", then the small fixtures of other
// tests: sprite sheets, tile maps, particle files, models and SPX files a script may name.
std::vector<std::string> searchPaths() {
    std::vector<std::string> paths{fuzzscratch::folder()};
    for (const char* folder :
         {"tests/data/sprites/", "tests/data/tilemaps/", "tests/data/particles/", "tests/fuzz/c3b/seeds/",
          "tests/fuzz/model_bundle/seeds/", "tests/fuzz/spx/seeds/"})
        paths.push_back(std::string(VOSTEL_SOURCE_DIR) + "/" + folder);
    return paths;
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
    fuzzengine::start();
    // A skin source is a folder holding a model file named "skin".
    std::filesystem::create_directories(fuzzscratch::folder() + "figure");
    std::filesystem::copy_file(std::string(VOSTEL_SOURCE_DIR) + "/tests/fuzz/model_bundle/seeds/skin_08.c3b",
                               fuzzscratch::folder() + "figure/skin",
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> paths = searchPaths();
    gx::FileUtils::getInstance()->setSearchPaths(paths);
    s_catalog = new Catalog;
    lua_State* L = openScriptState();
    s_catalog->build(L, kindFiles(), std::set<std::string>(std::begin(kExcluded), std::end(kExcluded)));
    closeScriptState();
    if (std::getenv("BOUND_CALLS_CATALOG") != nullptr)
        listCatalog(*s_catalog);
    s_runner = new Runner(*s_catalog, paths, std::getenv("BOUND_CALLS_LUA") != nullptr);
    return 0;
}

// Present when the build has LeakSanitizer.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    boundcalls::s_runner->run(boundcalls::parseScript(reinterpret_cast<const char*>(data), size));
    static const bool leakCheck = std::getenv("BOUND_CALLS_LEAK_CHECK") != nullptr;
    if (leakCheck && __lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check() != 0)
        std::abort();
    return 0;
}
