/*
 * Captures standard error to check that each text becomes one prefixed line and that null writes
 * nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/device/SystemLog.h"

TEST(LifecycleSystemLog, WritesOneLineWithThePrefixAndNeverFormats) {
    testing::internal::CaptureStderr();
    host::SystemLog::write("******** VosTel run **********");
    host::SystemLog::write(nullptr);
    // Used as a format string, this text would read arguments that were never passed.
    host::SystemLog::write("100%d %s");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, std::string(host::SystemLog::kPrefix) + "******** VosTel run **********\n" +
                       host::SystemLog::kPrefix + "100%d %s\n");
}
