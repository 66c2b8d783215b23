/*
 * Checks the silence of the plain logger, the formatting an installed logger receives, and who
 * owns the installed one. CLogger::instance with an argument installs a logger and takes it over;
 * without one it returns the current logger.
 */
#include "nxf/logger/CLogger.h"
#include "rmi/nxf/logger/LoggerCapture.h"

#include <gtest/gtest.h>

#include <string>

using nxf::CLogger;

namespace {

TEST(Logger, TheFrameworkLoggerWritesNothing) {
    CLogger::instance(new CLogger);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CLogger::instance()->log("tam to connect host:%s", "127.0.0.1:9");
    CLogger::instance()->log("no malloc stats");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(CLogger::instance()->run(), 0);
}

TEST(Logger, AnInstalledLoggerReceivesFormattedLinesOfAnyLength) {
    LoggerCapture capture;
    CLogger::instance()->log("tam connect error:%s (%d)", "refused", 111);
    // Far longer than a usual log line, so a cut at some fixed buffer size would show up in the
    // comparison below.
    const std::string longText(2000, 'x');
    CLogger::instance()->log("tam recv data error:%s", longText.c_str());
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "tam connect error:refused (111)");
    EXPECT_EQ(lines[1], "tam recv data error:" + longText);
}

class WatchedLogger : public CLogger {
public:
    explicit WatchedLogger(bool* deleted) : deleted(deleted) {}
    ~WatchedLogger() override { *deleted = true; }
    bool* deleted;
};

TEST(Logger, InstallingALoggerDeletesTheCurrentOne) {
    bool deleted = false;
    WatchedLogger* watched = new WatchedLogger(&deleted);
    EXPECT_EQ(CLogger::instance(watched), watched);
    EXPECT_EQ(CLogger::instance(), watched);
    CLogger::instance(watched); // installing it again keeps it
    EXPECT_FALSE(deleted);
    // Besides triggering the deletion, this makes the destructor write to the local flag while
    // that flag still exists.
    CLogger::instance(new CLogger);
    EXPECT_TRUE(deleted);
}

} // namespace
