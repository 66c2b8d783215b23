#pragma once

// The skin layer's model and clip files, written once per test by the model writer
// (tests/support/model_writer.py --skin) into a temporary folder on the search path.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "io/FileUtils.h"
#include "support/TempFolder.h"

class SkinModelFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --skin " + folder.path();
        ASSERT_EQ(std::system(command.c_str()), 0);
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed()});
    }
    void TearDown() override { gx::FileUtils::destroyInstance(); }

    testsupport::TempFolder folder{"vostel-skin"};
};
