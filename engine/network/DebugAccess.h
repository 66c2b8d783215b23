#pragma once

#include <cstddef>
#include <string>

namespace gx {
namespace network {

// Who may reach the program's debug doors: the debug console and the game's debug web
// server. Both listen on the loopback address unless the program was started with another
// address for them (a command-line option or the environment, read by the shell); the
// settings file, which scripts can write, may name a loopback address only. A console on
// any other address asks each client for the token given at start before it runs a command.
class DebugAccess {
public:
    enum class Door { Console, WebServer };

    static constexpr const char* kLoopback = "127.0.0.1";
    // A console token's length in bytes: long enough that guessing it, one try a connection
    // and slower after each wrong one, is out of reach; short enough to read as one line.
    static constexpr size_t kMinTokenLength = 16;
    static constexpr size_t kMaxTokenLength = 1024;

    // The shell, at start: the address a door may listen on besides the loopback ones
    // (empty for none), and the console's token.
    static void allowAddress(Door door, const std::string& address);
    static const std::string& allowedAddress(Door door);
    // Empty clears it. A token of another length than the above is refused with a log line
    // (false), and the console has none.
    static bool setConsoleToken(const std::string& token);
    // Empty when the length is one a token may have, else why not.
    static std::string tokenLengthProblem(const std::string& token);
    static const std::string& consoleToken();

    // The address the door listens on: the one allowed at start, else the settings' value
    // when it is a loopback address, else 127.0.0.1 (with a log line saying why).
    static std::string bindAddress(Door door, const std::string& setting);
    // An IPv4 address in dotted text within 127.0.0.0/8.
    static bool isLoopback(const std::string& address);
    // Whether a client's token is the expected one (never an empty one), in a time that
    // does not tell where they differ.
    static bool tokenMatches(const std::string& given, const std::string& expected);
};

} // namespace network
} // namespace gx
