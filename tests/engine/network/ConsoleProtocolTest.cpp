// The console's line protocol: the reader of outside bytes, hostile input included,
// and the server's life cycle.

#include "ConsoleTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "network/DebugAccess.h"

using namespace consoletest;

namespace {

const std::string kProtocolPrompt = "> ";
// The zero byte is part of what the console sends after this text. It is added as a character
// because a literal's own closing zero is not copied into the string.
const std::string kUnknown = std::string("Unknown command. Type 'help' for options\n") + '\0';
const std::string kVersion = "gx-2.0\n" + kProtocolPrompt;
// The length of 29 lies within the 16 to 1024 bytes that a start accepts.
const char kToken[] = "a-start-token-of-sound-length";

std::string withZero(const char* text) {
    return std::string(text) + '\0';
}

// No Director: commands that need the main thread queue nothing, the rest answer at once.
class ConsoleProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        console = new gx::Console();
        int fd = listenOnLoopback(&port);
        // An accepted descriptor is left to the console, while the tests close a refused one
        // themselves.
        ASSERT_TRUE(console->listenOnFileDescriptor(fd));
    }
    void TearDown() override { console->release(); }

    // A member, so it outlives the console: TearDown releases the console before the fixture's
    // members are destroyed.
    ScopedDataRoot dataRoot;
    gx::Console* console = nullptr;
    int port = 0;
};

// The input and the reply are std::string because both may hold zero bytes, which would cut a C
// string short.
struct LineCase {
    const char* what;
    std::string input;
    std::string reply;
};

} // namespace

TEST_F(ConsoleProtocol, HostileLinesGetOneReplyEachAndLeaveTheConnectionInStep) {
    const std::string longName(600, 'n');
    // Inputs with zero bytes are given an explicit length, as the constructor would otherwise stop
    // at the first zero: "vers", the zero, "ion" and the line feed make 9. In the 600-byte row,
    // 511 bytes form one line and the remaining 89 another, hence two replies. Some replies end in
    // a zero byte and others do not, so withZero appears only where the byte is sent.
    const std::vector<LineCase> cases = {
        {"empty line", "\n", kUnknown + kProtocolPrompt},
        {"carriage return ignored", "version\r\n", kVersion},
        {"only spaces", "    \n", kUnknown + kProtocolPrompt},
        {"lone carriage return", "\r\n", kUnknown + kProtocolPrompt},
        {"zero bytes", std::string("\0\0\0\n", 4), kUnknown + kProtocolPrompt},
        {"zero byte inside a name", std::string("vers\0ion\n", 9), kUnknown + kProtocolPrompt},
        {"bytes that are no text", "\xff\xfe\x80\n", kUnknown + kProtocolPrompt},
        {"leading space", " version\n", kUnknown + kProtocolPrompt},
        {"600 bytes: a line of 511, then the rest", std::string(600, 'a') + "\n",
         kUnknown + kProtocolPrompt + kUnknown + kProtocolPrompt},
        {"two spaces give an empty first argument", "debugmsg  on\n",
         "Debug message is: off\n" + kProtocolPrompt},
        {"upload without a space", "upload\n",
         withZero("upload: invalid args! Type 'help' for options\n") + kProtocolPrompt},
        {"upload glued to more text", "uploadx a QUJD\n",
         withZero("upload: invalid args! Type 'help' for options\n") + kProtocolPrompt},
        {"upload name with a slash", "upload a/b QUJD\n",
         withZero("upload: invalid file name!\n") + kProtocolPrompt},
        {"upload name with a tab", "upload a\tb QUJD\n",
         withZero("upload: invalid file name!\n") + kProtocolPrompt},
        {"upload name with a zero byte", std::string("upload a\0b QUJD\n", 16),
         withZero("upload: invalid file name!\n") + kProtocolPrompt},
        {"upload name cut at a line feed", "upload name\n",
         withZero("upload: invalid file name!\n") + kProtocolPrompt},
        {"upload name too long to create", "upload " + longName + " QUJD\n",
         withZero("can't create file!\n") + kProtocolPrompt},
        {"upload named like its folder's parent", "upload .. QUJD\n",
         withZero("can't create file!\n") + kProtocolPrompt},
        {"upload of bytes that are no base64", "upload junk.bin !!!!****\n", kProtocolPrompt},
        {"touch tap with a word for a coordinate", "touch tap 1e2 x\n",
         "touch: invalid arguments.\n" + kProtocolPrompt},
        {"touch tap with too many words", "touch tap 1 2 3\n",
         "touch: invalid arguments.\n" + kProtocolPrompt},
        {"touch tap at a coordinate that is not a number", "touch tap nan 1\n",
         "touch: invalid arguments.\n" + kProtocolPrompt},
        {"touch swipe to infinity", "touch swipe 0 0 inf 0\n",
         "touch: invalid arguments.\n" + kProtocolPrompt},
        {"touch swipe with a space before a number", "touch swipe 0 0  1 1\n",
         "touch: invalid arguments.\n" + kProtocolPrompt},
        {"touch with an unknown directive", "touch poke 1 2\n", kProtocolPrompt},
        {"director in capitals does nothing", "director PAUSE\n", kProtocolPrompt},
        {"fileutils with another argument", "fileutils list\n",
         "Unsupported argument: 'list'. Supported arguments: 'flush' or nothing" + kProtocolPrompt},
        {"projection with another argument", "projection 4d\n",
         "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n" + kProtocolPrompt},
        {"texture with another argument", "texture %s%n\n",
         "Unsupported argument: '%s%n'. Supported arguments: 'flush' or nothing" + kProtocolPrompt},
        {"allocator", "allocator\n",
         "allocator diagnostics not available. GX_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in gxConfig" +
             kProtocolPrompt},
    };
    // One connection serves the whole table, so a row that left bytes behind would also upset the
    // rows after it.
    Client client(port);
    ASSERT_EQ(client.expect(kProtocolPrompt), kProtocolPrompt);
    for (const LineCase& row : cases) {
        SCOPED_TRACE(row.what);
        // The version line after each case shows nothing of the case was left in the socket.
        client.send(row.input + "version\n");
        // The version reply directly after the row's own reply proves both that nothing extra was
        // sent and that the connection still takes commands.
        std::string expected = row.reply + kVersion;
        EXPECT_EQ(client.expect(expected), expected);
    }
}

TEST_F(ConsoleProtocol, DirectorAndTouchHelpTexts) {
    const char director[] =
        "available director directives:\n"
        "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
        "\tend, exit this app.\n"
        "\tresume, resume all scheduled timers\n"
        "\tstop, Stops the animation. Nothing will be drawn.\n"
        "\tstart, Restart the animation again, Call this function only if [director stop] was called "
        "earlier\n";
    const char touch[] = "available touch directives:\n\ttap x y: simulate touch tap at (x,y)\n"
                         "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";
    // sizeof counts the closing zero, hence the minus one. The fixed lengths catch an edit that
    // changes these expected texts by accident.
    ASSERT_EQ(sizeof(director) - 1, 329u);
    ASSERT_EQ(sizeof(touch) - 1, 132u);
    Client client(port);
    client.expect(kProtocolPrompt);
    for (const char* line : {"director -h\n", "director help\n"}) {
        client.send(line);
        // The help texts need no main thread, so they come first and the prompt after them, even
        // without a Director.
        EXPECT_EQ(client.expect(director + kProtocolPrompt), director + kProtocolPrompt) << line;
    }
    for (const char* line : {"touch -h\n", "touch help\n"}) {
        client.send(line);
        EXPECT_EQ(client.expect(touch + kProtocolPrompt), touch + kProtocolPrompt) << line;
    }
}

TEST_F(ConsoleProtocol, ExitClosesTheConnectionWithoutAPrompt) {
    Client client(port);
    client.expect(kProtocolPrompt);
    client.send("exit\n");
    // An empty read alone could also mean a slow console, so closed() confirms that the connection
    // has ended.
    EXPECT_EQ(client.read(1, {}, 2000ms), "");
    EXPECT_TRUE(client.closed());
    Client next(port);
    EXPECT_EQ(next.expect(kProtocolPrompt), kProtocolPrompt) << "the console serves on";
}

TEST_F(ConsoleProtocol, ListensOnceAndAgainAfterStop) {
    ::testing::internal::CaptureStdout();
    int other = 0;
    int fd = listenOnLoopback(&other);
    // The fixture's console is already listening, so the second start is refused. The descriptor
    // stays with the test, which closes it next.
    EXPECT_FALSE(console->listenOnFileDescriptor(fd));
    ::close(fd);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find(
                  "Console already started. 'stop' it before calling 'listen' again"),
              std::string::npos);

    console->stop();
    int again = freePort();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(console->listenOnTCP(again));
    // The whole output is compared, including the two spaces after "on", so any further line
    // printed at start would fail here.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Console: listening on  127.0.0.1 : " + std::to_string(again) +
                  ", no token asked (a loopback address: this machine only)\n")
        << "only the loopback address unless a bind address is set";
    Client client(again);
    EXPECT_EQ(client.expect(kProtocolPrompt), kProtocolPrompt);
}

TEST_F(ConsoleProtocol, ABadBindAddressRefusesToListen) {
    // Without this stop the listen would be refused because the console is already running, and
    // the address would not be put to the test.
    console->stop();
    console->setBindAddress("not-an-address");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(console->listenOnTCP(freePort()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("net_listen"), std::string::npos);
}

// The debug doors' addresses: the settings may pick a loopback address only; another one
// comes from the start options, which win.
TEST(DebugAccess, OnlyTheStartOptionMovesADoorOffLoopback) {
    using gx::network::DebugAccess;
    // The address from the settings, the one from the start options, and the one that must result
    // from the two.
    struct Case {
        const char* setting;
        const char* start;
        const char* listensOn;
    };
    const Case cases[] = {
        {"", "", "127.0.0.1"},          {"127.0.0.3", "", "127.0.0.3"},
        {"0.0.0.0", "", "127.0.0.1"},   {"192.168.1.9", "", "127.0.0.1"},
        {"localhost", "", "127.0.0.1"}, {"127.0.0.3", "0.0.0.0", "0.0.0.0"},
        {"", "10.0.0.2", "10.0.0.2"},
    };
    for (DebugAccess::Door door : {DebugAccess::Door::Console, DebugAccess::Door::WebServer}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.setting) + " / " + c.start);
            DebugAccess::allowAddress(door, c.start);
            ::testing::internal::CaptureStdout();
            EXPECT_EQ(DebugAccess::bindAddress(door, c.setting), c.listensOn);
            const std::string logged = ::testing::internal::GetCapturedStdout();
            // A refused setting says so.
            EXPECT_EQ(logged.find("only a loopback address may come from there") != std::string::npos,
                      *c.start == '\0' && std::string(c.listensOn) != (*c.setting ? c.setting : "127.0.0.1"))
                << logged;
        }
        // The start address is kept per door outside this test, so it is cleared before the next
        // test can see it.
        DebugAccess::allowAddress(door, "");
    }
    // Two empty strings do not match, so an unset token cannot be met by sending an empty line.
    // The comparison also respects case, and a matching beginning is not enough.
    EXPECT_FALSE(DebugAccess::tokenMatches("", ""));
    EXPECT_FALSE(DebugAccess::tokenMatches("secreT", "secret"));
    EXPECT_FALSE(DebugAccess::tokenMatches("secret2", "secret"));
    EXPECT_TRUE(DebugAccess::tokenMatches("secret", "secret"));
}

// A console off the loopback address listens only where the program was started to let it,
// with a token; each client there gives the token before anything else.
TEST_F(ConsoleProtocol, OffLoopbackTheConsoleNeedsTheStartAddressAndAToken) {
    using gx::network::DebugAccess;
    // The fixture has already started the console, and a running one would refuse each listen
    // below for that reason alone.
    console->stop();
    // The address to bind, the address the start options allow, the start token, and whether the
    // listen must succeed.
    struct Case {
        const char* bind;
        const char* allowed;
        const char* token;
        bool listens;
    };
    const Case cases[] = {
        {"0.0.0.0", "", "", false},        {"", "", "", false}, // every interface
        {"0.0.0.0", "0.0.0.0", "", false}, {"0.0.0.0", "127.0.0.1", kToken, false},
        {"127.0.0.2", "", "", true},       {"0.0.0.0", "0.0.0.0", kToken, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bind) + " / " + c.allowed + " / " + c.token);
        // The address, the token and the binding must all be in place before listenOnTCP, which
        // decides on them.
        DebugAccess::allowAddress(DebugAccess::Door::Console, c.allowed);
        DebugAccess::setConsoleToken(c.token);
        console->setBindAddress(c.bind);
        const int at = freePort();
        ::testing::internal::CaptureStdout();
        const bool listening = console->listenOnTCP(at);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(listening, c.listens) << logged;
        if (!listening) {
            EXPECT_NE(logged.find("Console: refused to listen on "), std::string::npos) << logged;
            continue;
        }
        EXPECT_NE(logged.find("Console: listening on  "), std::string::npos) << logged;
        if (*c.token == '\0') {
            Client client(at, c.bind);
            EXPECT_EQ(client.expect(kProtocolPrompt), kProtocolPrompt);
        } else {
            EXPECT_NE(logged.find("guarded by the start token"), std::string::npos) << logged;
            // The client with the right token goes first, because a wrong token turns the peer
            // away for a while and both clients come from the same machine.
            Client right(at);
            EXPECT_EQ(right.expect("token: "), "token: ");
            // The carriage return must not count as part of the token, just as it is ignored in
            // command lines.
            right.send(std::string(kToken) + "\r\n");
            EXPECT_EQ(right.expect(kProtocolPrompt), kProtocolPrompt);
            right.send("version\n");
            EXPECT_EQ(right.expect(kVersion), kVersion);
            Client wrong(at);
            EXPECT_EQ(wrong.expect("token: "), "token: ");
            // Before the token is accepted, even a valid command is read as an attempt at the
            // token: it is refused, not run.
            wrong.send("version\n");
            EXPECT_EQ(wrong.read(64), "Wrong token\n");
            // The closing may not have been noticed yet, so an empty read is accepted as well.
            EXPECT_TRUE(wrong.closed() || wrong.read(1).empty());
        }
        // The next row calls listenOnTCP again, which needs a stopped console.
        console->stop();
    }
    // A socket the caller bound to every interface is refused too.
    const int any = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, the structure means every interface and a port chosen by the system.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    ASSERT_EQ(::bind(any, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(any, 1), 0);
    // Clears what the table's last row allowed. The refusal below depends on it, and so do later
    // tests, since both values outlive this one.
    DebugAccess::allowAddress(DebugAccess::Door::Console, "");
    DebugAccess::setConsoleToken("");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(console->listenOnFileDescriptor(any));
    ::testing::internal::GetCapturedStdout();
    ::close(any);
}

// A console started with a token keeps it until it is stopped: a refused listen changes
// nothing; a token has a sound length, and every length a start accepts matches; a peer
// that gave a wrong token is turned away for a while, the right token included.
TEST_F(ConsoleProtocol, TokenStartsAndListens) {
    using gx::network::DebugAccess;
    console->stop();
    // One byte below the minimum, which is the 15 that the refusal message names.
    const std::string tooShort(DebugAccess::kMinTokenLength - 1, 's');
    const std::string longest(DebugAccess::kMaxTokenLength, 'L');
    const std::string turnedAway = "Too many wrong tokens: try again later\n";
    // One start of the console: the token it is given, whether that start succeeds, and what
    // clients must then see.
    struct Case {
        const char* what;
        std::string token;
        bool listens;
        // With the console listening on every interface at the port.
        std::function<void(int)> check;
    };
    // The checks capture the test's locals by reference, which holds because they run before the
    // test returns. The first row also sends a wrong token, yet later rows are asked for theirs as
    // usual, so being turned away must not outlast a stop and a new start.
    const std::vector<Case> cases = {
        {"a second, refused listen keeps the token", kToken, true,
         [&](int at) {
             // Changes the setting while the console runs. The refused listen must not disturb the
             // running server, which the client below proves by still being asked for the token at
             // the old port.
             console->setBindAddress("127.0.0.1");
             ::testing::internal::CaptureStdout();
             EXPECT_FALSE(console->listenOnTCP(freePort()));
             EXPECT_NE(::testing::internal::GetCapturedStdout().find("Console already started"),
                       std::string::npos);
             Client client(at);
             EXPECT_EQ(client.expect("token: "), "token: ");
             // "help" would be answered if the token had been lost, so "Wrong token" shows that
             // the guard is still in force.
             client.send("help\n");
             EXPECT_EQ(client.read(64), "Wrong token\n");
         }},
        {"a short token is refused at start", tooShort, false, nullptr},
        {"a token of the shortest length", std::string(DebugAccess::kMinTokenLength, 's'), true,
         [&](int at) {
             Client client(at);
             EXPECT_EQ(client.expect("token: "), "token: ");
             client.send(std::string(DebugAccess::kMinTokenLength, 's') + "\n");
             EXPECT_EQ(client.expect(kProtocolPrompt), kProtocolPrompt);
         }},
        {"a token of the longest length", longest, true,
         [&](int at) {
             Client client(at);
             EXPECT_EQ(client.expect("token: "), "token: ");
             // 1024 bytes exceed the 511 that a command line holds, so the token has to be read
             // whole under a larger limit. Cut at 511, it could not match.
             client.send(longest + "\r\n");
             EXPECT_EQ(client.expect(kProtocolPrompt), kProtocolPrompt);
             // An answer to this command shows that no tail of the long token was left behind to
             // be read as a command.
             client.send("version\n");
             EXPECT_EQ(client.expect(kVersion), kVersion);
         }},
        {"a wrong token turns the peer away", kToken, true,
         [&](int at) {
             Client wrong(at);
             EXPECT_EQ(wrong.expect("token: "), "token: ");
             wrong.send("guess\n");
             EXPECT_EQ(wrong.read(64), "Wrong token\n");
             Client again(at);
             // A single wrong token is enough: the next connection gets this message in place of
             // the "token: " question.
             EXPECT_EQ(again.read(64), turnedAway);
             again.send(std::string(kToken) + "\n");
             // Sending the right token now changes nothing: the connection ends without a prompt.
             EXPECT_TRUE(again.closed() || again.read(1).empty());
         }},
    };
    DebugAccess::allowAddress(DebugAccess::Door::Console, "0.0.0.0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStdout();
        DebugAccess::setConsoleToken(c.token);
        console->setBindAddress("0.0.0.0");
        const int at = freePort();
        const bool listening = console->listenOnTCP(at);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(listening, c.listens) << logged;
        if (!c.listens) {
            // The numbers are the shortest and longest accepted lengths, followed by the length of
            // tooShort.
            EXPECT_NE(logged.find("a console token has 16 to 1024 bytes, this one 15"), std::string::npos)
                << logged;
            console->stop();
            continue;
        }
        // A start that failed against expectation was reported above; its check is skipped, as
        // there would be no server to connect to.
        if (listening)
            c.check(at);
        console->stop();
    }
    // The allowed address and the token are not tied to this console, so they are cleared for the
    // tests that follow.
    DebugAccess::allowAddress(DebugAccess::Door::Console, "");
    DebugAccess::setConsoleToken("");
}

// Uploads land under the writable path only while that path is one the file layer may
// change: moved elsewhere (as a script may move it), the console takes no upload.
TEST_F(ConsoleProtocol, UploadsNeedAWritablePathInsideTheDataFolders) {
    namespace fs = std::filesystem;
    testsupport::TempFolder scratch("gx-console-upload");
    const std::string outside = scratch.slashed() + "outside/";
    fs::create_directories(outside);
    const char* const previousTemporary = std::getenv("TMPDIR");
    // The value is copied because setenv below may invalidate the pointer from getenv. Afterwards
    // the pointer only tells whether the variable was set at all.
    const std::string keptTemporary = previousTemporary ? previousTemporary : "";
    // Points the temporary folder at a neighbour of "outside", so that "outside" does not lie
    // within it.
    setenv("TMPDIR", (scratch.slashed() + "tmp").c_str(), 1);
    gx::FileUtils::getInstance()->setWritablePath(outside);
    // The fixture's console was started before the path moved, so it is started afresh under the
    // new one.
    console->stop();
    const int at = freePort();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(console->listenOnTCP(at));
    ::testing::internal::GetCapturedStdout();
    Client client(at);
    EXPECT_EQ(client.expect(kProtocolPrompt), kProtocolPrompt);
    // "aGk=" is valid base64 for "hi" and the name is plain, so the refusal can come only from
    // where the file would land.
    client.send("upload moved.bin aGk=\n");
    const std::string refused = withZero("can't create file!\n") + kProtocolPrompt;
    EXPECT_EQ(client.expect(refused), refused);
    // The refusal comes early enough that not even the upload folder is created.
    EXPECT_FALSE(fs::exists(outside + "upload"));
    gx::FileUtils::getInstance()->setWritablePath("");
    // The environment belongs to the whole process, so TMPDIR is put back. If it was not set
    // before, it is removed, because an empty value is not the same as none.
    if (previousTemporary)
        setenv("TMPDIR", keptTemporary.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// The upload folder planted as a link to a folder outside: the upload is refused there, and
// nothing lands outside.
TEST_F(ConsoleProtocol, UploadsFollowNoLinkPlantedForTheirFolder) {
    namespace fs = std::filesystem;
    testsupport::TempFolder outside("gx-console-outside");
    const std::string writable = gx::FileUtils::getInstance()->getWritablePath();
    // The parent has to exist before the link can be made in it.
    fs::create_directories(writable);
    // Takes the place of the upload folder before the first upload, so a console that merely
    // checked for an existing folder would write through the link.
    fs::create_symlink(outside.path(), writable + "upload");
    Client client(port);
    EXPECT_EQ(client.expect(kProtocolPrompt), kProtocolPrompt);
    ::testing::internal::CaptureStdout();
    client.send("upload planted.bin aGk=\n");
    const std::string refused = withZero("can't create file!\n") + kProtocolPrompt;
    EXPECT_EQ(client.expect(refused), refused);
    ::testing::internal::GetCapturedStdout();
    // Looks at the link's target itself, since a refusal message alone would not rule out a file
    // created on the way.
    EXPECT_TRUE(fs::is_empty(outside.path()));
}

TEST(ConsoleHelpers, SplitTrimAndFloatWords) {
    using V = std::vector<std::string>;
    EXPECT_EQ(gx::Console::split("", ' '), V{});
    // Two delimiters in a row give an empty item, but one at the end adds none, as the next line
    // shows. This is why "debugmsg  on" is handled as having an empty first argument.
    EXPECT_EQ(gx::Console::split("a  b", ' '), (V{"a", "", "b"}));
    EXPECT_EQ(gx::Console::split("a b ", ' '), (V{"a", "b"}));
    std::string padded = " \t\r\n word \v\f";
    EXPECT_EQ(gx::Console::trim(padded), "word");
    std::string blank = " \r\n";
    EXPECT_EQ(gx::Console::trim(blank), "");

    struct FloatCase {
        std::string word;
        bool isFloat;
    };
    // The whole word has to be a number: a space on either side, trailing text or a zero byte
    // after the digit is refused. The last row is built with a length of 2 because its zero byte
    // would otherwise be lost and the word would pass as "1".
    for (const FloatCase& row : std::vector<FloatCase>{{"100", true},
                                                       {"-1.5", true},
                                                       {"1e2", true},
                                                       {"", false},
                                                       {" 1", false},
                                                       {"1 ", false},
                                                       {"1x", false},
                                                       {"x", false},
                                                       {std::string("1\0", 2), false}}) {
        EXPECT_EQ(gx::Console::isFloat(row.word), row.isFloat) << '"' << row.word << '"';
    }
}
