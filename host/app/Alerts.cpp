#include "host/app/Alerts.h"

#include "host/device/SystemLog.h"

namespace host {

Alerts& Alerts::shared() {
    static Alerts alerts;
    return alerts;
}

void Alerts::show(const std::string& title, const std::string& message, const std::string& button) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _shown.push_back(Alert{title, message, button});
    }
    SystemLog::write(("alert: " + title + ": " + message).c_str());
}

std::vector<Alerts::Alert> Alerts::shown() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _shown;
}

void Alerts::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _shown.clear();
}

} // namespace host
