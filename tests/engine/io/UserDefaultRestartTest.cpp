#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "UserDefaultTestSupport.h"
#include "base/Data.h"
#include "io/UserDefault.h"
#include "support/TempFolder.h"

// Values must survive the end of the process. The test runs this program twice more, as
// two "starts" of the game over one data root: the first takes legacy keys over and sets
// new values, the second reads them back. Each child runs only the disabled test below.

namespace {

const char* const kPhaseVariable = "VOSTEL_USERDEFAULT_PHASE";

int runChild(const std::string& root, const char* phase) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("VOSTEL_DATA_ROOT", root.c_str(), 1);
        setenv(kPhaseVariable, phase, 1);
        // The child runs its one test whichever shard of the program this run is.
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
        execl("/proc/self/exe", "test_gx_base", "--gtest_also_run_disabled_tests",
              "--gtest_filter=UserDefaultRestart.DISABLED_OneStart", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(UserDefaultRestart, ValuesSurviveARestart) {
    testsupport::TempFolder folder("gx-userdefault-restart");
    ASSERT_FALSE(folder.path().empty());
    const std::string root = folder.path();
    const std::string legacy = root + "/Caches/UserDefault.xml";
    gxtest::installLegacyFile(legacy);
    const auto legacySize = std::filesystem::file_size(legacy);

    EXPECT_EQ(runChild(root, "1"), 0);
    ASSERT_TRUE(std::filesystem::exists(legacy));
    EXPECT_LT(std::filesystem::file_size(legacy), legacySize);
    EXPECT_EQ(runChild(root, "2"), 0);
    EXPECT_EQ(runChild(root, "3"), 0);
    EXPECT_FALSE(std::filesystem::exists(legacy));
}

TEST(UserDefaultRestart, DISABLED_OneStart) {
    const char* phase = std::getenv(kPhaseVariable);
    ASSERT_NE(phase, nullptr) << "run by UserDefaultRestart.ValuesSurviveARestart";
    gx::UserDefault* ud = gx::UserDefault::getInstance();
    ASSERT_NE(ud, nullptr);
    if (std::strcmp(phase, "1") == 0) {
        EXPECT_EQ(ud->getIntegerForKey("level", 0), 12);
        EXPECT_EQ(ud->getStringForKey("name"), "Hero & Co");
        ud->setStringForKey("fresh", "set in the first run");
        ud->setIntegerForKey("netInterval", 5); // replaces the legacy 30
        ud->flush();
        // Written after the last flush: the store writes it when the process ends.
        ud->setDoubleForKey("ratio", 2.5);
    } else if (std::strcmp(phase, "2") == 0) {
        EXPECT_EQ(ud->getIntegerForKey("level", 0), 12);
        EXPECT_EQ(ud->getStringForKey("name"), "Hero & Co");
        EXPECT_EQ(ud->getStringForKey("fresh"), "set in the first run");
        EXPECT_EQ(ud->getIntegerForKey("netInterval", 0), 5);
        EXPECT_EQ(ud->getDoubleForKey("ratio"), 2.5);
        // The keys the first run never touched are still taken over now.
        EXPECT_TRUE(ud->getBoolForKey("music"));
        for (const char* key : {"sound", "speed", "precise", "fine", "blob", "empty", "replaced", "deleted"})
            ud->deleteValueForKey(key);
        ud->setDataForKey("badblob", gx::Data());
    } else {
        // The file is empty now; this start's first lookup deletes it.
        EXPECT_TRUE(ud->getBoolForKey("music"));
        EXPECT_EQ(ud->getIntegerForKey("level", 0), 12);
        EXPECT_FALSE(gx::UserDefault::isXMLFileExist());
    }
}
