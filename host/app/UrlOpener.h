#pragma once

#include <string>
#include <vector>

namespace host {

// Opens URLs for the application. Every request is recorded; only http and
// https URLs are accepted, and they are handed to xdg-open as one argument
// (posix_spawn, no shell) when launching is on. Tests leave it off.
class UrlOpener {
public:
    explicit UrlOpener(bool launch = false) : _launch(launch) {}

    void setLaunch(bool launch) { _launch = launch; }
    bool launches() const { return _launch; }

    // True when the URL is accepted (and, when launching, xdg-open started).
    bool open(const std::string& url);
    const std::vector<std::string>& requests() const { return _requests; }

    // An http or https URL with a host and no spaces or control characters.
    static bool isOpenable(const std::string& url);

private:
    bool _launch;
    std::vector<std::string> _requests;
};

} // namespace host
