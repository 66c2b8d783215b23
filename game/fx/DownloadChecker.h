#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/TrackedRef.h"

namespace gx {
class EventListenerCustom;

namespace fx {

// The check of one effect file: it requests the effect file and every file it names that is
// missing (models, particle files and their models, textures), waits for their arrival and
// answers once. Made and owned by FxArchetypeCache while it works; callers asking for the
// same effect meanwhile join it. Main thread.
class DownloadChecker {
public:
    using Callback = std::function<void(bool)>;

    explicit DownloadChecker(const std::string& name);
    ~DownloadChecker();
    DownloadChecker(const DownloadChecker&) = delete;
    DownloadChecker& operator=(const DownloadChecker&) = delete;

    // Empty callbacks are not kept.
    void addCallback(const Callback& callback);
    void waitForEffectFile();
    // Lists what the effect names; answers at once when nothing is missing. May delete the
    // checker: the caller touches it no more.
    void checkContents(const std::string& name);
    void removeListener();
    // Hands the answer to the cache and the callbacks; deletes the checker.
    void finish(bool result);

    const std::string& getName() const { return _name; }
    std::size_t getMissingCount() const { return _missingFiles.size() + _missingParticleFiles.size(); }

private:
    enum class Need { Present, Waiting, Unavailable };

    // A path not listed before: present, now waited for, or missing for good (the game
    // file list does not hold it, so no download brings it).
    Need note(const std::string& path, std::vector<const std::string*>& list);
    void listen(const std::function<void(const std::string&)>& arrived);
    // Asks for each path in turn. The download handler may end the check meanwhile (a purge
    // of the game drops it): false then, and the checker is gone.
    bool request(const std::vector<const std::string*>& paths);
    void onContentArrived(const std::string& text);

    std::string _name;
    // The paths live in the archetypes of FxArchetypeCache, which are never freed.
    std::vector<const std::string*> _missingFiles;
    std::vector<const std::string*> _missingParticleFiles;
    std::set<std::string> _listed;
    std::vector<Callback> _callbacks;
    // The event dispatcher owns it; a script may remove it there first.
    TrackedRef<EventListenerCustom> _listener;
    // Expires with the checker, for the code that goes on after a download handler ran.
    std::shared_ptr<char> _life = std::make_shared<char>();
};

} // namespace fx
} // namespace gx
