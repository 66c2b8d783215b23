#pragma once

#include <string>

// Where downloaded files may land: below the writable folder or the caches folder, by the
// file layer's own rule (gx::WritableFolders: ".." and links resolved). A path from a script
// or a server goes through here before anything is written.
class DataFolders {
public:
    // A relative file name without a ".." component, a backslash or a zero byte.
    static bool isSafeFileName(const std::string& fileName);
    // The folder resolves to one of the data folders or below one.
    static bool isInside(const std::string& folder);
    // Both of the above, and folder + fileName stays below the data folders; logs why not.
    static bool isSafeTarget(const std::string& folder, const std::string& fileName);
};
