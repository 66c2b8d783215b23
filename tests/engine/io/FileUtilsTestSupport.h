#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "io/FileUtils.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

namespace gxtest {

// The fixture tree: a bundle folder (with Info.plist) and an update folder.
inline std::string filesDir() {
    return std::string(VOSTEL_TEST_DATA) + "/files";
}
inline std::string bundleDir() {
    return filesDir() + "/bundle/";
}
inline std::string updateDir() {
    return filesDir() + "/update/";
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh file layer over the fixture bundle, with its data root in a folder of the
// program's own temporary folder (which the file layer may change) removed afterwards.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(_folder.path().empty());
        _temp = _folder.slashed();
        setenv("VOSTEL_BUNDLE_DIR", bundleDir().c_str(), 1);
        setenv("VOSTEL_DATA_ROOT", (_temp + "data").c_str(), 1);
        gx::FileUtils::destroyInstance();
        _fu = gx::FileUtils::getInstance();
        ASSERT_NE(_fu, nullptr);
    }

    void TearDown() override { gx::FileUtils::destroyInstance(); }

    testsupport::TempFolder _folder{"gx-files", testsupport::TempFolder::Where::Program};
    std::string _temp; // ends in "/"
    gx::FileUtils* _fu = nullptr;
};

} // namespace gxtest
