#pragma once

#include <functional>
#include <string>

namespace host {

// A button of an alert: its title, its style and what it does once the alert is gone.
class AlertAction {
public:
    enum class Style { Default, Cancel, Destructive };
    using Handler = std::function<void(AlertAction&)>;

    AlertAction(std::string title, Style style, Handler handler = {})
        : _title(std::move(title)), _style(style), _handler(std::move(handler)) {}

    const std::string& title() const { return _title; }
    Style style() const { return _style; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    void run() {
        if (_handler)
            _handler(*this);
    }

private:
    std::string _title;
    Style _style;
    Handler _handler;
    bool _enabled = true;
};

} // namespace host
