/*
 * Decides which address a debug door listens on and whether a client's console token is accepted.
 * The address and token given at start are kept in statics here, without a lock. bindAddress puts
 * the start address ahead of the settings' value, which passes only if isLoopback accepts it. A
 * token's length is checked when it is stored, not when it is compared.
 */
#include "network/DebugAccess.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "base/Log.h"

namespace gx {
namespace network {

namespace {

// Indexed by Door's numeric value, so it needs an element for each enumerator.
std::string s_allowed[2];
std::string s_token;

const char* nameOf(DebugAccess::Door door) {
    return door == DebugAccess::Door::Console ? "debug console" : "debug web server";
}

const char* optionOf(DebugAccess::Door door) {
    return door == DebugAccess::Door::Console ? "--debug-console-address" : "--debug-server-address";
}

} // namespace

void DebugAccess::allowAddress(Door door, const std::string& address) {
    s_allowed[static_cast<int>(door)] = address;
}

const std::string& DebugAccess::allowedAddress(Door door) {
    return s_allowed[static_cast<int>(door)];
}

bool DebugAccess::setConsoleToken(const std::string& token) {
    // An empty token skips the length check, so clearing succeeds and returns true.
    const std::string problem = token.empty() ? std::string() : tokenLengthProblem(token);
    if (!problem.empty()) {
        s_token.clear();
        log("debug console: refused the start token: %s", problem.c_str());
        return false;
    }
    s_token = token;
    return true;
}

std::string DebugAccess::tokenLengthProblem(const std::string& token) {
    if (token.size() >= kMinTokenLength && token.size() <= kMaxTokenLength)
        return std::string();
    return "a console token has " + std::to_string(kMinTokenLength) + " to " +
           std::to_string(kMaxTokenLength) + " bytes, this one " + std::to_string(token.size());
}

const std::string& DebugAccess::consoleToken() {
    return s_token;
}

std::string DebugAccess::bindAddress(Door door, const std::string& setting) {
    const std::string& allowed = allowedAddress(door);
    if (!allowed.empty())
        return allowed;
    if (setting.empty() || isLoopback(setting))
        return setting.empty() ? kLoopback : setting;
    log("%s: the settings ask for %s, but only a loopback address may come from there; it listens on %s "
        "(start the program with %s to listen elsewhere)",
        nameOf(door), setting.c_str(), kLoopback, optionOf(door));
    return kLoopback;
}

bool DebugAccess::isLoopback(const std::string& address) {
    in_addr parsed = {};
    return inet_pton(AF_INET, address.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

bool DebugAccess::tokenMatches(const std::string& given, const std::string& expected) {
    if (expected.empty())
        return false;
    // A length mismatch sets a bit that the or-ing below cannot clear: "abcabc" against "abc"
    // shows no differing byte through the modulo, yet fails.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i % expected.size()]);
    return difference == 0;
}

} // namespace network
} // namespace gx
