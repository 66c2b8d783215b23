#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace gx {
namespace fx {

class DownloadChecker;
struct EffectArchetype;
struct ParticleArchetype;

// Effect and particle archetypes per file path and load mode (0 parse only, 1 full load),
// kept for the rest of the process; failures are not kept, so a later request tries again.
// Also the checks of an effect's files: one DownloadChecker per effect at a time, and the
// effects found complete. Main thread.
class FxArchetypeCache {
public:
    using CheckCallback = std::function<void(bool)>;

    static FxArchetypeCache* getInstance();

    const EffectArchetype* getEffectArchetype(const std::string& path, int loadMode);
    const ParticleArchetype* getParticleArchetype(const std::string& path, int loadMode);

    // Answers whether the effect and every file it names are present, after requesting the
    // missing ones and waiting for them; at once when nothing is missing or when something
    // missing is not in the game file list (false). Only true answers are kept: files listed
    // and delivered later make a later check true.
    void checkExistAndDownload(const std::string& name, const CheckCallback& callback);
    // The soft restart: running checks end without calling back (their callbacks belong to
    // the old script state); kept answers stay.
    void dropRunningCheckers();
    // The end of a check: keeps a true answer and hands over the checker.
    std::unique_ptr<DownloadChecker> takeFinishedChecker(const std::string& name, bool result);

    bool isCheckRunning(const std::string& name) const { return _runningCheckers.count(name) != 0; }

private:
    FxArchetypeCache();
    ~FxArchetypeCache();

    std::unordered_map<std::string, std::unique_ptr<EffectArchetype>> _effects[2];
    std::unordered_map<std::string, std::unique_ptr<ParticleArchetype>> _particles[2];
    std::unordered_map<std::string, bool> _checkResults;
    std::unordered_map<std::string, std::unique_ptr<DownloadChecker>> _runningCheckers;
};

} // namespace fx
} // namespace gx
