/*
 * Answers questions about paths, changes files and folders, and lists folder contents through
 * POSIX stat and opendir. Existence checks take absolute paths straight to the file system, while
 * relative names go through the search paths. Creating, removing and renaming do no lookup and
 * return the answer of WritableFolders. The two list methods resolve and check the folder, then
 * share one recursive helper that appends full paths.
 */
#include "io/FileUtils.h"

#include "io/WritableFolders.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <sys/stat.h>

namespace gx {

namespace {

// Both limits count bytes without the terminating zero; listing stops at a path or name that
// exceeds them.
constexpr size_t kMaxPath = 4095;
constexpr size_t kMaxName = 255;

} // namespace

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path[0] == '/';
}

std::string FileUtils::getFileExtension(const std::string& filePath) const {
    const size_t dot = filePath.rfind('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    std::string extension = filePath.substr(dot);
    for (char& c : extension) {
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast to unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (isAbsolutePath(filename)) {
        return isFileExistInternal(filename);
    }
    // For a relative name, resolving is the test: an empty result means it was not found.
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const {
    struct stat st;
    // stat follows symbolic links, so a link to a directory counts as one.
    return stat(dirPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (isAbsolutePath(dirPath)) {
        return isDirectoryExistInternal(dirPath);
    }
    std::string cached;
    uint64_t generation = 0;
    // A hit is still tested on disk, so a folder deleted since it was cached answers false. The
    // generation is taken before the path snapshot; if the paths are replaced during the search,
    // the result carries an old number and is not cached.
    if (cachedPath(dirPath, &cached, &generation)) {
        return isDirectoryExistInternal(cached);
    }
    auto state = pathState();
    // Search paths form the outer loop, so an earlier one wins with any of its resolutions over a
    // later one.
    for (const auto& searchPath : state->searchPaths) {
        for (const auto& resolution : state->resolutionOrder) {
            const std::string candidate = fullPathForFilename(searchPath + dirPath + resolution);
            if (!candidate.empty() && isDirectoryExistInternal(candidate)) {
                cachePath(dirPath, candidate, generation);
                return true;
            }
        }
    }
    return false;
}

bool FileUtils::createDirectory(const std::string& path) {
    return WritableFolders::makeFolders(path);
}

bool FileUtils::removeDirectory(const std::string& path) {
    // An empty path is refused before the tree removal sees it.
    return !path.empty() && WritableFolders::removeTree(path);
}

bool FileUtils::removeFile(const std::string& filepath) {
    return WritableFolders::remove(filepath);
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name) {
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) {
    return WritableFolders::rename(oldfullpath, newfullpath);
}

long FileUtils::getFileSize(const std::string& filepath) {
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = fullPathForFilename(filepath);
        if (fullPath.empty()) {
            // An unresolved relative name gives 0, whereas an absolute path that does not exist
            // reaches stat below and gives -1.
            return 0;
        }
    }
    struct stat st;
    if (stat(fullPath.c_str(), &st) != 0) {
        return -1;
    }
    return static_cast<long>(st.st_size);
}

void FileUtils::listDirectory(const std::string& fullPath, std::vector<std::string>* files,
                              bool recursive) const {
    if (fullPath.size() > kMaxPath) {
        return;
    }
    DIR* dir = opendir(fullPath.c_str());
    if (dir == nullptr) {
        // A folder that cannot be opened adds nothing, and entries already in the list stay.
        return;
    }
    std::string base = fullPath;
    // Dropping one trailing separator avoids a doubled slash: "/a/" becomes "/a", so entry "b"
    // gives "/a/b". The root "/" becomes empty and gives "/b".
    if (!base.empty() && (base.back() == '/' || base.back() == '\\')) {
        base.pop_back();
    }
    while (struct dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Descending into "." or ".." would revisit the same folders. A flat listing keeps both,
        // as "/a/./" and "/a/../".
        if (recursive && (name == "." || name == "..")) {
            continue;
        }
        const std::string path = base + "/" + name;
        struct stat st;
        if (name.size() > kMaxName || path.size() > kMaxPath || stat(path.c_str(), &st) != 0) {
            break; // what was collected so far is the answer
        }
        if (S_ISDIR(st.st_mode)) {
            // The trailing slash is how callers tell folders from files. A folder is added before
            // its contents.
            files->push_back(path + "/");
            if (recursive) {
                // The parent's handle stays open during the descent, one per level. A break inside
                // ends only that inner folder's listing.
                listDirectory(path, files, true);
            }
        } else {
            files->push_back(path);
        }
    }
    closedir(dir);
}

std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) const {
    std::vector<std::string> files;
    const std::string fullPath = fullPathForFilename(dirPath);
    if (!fullPath.empty() && isDirectoryExist(fullPath)) {
        listDirectory(fullPath, &files, false);
    }
    return files;
}

void FileUtils::listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const {
    const std::string fullPath = fullPathForFilename(dirPath);
    if (!fullPath.empty() && isDirectoryExist(fullPath)) {
        // Results are appended without clearing the list, which must not be null.
        listDirectory(fullPath, files, true);
    }
}

// This base version adds nothing; a subclass has to override it for visitDirectory to report
// entries.
void FileUtils::walkDirectory(const std::string& /*dirPath*/, std::vector<int>& /*numbers*/,
                              std::vector<bool>& /*isDirectory*/, std::vector<std::string>& /*paths*/,
                              bool /*recursive*/, int* /*counter*/) const {}

void FileUtils::visitDirectory(const std::function<void(const std::vector<int>&, const std::vector<bool>&,
                                                        const std::vector<std::string>&)>& callback,
                               const std::string& dirPath, bool recursive) const {
    std::vector<int> numbers;
    std::vector<bool> isDirectory;
    std::vector<std::string> paths;
    int counter = 1;
    walkDirectory(dirPath, numbers, isDirectory, paths, recursive, &counter);
    // The callback runs once, before this method returns, even when the lists are empty. They are
    // locals, so it must copy what it wants to keep.
    callback(numbers, isDirectory, paths);
}

} // namespace gx
