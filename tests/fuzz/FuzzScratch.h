#pragma once

// A scratch folder for targets whose parser reads files: made once per process under the
// system's temporary folder, with the data root (settings, caches) inside it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fuzzscratch {

inline const std::string& folder() {
    // Never destroyed: the removal at exit still needs the name.
    static const std::string* const path = [] {
        const char* system = std::getenv("TMPDIR");
        const std::string temporary = system && *system ? system : "/tmp";
        std::string pattern = temporary + "/vostel-fuzz-XXXXXX";
        const char* made = mkdtemp(&pattern[0]);
        auto* root = new std::string(made ? std::string(made) + "/" : temporary + "/");
        setenv("VOSTEL_DATA_ROOT", (*root + "data").c_str(), 1);
        // Gone with the process, so replays in every test run leave nothing behind.
        if (made)
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(folder(), ignored);
            });
        return root;
    }();
    return *path;
}

inline std::string write(const std::string& name, const void* data, size_t size) {
    const std::string path = folder() + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace fuzzscratch
