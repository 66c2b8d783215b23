/*
 * Checks how the data root is chosen from the environment, how the folders below it come into
 * being, and what is reported when the root cannot be used. Each test points the environment at a
 * temporary folder through scoped guards, so the nesting of the blocks decides which variables are
 * in force for a call. The last test looks at the running executable's own folder instead.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "StorageTestSupport.h"
#include "host/storage/Paths.h"
#include "support/TempFolder.h"

using host::Paths;

namespace {

// Any failure of stat, a missing path included, counts as no folder. A symbolic link to a folder
// counts as one, since stat follows links.
bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

TEST(PathsTest, DataRootFromTheEnvironment) {
    testsupport::TempFolder folder;
    {
        // The trailing slash must be gone from the result, and this variable must win over
        // XDG_DATA_HOME, which is set as well.
        hosttest::ScopedEnv root("VOSTEL_DATA_ROOT", (folder.path() + "/root/").c_str());
        hosttest::ScopedEnv xdg("XDG_DATA_HOME", "/elsewhere");
        EXPECT_EQ(Paths::dataRoot(), folder.path() + "/root");
        EXPECT_EQ(Paths::settingsFile(), folder.path() + "/root/Preferences.plist");
    }
    // Stays in force to the end of the test, so the next two blocks reach the fallbacks. The last
    // block sets the variable again.
    hosttest::ScopedEnv unset("VOSTEL_DATA_ROOT", nullptr);
    {
        hosttest::ScopedEnv xdg("XDG_DATA_HOME", folder.path().c_str());
        EXPECT_EQ(Paths::dataRoot(), folder.path() + "/vostel");
    }
    {
        // A relative XDG_DATA_HOME is invalid and falls back to the home folder.
        hosttest::ScopedEnv xdg("XDG_DATA_HOME", "relative");
        hosttest::ScopedEnv home("HOME", folder.path().c_str());
        EXPECT_EQ(Paths::dataRoot(), folder.path() + "/.local/share/vostel");
    }
    {
        // A relative root is taken from the working folder: the engine tells bundle paths
        // from writable ones by the leading "/".
        hosttest::ScopedEnv root("VOSTEL_DATA_ROOT", "some/where");
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_EQ(Paths::dataRoot(), std::string(cwd) + "/some/where");
    }
}

TEST(PathsTest, DocumentsAndCachesAreMadeOnDemand) {
    testsupport::TempFolder folder;
    const std::string root = folder / "a/b/data";
    hosttest::ScopedEnv env("VOSTEL_DATA_ROOT", root.c_str());
    EXPECT_FALSE(isFolder(root));
    std::string error;
    EXPECT_EQ(Paths::documentsDirectory(&error), root + "/Documents") << error;
    EXPECT_EQ(Paths::cachesDirectory(&error), root + "/Caches") << error;
    EXPECT_TRUE(isFolder(root + "/Documents"));
    EXPECT_TRUE(isFolder(root + "/Caches"));
    struct stat info;
    ASSERT_EQ(stat(root.c_str(), &info), 0);
    // Only the permission bits are compared: the created root is open to its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Asking again finds them.
    EXPECT_EQ(Paths::documentsDirectory(&error), root + "/Documents");

    uint64_t bytes = 0;
    ASSERT_TRUE(Paths::availableSpace(bytes, &error)) << error;
    EXPECT_GT(bytes, 0u);
}

TEST(PathsTest, UnusableRootReportsWhy) {
    testsupport::TempFolder folder;
    hosttest::writeText(folder / "file", "not a folder");
    hosttest::ScopedEnv env("VOSTEL_DATA_ROOT", (folder / "file/data").c_str());
    std::string error;
    // A regular file stands where a parent folder is needed, so nothing can be made below it.
    // Failure is an empty path plus a reason.
    EXPECT_EQ(Paths::documentsDirectory(&error), "");
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
    uint64_t bytes = 1;
    EXPECT_FALSE(Paths::availableSpace(bytes, &error));
    EXPECT_FALSE(error.empty());
}

TEST(PathsTest, ExecutableDirectoryHoldsThisTest) {
    const std::string folder = Paths::executableDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(access((folder + "/test_host").c_str(), X_OK), 0) << folder;
}
