#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Ref.h"

namespace gx {

class EventListenerCustom;
class GLProgram;

// The process-wide registry of shader programs under string keys. Its first use builds
// every built-in program; the sprite effect programs are built when a node first asks.
// Main thread only, with the GL context current.
class GLProgramCache : public Ref {
public:
    // Made on first use, with the built-in programs and a listener that rebuilds the lit
    // programs on "config_file_loaded".
    static GLProgramCache* getInstance();
    // Releases every program; programs still held elsewhere live on.
    static void destroyInstance();

    ~GLProgramCache() override;

    // Builds every built-in program whose key is still free; one that fails to link is left
    // out, and not tried again until the context is made again.
    void loadDefaultGLPrograms();
    // Rebuilds the built-in programs and the plain-texture effect programs in place, so
    // that program states keep pointing at them (a lost context, the precision switch).
    // The programs that failed to build before are tried again at their next use.
    void reloadDefaultGLPrograms();
    // Rebuilds the five lit programs with the light counts of the configuration; one that
    // failed to build before is tried again at its next lookup.
    void reloadDefaultGLProgramsRelativeToLights();

    // A built-in program that failed to build is null until the context is made again
    // (reloadDefaultGLPrograms); the first lookup after that tries it once more.
    GLProgram* getGLProgram(const std::string& key);
    // Retains the program and releases the one it replaces; a null program changes nothing.
    void addGLProgram(GLProgram* program, const std::string& key);
    // Builds the effect program of an "effect_program_<bit>_<append type>" key unless it
    // exists or failed to build in this context.
    void checkEffectShaderExist(const std::string& key);

    // From now on, programs built drop the low float precision their fragment sources
    // pin on GL ES and take the stage default. There is no way back.
    static void setPrecisionHeightShader();

    // A program's sources exactly as the cache would hand them to GLProgram now.
    struct ProgramSource {
        std::string key;
        std::string vertex;
        std::string fragment;
        std::string defines;
    };
    // Every built-in and effect program; for checks of the sources.
    static std::vector<ProgramSource> getProgramSources();

private:
    GLProgramCache() = default;
    bool init();
    // Resets the program under key, if any, and builds it again from the given sources.
    void rebuild(const std::string& key, const ProgramSource& source);
    // Builds a program of the cache's own sources under its key once per context: a failure
    // is remembered, so a lookup after it does not compile and link again.
    GLProgram* buildOnce(const ProgramSource& source);

    std::unordered_map<std::string, GLProgram*> _programs;
    // Keys of the cache's own programs that failed to build in this context.
    std::unordered_set<std::string> _failed;
    EventListenerCustom* _configListener = nullptr;
};

} // namespace gx
