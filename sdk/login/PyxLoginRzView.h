#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/login/RealNameForm.h"

namespace sdk {

// The real-name form at login and in the user centre. When the login reply makes the
// registration compulsory the close button goes and the submit button moves left.
class PyxLoginRzView : public RealNameForm {
public:
    explicit PyxLoginRzView(host::Rect frame);

    void buildNib();
    void awakeFromNib();

    void setLoginData(std::shared_ptr<LoginResult> loginData);
    // The submit button's leading offset: 15 with the close button hidden, 157.5 shown.
    double rzBtnLeft() const { return _rzBtnLeft; }
    void setRzBtnLeft(double left);

    void showDetail();
    // Opens the session's box address outside the SDK.
    void doReceive();

    std::function<void()> goToDetail;
    std::function<void(const std::string& address)> goToReceive;
    const char* className() const override { return "PyxLoginRzView"; }

    static constexpr double kLeftAlone = 15;
    static constexpr double kLeftBesideClose = 157.5;

private:
    double _rzBtnLeft = kLeftBesideClose;
};

} // namespace sdk
