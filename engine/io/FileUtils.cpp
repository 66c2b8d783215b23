/*
 * Turns resource names into full paths and keeps the process-wide file layer. A lookup goes
 * through the cache, then the name dictionary, then the search paths and resolution folders in
 * order until a file exists. Paths, resolutions and dictionary form one PathState that is replaced
 * as a whole under the mutex, so a search works on a snapshot without holding the lock. A
 * generation number keeps the results of outdated searches out of the cache. The shared layer is
 * created on demand, and a thread scope can put another in its place for one thread.
 */
#include "io/FileUtils.h"

#include <atomic>
#include <utility>

#include "base/Log.h"
#include "base/ScriptEngineHolder.h"
#include "io/PathNames.h"
#include "io/ResourceManager.h"

namespace gx {

namespace {

// Guards s_instance and its creation. s_current repeats the raw pointer so that getInstance can
// usually answer without the lock.
std::mutex s_instanceMutex;
std::shared_ptr<FileUtils> s_instance;
std::atomic<FileUtils*> s_current{nullptr};
// The innermost scope of a worker on this thread, whose layer getInstance answers.
thread_local const std::shared_ptr<FileUtils>* t_scoped = nullptr;

// Process-wide: survives the object, as the application shell sets it once at start.
std::atomic<bool> s_popupNotify{true};

std::string withTrailingSlash(std::string path) {
    // An empty path stays empty: with a slash added, the entry for no folder would become the root
    // of the file system.
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

} // namespace

FileUtils* FileUtils::getInstance() {
    if (t_scoped != nullptr)
        return t_scoped->get();
    // Pairs with the release store below: a thread that sees the pointer also sees the initialised
    // object.
    FileUtils* current = s_current.load(std::memory_order_acquire);
    if (current != nullptr) {
        return current;
    }
    // Held here too, so that a reset meanwhile cannot free it under the install below.
    std::shared_ptr<FileUtils> created;
    {
        std::lock_guard<std::mutex> lock(s_instanceMutex);
        // Another thread may have created the layer while this one waited for the lock.
        if (s_instance) {
            return s_instance.get();
        }
        // This and init run with the lock held, so neither may call getInstance on this path,
        // which would lock the same mutex again.
        created.reset(createPlatformInstance());
        // On failure nothing is published and the new object is freed on return, so the next call
        // tries again.
        if (!created->init()) {
            return nullptr;
        }
        s_instance = created;
        s_current.store(created.get(), std::memory_order_release);
    }
    // A new file layer (after every Director reset) gets the resource lists' dictionary at
    // once; outside the lock, since installing takes the resource manager's list lock.
    ResourceManager::installLookupDictionary(created.get());
    return created.get();
}

std::shared_ptr<FileUtils> FileUtils::sharedInstance() {
    if (t_scoped != nullptr)
        return *t_scoped;
    // Creates the layer if there is none. The result can still be null, after a failed init or
    // when destroyInstance comes in between.
    getInstance();
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    return s_instance;
}

FileUtils::ThreadScope::ThreadScope(std::shared_ptr<FileUtils> files)
    : _files(std::move(files)), _previous(t_scoped) {
    // A null layer leaves the current scope in force. Otherwise the thread keeps the address of
    // this object's own member, so the scope must stay in place while it is active.
    if (_files)
        t_scoped = &_files;
}

FileUtils::ThreadScope::~ThreadScope() {
    // Scopes nest, so they must end in reverse order and on the thread that opened them.
    t_scoped = _previous;
}

void FileUtils::destroyInstance() {
    std::shared_ptr<FileUtils> old;
    {
        std::lock_guard<std::mutex> lock(s_instanceMutex);
        // From here getInstance leaves its fast path, waits for the lock and builds a new layer.
        s_current.store(nullptr, std::memory_order_release);
        old = std::move(s_instance);
    }
    // A script that kept the old layer gets an error from it from now on, even while a
    // running asynchronous operation keeps the object itself.
    if (old)
        ScriptEngineHolder::removeScriptValue(old.get(), "gx.FileUtils");
    // Dropped outside the lock: a running asynchronous operation may hold the last reference.
}

// The state exists before init, so pathState and replacePathState can dereference it from the
// start.
FileUtils::FileUtils() : _paths(std::make_shared<PathState>()) {
    _fullPathCache.max_load_factor(1.0f);
}

FileUtils::~FileUtils() = default;

bool FileUtils::init() {
    initStoredNameTransform(getResExInfo());
    // Starts with the root folder and an empty resolution, so a plain name is looked up directly
    // below the root. The root is copied as it stands; setDefaultResourceRootPath rebuilds the
    // list when it changes.
    replacePathState(
        [](PathState& s) {
            s.searchPaths.push_back(s.defaultRootPath);
            s.resolutionOrder.push_back("");
        },
        false);
    return true;
}

// An installed state is not modified again, so the caller may go on reading its snapshot after the
// lock is released and after a newer state is installed.
std::shared_ptr<const FileUtils::PathState> FileUtils::pathState() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _paths;
}

// Copies the state, changes the copy and installs it. The change runs with _mutex held, so it must
// not call anything that locks it, such as pathState. The generation rises even when the cache is
// kept, which stops searches under way from storing their results.
void FileUtils::replacePathState(const std::function<void(PathState&)>& change, bool clearCache) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto next = std::make_shared<PathState>(*_paths);
    change(*next);
    _paths = std::move(next);
    ++_generation;
    if (clearCache) {
        _fullPathCache.clear();
    }
}

bool FileUtils::cachedPath(const std::string& name, std::string* path, uint64_t* generation) const {
    std::lock_guard<std::mutex> lock(_mutex);
    *generation = _generation;
    // The generation is reported on a miss too, since the caller hands it to cachePath once its
    // search is done.
    auto it = _fullPathCache.find(name);
    if (it == _fullPathCache.end()) {
        return false;
    }
    *path = it->second;
    return true;
}

void FileUtils::cachePath(const std::string& name, const std::string& path, uint64_t generation) const {
    std::lock_guard<std::mutex> lock(_mutex);
    // A search that began before the paths or the dictionary changed may have found a path
    // the new state would not; it is returned but never cached.
    if (generation == _generation) {
        _fullPathCache.emplace(name, path); // the first insertion wins
    }
}

std::vector<std::pair<std::string, std::string>> FileUtils::getFullPathCache() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return {_fullPathCache.begin(), _fullPathCache.end()};
}

void FileUtils::purgeCachedEntries() {
    removeAllFullPathCache();
}

void FileUtils::removeAllFullPathCache() {
    std::lock_guard<std::mutex> lock(_mutex);
    _fullPathCache.clear();
}

void FileUtils::removeFullPathCache(const std::string& filename) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The key is the name as it was requested, not the mapped name or the path found.
    _fullPathCache.erase(filename);
}

std::string FileUtils::getNewFilename(const std::string& filename) const {
    return newFilenameIn(*pathState(), filename);
}

// Takes the state as an argument so that one lookup can use the same snapshot for the mapping and
// the search. A name without an entry comes back unchanged.
std::string FileUtils::newFilenameIn(const PathState& state, const std::string& filename) {
    auto it = state.lookup.find(filename);
    if (it == state.lookup.end()) {
        return filename;
    }
    return it->second.asString();
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile) {
    // The folder keeps its slash: "a.png" relative to "ui/menu.plist" gives "ui/a.png". The
    // dictionary is asked for the filename alone, without this folder.
    size_t slash = relativeFile.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return folder + getNewFilename(filename);
}

std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const {
    std::string file = filename;
    std::string folder;
    size_t slash = filename.rfind('/');
    if (slash != std::string::npos) {
        folder = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    // The resolution folder goes between the name's own folder and the file: "ui/a.png" with "hd/"
    // below "res/" becomes "res/ui/hd/a.png".
    return getFullPathForDirectoryAndFilename(searchPath + folder + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const {
    std::string path = withTrailingSlash(directory) + filename;
    // An empty string means not found; the search loops test for it to decide whether to go on.
    return isFileExistInternal(path) ? path : std::string();
}

// The first three characters name nested folders, so mapped must have at least three;
// fullPathForFilename checks that before calling.
std::string FileUtils::searchStoredName(const PathState& state, const std::string& mapped) const {
    const std::string second = transformStoredName(mapped);
    std::vector<std::string> candidates;
    // The name "abcdef" is tried as "a/b/c/abcdef" first and then as "abcdef" directly.
    candidates.push_back(std::string{mapped[0], '/', mapped[1], '/', mapped[2], '/'} + mapped);
    candidates.push_back(mapped);
    if (!second.empty()) {
        candidates.push_back(std::string{mapped[0], '/', mapped[1], '/', mapped[2], '/'} + second);
        candidates.push_back(second);
    }
    // The nesting sets the priority: an earlier search path wins even if the file there is found
    // only under a later resolution, and the form of the name is varied first.
    for (const auto& searchPath : state.searchPaths) {
        for (const auto& resolution : state.resolutionOrder) {
            for (const auto& candidate : candidates) {
                std::string found = getPathForFilename(candidate, resolution, searchPath);
                if (!found.empty()) {
                    return found;
                }
            }
        }
    }
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return std::string();
    }
    // Absolute paths come back as they are, with no check that the file exists and no entry in the
    // cache.
    if (isAbsolutePath(filename)) {
        return filename;
    }
    std::string found;
    uint64_t generation = 0;
    // The generation must be read before the snapshot. A change in between then only keeps this
    // result out of the cache; in the reverse order, a path from the old state could be cached
    // under the new generation.
    if (cachedPath(filename, &found, &generation)) {
        return found;
    }
    // One snapshot for the name and the search: the main thread may install another meanwhile.
    auto state = pathState();
    const std::string mapped = newFilenameIn(*state, filename);

    if (mapped != filename && mapped.size() >= 3) {
        found = searchStoredName(*state, mapped);
    }
    // Covers names without a mapping, mapped names shorter than three characters and stored names
    // that were not found above.
    if (found.empty()) {
        for (const auto& searchPath : state->searchPaths) {
            for (const auto& resolution : state->resolutionOrder) {
                found = getPathForFilename(mapped, resolution, searchPath);
                if (!found.empty()) {
                    break;
                }
            }
            if (!found.empty()) {
                break;
            }
        }
    }
    // A miss is not cached, so a file that appears later can be found by the next call.
    if (!found.empty()) {
        cachePath(filename, found, generation);
    }
    return found;
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    ValueMap lookup;
    lookup.max_load_factor(filenameLookupDict.max_load_factor());
    size_t ignored = 0;
    std::string firstIgnored;
    for (const auto& entry : filenameLookupDict) {
        // Lookup values come from downloaded lists: only names that stay below a search path.
        const std::string& value = entry.second.asString();
        if (!value.empty() && !PathNames::staysInside(value)) {
            // One log line covers the whole list, so only the first refused key is kept beside the
            // count.
            if (ignored++ == 0) {
                firstIgnored = entry.first;
            }
            continue;
        }
        lookup.emplace(entry.first, entry.second);
    }
    if (ignored != 0) {
        log("FileUtils: ignored %zu lookup entries whose names leave the search paths (first: %s)", ignored,
            firstIgnored.c_str());
    }
    // Replaces the whole dictionary rather than merging into it, and clears the cache because
    // paths found through the old names may no longer be right.
    replacePathState([&lookup](PathState& s) { s.lookup = std::move(lookup); }, true);
}

// Expects a "metadata" map whose "version" is 1 and a "filenames" map. If a check fails, the
// method returns and the dictionary in force stays.
void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return;
    }
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) {
        return;
    }
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) {
        return;
    }
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) {
        return;
    }
    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) {
        return;
    }
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

std::vector<std::string> FileUtils::buildSearchPaths(const std::vector<std::string>& given,
                                                     const std::string& root) const {
    std::vector<std::string> paths;
    bool hasRoot = false;
    for (const auto& path : given) {
        if (path == root) {
            hasRoot = true;
        }
        // With the root "/app/", a relative "dlc" becomes "/app/dlc/"; an absolute path only gets
        // its slash.
        paths.push_back(withTrailingSlash(isAbsolutePath(path) ? path : root + path));
    }
    // Unless the caller placed the root itself, it goes last, so files in the given paths take
    // precedence over those below it.
    if (!hasRoot) {
        paths.push_back(root);
    }
    return paths;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    replacePathState(
        [&](PathState& s) {
            s.searchPaths = buildSearchPaths(searchPaths, s.defaultRootPath);
            // The list is also kept as given, so that setDefaultResourceRootPath can resolve the
            // relative entries against a new root.
            s.originalSearchPaths = searchPaths;
        },
        true);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    // The cache is kept: names already resolved keep their paths until it is cleared.
    replacePathState(
        [&](PathState& s) {
            const std::string full =
                withTrailingSlash(isAbsolutePath(path) ? path : s.defaultRootPath + path);
            // Both lists take the entry at the same end, so a later rebuild from the original list
            // keeps this order.
            if (front) {
                s.originalSearchPaths.insert(s.originalSearchPaths.begin(), path);
                s.searchPaths.insert(s.searchPaths.begin(), full);
            } else {
                s.originalSearchPaths.push_back(path);
                s.searchPaths.push_back(full);
            }
        },
        false);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    // These are the resolved folders with their slashes and the root, while getOriginalSearchPaths
    // answers the entries as they were passed in.
    return pathState()->searchPaths;
}

std::vector<std::string> FileUtils::getOriginalSearchPaths() const {
    return pathState()->originalSearchPaths;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    if (pathState()->defaultRootPath == path) {
        return;
    }
    replacePathState(
        [&](PathState& s) {
            s.defaultRootPath = withTrailingSlash(path);
            s.searchPaths = buildSearchPaths(s.originalSearchPaths, s.defaultRootPath);
        },
        true);
}

std::string FileUtils::getDefaultResourceRootPath() const {
    return pathState()->defaultRootPath;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    if (pathState()->resolutionOrder == searchResolutionsOrder) {
        return;
    }
    std::vector<std::string> order;
    bool hasEmpty = false;
    for (const auto& entry : searchResolutionsOrder) {
        hasEmpty = hasEmpty || entry.empty();
        order.push_back(withTrailingSlash(entry));
    }
    // The empty entry stands for no resolution folder; without it a file placed directly in a
    // search path would not be found. The order {"hd"} becomes {"hd/", ""}.
    if (!hasEmpty) {
        order.push_back("");
    }
    replacePathState([&order](PathState& s) { s.resolutionOrder = std::move(order); }, true);
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    const std::string entry = withTrailingSlash(order);
    replacePathState(
        [&](PathState& s) {
            if (front) {
                s.resolutionOrder.insert(s.resolutionOrder.begin(), entry);
            } else {
                // Placed behind an empty entry, this folder is tried only after the plain one has
                // failed.
                s.resolutionOrder.push_back(entry);
            }
        },
        false);
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    return pathState()->resolutionOrder;
}

std::string FileUtils::storedWritablePath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // Returned as a copy, since a reference could change under the caller once the lock is
    // released.
    return _writablePath;
}

void FileUtils::setWritablePath(const std::string& writablePath) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Stored as given; unlike the search paths, it gets no slash added.
    _writablePath = writablePath;
}

void FileUtils::setPopupNotify(bool notify) {
    s_popupNotify.store(notify);
}

bool FileUtils::isPopupNotify() const {
    return s_popupNotify.load();
}

std::string FileUtils::getResExInfo() const {
    // init hands this answer to initStoredNameTransform.
    return std::string();
}

std::string FileUtils::getLanguage() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _language;
}

void FileUtils::setLanguage(const std::string& language) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Changes neither the path state nor the cache, so names already resolved keep their paths.
    // The same holds for the language base.
    _language = language;
}

std::string FileUtils::getLanguageBase() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _languageBase;
}

void FileUtils::setLanguageBase(const std::string& languageBase) {
    std::lock_guard<std::mutex> lock(_mutex);
    _languageBase = languageBase;
}

} // namespace gx
