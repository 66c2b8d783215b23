#pragma once

#include <string>

namespace gx {

// Where the program may change files: below the writable folder and the caches folder,
// and, for the file layer, below the temporary folder ($TMPDIR, else /tmp). A path is
// judged once "." and ".." are folded and every link that exists along it is resolved, so
// neither a climb nor a planted link leads out. The writable path counts only where it
// lies inside the data folders itself: one a script set elsewhere widens nothing.
class WritableFolders {
public:
    enum class Roots {
        // The writable folder and the caches folder.
        Data,
        // Those and the temporary folder.
        DataAndTemporary,
    };

    // The absolute path with every existing link resolved and "." and ".." folded, without
    // a trailing "/"; empty when it cannot be made.
    static std::string resolved(const std::string& path);
    // The resolved path is one of the roots (when rootItself) or below one; writablePath is
    // the file layer's writable path.
    static bool contains(const std::string& path, Roots roots, const std::string& writablePath,
                         bool rootItself);
    // The file layer's check before it writes, renames, removes or makes a folder: the entry
    // the path names (its folder resolved, its own name as given, so a link there is the
    // entry itself) lies below the roots; a folder to be made may be a root. False, with a
    // log line naming the operation and the path, when it does not.
    static bool mayChange(const std::string& path, const char* operation, const std::string& writablePath,
                          bool rootItself = false);
};

} // namespace gx
