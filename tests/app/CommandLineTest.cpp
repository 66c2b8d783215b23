/*
 * Exercises the command-line parser: which options are accepted, how injected input is written,
 * and what message a refusal gives. Options land in a CommandLine, and input of all kinds is
 * gathered in its inject list, ordered by frame. That input can also come from a script file named
 * by --input, whose errors carry the file name and line. The debug options have a second source,
 * the environment, read by a separate call after parsing. Most tests go through the local parse
 * helper, which returns false and fills the error text on refusal.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "support/TempFolder.h"

namespace {

// Puts a program name in front, since argv[0] is not an option. The vector is taken by value so
// the insertion leaves the caller's list alone, but it holds bare pointers: the strings behind
// them must live until the call returns.
bool parse(std::vector<const char*> args, CommandLine& out, std::string& error) {
    args.insert(args.begin(), "vostel");
    return CommandLine::parse(static_cast<int>(args.size()), args.data(), out, error);
}

} // namespace

TEST(CommandLine, DeterministicHeadlessRunWithScreenshotAndSimulatedCalls) {
    CommandLine options;
    std::string error;
    // The space in "resign, active" is deliberate: blanks after a comma in the list are not part
    // of the name. Zero samples is a legal value, distinct from the default of 4 checked below.
    ASSERT_TRUE(parse({"--headless", "--frames", "120", "--dt", "0.016667", "--screenshot", "out/a.png",
                       "--simulate", "resign, active,memwarn", "--samples", "0", "--trace"},
                      options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 120);
    EXPECT_DOUBLE_EQ(options.dt, 0.016667);
    EXPECT_EQ(options.screenshot, "out/a.png");
    EXPECT_EQ(options.simulate, (std::vector<host::SimulatedCall>{host::LifecycleCall::WillResignActive,
                                                                  host::LifecycleCall::DidBecomeActive,
                                                                  host::LifecycleCall::MemoryWarning}));
    EXPECT_EQ(options.samples, 0);
    EXPECT_TRUE(options.trace);

    CommandLine plain;
    // An empty list still passes the program name, so this is a start without options and shows
    // the defaults.
    ASSERT_TRUE(parse({}, plain, error));
    EXPECT_FALSE(plain.headless);
    EXPECT_EQ(plain.frames, -1) << "no frame limit: the run lasts until the window closes";
    EXPECT_EQ(plain.seconds, 0.0);
    EXPECT_EQ(plain.samples, 4);
}

TEST(CommandLine, BadArgumentsAreRefusedWithAReason) {
    // One byte over the token limit of 1024; "fifteen-bytes.." in the table is one under the
    // minimum of 16. The string must outlive the table, which keeps only its c_str() pointer.
    const std::string longToken(1025, 't');
    // Where an option depends on another, the row supplies it so that only one thing is wrong: a
    // bad --dt comes with --frames, while "--dt 0.1" alone is refused for lacking it. --frames and
    // --seconds are each fine alone but exclude one another.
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
        {"--samples", "-1"},
        {"--window"},
        {"--tap", "5"},        // no position
        {"--tap", "5:10"},     // one coordinate
        {"--tap", "-1:10,10"}, // negative frame
        {"--tap", "5:10,-3"},  // negative coordinate
        {"--tap", "5:10,20x"}, // trailing text
        {"--tap", "x:10,20"},  // no frame
        {"--key", "5:home"},   // only the named keys exist
        {"--key", "5"},
        {"--drag", "5:1,2,3"},        // three coordinates
        {"--drag", "5:1,2,3,-4"},     // negative coordinate
        {"--drag", "5:1,2:3,4"},      // paced without steps
        {"--drag", "5:1,2:3,4:0"},    // no move
        {"--drag", "5:1,2:3,4:6:-1"}, // negative hold
        {"--drag", "5:1,2:3,4:6:1:2"},
        {"--drag", "5:1,2,3,4:6"}, // steps need the paced form
        {"--text", "5:"},          // nothing to type
        {"--type", "5:"},
        {"--event", "5:reboot"}, // only restart and memwarn exist
        {"--pick", "5:"},        // no file and no cancel
        {"--pick", "photo.png"}, // no frame
        {"--shot", "5:"},        // no file
        {"--shot", "shot.png"},  // no frame
        {"--stats", ""},
        {"--stats-every", "0"},
        {"--debug-console-address", "localhost"}, // dotted IPv4 only
        {"--debug-server-address", "::1"},
        {"--debug-console-token", ""},
        {"--debug-console-token", "fifteen-bytes.."}, // a token has 16 to 1024 bytes
        {"--debug-console-token", longToken.c_str()},
    };
    // Options and error are fresh for each row, so a message left by an earlier refusal cannot
    // satisfy the check for a non-empty one.
    for (const auto& args : cases) {
        CommandLine options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args.front();
        EXPECT_FALSE(error.empty()) << args.front();
    }
}

// The four inputs are given for frames 40, 12, 12 and 3 and must come out as 3, 12, 12, 40. The
// sort has to be stable: the back key was given before the tap on frame 12 and stays before it.
TEST(CommandLine, TapsAndKeysAreOrderedByFrame) {
    CommandLine options;
    std::string error;
    ASSERT_TRUE(parse({"--tap", "40:700,470.5", "--key", "12:back", "--tap", "12:480,390", "--key", "3:menu"},
                      options, error))
        << error;
    using Kind = InjectedInput::Kind;
    ASSERT_EQ(options.inject.size(), 4u);
    // Frame order; on one frame, the order given.
    EXPECT_EQ(options.inject[0].frame, 3u);
    EXPECT_EQ(options.inject[0].kind, Kind::MenuKey);
    EXPECT_EQ(options.inject[1].kind, Kind::BackKey);
    EXPECT_EQ(options.inject[2].kind, Kind::Tap);
    EXPECT_EQ(options.inject[2].frame, 12u);
    EXPECT_FLOAT_EQ(options.inject[2].x, 480.0f);
    EXPECT_EQ(options.inject[3].frame, 40u);
    EXPECT_FLOAT_EQ(options.inject[3].y, 470.5f);
}

// The value holds the two UTF-8 bytes of an accented letter, which must come through unchanged.
// The editing keys are separate kinds of input, not characters added to the text.
TEST(CommandLine, TypedTextAndTheKeyboardsEditingKeys) {
    CommandLine options;
    std::string error;
    ASSERT_TRUE(
        parse({"--type", "2:h\xC3\xA9llo", "--key", "3:backspace", "--key", "4:return"}, options, error))
        << error;
    using Kind = InjectedInput::Kind;
    ASSERT_EQ(options.inject.size(), 3u);
    EXPECT_EQ(options.inject[0].kind, Kind::Text);
    EXPECT_EQ(options.inject[0].text, "h\xC3\xA9llo");
    EXPECT_EQ(options.inject[1].kind, Kind::BackspaceKey);
    EXPECT_EQ(options.inject[2].kind, Kind::ReturnKey);
    EXPECT_EQ(options.inject[2].frame, 4u);
}

TEST(CommandLine, TheDirectionPadsKeys) {
    CommandLine options;
    std::string error;
    ASSERT_TRUE(
        parse({"--key", "1:left", "--key", "2:right", "--key", "3:up", "--key", "4:down"}, options, error))
        << error;
    using Kind = InjectedInput::Kind;
    ASSERT_EQ(options.inject.size(), 4u);
    EXPECT_EQ(options.inject[0].kind, Kind::LeftKey);
    EXPECT_EQ(options.inject[1].kind, Kind::RightKey);
    EXPECT_EQ(options.inject[2].kind, Kind::UpKey);
    EXPECT_EQ(options.inject[3].kind, Kind::DownKey);
    EXPECT_EQ(options.inject[3].frame, 4u);
}

// The drag is given first but has the highest frame, so it ends up last. Only the first colon of
// --text splits off the frame; the comma after it belongs to the text, unlike the commas of a
// drag, which separate coordinates.
TEST(CommandLine, DragsTextEventsAndStatistics) {
    CommandLine options;
    std::string error;
    ASSERT_TRUE(parse({"--drag", "9:10,20,300,400.5", "--text", "4:你好, world", "--event", "7:restart",
                       "--event", "2:memwarn", "--stats", "run.csv", "--stats-every", "15"},
                      options, error))
        << error;
    using Kind = InjectedInput::Kind;
    ASSERT_EQ(options.inject.size(), 4u);
    EXPECT_EQ(options.inject[0].kind, Kind::MemoryWarning);
    EXPECT_EQ(options.inject[1].kind, Kind::Text);
    EXPECT_EQ(options.inject[1].text, "你好, world");
    EXPECT_EQ(options.inject[2].kind, Kind::Restart);
    EXPECT_EQ(options.inject[2].frame, 7u);
    const InjectedInput& drag = options.inject[3];
    EXPECT_EQ(drag.kind, Kind::Drag);
    EXPECT_FLOAT_EQ(drag.x, 10.0f);
    EXPECT_FLOAT_EQ(drag.y, 20.0f);
    EXPECT_FLOAT_EQ(drag.toX, 300.0f);
    EXPECT_FLOAT_EQ(drag.toY, 400.5f);
    // The four-coordinate form carries no pace, and zero steps records that; the injector then
    // uses its own default number of moves.
    EXPECT_EQ(drag.steps, 0);
    EXPECT_EQ(options.stats, "run.csv");
    EXPECT_DOUBLE_EQ(options.statsEvery, 15.0);
}

// The paced form is FRAME:X,Y:X,Y:STEPS with an optional :HOLD. The first drag leaves the hold out
// and gets 0; the second reads 2 steps and then 7 frames of hold.
TEST(CommandLine, PacedDragsGiveTheirStepsAndHold) {
    CommandLine options;
    std::string error;
    ASSERT_TRUE(parse({"--drag", "10:480,500:480,200:6", "--drag", "40:1,2.5:3,4:2:7"}, options, error))
        << error;
    ASSERT_EQ(options.inject.size(), 2u);
    const InjectedInput& first = options.inject[0];
    EXPECT_EQ(first.frame, 10u);
    EXPECT_FLOAT_EQ(first.y, 500.0f);
    EXPECT_FLOAT_EQ(first.toY, 200.0f);
    EXPECT_EQ(first.steps, 6);
    EXPECT_EQ(first.hold, 0);
    const InjectedInput& second = options.inject[1];
    EXPECT_FLOAT_EQ(second.y, 2.5f);
    EXPECT_FLOAT_EQ(second.toX, 3.0f);
    EXPECT_EQ(second.steps, 2);
    EXPECT_EQ(second.hold, 7);
}

// The path contains a space and a second colon, and both must survive: the value is split at its
// first colon only. The word "cancel" in place of a path gives its own kind, so the two answers
// cannot be confused later.
TEST(CommandLine, PicksAnswerWithAFileOrACancel) {
    CommandLine options;
    std::string error;
    ASSERT_TRUE(parse({"--pick", "30:cancel", "--pick", "8:/tmp/a b:c.png"}, options, error)) << error;
    using Kind = InjectedInput::Kind;
    ASSERT_EQ(options.inject.size(), 2u);
    EXPECT_EQ(options.inject[0].kind, Kind::Pick);
    EXPECT_EQ(options.inject[0].frame, 8u);
    EXPECT_EQ(options.inject[0].text, "/tmp/a b:c.png");
    EXPECT_EQ(options.inject[1].kind, Kind::PickCancel);
    EXPECT_EQ(options.inject[1].frame, 30u);
}

// Shots share the list with other input. The tap and the early shot are both on frame 8 and keep
// the order given, which puts the tap at index 0 and the shot at 1, with the late shot last.
TEST(CommandLine, ShotsAreWrittenBeforeTheirFrame) {
    CommandLine options;
    std::string error;
    ASSERT_TRUE(
        parse({"--shot", "30:late.png", "--tap", "8:1,2", "--shot", "8:out/early.png"}, options, error))
        << error;
    using Kind = InjectedInput::Kind;
    ASSERT_EQ(options.inject.size(), 3u);
    EXPECT_EQ(options.inject[1].kind, Kind::Shot);
    EXPECT_EQ(options.inject[1].frame, 8u);
    EXPECT_EQ(options.inject[1].text, "out/early.png");
    EXPECT_EQ(options.inject[2].kind, Kind::Shot);
    EXPECT_EQ(options.inject[2].frame, 30u);
}

TEST(CommandLine, InputOptionsReadFromAFile) {
    testsupport::TempFolder folder;
    const std::string script = folder.path() + "/input.txt";
    // The stream is a temporary, closed at the end of the statement, so the script is fully
    // written before it is parsed. It mixes a comment, a blank line and one CRLF ending.
    std::ofstream(script) << "# a long run's input\n"
                             "--tap 120:480,390\n"
                             "\n"
                             "--type 30:two words, kept\r\n"
                             "--event 50:memwarn\n";
    CommandLine options;
    std::string error;
    ASSERT_TRUE(parse({"--key", "200:back", "--input", script.c_str(), "--frames", "300"}, options, error))
        << error;
    using Kind = InjectedInput::Kind;
    // Input from the script and from the command line is merged before sorting: frames 30, 50 and
    // 120 come from the file, 200 from --key. The script's value runs to the end of its line, so
    // "two words, kept" needs no quotes and loses its carriage return.
    ASSERT_EQ(options.inject.size(), 4u);
    EXPECT_EQ(options.inject[0].kind, Kind::Text);
    EXPECT_EQ(options.inject[0].text, "two words, kept");
    EXPECT_EQ(options.inject[1].kind, Kind::MemoryWarning);
    EXPECT_EQ(options.inject[2].kind, Kind::Tap);
    EXPECT_FLOAT_EQ(options.inject[2].y, 390.0f);
    EXPECT_EQ(options.inject[3].kind, Kind::BackKey);
    EXPECT_EQ(options.frames, 300);

    // Only input options, each with a value, and values that parse, and no NUL byte (the value
    // would end there); the message names the file and the line.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"--frames 10\n", "line 1: not an input option"},
        {"--tap 1:2,3\n--input other.txt\n", "line 2: not an input option"},
        {"--tap\n", "line 1: not an input option"},
        {"--key 1:back\n\n--tap 1:2\n", "input.txt line 3: --tap needs FRAME:X,Y"},
        {"--event 5:memwarn\n--event 9:quit\n", "input.txt line 2: --event needs"},
        {std::string("--type 4:ab\0cd\n", 15), "input.txt line 1: a NUL byte"},
        {std::string("# a\0b\n--tap 1:2,3\n", 18), "input.txt line 1: a NUL byte"},
    };
    for (const auto& entry : refused) {
        // Truncates and rewrites the one script for each row; binary mode keeps the bytes as
        // given.
        std::ofstream(script, std::ios::binary) << entry.first;
        CommandLine refusedOptions;
        EXPECT_FALSE(parse({"--input", script.c_str()}, refusedOptions, error)) << entry.first;
        EXPECT_NE(error.find(entry.second), std::string::npos) << error;
    }
    // The same value on the command line has no file to name.
    EXPECT_FALSE(parse({"--tap", "1:2"}, options, error));
    EXPECT_EQ(error, "--tap needs FRAME:X,Y");
    // A file that is not there and a folder are refused alike.
    for (const std::string& unreadable : {folder.path() + "/missing.txt", folder.path()}) {
        EXPECT_FALSE(parse({"--input", unreadable.c_str()}, options, error)) << unreadable;
        EXPECT_EQ(error, "--input cannot read " + unreadable);
    }
    EXPECT_FALSE(parse({"--input"}, options, error));
}

// The debug doors' start options: from the command line, else from the environment.
TEST(CommandLine, DebugDoorOptionsComeFromTheCommandLineOrTheEnvironment) {
    CommandLine options;
    std::string error;
    // This token is exactly 16 bytes long, the shortest one accepted.
    ASSERT_TRUE(parse({"--debug-console-address", "0.0.0.0", "--debug-console-token", "sixteen-bytes..."},
                      options, error))
        << error;
    setenv("VOSTEL_DEBUG_CONSOLE_ADDRESS", "10.0.0.1", 1);
    setenv("VOSTEL_DEBUG_SERVER_ADDRESS", "192.168.0.2", 1);
    setenv("VOSTEL_DEBUG_CONSOLE_TOKEN", "from-the-environment", 1);
    // The environment fills in only what parsing left unset. Console address and token keep their
    // command-line values, while the server address, not given there, becomes 192.168.0.2.
    EXPECT_TRUE(CommandLine::readEnvironment(options, error)) << error;
    EXPECT_EQ(options.debugConsoleAddress, "0.0.0.0");
    EXPECT_EQ(options.debugConsoleToken, "sixteen-bytes...");
    // A short token from the environment stops the start with a message saying why.
    CommandLine shortToken;
    setenv("VOSTEL_DEBUG_CONSOLE_TOKEN", "short", 1);
    EXPECT_FALSE(CommandLine::readEnvironment(shortToken, error));
    EXPECT_EQ(error, "VOSTEL_DEBUG_CONSOLE_TOKEN: a console token has 16 to 1024 bytes, this one 5");
    EXPECT_EQ(options.debugServerAddress, "192.168.0.2");
    CommandLine bare;
    // The environment still holds the short token here, yet the message is about the address, so
    // addresses are checked before the token.
    setenv("VOSTEL_DEBUG_SERVER_ADDRESS", "every", 1);
    EXPECT_FALSE(CommandLine::readEnvironment(bare, error));
    EXPECT_EQ(error, "VOSTEL_DEBUG_SERVER_ADDRESS needs an IPv4 address");
    // The environment belongs to the process, so these variables would otherwise leak into later
    // tests. The checks since they were set are EXPECTs, which do not return early, so this loop
    // is reached.
    for (const char* name :
         {"VOSTEL_DEBUG_CONSOLE_ADDRESS", "VOSTEL_DEBUG_SERVER_ADDRESS", "VOSTEL_DEBUG_CONSOLE_TOKEN"})
        unsetenv(name);
}
