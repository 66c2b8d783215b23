#pragma once

#include <string>
#include <vector>

namespace host {

// Opens URLs for the application. Every request is recorded; only http and
// https URLs are accepted, and they are handed to xdg-open as one argument
// (posix_spawn, no shell) when launching is on. Tests leave it off.
class UrlOpener {
public:
    explicit UrlOpener(bool launch = false) : launch_(launch) {}

    void setLaunch(bool launch) { launch_ = launch; }
    bool launches() const { return launch_; }

    // True when the URL is accepted (and, when launching, xdg-open started).
    bool open(const std::string& url);
    const std::vector<std::string>& requests() const { return requests_; }

    // An http or https URL with a host and no spaces or control characters.
    static bool isOpenable(const std::string& url);

private:
    bool launch_;
    std::vector<std::string> requests_;
};

} // namespace host
