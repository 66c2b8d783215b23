#include "game/services/DataFolders.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/Log.h"
#include "io/FileUtils.h"
#include "host/storage/Paths.h"

namespace {

namespace fs = std::filesystem;

// The path with every existing link resolved and "." and ".." folded.
std::string resolved(const std::string& path) {
    if (path.empty())
        return std::string();
    std::error_code error;
    fs::path result = fs::weakly_canonical(fs::absolute(fs::path(path), error), error);
    if (error)
        return std::string();
    std::string text = result.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::vector<std::string> dataRoots() {
    std::vector<std::string> roots;
    for (const std::string& root :
         {gx::FileUtils::getInstance()->getWritablePath(), host::Paths::cachesDirectory()}) {
        const std::string path = resolved(root);
        if (!path.empty() && path != "/")
            roots.push_back(path);
    }
    return roots;
}

bool isBelow(const std::string& path, bool rootItself) {
    if (path.empty())
        return false;
    for (const std::string& root : dataRoots()) {
        if (rootItself && path == root)
            return true;
        if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/')
            return true;
    }
    return false;
}

} // namespace

bool DataFolders::isSafeFileName(const std::string& fileName) {
    if (fileName.empty() || fileName[0] == '/' || fileName.find('\\') != std::string::npos ||
        fileName.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= fileName.size()) {
        size_t end = fileName.find('/', start);
        if (end == std::string::npos)
            end = fileName.size();
        if (fileName.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool DataFolders::isInside(const std::string& folder) {
    return folder.find('\0') == std::string::npos && isBelow(resolved(folder), true);
}

bool DataFolders::isSafeTarget(const std::string& folder, const std::string& fileName) {
    if (!isSafeFileName(fileName)) {
        gx::log("refused the file name %s: it must be relative, without \"..\" or a backslash",
                fileName.c_str());
        return false;
    }
    if (!isInside(folder) || !isBelow(resolved(folder + fileName), false)) {
        gx::log("refused the folder %s: files land only below the data folders", folder.c_str());
        return false;
    }
    return true;
}
