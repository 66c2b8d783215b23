#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

bool parse(std::vector<const char*> args, CommandLine& out, std::string& error) {
    args.insert(args.begin(), "vostel");
    return CommandLine::parse(static_cast<int>(args.size()), args.data(), out, error);
}

} // namespace

TEST(CommandLine, DeterministicHeadlessRunWithScreenshotAndSimulatedCalls) {
    CommandLine options;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--frames", "120", "--dt", "0.016667", "--screenshot", "out/a.png",
                       "--simulate", "resign, active,memwarn", "--trace"},
                      options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 120);
    EXPECT_DOUBLE_EQ(options.dt, 0.016667);
    EXPECT_EQ(options.screenshot, "out/a.png");
    EXPECT_EQ(options.simulate, (std::vector<host::LifecycleCall>{host::LifecycleCall::WillResignActive,
                                                                  host::LifecycleCall::DidBecomeActive,
                                                                  host::LifecycleCall::MemoryWarning}));
    EXPECT_TRUE(options.trace);

    CommandLine plain;
    ASSERT_TRUE(parse({}, plain, error));
    EXPECT_FALSE(plain.headless);
    EXPECT_EQ(plain.frames, -1) << "no frame limit: the run lasts until the window closes";
    EXPECT_EQ(plain.seconds, 0.0);
}

TEST(CommandLine, BadArgumentsAreRefusedWithAReason) {
    const std::vector<std::vector<const char*>> cases = {
        {"--frames"},
        {"--frames", "-1"},
        {"--frames", "12x"},
        {"--dt", "0", "--frames", "3"},
        {"--dt", "nan", "--frames", "3"},
        {"--dt", "0.1"},
        {"--seconds", "0"},
        {"--frames", "3", "--seconds", "1"},
        {"--simulate", "resign,sleep"},
        {"--screenshot", ""},
        {"--window"},
    };
    for (const auto& args : cases) {
        CommandLine options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args.front();
        EXPECT_FALSE(error.empty()) << args.front();
    }
}
