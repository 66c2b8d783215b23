/*
 * Works out where the program keeps its files and makes those folders on request. The data root is
 * derived from the environment anew at each call, and the documents, caches and settings paths
 * hang off it, whereas the temporary folder is made once and kept for the life of the process.
 * Calls that can fail give an empty string or false, with the reason in the optional argument.
 */
#include "host/storage/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "host/app/Failure.h"
#include "host/storage/FileGate.h"

namespace host {

namespace {

// An unset variable and an empty one look the same to callers, which lets them fall through to the
// next choice with one test.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeDirectory() {
    std::string home = environment("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, so found is tested too. pw_dir points
    // into buffer and is copied into the returned string before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "";
}

// The root folder itself is private, as the XDG base-directory rules ask of data folders.
std::string folderInRoot(const char* name, std::string* reason) {
    const std::string root = Paths::dataRoot();
    const std::string folder = root + "/" + name;
    // The root goes first, with its own mode; otherwise the second call would make a missing root
    // with 0755. Folders that already exist keep their mode.
    if (!Paths::createDirectories(root, 0700, reason) || !Paths::createDirectories(folder, 0755, reason))
        return "";
    return folder;
}

// Made once; removed at exit by the process that made it, never by a child that inherits it.
struct TemporaryFolder {
    TemporaryFolder() {
        const std::string system = environment("TMPDIR");
        std::string pattern = (system.empty() ? std::string("/tmp") : system) + "/vostel-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr) {
            failure = "cannot make a temporary folder in " + pattern + ": " + std::strerror(errno);
            return;
        }
        path = buffer.data();
        owner = ::getpid();
    }
    ~TemporaryFolder() {
        // The gate removes only what lies below its folder, so it is given the parent: for
        // /tmp/vostel-Ab12Cd that is /tmp. The path is empty when making the folder failed.
        if (!path.empty() && owner == ::getpid())
            FileGate({path.substr(0, path.rfind('/'))}).removeTree(path);
    }
    std::string path;
    std::string failure;
    pid_t owner = 0;
};

} // namespace

// The first setting that is not empty wins. With no home either, the root lies under the current
// directory.
std::string Paths::dataRoot() {
    const std::string configured = environment("VOSTEL_DATA_ROOT");
    if (!configured.empty())
        return absolute(configured);
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    const std::string xdg = environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/')
        return absolute(xdg + "/vostel");
    const std::string home = homeDirectory();
    return absolute(home.empty() ? "vostel-data" : home + "/.local/share/vostel");
}

std::string Paths::documentsDirectory(std::string* reason) {
    return folderInRoot("Documents", reason);
}

std::string Paths::cachesDirectory(std::string* reason) {
    return folderInRoot("Caches", reason);
}

// Only names the file; unlike the two calls above, it does not make the root folder.
std::string Paths::settingsFile() {
    return dataRoot() + "/Preferences.plist";
}

std::string Paths::temporaryDirectory(std::string* reason) {
    // Made on the first call. A failure is kept as well, so later calls report it again without
    // another try.
    static const TemporaryFolder s_folder;
    if (s_folder.path.empty())
        fail(reason, s_folder.failure);
    return s_folder.path;
}

bool Paths::availableSpace(uint64_t& bytes, std::string* reason) {
    const std::string documents = documentsDirectory(reason);
    if (documents.empty())
        return false;
    struct statvfs info;
    if (::statvfs(documents.c_str(), &info) != 0)
        return fail(reason, "cannot read the file system of " + documents + ": " + std::strerror(errno));
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Widening first
    // keeps the product whole: 2000000 blocks of 4096 bytes are 8192000000, more than 32 bits
    // hold.
    bytes = uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
    return true;
}

std::string Paths::executableDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return "";
    const std::string exe(buffer.data(), size_t(n));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return "";
    // For a program directly in the root folder the part before the slash is empty, which would
    // read as failure.
    return slash == 0 ? "/" : exe.substr(0, slash);
}

// Works on the text alone: links, "." and ".." stay as they are. In /home/x, "a/b//" gives
// /home/x/a/b and an empty path gives /home/x.
std::string Paths::absolute(const std::string& path) {
    std::string result = path;
    if (result.empty() || result[0] != '/') {
        std::vector<char> cwd(PATH_MAX + 1);
        if (::getcwd(cwd.data(), cwd.size()))
            result = std::string(cwd.data()) + (result.empty() ? "" : "/" + result);
    }
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

bool Paths::createDirectories(const std::string& path, mode_t mode, std::string* reason) {
    if (path.empty())
        return fail(reason, "cannot create a folder with an empty path");
    size_t pos = 0;
    // Each pass takes a longer prefix: "/a/b" gives "/a", then the whole path. A doubled or
    // trailing slash yields a part ending in a slash, which is skipped.
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        const std::string part = path.substr(0, pos);
        if (part.empty() || part.back() == '/')
            continue;
        struct stat info;
        // stat follows links, so a link to a folder passes as a folder.
        if (::stat(part.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return fail(reason, "cannot create folder " + path + ": " + part + " is not a folder");
            continue;
        }
        // EEXIST means that something else made the entry after the stat above.
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return fail(reason, "cannot create folder " + part + ": " + std::strerror(errno));
    }
    return true;
}

} // namespace host
