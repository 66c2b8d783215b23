// The console as a Python client on 127.0.0.1 sees it; the engine side is checked here
// after the client is done.

#include "ConsoleTestSupport.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "base/Log.h"

using namespace consoletest;

namespace {

// Runs a named scenario in a separate Python process against the fixture's console, then lets the
// test inspect what reached the engine. The added "say" command gives a client a way to cause a
// log line on demand.
class ConsoleClient : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        console->addCommand(
            {"say", "Log one line", [](int, const std::string&) { gx::log("relayed by the console"); }});
    }

    // The wait is handed pumping(), so work queued for the main thread can run while the client
    // still waits for its reply. The last pump runs what the client left queued when it exited. A
    // failed ASSERT here returns from run only; the calling test goes on.
    void run(const std::string& scenario) {
        Process client(pythonClient(scenario, port));
        ASSERT_TRUE(client.started());
        EXPECT_EQ(client.wait(pumping()), 0) << client.output();
        pump();
    }
};

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened yields an
// empty string, not an error.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(ConsoleClient, RepliesByteForByte) {
    for (const char* scenario : {"prompt", "help", "unknown"}) {
        SCOPED_TRACE(scenario);
        run(scenario);
    }
}

TEST_F(ConsoleClient, DebugMessagesRelayLogLines) {
    ::testing::internal::CaptureStdout();
    run("debugmsg");
    ::testing::internal::GetCapturedStdout();
}

TEST_F(ConsoleClient, UploadWritesDecodedBytesIntoItsOwnFolder) {
    // "hello console" has 13 bytes and fits within this limit.
    console->setUploadLimit(16);
    const std::string writable = writablePath();
    const std::string uploads = writable + "upload/";
    { std::ofstream(writable + "updateInfo.db") << "{\"appVersion\":\"1.0\"}"; }
    std::filesystem::create_directories(uploads);
    // A link inside the upload folder that leads to the engine's own file. Writing through it
    // would change updateInfo.db one level up, which the last expectation compares.
    std::filesystem::create_symlink(writable + "updateInfo.db", uploads + "linked.db");

    run("upload");

    EXPECT_EQ(contents(uploads + "hello.bin"), "hello console");
    EXPECT_FALSE(std::filesystem::exists(uploads + "big.bin")) << "a refused upload leaves no file";
    EXPECT_EQ(contents(uploads + "updateInfo.db"), "uploaded");
    EXPECT_EQ(contents(writable + "updateInfo.db"), "{\"appVersion\":\"1.0\"}")
        << "the engine's file is untouched";
}

TEST_F(ConsoleClient, TouchTapReachesTheTouchListener) {
    run("touch");
    // An ASSERT, because the lines below index seen[0] and seen[1].
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, gx::EventTouch::EventCode::BEGAN);
    EXPECT_EQ(seen[1].code, gx::EventTouch::EventCode::ENDED);
    EXPECT_EQ(seen[0].id, seen[1].id);
    for (const SeenTouch& touch : seen) {
        EXPECT_FLOAT_EQ(touch.x, 100);
        EXPECT_FLOAT_EQ(touch.y, 200);
    }
}

TEST_F(ConsoleClient, DirectorPausePausesOnTheMainThread) {
    run("director");
    EXPECT_TRUE(director->isPaused());
    director->resume();
}

TEST_F(ConsoleClient, AKilledClientDoesNotMakeTheLoopSpin) {
    // Runs on the serving thread, so it reads that thread's own CPU time.
    console->addCommand({"cpu", "", [](int socket, const std::string&) {
                             rusage usage = {};
                             getrusage(RUSAGE_THREAD, &usage);
                             // User and kernel time are added up in microseconds: 2 seconds and
                             // 500 microseconds become 2000500.
                             long micros = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L +
                                           usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
                             // Zero-padded to 12 digits so that the reader knows the reply's
                             // length beforehand.
                             gx::Console::sendFormatted(socket, "%012ld\n", micros);
                         }});
    Process holder(pythonClient("hold", port));
    ASSERT_TRUE(holder.started());
    // The holder must have reported "ready" before it is killed, or the kill could come before it
    // holds a connection. The deadline keeps a client that fails early from hanging the test.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (holder.output().find("ready") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(holder.output().find("ready"), std::string::npos);
    holder.kill();

    Client probe(port);
    probe.expect("> ");
    auto cpu = [&probe] {
        probe.send("cpu\n");
        // Twelve digits and a line feed make 13 bytes, and the prompt adds 2. Reading the prompt
        // as well leaves the connection in step for the second call.
        std::string reply = probe.read(13 + 2);
        return std::stol(reply.substr(0, 12));
    };
    long before = cpu();
    std::this_thread::sleep_for(1s);
    long after = cpu();
    // The bound is a fifth of the second slept. A loop that kept waking for the dead connection
    // would use up close to 1000000.
    EXPECT_LT(after - before, 200000) << "microseconds of the console thread's CPU over one second";
}
