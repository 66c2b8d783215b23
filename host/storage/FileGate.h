#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace host {

// The one way the program writes, renames, removes or makes a folder from a name it was
// given (by a script, a server's reply, a download or resource list, an archive entry, an
// upload). A name is admitted when, with "." and ".." folded, it lies below one of the
// gate's folders. The change is then made relative to that folder, opened as a directory,
// and each component below it is opened without following a link, so the name checked is
// the name changed: a link planted at any component, before or after the check, is refused
// rather than followed. A link at the last component is the entry itself, so removing or
// renaming it changes the link, never what it points at; opening or writing through it is
// refused.
//
// The gate stops mistakes and names that come from data. It is no fence against the game's
// own scripts, which have Lua's io and os libraries and the FFI.
class FileGate {
public:
    // Documents and Caches under the data root.
    static FileGate data();
    // Those and the program's own temporary folder (Paths::temporaryDirectory).
    static FileGate dataAndTemporary();
    // Exactly these folders (links above them are theirs to have).
    explicit FileGate(std::vector<std::string> folders);

    // Whether a change at the path would be admitted, judged as a change judges it, but
    // with folders that do not exist yet taken as ones that would be made. An admitted
    // folder itself counts when folderItself is true.
    bool admits(const std::string& path, bool folderItself = false, std::string* reason = nullptr) const;

    // open(2) of a file below the folders, with O_NOFOLLOW and O_CLOEXEC added; -1 when
    // refused or failed. A write (or O_TRUNC) refuses a file with other hard links before it
    // changes a byte, so appends and writes in place stay inside the folders.
    int openFile(const std::string& path, int flags, mode_t mode, std::string* reason = nullptr) const;
    // Writes the bytes under a hidden temporary name (short, whatever the file's length) in
    // the file's folder, syncs them and renames them over the file, so a reader never sees
    // half a file and a failed write leaves the old one. With exactMode 0 a replaced file keeps its
    // permission bits and a new one gets 0666 less the umask; otherwise the file gets exactly exactMode.
    bool writeFile(const std::string& path, const void* bytes, size_t size, mode_t exactMode = 0,
                   std::string* reason = nullptr) const;
    // Fills a buffer of `size` bytes with what comes next and answers how many it put there,
    // 0 at the end, or -1 to give up, with the reason in `why`.
    using Source = std::function<long(unsigned char* buffer, size_t size, std::string& why)>;
    // As writeFile, with the bytes taken from the source a chunk at a time, so a file larger
    // than what the caller holds at once is written whole or not at all. A source that gives
    // up leaves the old file, and its reason is the refusal's.
    bool writeFileFrom(const std::string& path, const Source& source, mode_t exactMode = 0,
                       std::string* reason = nullptr) const;
    bool rename(const std::string& from, const std::string& to, std::string* reason = nullptr) const;
    // A file, a link or an empty folder.
    bool remove(const std::string& path, std::string* reason = nullptr) const;
    // A folder and everything in it, links removed as links, at any depth the gate can make
    // (a descriptor at a time); a refusal names the entry that stopped it and why.
    bool removeTree(const std::string& path, std::string* reason = nullptr) const;
    // The folder and its missing parents; an admitted folder itself is fine.
    bool makeFolders(const std::string& path, mode_t mode = 0777, std::string* reason = nullptr) const;

    const std::vector<std::string>& folders() const { return _folders; }

private:
    // An entry below an admitted folder: its folder, opened, and its own name (empty for
    // the admitted folder itself).
    struct Place {
        Place() = default;
        Place(Place&& other) noexcept;
        Place& operator=(Place&& other) = delete;
        Place(const Place&) = delete;
        ~Place();
        int folder = -1;
        std::string name;
    };
    enum class Missing { Fail, Make, Assume };

    bool locate(const std::string& path, Missing missing, mode_t mode, Place& place,
                std::string* reason) const;
    // The two writes: from the source when there is one, otherwise the bytes.
    bool writeThroughTemporary(const std::string& path, const Source* source, mode_t exactMode,
                               std::string* reason, const void* bytes, size_t size) const;
    // An entry below a folder, never one of the folders themselves, for removal.
    bool locateRemovable(const std::string& path, Place& place, std::string* reason) const;

    std::vector<std::string> _folders;
};

} // namespace host
