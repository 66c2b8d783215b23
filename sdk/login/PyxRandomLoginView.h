#pragma once

#include <functional>
#include <string>

#include "sdk/login/LoginFormView.h"

namespace sdk {

// The one-tap page of the login window: on loading it asks the server for a fresh user
// name; the player picks the password, and both go to `loginBlock` (register, then log in)
// once the agreement is ticked and they pass the checks.
class PyxRandomLoginView : public LoginFormView {
public:
    using LoginBlock = std::function<void(const std::string& userName, const std::string& password)>;

    explicit PyxRandomLoginView(host::Rect frame);

    void buildNib();
    // Sends the name proposal ("login/oneRegister"); a failure changes nothing.
    void awakeFromNib();

    void doLoginBtnClick(host::Button& button);
    void doProtocalBtnClick(host::Button& button);
    void showOrHidePwd(host::Button& button);
    void goToWebVc();
    bool isOK();
    bool shouldReturn(host::TextEditor& editor) override;

    LoginBlock loginBlock;
    std::function<void()> protocolBlock;
    host::TextField* nameF() const { return _nameF; }
    host::TextField* pwdF() const { return _pwdF; }
    host::Button* protocolBtn() const { return _protocolBtn; }
    const char* className() const override { return "PyxRandomLoginView"; }

    static constexpr const char* kProposalPath = "login/oneRegister";
    static constexpr const char* kNoAgreement = "请确认用户协议";
    static constexpr const char* kShortName = "用户名不少于6位";
    static constexpr const char* kShortPassword = "密码不能少于6位";

private:
    host::TextField* _nameF = nullptr;
    host::TextField* _pwdF = nullptr;
    host::Button* _protocolBtn = nullptr;
};

} // namespace sdk
