#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "host/storage/Settings.h"
#include "io/UserDefault.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

namespace gxtest {

inline std::string legacyFixture() {
    return std::string(VOSTEL_TEST_DATA) + "/xml/legacy/UserDefault.xml";
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The legacy path and the settings file are fixed at their first use in a process, so
// every user-defaults test of this process shares one data root, made here before that
// first use and removed at exit.
class UserDefaultRoot {
public:
    static const std::string& path() {
        static UserDefaultRoot root;
        return root._folder.path();
    }

private:
    UserDefaultRoot() { setenv("VOSTEL_DATA_ROOT", _folder.path().c_str(), 1); }
    testsupport::TempFolder _folder{"gx-userdefault"};
};

// Puts the legacy fixture in place and empties the platform store of its keys.
inline void installLegacyFile(const std::string& legacyPath) {
    std::filesystem::create_directories(std::filesystem::path(legacyPath).parent_path());
    std::filesystem::copy_file(legacyFixture(), legacyPath,
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace gxtest
