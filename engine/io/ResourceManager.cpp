#include "io/ResourceManager.h"

#include <atomic>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <unistd.h>

#include "base/Log.h"
#include "base/ScriptEngineHolder.h"
#include "base/Value.h"
#include "io/FileUtils.h"
#include "io/Keys.h"
#include "io/PathNames.h"
#include "io/XXTEA.h"
#include "io/ZipFile.h"

namespace gx {

const char* const ResourceManager::EVENT_MISSING_RESOURCE_GET = "missing_resource_get";

namespace {

constexpr const char* kRemapListName = "remap.list";
constexpr const char* kDefaultSPXSprite = "Model/Public/dan.sprite";
constexpr size_t kStoredNameLength = 32;
constexpr size_t kMaxArrivedNameLength = 255;

// Everything lives here, not in the object: a soft restart destroys the object but the
// lists read so far stay valid. Never destroyed, so worker threads may use it at exit.
struct State {
    std::recursive_mutex listLock; // image sizes and the kept lookup dictionary
    // Keyed by logical name. Its keys also answer isFileExistGame, so an image with unreadable
    // numbers still needs its entry.
    std::unordered_map<std::string, Size> imageSizes;
    std::atomic<bool> gameFileListLoaded{false};

    // The dictionary last installed in the file layer, for the next file layer.
    ValueMap lookup;
    // Set after lookup is filled, under the list lock, and tested without it, so
    // installLookupDictionary can return early when there is nothing to install.
    std::atomic<bool> haveLookup{false};

    // Main thread only.
    std::unordered_set<std::string> requested;
    ResourceManager::DownloadHandler downloadHandler;
    std::string defaultLoadingImage;
    // Backs the reference getDefaultLoadingImage returns, because the pending value itself is
    // cleared by that call.
    std::string defaultLoadingImageResult;
    std::string defaultSPXSprite = kDefaultSPXSprite;
    std::string defaultSPXSpriteResult;
    std::vector<std::string> packNames;
    // The same names as packNames for quick membership tests; duplicates and file order survive
    // only in packNames.
    std::unordered_set<std::string> packSet;
    std::vector<std::string> words;
    ResourceManager::MissingResourceHook missingResourceHook;
};

State& state() {
    static State* s = new State;
    return *s;
}

std::mutex s_instanceMutex;
std::atomic<ResourceManager*> s_instance{nullptr};

bool isNameCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Exactly 32 ASCII letters or digits. Dots and slashes are refused, so an accepted name is a
// single path component.
bool isStoredName(std::string_view name) {
    if (name.size() != kStoredNameLength) {
        return false;
    }
    for (char c : name) {
        if (!isNameCharacter(c)) {
            return false;
        }
    }
    return true;
}

// Calls lineFn(line) for every line ended by a line feed; text after the last one is ignored.
template <typename LineFn> void forEachLine(std::string_view text, LineFn lineFn) {
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
        lineFn(text.substr(start, end - start));
        start = end + 1;
    }
}

// One number as "%f" reads it: leading white space skipped, 0 when nothing can be read.
bool readNumber(std::string_view& rest, float* value) {
    size_t i = 0;
    while (i < rest.size() &&
           (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\r' || rest[i] == '\v' || rest[i] == '\f')) {
        ++i;
    }
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    if (i < rest.size() && rest[i] == '+') {
        ++i;
    }
    const char* begin = rest.data() + i;
    const char* end = rest.data() + rest.size();
    auto result = std::from_chars(begin, end, *value);
    // On failure `rest` and `value` keep what they had, and that includes a number too large for a
    // float. Callers therefore preset the value to 0.
    if (result.ec != std::errc() || result.ptr == begin) {
        return false;
    }
    rest.remove_prefix(static_cast<size_t>(result.ptr - rest.data()));
    return true;
}

// "64,32" gives 64 by 32, "64" gives 64 by 0, and ",32" gives 0 by 0 because the width fails
// first. The comma must directly follow the width: "64 ,32" gives height 0.
Size readSize(std::string_view numbers) {
    float width = 0.0f;
    float height = 0.0f;
    if (!readNumber(numbers, &width)) {
        return Size(0.0f, 0.0f);
    }
    if (!numbers.empty() && numbers[0] == ',') {
        numbers.remove_prefix(1);
        if (!readNumber(numbers, &height)) {
            height = 0.0f;
        }
    }
    return Size(width, height);
}

void reportSkipped(size_t skipped, const std::string& filename) {
    if (skipped > 0) {
        log("ResourceManager: skipped %zu malformed lines of %s", skipped, filename.c_str());
    }
}

// Caller holds the list lock.
void installLocked(ValueMap&& dictionary) {
    State& st = state();
    st.lookup = std::move(dictionary);
    st.haveLookup.store(true);
    ResourceManager::installLookupDictionary(FileUtils::getInstance());
}

} // namespace

// Resets what belongs to one session. Clearing the requested names lets each be asked for again
// after a soft restart. The lists, the dictionary and the missing-resource hook are left as they
// are.
ResourceManager::ResourceManager() {
    State& st = state();
    st.downloadHandler = nullptr;
    st.defaultLoadingImage.clear();
    st.defaultSPXSprite = kDefaultSPXSprite;
    st.requested.clear();
}

// Double-checked creation: the acquire load pairs with the release store below, so a thread that
// sees the pointer also sees the finished object. The second load can be relaxed because the mutex
// already orders it. If allocation fails the result is null and the next call tries again.
ResourceManager* ResourceManager::getInstance() {
    ResourceManager* instance = s_instance.load(std::memory_order_acquire);
    if (instance != nullptr) {
        return instance;
    }
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    instance = s_instance.load(std::memory_order_relaxed);
    if (instance == nullptr) {
        instance = new (std::nothrow) ResourceManager();
        s_instance.store(instance, std::memory_order_release);
    }
    return instance;
}

// The pointer is withdrawn first, then the script's reference, and the object is freed last. The
// mutex is held throughout and is not recursive, so nothing reached from removeScriptValue may
// call getInstance or destroyInstance on this thread. Native pointers obtained earlier are invalid
// afterwards.
void ResourceManager::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    ResourceManager* old = s_instance.exchange(nullptr);
    // A script that kept it gets an error from it from now on, not freed memory.
    if (old != nullptr)
        ScriptEngineHolder::removeScriptValue(old, "gx.ResourceManager");
    delete old;
}

void ResourceManager::setMissingResourceHook(MissingResourceHook hook) {
    state().missingResourceHook = std::move(hook);
}

// Gives a file layer the dictionary read earlier, so a newly created one does not need the lists
// read again. Does nothing until some list has been installed.
void ResourceManager::installLookupDictionary(FileUtils* fileUtils) {
    State& st = state();
    if (fileUtils == nullptr || !st.haveLookup.load()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(st.listLock);
    fileUtils->setFilenameLookupDictionary(st.lookup);
}

// Fills `out` with the unpacked text of a list. On each failure `out` is left untouched, so
// callers pass an empty string and then see a list without lines. With an empty key the file's
// bytes are taken as the archive directly.
void ResourceManager::readListFile(const std::string& filename, std::string& out, const std::string& key) {
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils == nullptr) {
        return;
    }
    Data data = fileUtils->getDataFromFile(filename);
    if (data.isNull()) {
        return;
    }
    const unsigned char* bytes = data.getBytes();
    size_t size = static_cast<size_t>(data.getSize());
    unsigned char* plain = nullptr;
    if (!key.empty()) {
        uint32_t plainLength = 0;
        // The cipher takes 32-bit lengths; a larger file leaves `plain` null and ends in the
        // failure message below.
        if (size <= UINT32_MAX) {
            plain = xxtea_decrypt(bytes, static_cast<uint32_t>(size),
                                  reinterpret_cast<const unsigned char*>(key.data()),
                                  static_cast<uint32_t>(key.size()), &plainLength);
        }
        if (plain == nullptr) {
            log("ResourceManager: cannot decipher %s", filename.c_str());
            return;
        }
        bytes = plain;
        size = plainLength;
    }
    std::unique_ptr<ZipFile> zip = ZipFile::createWithBuffer(bytes, size);
    // `bytes` points into `plain` or `data`, so it must not be used after these two releases.
    // Without a key `plain` is null and free does nothing.
    std::free(plain);
    data.clear();

    // The list is the first entry, whatever its name.
    const std::string entryName = zip->getFirstFilename();
    ssize_t entrySize = 0;
    unsigned char* entry = entryName.empty() ? nullptr : zip->getFileData(entryName, &entrySize);
    if (entry == nullptr) {
        log("ResourceManager: cannot read the archive in %s", filename.c_str());
        return;
    }
    out.assign(reinterpret_cast<const char*>(entry), static_cast<size_t>(entrySize));
    std::free(entry);
}

// Each line is "name=target", split at the first equals sign, so "a=b=c" maps "a" to "b=c". For a
// repeated name the last line wins. The file is read and parsed before the lock is taken, so other
// threads wait just for the installation. If the file is not found, the current dictionary stays.
void ResourceManager::updateFilenameLookupDictionary() {
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils == nullptr) {
        return;
    }
    const std::string fullPath = fileUtils->fullPathForFilename(kRemapListName);
    if (fullPath.empty()) {
        return;
    }
    std::string text;
    readListFile(fullPath, text, keys::kRemapListKey);

    ValueMap dictionary;
    size_t skipped = 0;
    forEachLine(text, [&](std::string_view line) {
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || !PathNames::staysInside(line.substr(equals + 1))) {
            ++skipped;
            return;
        }
        dictionary[std::string(line.substr(0, equals))] = Value(std::string(line.substr(equals + 1)));
    });
    reportSkipped(skipped, fullPath);

    std::lock_guard<std::recursive_mutex> lock(state().listLock);
    installLocked(std::move(dictionary));
}

// The text has two parts: 32-character stored names back to back, closed by a line feed, then
// lines of "logicalName,width,height" paired with those names by position. The list lock is held
// throughout, so no reader sees new sizes beside an old dictionary. If the file is not found, the
// loaded flag drops but the earlier sizes and dictionary remain.
void ResourceManager::updateGameFileList(const std::string& filename) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.listLock);
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPath =
        fileUtils != nullptr ? fileUtils->fullPathForFilename(filename) : std::string();
    if (fullPath.empty()) {
        st.gameFileListLoaded.store(false);
        return;
    }
    std::string content;
    readListFile(fullPath, content, keys::kGameFileListKey);
    const std::string_view text(content);

    // Stored names back to back up to the line feed that closes them; a partial name
    // at the end of the text is dropped.
    std::vector<std::string_view> storedNames;
    // Capacity only, not a limit on the number of names. The views point into `content`, which has
    // to stay alive and unchanged until parsing ends.
    storedNames.reserve(32768);
    size_t position = 0;
    size_t skipped = 0;
    while (position < text.size() && text[position] != '\n') {
        // With 70 characters and no line feed, two names are kept and the last 6 characters count
        // as one skipped item. Moving to the end of the text also means no lines are parsed below.
        if (text.size() - position < kStoredNameLength) {
            ++skipped;
            position = text.size();
            break;
        }
        storedNames.push_back(text.substr(position, kStoredNameLength));
        position += kStoredNameLength;
    }

    // From here the old sizes are gone, even if the archive could not be read and the text is
    // empty.
    st.imageSizes.clear();
    ValueMap dictionary;
    if (position < text.size()) {
        size_t entry = 0;
        forEachLine(text.substr(position + 1), [&](std::string_view line) {
            const size_t comma = line.find(',');
            if (comma == std::string_view::npos || entry >= storedNames.size()) {
                ++skipped;
                return;
            }
            const std::string_view storedName = storedNames[entry++];
            if (!isStoredName(storedName)) {
                ++skipped;
                return;
            }
            const std::string logicalName(line.substr(0, comma));
            dictionary[logicalName] = Value(std::string(storedName));
            st.imageSizes[logicalName] = readSize(line.substr(comma + 1));
        });
    }
    reportSkipped(skipped, fullPath);

    installLocked(std::move(dictionary));
    // True means the list file was found and processed, not that it held any entries.
    st.gameFileListLoaded.store(true);
}

bool ResourceManager::isLoadedGameFileList() {
    return state().gameFileListLoaded.load();
}

bool ResourceManager::isFileExistGame(const std::string& name) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.listLock);
    return st.imageSizes.count(name) != 0;
}

// A result of 0 by 0 can mean an unknown name or a line whose numbers could not be read;
// getImageSizeCheck tells these apart and leaves `out` alone for an unknown name.
Size ResourceManager::getImageSize(const std::string& name) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.listLock);
    auto it = st.imageSizes.find(name);
    return it != st.imageSizes.end() ? it->second : Size(0.0f, 0.0f);
}

bool ResourceManager::getImageSizeCheck(const std::string& name, Size& out) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.listLock);
    auto it = st.imageSizes.find(name);
    if (it == st.imageSizes.end()) {
        return false;
    }
    out = it->second;
    return true;
}

void ResourceManager::updatePack1List(const std::string& filename) {
    State& st = state();
    // Once names are held, later calls return here, even with another filename. A list that was
    // not found or came out empty can be tried again.
    if (!st.packNames.empty()) {
        return;
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPath =
        fileUtils != nullptr ? fileUtils->fullPathForFilename(filename) : std::string();
    if (fullPath.empty()) {
        return;
    }
    std::string text;
    readListFile(fullPath, text, keys::kPackListKey);
    st.packNames.reserve(6000);
    forEachLine(text, [&](std::string_view line) {
        st.packNames.emplace_back(line);
        st.packSet.emplace(line);
    });
}

const std::vector<std::string>& ResourceManager::getPack1List() {
    return state().packNames;
}

bool ResourceManager::isFileExistPack1(const std::string& name) {
    return state().packSet.count(name) != 0;
}

void ResourceManager::addDownloadResEventHandler(const DownloadHandler& handler) {
    state().downloadHandler = handler;
}

// Passes each listed name to the handler at most once per session. A name not in the game list is
// not marked, so it can be asked for again once a list containing it is loaded. Marking happens
// before the handler runs, so a handler that asks for the same name again returns at once instead
// of recursing.
void ResourceManager::toDownloadRes(const std::string& name) {
    State& st = state();
    if (name.empty() || st.requested.count(name) != 0 || !isFileExistGame(name)) {
        return;
    }
    // Marked even without a handler: a handler registered later never sees this name.
    st.requested.insert(name);
    if (st.downloadHandler) {
        // A copy: the handler may replace itself while it runs.
        DownloadHandler handler = st.downloadHandler;
        handler(name);
    }
}

void ResourceManager::finishMissingRes(const std::string& name) {
    if (name.size() > kMaxArrivedNameLength) {
        log("ResourceManager: refused an arrived name of %zu bytes (at most %zu)", name.size(),
            kMaxArrivedNameLength);
        return;
    }
    State& st = state();
    if (!st.missingResourceHook) {
        log("ResourceManager: nothing announces %s", name.c_str());
        return;
    }
    // A copy: the hook may replace itself while it runs.
    MissingResourceHook hook = st.missingResourceHook;
    hook(name);
}

void ResourceManager::setDefaultLoadingImage(const std::string& name) {
    state().defaultLoadingImage = name;
}

// Hands the value over once: after setting "a.png", the first call gives "a.png" and the second
// gives an empty string. The reference points to shared storage that the next call overwrites, so
// copy it to keep it.
const std::string& ResourceManager::getDefaultLoadingImage() {
    State& st = state();
    st.defaultLoadingImageResult = st.defaultLoadingImage;
    st.defaultLoadingImage.clear();
    return st.defaultLoadingImageResult;
}

void ResourceManager::setDefaultSPXSprite(const std::string& name) {
    state().defaultSPXSprite = name;
}

// Works like getDefaultLoadingImage, except that the pending value falls back to kDefaultSPXSprite
// instead of becoming empty.
const std::string& ResourceManager::getDefaultSPXSprite() {
    State& st = state();
    st.defaultSPXSpriteResult = st.defaultSPXSprite;
    st.defaultSPXSprite = kDefaultSPXSprite;
    return st.defaultSPXSpriteResult;
}

// Filled on first use and kept in a fixed order. Amber, Echo and Raven each occur twice, so a word
// does not identify a single position.
const std::vector<std::string>& ResourceManager::getCodeRenameWords() {
    State& st = state();
    if (st.words.empty()) {
        st.words = {"Amber",   "Birch",  "Cobalt",  "Dune",   "Ember",  "Fjord",   "Garnet", "Harbor",
                    "Ivory",   "Jasper", "Kestrel", "Lumen",  "Maple",  "Nimbus",  "Onyx",   "Pine",
                    "Quartz",  "Raven",  "Sable",   "Tundra", "Echo",   "Umber",   "Vale",   "Willow",
                    "Xenon",   "Yarrow", "Zephyr",  "Ash",    "Brook",  "Cedar",   "Amber",  "Delta",
                    "Echo",    "Flint",  "Grove",   "Heron",  "Iris",   "Juniper", "Krill",  "Lark",
                    "Moss",    "Nectar", "Raven",   "Opal",   "Pebble", "Quill",   "Ridge",  "Slate",
                    "Thistle", "Ox"};
    }
    return st.words;
}

// Resident memory in whole mebibytes, rounded down. The second field of statm counts resident
// pages: 25600 pages of 4096 bytes are 104857600 bytes, and shifting right by 20 gives 100. Any
// failure yields INT_MAX, so callers see it as very high use rather than none.
int ResourceManager::getCurrentMemory() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return INT_MAX;
    }
    unsigned long long totalPages = 0;
    unsigned long long residentPages = 0;
    const int fields = std::fscanf(statm, "%llu %llu", &totalPages, &residentPages);
    std::fclose(statm);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (fields != 2 || pageSize <= 0) {
        return INT_MAX;
    }
    const unsigned long long mebibytes = residentPages * static_cast<unsigned long long>(pageSize) >> 20;
    // Clamped before the cast, since a larger count would not fit in an int.
    return mebibytes > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(mebibytes);
}

} // namespace gx
