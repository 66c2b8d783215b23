#pragma once

#include <string>
#include <vector>

struct lua_State;
class Serializestream;

// The game's scripts as (module key, chunk) pairs read from the enciphered script packages:
// the primary package, then update packages 1 to 9 and the closing package merged on top,
// module by module. Packages in the bundle are trusted; a package anywhere else (the
// update folder) is used only with a valid detached signature, else the copy below it is.
// Serves `require` through loader_Script. Main thread only.
//
// ScriptPackageStore.cpp: the store and the package files; ScriptPackageStoreZip.cpp:
// removing downloaded packages and unpacking downloaded zip files.
class ScriptPackageStore {
public:
    struct Entry {
        std::string key;
        std::vector<unsigned char> chunk;
    };
    using Entries = std::vector<Entry>;

    static ScriptPackageStore* getInstance();
    static void destroyInstance();

    // loadBasePackage, then loadUpdatePackages.
    void loadPackages();
    void loadBasePackage();
    // Update packages only take effect when the closing package is there.
    void loadUpdatePackages();
    // Reads one package into target (replaced only on success); false when the file could not
    // be read as a package (missing, refused, or damaged).
    bool loadPackageFile(const std::string& path, Entries& target);
    // Fills target from the module table; false, target unchanged, when the table does not
    // fit its bytes.
    static bool readModuleTable(Serializestream& stream, Entries& target);

    // Deletes every downloaded package (and its signature) from the update folder.
    void removeDownloadedPackages();
    // Unpacks a zip file into destination (ending in "/") and deletes it. Refuses, writing
    // nothing, an archive with an absolute, "..", backslash or symbolic-link entry.
    static bool extractZip(const std::string& zipPath, const std::string& destination);

    // The entry under the key, or null; taking it removes it from the store.
    const Entry* find(const std::string& key) const;
    // The entry that serves `require` of the module name (its key with the language folder in
    // front, or the base language's, or the bare name of an entry module), or null; `lookedUp`
    // gets the key last tried.
    const Entry* findModule(const std::string& name, std::string* lookedUp = nullptr) const;
    void remove(const Entry* entry);
    const Entries& entries() const { return _entries; }

    const std::string& packageSName() const { return _packageSName; }
    const std::string& package0Name() const { return _package0Name; }
    // "PelvarnU<index>" with the device suffix.
    std::string updatePackageName(int index) const;

private:
    ScriptPackageStore();
    ScriptPackageStore(const ScriptPackageStore&) = delete;
    ScriptPackageStore& operator=(const ScriptPackageStore&) = delete;

    enum class Outcome { Loaded, Missing, Refused, Broken };
    Outcome readPackage(const std::string& fullPath, Entries& target);
    // The first acceptable copy of the package, from the update folder down to the bundle.
    Outcome loadNamedPackage(const std::string& name, Entries& target);

    Entries _entries;
    std::string _updatePath;
    std::string _package0Name;
    std::string _packageSName;
    std::string _updatePackagePrefix;
    std::string _suffix;
};

// The package loader behind `require`: pushes the module's chunk, or nothing when the store
// does not hold it. Raises a script error for a chunk that does not compile.
int loader_Script(ScriptPackageStore* store, lua_State* L);
