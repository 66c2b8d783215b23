#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "base/BindingAnnotations.h"
#include "base/Data.h"
#include "base/ResizableBuffer.h"
#include "base/Value.h"

namespace gx {

// The one place through which files are found and read: search paths, resolution
// directories, the lookup dictionary with its stored-name folders, the full-path cache,
// reading (with transparent unscrambling), writing, directories, and asynchronous
// variants that run on the task pool and answer on the main thread.
//
// Exactly one object exists, an instance of the platform subclass. Path resolution is
// safe from any thread: the search paths, resolution order and lookup dictionary are an
// immutable snapshot replaced under a mutex, and the full-path cache is guarded by it.
class FileUtils {
public:
    enum class ReadStatus { Success = 0, NoFile = 1, OpenError = 2, ReadError = 3 };

    static FileUtils* getInstance();
    // Deletes the object (at every Director reset); an asynchronous operation still
    // running keeps it alive until it ends. The next getInstance builds a fresh one; a script
    // value of the old one answers an error.
    static void destroyInstance();

    virtual ~FileUtils();

    // The current layer, held: a worker takes it on the main thread when its work is queued.
    static std::shared_ptr<FileUtils> sharedInstance();
    // A worker's use of the layer it holds: while the scope lives, getInstance on this thread
    // answers that layer, which neither a reset nor a script's destroyInstance frees under the
    // work. Null changes nothing.
    class ThreadScope {
    public:
        explicit ThreadScope(std::shared_ptr<FileUtils> files);
        ~ThreadScope();
        ThreadScope(const ThreadScope&) = delete;
        ThreadScope& operator=(const ThreadScope&) = delete;

    private:
        std::shared_ptr<FileUtils> _files;
        const std::shared_ptr<FileUtils>* _previous;
    };

    virtual void purgeCachedEntries();
    // A copy of the full-path cache: (file name, full path) in the cache's order.
    std::vector<std::pair<std::string, std::string>> getFullPathCache() const;

    // Reading (whole files; a scrambled file arrives unscrambled).
    virtual std::string getStringFromFile(const std::string& filename);
    virtual void getStringFromFile(const std::string& filename, std::function<void(std::string)> callback);
    virtual Data getDataFromFile(const std::string& filename);
    virtual void getDataFromFile(const std::string& filename, std::function<void(Data)> callback);
    virtual ReadStatus getContents(const std::string& filename, ResizableBuffer* buffer);
    // A malloc'd block the caller frees, or null with *size 0; mode is ignored.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    // One entry (case-sensitive name) of a zip archive; null when missing or damaged.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);

    // Resolution.
    virtual std::string fullPathForFilename(const std::string& filename) const;
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    // The relative file's folder followed by the mapped name; tests nothing.
    virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                                 const std::string& relativeFile);
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual std::vector<std::string> getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual std::vector<std::string> getSearchPaths() const;
    virtual std::vector<std::string> getOriginalSearchPaths() const;

    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // Property lists (the platform layer reads and writes them).
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    virtual bool writeToFile(ValueMap& dict, const std::string& fullPath);

    // Writing: through a temporary file in the same folder renamed over the target, so a
    // failed write leaves the old file intact. Writes, renames, removals and new folders go
    // through the file gate (WritableFolders): refused (false, with a log line) outside the
    // writable, caches and program's temporary folders, and where a link lies below them.
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    virtual void writeStringToFile(std::string dataStr, const std::string& fullPath,
                                   std::function<void(bool)> callback);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    virtual void writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback);
    // Removes NONE values from the caller's map before writing.
    virtual bool writeValueMapToFile(ValueMap& dict, const std::string& fullPath);
    virtual void writeValueMapToFile(ValueMap dict, const std::string& fullPath,
                                     std::function<void(bool)> callback);
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);
    virtual void writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                        std::function<void(bool)> callback);

    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    // Files and directories.
    virtual bool isFileExist(const std::string& filename) const;
    virtual void isFileExist(const std::string& filename, std::function<void(bool)> callback);
    // From the last "." to the end, lower case, dot included; empty without a dot.
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    virtual void isDirectoryExist(const std::string& dirPath, std::function<void(bool)> callback);
    virtual bool createDirectory(const std::string& dirPath);
    virtual void createDirectory(const std::string& dirPath, std::function<void(bool)> callback);
    virtual bool removeDirectory(const std::string& dirPath);
    virtual void removeDirectory(const std::string& dirPath, std::function<void(bool)> callback);
    virtual bool removeFile(const std::string& filepath);
    virtual void removeFile(const std::string& filepath, std::function<void(bool)> callback);
    // path + oldname and path + name, joined as given (path should end in "/").
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual void renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                            std::function<void(bool)> callback);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    virtual void renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                            std::function<void(bool)> callback);
    // Bytes; 0 when a relative name is not found, -1 when the size cannot be read.
    virtual long getFileSize(const std::string& filepath);
    virtual void getFileSize(const std::string& filepath, std::function<void(long)> callback);
    virtual std::vector<std::string> listFiles(const std::string& dirPath) const;
    virtual void listFilesAsync(const std::string& dirPath,
                                std::function<void(std::vector<std::string>)> callback);
    virtual void listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const;
    virtual void listFilesRecursivelyAsync(const std::string& dirPath,
                                           std::function<void(std::vector<std::string>)> callback);

    // The lookup dictionary's entry for the name, or the name itself.
    virtual std::string getNewFilename(const std::string& filename) const;
    GX_SCRIPT_SAFE("puts the default search path and resolution order back") virtual bool init();
    virtual bool isFileExistInternal(const std::string& filename) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;
    virtual void compactValueMap(ValueMap& valueMap) const;
    virtual void compactValueVector(ValueVector& valueVector) const;
    virtual uint64_t getAvailableSize() const = 0;
    virtual void removeAllFullPathCache();
    virtual void removeFullPathCache(const std::string& filename);
    // Identifies the installed application; the stored-name transform is keyed by it.
    virtual std::string getResExInfo() const;
    // Appends one element per entry of the tree to the three lists, in walk order.
    virtual void walkDirectory(const std::string& dirPath, std::vector<int>& numbers,
                               std::vector<bool>& isDirectory, std::vector<std::string>& paths,
                               bool recursive, int* counter) const;

    void addSearchPath(const std::string& path, bool front = false);
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;
    std::string getLanguage() const;
    void setLanguage(const std::string& language);
    std::string getLanguageBase() const;
    void setLanguageBase(const std::string& languageBase);
    void visitDirectory(const std::function<void(const std::vector<int>&, const std::vector<bool>&,
                                                 const std::vector<std::string>&)>& callback,
                        const std::string& dirPath, bool recursive) const;

    // The stored-name transform, process-wide: keyed by a text (getResExInfo), it maps a
    // 32-character stored name to its second name; empty when there is none.
    GX_SCRIPT_SAFE("replaces the stored-name transform, which readers take a shared copy of")
    static void initStoredNameTransform(const std::string& text);
    static std::string transformStoredName(const std::string& storedName);

protected:
    FileUtils();

    // What resolution reads; replaced whole, never changed in place, so a worker keeps a
    // consistent view while the main thread installs a new one.
    struct PathState {
        ValueMap lookup;
        std::vector<std::string> resolutionOrder;
        std::vector<std::string> searchPaths;
        std::vector<std::string> originalSearchPaths;
        std::string defaultRootPath;
    };
    std::shared_ptr<const PathState> pathState() const;
    // What setWritablePath stored; the platform falls back to its own default.
    std::string storedWritablePath() const;

    // Writes through a temporary file renamed over the target, by the file gate
    // (WritableFolders). Reads are not limited.
    bool writeFileAtomically(const unsigned char* bytes, size_t size, const std::string& fullPath) const;

private:
    void replacePathState(const std::function<void(PathState&)>& change, bool clearCache);
    void cachePath(const std::string& name, const std::string& path, uint64_t generation) const;
    bool cachedPath(const std::string& name, std::string* path, uint64_t* generation) const;
    std::vector<std::string> buildSearchPaths(const std::vector<std::string>& given,
                                              const std::string& root) const;
    std::string searchStoredName(const PathState& state, const std::string& mapped) const;
    // The name the lookup dictionary of that state maps filename to (itself when unmapped).
    static std::string newFilenameIn(const PathState& state, const std::string& filename);
    void listDirectory(const std::string& fullPath, std::vector<std::string>* files, bool recursive) const;

    // The platform's subclass; defined by the platform glue (platform/FileUtilsLinux.cpp),
    // so the file layer names nothing above it.
    static FileUtils* createPlatformInstance();

    mutable std::mutex _mutex; // guards every member below
    std::shared_ptr<const PathState> _paths;
    uint64_t _generation = 0; // bumped with every new PathState; stale searches are not cached
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;
    std::string _languageBase;
    std::string _language;
};

} // namespace gx
