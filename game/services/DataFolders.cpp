#include "game/services/DataFolders.h"

#include "base/Log.h"
#include "io/FileUtils.h"
#include "io/WritableFolders.h"

namespace {

using gx::WritableFolders;

// The data folders: the writable folder and the caches folder, by the file layer's rule.
bool inDataFolders(const std::string& path, bool rootItself) {
    return WritableFolders::contains(path, WritableFolders::Roots::Data,
                                     gx::FileUtils::getInstance()->getWritablePath(), rootItself);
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
    return inDataFolders(folder, true);
}

bool DataFolders::isSafeTarget(const std::string& folder, const std::string& fileName) {
    if (!isSafeFileName(fileName)) {
        gx::log("refused the file name %s: it must be relative, without \"..\" or a backslash",
                fileName.c_str());
        return false;
    }
    if (!isInside(folder) || !inDataFolders(folder + fileName, false)) {
        gx::log("refused the folder %s: files land only below the data folders", folder.c_str());
        return false;
    }
    return true;
}
