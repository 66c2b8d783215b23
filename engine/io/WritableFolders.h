#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>

#include "host/storage/FileGate.h"

namespace gx {

// The engine's way to the one file gate (host::FileGate): the writable folder, the caches
// folder and the program's own temporary folder, with every refusal logged as the
// operation and the reason. Every write, rename, removal and new folder the engine makes
// from a name it was given goes through here, so a link planted below those folders is
// never followed. Reads are not limited.
class WritableFolders {
public:
    static host::FileGate gate();

    // A check before work that ends in a change (the change checks again as it opens).
    static bool admits(const std::string& path, const char* operation, bool folderItself = false);
    // A stream on a file opened through the gate: "wb" truncates, "ab" appends; both create.
    static FILE* openStream(const std::string& path, const char* mode, const char* operation);
    // Through a temporary file renamed over the target (host::FileGate::writeFile).
    static bool writeFile(const std::string& path, const void* bytes, size_t size, const char* operation,
                          mode_t exactMode = 0);
    // The same, with the bytes taken from the source a chunk at a time (host::FileGate::Source);
    // a source that gives up says why, and that is the line logged.
    static bool writeFileFrom(const std::string& path, const host::FileGate::Source& source,
                              const char* operation);
    static bool rename(const std::string& from, const std::string& to);
    static bool remove(const std::string& path);
    static bool removeTree(const std::string& path);
    static bool makeFolders(const std::string& path);
};

} // namespace gx
