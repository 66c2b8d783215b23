#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace host {

// System alerts: a title, a message and one button. Each is recorded, its title and message
// written to the system log, and shown as an alert of the view kit in a window of its own
// (on the main queue), which goes when the button is pressed.
class Alerts {
public:
    struct Alert {
        std::string title;
        std::string message;
        std::string button;
    };

    static Alerts& shared();

    void show(const std::string& title, const std::string& message, const std::string& button);
    std::vector<Alert> shown() const;
    void clear();

private:
    mutable std::mutex _mutex;
    std::vector<Alert> _shown;
};

} // namespace host
