/*
 * Hands each change to a fresh host::FileGate and turns a failure into one log line and a false or
 * null result. The gate fills a reason string, which refused() logs with the operation and the
 * path. No state is kept between calls.
 */
#include "io/WritableFolders.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "base/Log.h"

namespace gx {

namespace {

// The constant false lets a method end in `gate call || refused(...)`: the log line is written
// only when the gate said no, and the caller gets false.
bool refused(const char* operation, const std::string& path, const std::string& reason) {
    log("FileUtils: refused to %s %s: %s", operation, path.c_str(), reason.c_str());
    return false;
}

} // namespace

host::FileGate WritableFolders::gate() {
    return host::FileGate::dataAndTemporary();
}

bool WritableFolders::admits(const std::string& path, const char* operation, bool folderItself) {
    std::string reason;
    return gate().admits(path, folderItself, &reason) || refused(operation, path, reason);
}

FILE* WritableFolders::openStream(const std::string& path, const char* mode, const char* operation) {
    // Only an 'a' in the mode counts; without one the file is emptied as it is opened.
    const bool append = std::strchr(mode, 'a') != nullptr;
    std::string reason;
    const int fd = gate().openFile(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0666, &reason);
    if (fd < 0) {
        refused(operation, path, reason);
        return nullptr;
    }
    FILE* stream = ::fdopen(fd, append ? "ab" : "wb");
    // A stream owns the descriptor and closes it in fclose; without a stream it is still ours to
    // close.
    if (stream == nullptr)
        ::close(fd);
    return stream;
}

bool WritableFolders::writeFile(const std::string& path, const void* bytes, size_t size,
                                const char* operation, mode_t exactMode) {
    std::string reason;
    return gate().writeFile(path, bytes, size, exactMode, &reason) || refused(operation, path, reason);
}

bool WritableFolders::writeFileFrom(const std::string& path, const host::FileGate::Source& source,
                                    const char* operation) {
    std::string reason;
    return gate().writeFileFrom(path, source, 0, &reason) || refused(operation, path, reason);
}

bool WritableFolders::rename(const std::string& from, const std::string& to) {
    std::string reason;
    return gate().rename(from, to, &reason) || refused("rename", from, reason);
}

bool WritableFolders::remove(const std::string& path) {
    std::string reason;
    if (gate().remove(path, &reason))
        return true;
    // Nothing to remove is an answer, not a refusal worth a line.
    struct stat entry;
    // lstat looks at the entry itself, so a link whose target is gone still counts as present and
    // its refusal is logged. Both branches give false; only the log line differs.
    return ::lstat(path.c_str(), &entry) != 0 && errno == ENOENT ? false : refused("remove", path, reason);
}

bool WritableFolders::removeTree(const std::string& path) {
    std::string reason;
    return gate().removeTree(path, &reason) || refused("remove the folder", path, reason);
}

bool WritableFolders::makeFolders(const std::string& path) {
    std::string reason;
    return gate().makeFolders(path, 0777, &reason) || refused("create the folder", path, reason);
}

} // namespace gx
