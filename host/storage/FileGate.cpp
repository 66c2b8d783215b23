/*
 * Opens, writes, renames, removes and makes files inside a set of admitted folders. locate is the
 * centre: it folds the path, finds the admitted folder on the way down and walks on from there
 * without following links, leaving a Place with the parent folder's descriptor and the last name.
 * The methods that change files act on that pair through calls such as openat and renameat, so a
 * parent swapped after the walk does not redirect them. locate does not look at the last name
 * itself, so each caller must deal with a link there. Failures put their text in reason.
 */
#include "host/storage/FileGate.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "host/app/Failure.h"
#include "host/storage/Paths.h"

namespace host {

namespace {

// Temporary names stay within NAME_MAX whatever the target's length: the suffix is at most
// 33 bytes, and this much of the target's name is kept before it for whoever lists the folder.
constexpr size_t kTemporaryStem = 64;

// What writeFileFrom asks its source for at a time.
constexpr size_t kSourceChunk = 64 * 1024;

// Reads errno, so it must be called before close or another call that could change it.
std::string errorText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// "." and ".." folded over an absolute path: nothing of the name climbs once walked.
std::vector<std::string> components(const std::string& absolute) {
    // "/a/b/../c" gives "a" and "c". A ".." at the top is dropped, and doubled or trailing slashes
    // give empty parts, which are skipped.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= absolute.size()) {
        size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// Device and inode together identify a folder whatever path or link led to it.
bool sameFolder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name must be a single part: O_NOFOLLOW guards only the last one, and links in earlier parts
// would be followed.
int openFolderAt(int folder, const std::string& name) {
    return ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// One folder of the walk below: what it is (to know it again from below) and the names in
// it still to be removed.
struct Level {
    dev_t device;
    ino_t inode;
    std::string name;
    std::vector<std::string> left;
};

bool listFolder(int folder, std::vector<std::string>& names) {
    // closedir closes the descriptor it works on, so the listing takes a duplicate and the
    // caller's stays open. Both share one read position, so a descriptor should be listed only
    // once.
    const int listed = ::dup(folder);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (dir == nullptr) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    // readdir returns null at the end and on an error alike; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int listError = errno;
    ::closedir(dir);
    // closedir may change errno, and the callers build their message from it.
    errno = listError;
    return listError == 0;
}

std::string innerPath(const std::vector<Level>& levels, const std::string& name) {
    std::string path;
    // Level 0 is the top folder and has no name. With "a" and "b" below it, the name "c" gives
    // "a/b/c" and an empty name gives "a/b".
    for (size_t i = 1; i < levels.size(); ++i)
        path += (path.empty() ? "" : "/") + levels[i].name;
    return name.empty() ? path : path.empty() ? name : path + "/" + name;
}

// Empties the folder, however deep its tree: one descriptor open at a time, the walk back up
// through ".." checked against the folder it came down from, so a tree moved meanwhile is
// left rather than followed. On failure the reason names the entry and why.
bool removeContents(int top, std::string& why) {
    std::vector<Level> levels;
    struct stat info;
    int folder = ::dup(top);
    if (folder < 0 || ::fstat(folder, &info) != 0) {
        why = std::string("cannot open it: ") + std::strerror(errno);
        if (folder >= 0)
            ::close(folder);
        return false;
    }
    levels.push_back({info.st_dev, info.st_ino, std::string(), {}});
    if (!listFolder(folder, levels.back().left)) {
        why = std::string("cannot list it: ") + std::strerror(errno);
        ::close(folder);
        return false;
    }
    // Builds the message first, while errno and the levels still describe the failure, then closes
    // the current folder.
    const auto failAt = [&](const std::string& name, const char* what) {
        why =
            std::string("cannot ") + what + " " + innerPath(levels, name) + " in it: " + std::strerror(errno);
        ::close(folder);
        return false;
    };
    // Each round deals with one name of the deepest level, or climbs one level when no name is
    // left. folder is the open descriptor of levels.back() at the start of each round.
    for (;;) {
        Level& level = levels.back();
        if (level.left.empty()) {
            if (levels.size() == 1)
                break;
            // Back up to the parent, which must be the folder this one was found in.
            const int parent = ::openat(folder, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const Level& above = levels[levels.size() - 2];
            if (parent < 0)
                return failAt("", "return from");
            if (::fstat(parent, &info) != 0 || info.st_dev != above.device || info.st_ino != above.inode) {
                ::close(parent);
                why = innerPath(levels, "") + " in it was moved while it was removed";
                ::close(folder);
                return false;
            }
            // Copied because pop_back destroys the level that holds the name.
            const std::string emptied = level.name;
            ::close(folder);
            folder = parent;
            levels.pop_back();
            // ENOENT means somebody else removed it first, which is the wanted outcome. A folder
            // filled again meanwhile fails here with "not empty" instead of being walked a second
            // time.
            if (::unlinkat(folder, emptied.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                return failAt(emptied, "remove the folder");
            continue;
        }
        const std::string name = level.left.back();
        // Taken off before the attempt, so a listed name is handled once and the walk comes to an
        // end.
        level.left.pop_back();
        // Unlinking first needs no question about the type: files go, and a link goes itself, not
        // its target. A folder answers EISDIR on Linux or EPERM by POSIX.
        if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
            continue;
        if (errno != EISDIR && errno != EPERM)
            return failAt(name, "remove");
        // An empty folder goes here without a descent; ENOTEMPTY or EEXIST says there is something
        // inside to walk.
        if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            continue;
        if (errno != ENOTEMPTY && errno != EEXIST)
            return failAt(name, "remove the folder");
        const int inner = openFolderAt(folder, name);
        if (inner < 0 || ::fstat(inner, &info) != 0) {
            if (inner >= 0)
                ::close(inner);
            return failAt(name, "open the folder");
        }
        // The identity comes from the opened descriptor, not from the name, and is what the climb
        // back compares "..\" with. The push may move the vector, so the reference level must not
        // be used after it.
        levels.push_back({info.st_dev, info.st_ino, name, {}});
        ::close(folder);
        folder = inner;
        if (!listFolder(folder, levels.back().left))
            return failAt("", "list the folder");
    }
    ::close(folder);
    return true;
}

// For "save.dat" in process 4711 the first name is ".save.dat.4711.0." and a random number. The
// counter separates threads of one process; the process id and the random part make a clash with
// others or with leftovers unlikely.
std::string temporaryName(const std::string& name) {
    static std::atomic<unsigned> s_counter{0};
    static thread_local std::minstd_rand s_random(std::random_device{}());
    return "." + name.substr(0, kTemporaryStem) + "." + std::to_string(::getpid()) + "." +
           std::to_string(s_counter++) + "." + std::to_string(s_random());
}

bool writeAll(int fd, const void* bytes, size_t size) {
    const auto* data = static_cast<const unsigned char*>(bytes);
    size_t written = 0;
    while (written < size) {
        // write may take fewer bytes than asked, so the rest is offered again; a signal before the
        // first byte is just retried.
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

} // namespace

FileGate::Place::Place(Place&& other) noexcept : folder(other.folder), name(std::move(other.name)) {
    // Without this both objects would close the same descriptor, and the second close could hit a
    // file opened meanwhile under that number.
    other.folder = -1;
}

FileGate::Place::~Place() {
    if (folder >= 0)
        ::close(folder);
}

FileGate FileGate::data() {
    const std::string root = Paths::dataRoot();
    return FileGate({root + "/Documents", root + "/Caches"});
}

FileGate FileGate::dataAndTemporary() {
    FileGate gate = data();
    const std::string temporary = Paths::temporaryDirectory();
    // An empty path is not added, so without a temporary directory this gate equals data().
    if (!temporary.empty())
        gate._folders.push_back(temporary);
    return gate;
}

FileGate::FileGate(std::vector<std::string> folders) : _folders(std::move(folders)) {}

// Splits a path into an open parent folder and a last name. With "/data/Documents" admitted,
// "/data/Documents/a/b.txt" has four parts and matches at k = 2; the walk then opens "a" and
// leaves the name "b.txt". A path that is the admitted folder itself gives an empty name. missing
// decides about absent folders on the way: fail, make them with mode, or assume they would be
// made.
bool FileGate::locate(const std::string& path, Missing missing, mode_t mode, Place& place,
                      std::string* reason) const {
    // The system calls stop at a zero byte, so the name checked here and the name opened would
    // differ.
    if (path.empty() || path.find('\0') != std::string::npos)
        return fail(reason, "an empty name or one with a zero byte");
    const std::vector<std::string> parts = components(path[0] == '/' ? path : Paths::absolute(path));

    std::vector<struct stat> admitted;
    for (const std::string& folder : _folders) {
        struct stat info;
        // An admitted folder that does not exist is left out, so nothing can match it. stat
        // follows links, so a linked folder is known by its target.
        if (!folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            admitted.push_back(info);
    }
    // The shortest leading part that is an admitted folder: links up to it are the
    // folder's own; below it nothing is followed.
    int folder = -1;
    size_t below = 0;
    std::string prefix;
    // k = 0 tests "/" itself, and k = parts.size() the whole path.
    for (size_t k = 0; k <= parts.size() && folder < 0; ++k) {
        if (k > 0)
            prefix += "/" + parts[k - 1];
        const int candidate =
            ::open(prefix.empty() ? "/" : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A part that cannot be opened as a folder ends the search, since nothing below it can be
        // reached.
        if (candidate < 0)
            break;
        struct stat info;
        bool match = false;
        if (::fstat(candidate, &info) == 0)
            for (const struct stat& root : admitted)
                match = match || sameFolder(info, root);
        if (match) {
            folder = candidate;
            below = k;
        } else {
            ::close(candidate);
        }
    }
    if (folder < 0)
        return fail(reason, path + " lies outside the folders files may change in");

    // Stops one short of the last part, which goes into the place unopened.
    for (size_t i = below; i + 1 < parts.size(); ++i) {
        int next = openFolderAt(folder, parts[i]);
        if (next < 0 && errno == ENOENT && missing == Missing::Make) {
            // EEXIST is accepted because another process may have made the folder in between; the
            // open that follows still refuses a link.
            if (::mkdirat(folder, parts[i].c_str(), mode) != 0 && errno != EEXIST) {
                const std::string why = errorText("cannot make the folder " + parts[i] + " of", path);
                ::close(folder);
                return fail(reason, why);
            }
            next = openFolderAt(folder, parts[i]);
        }
        if (next < 0 && errno == ENOENT && missing == Missing::Assume) {
            // The rest would be made as plain folders below this one.
            ::close(folder);
            // The folder stays -1 here, so such a place answers only whether the path is admitted
            // and cannot be used for file calls.
            place.name = parts.back();
            return true;
        }
        if (next < 0) {
            // The text is made before close, which could change errno.
            const std::string why = errno == ELOOP || errno == ENOTDIR
                                        ? parts[i] + " in " + path + " is a link or not a folder"
                                        : errorText("cannot open " + parts[i] + " of", path);
            ::close(folder);
            return fail(reason, why);
        }
        ::close(folder);
        folder = next;
    }
    place.folder = folder;
    place.name = below < parts.size() ? parts.back() : std::string();
    return true;
}

// Answers without making or changing anything; folders that are absent on the way do not count
// against the path. folderItself decides whether an admitted folder passes as well as the entries
// below it.
bool FileGate::admits(const std::string& path, bool folderItself, std::string* reason) const {
    Place place;
    if (!locate(path, Missing::Assume, 0, place, reason))
        return false;
    if (place.name.empty() && !folderItself)
        return fail(reason, path + " is a folder files change in, not an entry in one");
    return true;
}

// Returns a descriptor the caller must close, or -1 with the reason. Parent folders must exist
// already; a link as the last name is refused by O_NOFOLLOW.
int FileGate::openFile(const std::string& path, int flags, mode_t mode, std::string* reason) const {
    Place place;
    if (!locate(path, Missing::Fail, 0, place, reason))
        return -1;
    if (place.name.empty()) {
        fail(reason, path + " is a folder");
        return -1;
    }
    // A write checks the file before it truncates it: a hard link is a second name of a file
    // that may lie outside the folders, which O_NOFOLLOW does not see.
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) != 0;
    // O_TRUNC is held back from the open, so a file refused by the check on other names below
    // keeps its contents; ftruncate empties it once that check has passed.
    const int fd =
        ::openat(place.folder, place.name.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        fail(reason, errno == ELOOP ? path + " is a link" : errorText("cannot open", path));
        return -1;
    }
    if (!writes)
        return fd;
    struct stat info;
    std::string why;
    if (::fstat(fd, &info) != 0)
        why = errorText("cannot read the state of", path);
    else if (S_ISREG(info.st_mode) && info.st_nlink > 1)
        why = path + " has other names (hard links); it is written only through a new file (writeFile)";
    else if ((flags & O_TRUNC) != 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)
        why = errorText("cannot empty", path);
    if (!why.empty()) {
        ::close(fd);
        fail(reason, why);
        return -1;
    }
    return fd;
}

bool FileGate::writeFile(const std::string& path, const void* bytes, size_t size, mode_t exactMode,
                         std::string* reason) const {
    return writeThroughTemporary(path, nullptr, exactMode, reason, bytes, size);
}

bool FileGate::writeFileFrom(const std::string& path, const Source& source, mode_t exactMode,
                             std::string* reason) const {
    return writeThroughTemporary(path, &source, exactMode, reason, nullptr, 0);
}

// Writes the bytes, or what source delivers, to a new file beside the target and then renames it
// over the target. Readers therefore see the old file or the complete new one, and a failure
// before the rename leaves the old one alone. The new file is a new inode, so other hard links of
// the target keep the old contents. A link as the target is replaced itself, not followed.
bool FileGate::writeThroughTemporary(const std::string& path, const Source* source, mode_t exactMode,
                                     std::string* reason, const void* bytes, size_t size) const {
    Place place;
    if (!locate(path, Missing::Fail, 0, place, reason))
        return false;
    if (place.name.empty())
        return fail(reason, path + " is a folder");
    std::string temporary;
    int fd = -1;
    // O_EXCL refuses a name that exists, so no other file is overwritten; a clash takes a new
    // name, up to 16 times, while any other error ends at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryName(place.name);
        fd = ::openat(place.folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      exactMode != 0 ? exactMode & 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(reason, errorText("cannot make a temporary file for", path));
    }
    if (fd < 0)
        return fail(reason, "no free temporary name for " + path);
    // Replacing a file keeps its permissions, as writing into it would have.
    struct stat old;
    // fchmod is not cut by the umask, so the mode comes out exactly. With 0644 the file is created
    // with at most 0600 and widened here, before any contents are in it.
    if (exactMode != 0)
        ::fchmod(fd, exactMode);
    else if (::fstatat(place.folder, place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    std::string why;
    if (source == nullptr) {
        if (!writeAll(fd, bytes, size))
            why = errorText("cannot write", path);
    } else {
        std::vector<unsigned char> chunk(kSourceChunk);
        for (;;) {
            // The source returns how many bytes it put into the chunk, 0 at the end, or a negative
            // number on failure, when it may set the reason itself. A count above the chunk size
            // is treated as a failure too.
            const long got = (*source)(chunk.data(), chunk.size(), why);
            if (got < 0 || size_t(got) > chunk.size()) {
                if (why.empty())
                    why = "the bytes for " + path + " did not come whole";
                break;
            }
            if (got == 0)
                break;
            if (!writeAll(fd, chunk.data(), size_t(got))) {
                why = errorText("cannot write", path);
                break;
            }
        }
    }
    // The contents reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (why.empty() && ::fdatasync(fd) != 0)
        why = errorText("cannot sync", path);
    if (::close(fd) != 0 && why.empty())
        why = errorText("cannot close", path);
    if (why.empty() && ::renameat(place.folder, temporary.c_str(), place.folder, place.name.c_str()) != 0)
        why = errorText("cannot replace", path);
    // Covers a failure in any step since the temporary file was made, so it is not left behind.
    if (!why.empty()) {
        ::unlinkat(place.folder, temporary.c_str(), 0);
        return fail(reason, why);
    }
    // The rename itself made durable; a failure here leaves a complete file either way.
    ::fsync(place.folder);
    return true;
}

bool FileGate::rename(const std::string& from, const std::string& to, std::string* reason) const {
    Place source;
    Place target;
    // Both ends must lie in admitted folders, and the target's parent must exist. As renameat
    // does, an existing target file is replaced, a link is moved as a link, and a move between
    // file systems fails.
    if (!locate(from, Missing::Fail, 0, source, reason) || !locate(to, Missing::Fail, 0, target, reason))
        return false;
    if (source.name.empty() || target.name.empty())
        return fail(reason, "cannot rename a folder files change in: " + from + " to " + to);
    if (::renameat(source.folder, source.name.c_str(), target.folder, target.name.c_str()) != 0)
        return fail(reason, errorText("cannot rename " + from + " to", to));
    return true;
}

bool FileGate::locateRemovable(const std::string& path, Place& place, std::string* reason) const {
    if (!locate(path, Missing::Fail, 0, place, reason))
        return false;
    if (place.name.empty())
        return fail(reason, "cannot remove a folder files change in: " + path);
    return true;
}

// Removes a file, a link itself or an empty folder. A folder with contents fails, as does a
// missing entry.
bool FileGate::remove(const std::string& path, std::string* reason) const {
    Place place;
    if (!locateRemovable(path, place, reason))
        return false;
    if (::unlinkat(place.folder, place.name.c_str(), 0) == 0)
        return true;
    // Only an error that can mean "this is a folder" leads to the second try.
    if ((errno == EISDIR || errno == EPERM) &&
        ::unlinkat(place.folder, place.name.c_str(), AT_REMOVEDIR) == 0)
        return true;
    return fail(reason, errorText("cannot remove", path));
}

// Removes an entry with all it contains. A failure midway leaves what was already removed gone,
// and the reason names the entry that stopped it.
bool FileGate::removeTree(const std::string& path, std::string* reason) const {
    Place place;
    if (!locateRemovable(path, place, reason))
        return false;
    if (::unlinkat(place.folder, place.name.c_str(), 0) == 0)
        return true; // a file or a link
    if (errno != EISDIR && errno != EPERM)
        return fail(reason, errorText("cannot remove", path));
    // If the name has become a link since the unlink above, this open refuses it instead of
    // emptying the link's target.
    const int inner = openFolderAt(place.folder, place.name);
    if (inner < 0)
        return fail(reason, errorText("cannot open", path));
    std::string why;
    const bool emptied = removeContents(inner, why);
    ::close(inner);
    if (!emptied)
        return fail(reason, "cannot remove " + path + ": " + why);
    // Fails if something was put into the folder after it was emptied.
    if (::unlinkat(place.folder, place.name.c_str(), AT_REMOVEDIR) != 0)
        return fail(reason, errorText("cannot remove", path));
    return true;
}

// Makes the folder and any missing parents below the admitted folder, each with mode less the
// umask. Folders that exist keep their mode and count as success; the admitted folder itself is
// not made.
bool FileGate::makeFolders(const std::string& path, mode_t mode, std::string* reason) const {
    Place place;
    if (!locate(path, Missing::Make, mode, place, reason))
        return false;
    if (place.name.empty())
        return true;
    if (::mkdirat(place.folder, place.name.c_str(), mode) != 0 && errno != EEXIST)
        return fail(reason, errorText("cannot make the folder", path));
    // EEXIST above does not say what is there, so this look, without following links, accepts a
    // real folder only.
    struct stat info;
    if (::fstatat(place.folder, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(info.st_mode))
        return fail(reason, path + " is a link or not a folder");
    return true;
}

} // namespace host
