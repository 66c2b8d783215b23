/*
 * Loads script packages into a list of module names and chunks, and serves them to Lua's require.
 * A package is read whole, checked against its signature unless it lies in the bundle, decrypted,
 * unzipped and parsed into entries. loadPackages takes the base package first and lays the update
 * packages over it; loader_Script then compiles a module on demand and drops its entry.
 */
#include "game/ScriptPackageStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <lua.hpp>

#include "base/Data.h"
#include "io/FileUtils.h"
#include "io/Keys.h"
#include "base/Log.h"
#include "io/XXTEA.h"
#include "game/MemoryZipReader.h"
#include "game/PackageSignature.h"
#include "game/Serializestream.h"
#include "game/Vostel.h"
#include "game/services/KelDeviceUtil.h"
#include "host/storage/Bundle.h"
#include "scripting/LuaLoader.h"

namespace {

ScriptPackageStore* s_store = nullptr;

// What a 64-bit device's package names end with (every device of the platform is one).
const char* const kDeviceSuffix = "_arm64";
constexpr int kUpdatePackages = 9;

// On an equal key the source entry wins: a target with keys A and B merged with B and C ends as A,
// the new B, C. The source is emptied, its entries having been moved from.
void mergeInto(ScriptPackageStore::Entries& target, ScriptPackageStore::Entries& source) {
    for (const ScriptPackageStore::Entry& entry : source) {
        auto same = std::find_if(target.begin(), target.end(),
                                 [&](const ScriptPackageStore::Entry& e) { return e.key == entry.key; });
        if (same != target.end())
            target.erase(same);
    }
    for (ScriptPackageStore::Entry& entry : source)
        target.push_back(std::move(entry));
    source.clear();
}

// These names are looked up as they are, without a language prefix.
bool isEntryModule(const std::string& key) {
    return key == "Main" || key == "Agent" || key == "CodeRename";
}

} // namespace

ScriptPackageStore* ScriptPackageStore::getInstance() {
    // With nothrow a failed allocation gives null, which loader_Script treats like a store without
    // the module.
    if (s_store == nullptr)
        s_store = new (std::nothrow) ScriptPackageStore();
    return s_store;
}

void ScriptPackageStore::destroyInstance() {
    delete s_store;
    s_store = nullptr;
}

ScriptPackageStore::ScriptPackageStore()
    : _updatePath(Vostel::getInstance()->getUpdatePath()),
      _suffix(KelDeviceUtil::isArm64Device() ? kDeviceSuffix : "") {
    _package0Name = "Pelvarn0" + _suffix;
    _packageSName = "PelvarnS" + _suffix;
    _updatePackagePrefix = "PelvarnU";
}

// Index 3 gives "PelvarnU3_arm64" on a 64-bit device and "PelvarnU3" otherwise.
std::string ScriptPackageStore::updatePackageName(int index) const {
    return _updatePackagePrefix + std::to_string(index) + _suffix;
}

void ScriptPackageStore::loadPackages() {
    // The base goes first because a successful load swaps out the whole of _entries; run
    // afterwards, it would throw away the merged updates.
    loadBasePackage();
    loadUpdatePackages();
}

void ScriptPackageStore::loadBasePackage() {
    loadNamedPackage(_packageSName, _entries);
}

void ScriptPackageStore::loadUpdatePackages() {
    Entries merged;
    // Packages 1 to 9 are merged in order, so a higher number overrides a lower one; the tenth
    // round reads the closing package, which overrides them all. Merging into a separate list
    // keeps _entries untouched if that last one fails.
    for (int i = 1; i <= kUpdatePackages + 1; ++i) {
        const bool closing = i > kUpdatePackages;
        Entries package;
        const Outcome outcome = loadNamedPackage(closing ? _package0Name : updatePackageName(i), package);
        if (outcome != Outcome::Loaded || package.empty()) {
            if (closing)
                return; // without the closing package no update takes effect
            // A gap in the numbers is no error; the later packages are still tried.
            continue;
        }
        mergeInto(merged, package);
    }
    mergeInto(_entries, merged);
}

bool ScriptPackageStore::loadPackageFile(const std::string& path, Entries& target) {
    if (path.empty())
        return false;
    return readPackage(gx::FileUtils::getInstance()->fullPathForFilename(path), target) == Outcome::Loaded;
}

ScriptPackageStore::Outcome ScriptPackageStore::loadNamedPackage(const std::string& name, Entries& target) {
    gx::FileUtils* files = gx::FileUtils::getInstance();
    // Tried in this order: the update folder, the path FileUtils resolves, then the bundle.
    const std::string candidates[] = {
        _updatePath + name,
        files->fullPathForFilename(name),
        host::Bundle::mainPath() + "/" + name,
    };
    Outcome outcome = Outcome::Missing;
    for (size_t i = 0; i < sizeof(candidates) / sizeof(candidates[0]); ++i) {
        const std::string& path = candidates[i];
        // Skips a path that already came up earlier in the list, so the same refused file is not
        // read twice.
        if (path.empty() || std::find(candidates, candidates + i, path) != candidates + i ||
            !files->isFileExist(path))
            continue;
        outcome = readPackage(path, target);
        // Only a refused copy gives way to the one below it.
        if (outcome != Outcome::Refused)
            return outcome;
    }
    return outcome;
}

ScriptPackageStore::Outcome ScriptPackageStore::readPackage(const std::string& fullPath, Entries& target) {
    if (fullPath.empty())
        return Outcome::Missing;
    gx::Data data = gx::FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.isNull())
        return Outcome::Missing;
    const unsigned char* bytes = data.getBytes();
    const size_t size = static_cast<size_t>(data.getSize());
    // The signature covers the file as stored, so it is checked before anything is decrypted or
    // unpacked.
    if (!gx::isBundlePath(fullPath) && !PackageSignature::verifyFile(fullPath, bytes, size)) {
        gx::logToSystem("[ScriptPackageStore] skipped %s: no valid signature", fullPath.c_str());
        return Outcome::Refused;
    }

    const std::string key = gx::keys::kScriptPackageKey;
    uint32_t plainLength = 0;
    unsigned char* plain = gx::xxtea_decrypt(bytes, static_cast<uint32_t>(size),
                                             reinterpret_cast<const unsigned char*>(key.data()),
                                             static_cast<uint32_t>(key.size()), &plainLength);

    Outcome outcome = Outcome::Broken;
    bool report = true;
    MemoryZipReader reader;
    if (plain != nullptr && reader.open(plain, plainLength)) {
        Serializestream stream;
        if (!reader.readFirstEntry(stream)) {
            report = false; // an archive without a readable first entry is passed over quietly
        } else if (readModuleTable(stream, target)) {
            outcome = Outcome::Loaded;
        }
        stream.clear();
        // The reader works directly on plain, so it has to be closed before the free below.
        reader.close();
    }
    std::free(plain);
    if (outcome != Outcome::Loaded && report)
        gx::logToSystem("Error loading zip buffer from %s", fullPath.c_str());
    return outcome;
}

bool ScriptPackageStore::readModuleTable(Serializestream& stream, Entries& target) {
    int32_t count = 0;
    if (!stream.readSize(count))
        return false;
    // Each pair takes at least two size bytes: a larger count cannot be genuine.
    if (count > stream.remaining() / 2)
        return false;
    // Read into a local list and swapped in at the end, so a table cut short leaves the target as
    // it was.
    Entries entries(static_cast<size_t>(count));
    for (Entry& entry : entries) {
        if (!stream.readString(entry.key) || !stream.readBytes(entry.chunk))
            return false;
    }
    target.swap(entries);
    return true;
}

// Returns the first match. The pointer refers into _entries and no longer holds once that list
// changes.
const ScriptPackageStore::Entry* ScriptPackageStore::find(const std::string& key) const {
    for (const Entry& entry : _entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

const ScriptPackageStore::Entry* ScriptPackageStore::findModule(const std::string& name,
                                                                std::string* lookedUp) const {
    std::string key = name;
    std::replace(key.begin(), key.end(), '/', '.');
    std::replace(key.begin(), key.end(), '\\', '.');
    gx::FileUtils* files = gx::FileUtils::getInstance();
    const bool fallback = !isEntryModule(key);
    const std::string language = files->getLanguage();
    // With the language "en", "ui/Login" is looked up as "en.ui.Login", while "Main" stays "Main".
    std::string tried = fallback ? language + "." + key : key;
    const Entry* entry = find(tried);
    if (entry == nullptr && fallback) {
        // The base language is the second and last try, left out when it equals the one just
        // tried.
        const std::string base = files->getLanguageBase();
        if (base != language) {
            tried = base + "." + key;
            entry = find(tried);
        }
    }
    if (lookedUp != nullptr)
        *lookedUp = tried;
    return entry;
}

void ScriptPackageStore::remove(const Entry* entry) {
    // Matches by address, not by key; a pointer to no entry, null included, removes nothing.
    auto it = std::find_if(_entries.begin(), _entries.end(), [entry](const Entry& e) { return &e == entry; });
    if (it != _entries.end())
        _entries.erase(it);
}

int loader_Script(ScriptPackageStore* store, lua_State* L) {
    {
        // Scoped so every native object is gone before a script error unwinds this frame.
        size_t nameLength = 0;
        const char* nameText = lua_tolstring(L, 1, &nameLength);
        const std::string name = nameText != nullptr ? std::string(nameText, nameLength) : std::string();
        std::string key = name;
        std::replace(key.begin(), key.end(), '/', '.');
        std::replace(key.begin(), key.end(), '\\', '.');

        std::string lookedUp = key;
        const ScriptPackageStore::Entry* entry =
            store != nullptr ? store->findModule(name, &lookedUp) : nullptr;
        if (entry == nullptr) {
            // Said only when no loader finds the module: require puts this in its error.
            lua_pushfstring(L, "\n\tno entry \"%s\" in the script packages", lookedUp.c_str());
            return 1;
        }
        const char* chunk = reinterpret_cast<const char*>(entry->chunk.data());
        if (luaL_loadbuffer(L, chunk != nullptr ? chunk : "", entry->chunk.size(), key.c_str()) == 0) {
            // The compiled function is on the stack and no longer needs the source, so the entry's
            // memory can go; a chunk that fails to compile stays in the store.
            store->remove(entry);
            return 1;
        }
        // lua_pushfstring copies its arguments, so the message outlives the strings that the
        // closing brace destroys.
        lua_pushfstring(L, "[loader_Script] error loading module %s from file %s :\t%s", name.c_str(),
                        key.c_str(), lua_tostring(L, -1));
    }
    return lua_error(L);
}
