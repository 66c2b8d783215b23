#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

struct lua_State;

// The run controller: starts the game on a fresh script state, restarts it softly when
// the scripts ask, checks the application version against "updateInfo.db", and tells the
// scripts when the application goes to the background and comes back. Main thread only.
//
// Vostel.cpp: the start sequence and the soft restart; VostelVersion.cpp: the version
// check and the small operations for scripts; VostelText.cpp: line breaking by pixels.
class Vostel : public gx::Ref {
public:
    using ForegroundListener = std::function<void(bool)>;

    // Built on first use with the update folder and the version file; never freed.
    static Vostel* getInstance();

    // The start sequence; 0 when the version check refuses, else the result of "Main".
    int run();
    // False only when the device refuses (no usable storage).
    bool checkAppVersion();
    // Soft restart: the Director purges itself at the next frame and runs the game again.
    void purgeGame();
    // The program's end, before the static objects go: the services' threads stop (as at the
    // Director's reset, whose listener a restart in place removes), and so does the
    // network-status monitor.
    void endServices();

    void addEnterForeBackGroundEventListener(const ForegroundListener& listener);
    void clearEnterForeBackGroundEventListener();
    // Calls the listener when one is set.
    void dispatchEnterForeBackGroundEvent(bool foreground);

    std::string getUpdatePath() const { return _updatePath; }
    std::string getVersionFilePath() const { return _versionFilePath; }
    // The bundle's short version string, or "1.0.0" without one.
    std::string getAppVersion() const;
    // The script folder of the script source kind: the empty text for packages.
    std::string getLuaDirectory() const;
    int getScriptSourceKind() const { return 1; }
    int getNativeBuildNumber() const { return 1066; }
    // UTF-16 code units of the UTF-8 text; 0 when it is not valid UTF-8.
    int getStringLength(const std::string& text) const;
    // The text cut into lines that fit width pixels of the TrueType font, the first line
    // starting at startX; empty for text that is not UTF-8 or a font that cannot be used.
    // A line that cannot take even one character ends the breaking: the rest of the text
    // becomes the last line.
    std::vector<std::string> getTextNewlineInfoByPixel(int startX, int width, const std::string& text,
                                                       const std::string& fontFile, float fontSize) const;

    // Starts the RMI network once per process and schedules this run's poll.
    bool startRMINetwork();
    // Stops this run's poll.
    void stopRMINetwork();
    // Whether the RMI server was started in this process.
    static bool isRMIStarted();

private:
    Vostel();

    // The update folder and version file under the file layer's writable path.
    void locateUpdateFiles();
    void registerScriptPackageLoader();
    int requireEntryModules();

    ForegroundListener _foregroundListener;
    std::string _updatePath;
    std::string _versionFilePath;
};

// The optional engine modules, in their fixed order.
void registerScriptModules(lua_State* L);
// "socket.core", "mime.core" and LuaSocket's script modules in the preload table.
void luaopen_preload_extensions(lua_State* L);
// The remaining modules of a run: the engine's optional ones, the game's own, the global
// "cjson", the profiler globals.
void registerKelScriptModules(lua_State* L);
