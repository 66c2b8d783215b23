/*
 * Checks the exact text that gx::log, the console sink and the system log put out. Standard output
 * and standard error are captured, so cutting, prefixes and line breaks are compared character by
 * character. The two logs have different length limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "host/device/SystemLog.h"

namespace {
std::vector<std::string> s_consoleLines;
void collectLine(const char* line) {
    // Stores a copy of the text, so the sink does not rely on the pointer after it returns.
    s_consoleLines.push_back(line);
}
} // namespace

TEST(LogTest, LinesAreCutAndEndWithALineBreak) {
    std::string longText(20000, 'x');
    ::testing::internal::CaptureStdout();
    gx::log("%s", longText.c_str());
    // A line break is added even when the text already ends in one, which leaves an empty line.
    gx::log("ends with break\n");
    gx::log("%d%%", 5);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string(16380, 'x') + "\n" + "ends with break\n\n" + "5%\n");
}

TEST(LogTest, ConsoleSinkGetsEachLineOnceSet) {
    s_consoleLines.clear();
    ::testing::internal::CaptureStdout();
    gx::log("before");
    gx::setLogConsoleSink(collectLine);
    gx::log("during %d", 1);
    gx::setLogConsoleSink(nullptr);
    gx::log("after");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(s_consoleLines, std::vector<std::string>{"during 1\n"});
}

TEST(LogTest, SystemLogKeeps16384Characters) {
    std::string exact(16384, 'y');
    ::testing::internal::CaptureStderr();
    gx::logToSystem("%s", exact.c_str());
    gx::logToSystem("%s", (exact + "z").c_str());
    gx::platformLogOutput(nullptr);
    // The text is printed as it stands and not used as a format, while the null before it prints
    // nothing.
    gx::platformLogOutput("%d literal");
    std::string err = ::testing::internal::GetCapturedStderr();
    const std::string prefix = host::SystemLog::kPrefix;
    EXPECT_EQ(err, prefix + exact + "\n" + prefix + exact + "\n" + prefix + "%d literal\n");
}
