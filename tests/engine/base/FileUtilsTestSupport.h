#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "base/FileUtils.h"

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

// A fresh file layer over the fixture bundle, with its data root in a temporary folder
// that is removed afterwards.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gx-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        temp_ = std::string(pattern) + "/";
        setenv("VOSTEL_BUNDLE_DIR", bundleDir().c_str(), 1);
        setenv("VOSTEL_DATA_ROOT", (temp_ + "data").c_str(), 1);
        gx::FileUtils::destroyInstance();
        fu_ = gx::FileUtils::getInstance();
        ASSERT_NE(fu_, nullptr);
    }

    void TearDown() override {
        gx::FileUtils::destroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(temp_, ignored);
    }

    std::string temp_; // ends in "/"
    gx::FileUtils* fu_ = nullptr;
};

} // namespace gxtest
