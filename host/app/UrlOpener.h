#pragma once

#include <set>
#include <string>
#include <vector>

namespace host {

// Opens URLs for the application. Every request is recorded; http and https URLs
// are handed to xdg-open as one argument (posix_spawn, no shell) when launching is
// on (tests leave it off). A custom scheme is accepted only when an installed app
// handles it (the list of installed handlers, empty by default); it is recorded as
// opened and never launched.
class UrlOpener {
public:
    explicit UrlOpener(bool launch = false) : _launch(launch) {}

    // The running application's opener, or a process-wide one that only records
    // when no application runs.
    static UrlOpener& shared();

    void setLaunch(bool launch) { _launch = launch; }
    bool launches() const { return _launch; }

    // True when the URL is accepted (and, when launching, xdg-open started).
    bool open(const std::string& url);
    const std::vector<std::string>& requests() const { return _requests; }

    // Whether open() would accept the URL: an openable http(s) URL, or a scheme an
    // installed app handles.
    bool canOpen(const std::string& url) const;
    // Schemes compare without case ("toviBox" and "tovibox" are one).
    void addInstalledHandler(const std::string& scheme);
    void removeInstalledHandler(const std::string& scheme);

    // An http or https URL with a host and no spaces or control characters.
    static bool isOpenable(const std::string& url);

private:
    bool handles(const std::string& url) const;

    bool _launch;
    std::vector<std::string> _requests;
    std::set<std::string> _handlers;
};

} // namespace host
