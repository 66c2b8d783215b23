#include "host/app/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <string>
#include <thread>

#include "host/device/SystemLog.h"

extern char** environ;

namespace host {

namespace {

bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

} // namespace

bool UrlOpener::isOpenable(const std::string& url) {
    std::size_t hostStart = 0;
    if (startsWithNoCase(url, "http://"))
        hostStart = 7;
    else if (startsWithNoCase(url, "https://"))
        hostStart = 8;
    else
        return false;
    if (hostStart >= url.size() || url[hostStart] == '/')
        return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool UrlOpener::open(const std::string& url) {
    _requests.push_back(url);
    if (!isOpenable(url))
        return false;
    if (!_launch)
        return true;
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        SystemLog::write(("cannot start xdg-open: " + std::to_string(rc)).c_str());
        return false;
    }
    // Reap the child whenever it ends, without holding up the caller.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace host
