#pragma once

#include <optional>
#include <string>
#include <utility>

namespace sdk {

// What the channel adapter keeps between calls: whether a login window is open (further
// logins are ignored meanwhile) and the real-name status of the current login.
class ChannelAdapterState {
public:
    static ChannelAdapterState& sharedInstance();

    bool hasShowLogin() const { return _hasShowLogin; }
    void setHasShowLogin(bool value) { _hasShowLogin = value; }
    const std::optional<std::string>& rzStatus() const { return _rzStatus; }
    void setRzStatus(std::optional<std::string> value) { _rzStatus = std::move(value); }

private:
    ChannelAdapterState() = default;

    bool _hasShowLogin = false;
    std::optional<std::string> _rzStatus;
};

} // namespace sdk
