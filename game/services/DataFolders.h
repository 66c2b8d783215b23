#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>

#include "host/storage/FileGate.h"

// Where the game's services write from a name a script or a server gave: below the
// writable folder or the caches folder, through the one file gate (host::FileGate), which
// checks the name it opens and follows no link planted below those folders. Every write
// from such a name goes through here.
class DataFolders {
public:
    static host::FileGate gate();
    // A relative file name without a ".." component, a backslash or a zero byte.
    static bool isSafeFileName(const std::string& fileName);
    // The folder is one of the data folders or lies below one.
    static bool isInside(const std::string& folder);
    // Both of the above, and folder + fileName lies below the data folders; logs why not.
    static bool isSafeTarget(const std::string& folder, const std::string& fileName);
    // A stream on a file below the data folders: "wb" truncates, "ab" appends; both create.
    // Null, logged, when the gate refuses.
    static FILE* openStream(const std::string& path, const char* mode);
    // Through a temporary file renamed over the target; exactMode as host::FileGate's.
    static bool writeFile(const std::string& path, const void* bytes, size_t size, mode_t exactMode = 0);
};
