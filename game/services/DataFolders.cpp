/*
 * Checks file names and writes files below the data folders. isSafeTarget judges a folder and a
 * name without opening anything; openStream and writeFile do not call it but hand the whole path
 * to the gate, which can still refuse. The class keeps no state, and the gate's refusals are
 * logged with its reason.
 */
#include "game/services/DataFolders.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "base/Log.h"

host::FileGate DataFolders::gate() {
    return host::FileGate::data();
}

bool DataFolders::isSafeFileName(const std::string& fileName) {
    // A C string ends at a zero byte, so a name holding one would be checked in full but opened
    // cut short.
    if (fileName.empty() || fileName[0] == '/' || fileName.find('\\') != std::string::npos ||
        fileName.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= fileName.size()) {
        size_t end = fileName.find('/', start);
        if (end == std::string::npos)
            end = fileName.size();
        // Whole components are compared: "a/../b" is refused at its second piece, while "a..b"
        // passes.
        if (fileName.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool DataFolders::isInside(const std::string& folder) {
    return gate().admits(folder, true);
}

bool DataFolders::isSafeTarget(const std::string& folder, const std::string& fileName) {
    if (!isSafeFileName(fileName)) {
        gx::log("refused the file name %s: it must be relative, without \"..\" or a backslash",
                fileName.c_str());
        return false;
    }
    std::string reason;
    // The two strings are joined as they are, so the folder has to bring its own trailing slash.
    if (!isInside(folder) || !gate().admits(folder + fileName, false, &reason)) {
        gx::log("refused the folder %s: files land only below the data folders%s%s", folder.c_str(),
                reason.empty() ? "" : ": ", reason.c_str());
        return false;
    }
    return true;
}

FILE* DataFolders::openStream(const std::string& path, const char* mode) {
    const bool append = std::strchr(mode, 'a') != nullptr;
    std::string reason;
    const int fd = gate().openFile(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0666, &reason);
    if (fd < 0) {
        gx::log("refused to write %s: %s", path.c_str(), reason.c_str());
        return nullptr;
    }
    // On success the stream owns fd and fclose closes it; on failure fd is still open and is
    // closed here.
    FILE* stream = ::fdopen(fd, append ? "ab" : "wb");
    if (stream == nullptr)
        ::close(fd);
    return stream;
}

bool DataFolders::writeFile(const std::string& path, const void* bytes, size_t size, mode_t exactMode) {
    std::string reason;
    if (gate().writeFile(path, bytes, size, exactMode, &reason))
        return true;
    gx::log("refused to write %s: %s", path.c_str(), reason.c_str());
    return false;
}
