/*
 * Decides whether a URL is acceptable, records each request and, with launching on, starts
 * xdg-open for http and https URLs. open() tests isOpenable first and falls back to the handler
 * set, so custom schemes are accepted or refused without starting a process. Schemes are lowered
 * when added, removed and looked up, which makes them compare without case.
 */
#include "host/app/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>

#include "host/app/Application.h"
#include "host/device/SystemLog.h"

extern char** environ;

namespace host {

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

UrlOpener& UrlOpener::shared() {
    if (Application* application = Application::shared())
        return application->urlOpener();
    static UrlOpener standby;
    return standby;
}

void UrlOpener::addInstalledHandler(const std::string& scheme) {
    _handlers.insert(lowered(scheme));
}

void UrlOpener::removeInstalledHandler(const std::string& scheme) {
    _handlers.erase(lowered(scheme));
}

bool UrlOpener::handles(const std::string& url) const {
    const std::size_t colon = url.find(':');
    // The scheme is what precedes the first colon: "ToviBox:page" looks up "tovibox", while "page"
    // and ":page" have none.
    if (colon == std::string::npos || colon == 0)
        return false;
    return _handlers.count(lowered(url.substr(0, colon))) != 0;
}

bool UrlOpener::canOpen(const std::string& url) const {
    return isOpenable(url) || handles(url);
}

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
    // Recorded before any test, so requests() lists refused URLs too.
    _requests.push_back(url);
    if (!isOpenable(url)) {
        // The installed app takes it; nothing is started here.
        return handles(url);
    }
    if (!_launch)
        return true;
    std::string program = "xdg-open";
    // The argument array needs writable char pointers, which these local copies supply.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        SystemLog::write(("cannot start xdg-open: " + std::to_string(rc)).c_str());
        return false;
    }
    // Reap the child whenever it ends, without holding up the caller.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    // True means only that the process started; its exit status is not looked at.
    return true;
}

} // namespace host
