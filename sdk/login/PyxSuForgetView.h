#pragma once

#include <string>

#include "sdk/login/LoginFormView.h"

namespace sdk {

class CountdownButton;

// Setting a new password through the bound phone: phone, SMS code (type "5") and new
// password, sent to "Sdkhome/forgetpassword". The new password is not stored here: the
// player logs in with it.
class PyxSuForgetView : public LoginFormView {
public:
    explicit PyxSuForgetView(host::Rect frame);

    void buildNib();

    void doSendCode(CountdownButton& button);
    void doCommit();
    bool isOK();
    void showPwdOrHide(host::Button& button);
    // Empties the fields, takes the cover away when there is one, then itself.
    void doClose();
    bool shouldReturn(host::TextEditor& editor) override;

    bool isShowCover = false;
    host::TextField* numF() const { return _numF; }
    host::TextField* codeF() const { return _codeF; }
    host::TextField* pwdF() const { return _pwdF; }
    const char* className() const override { return "PyxSuForgetView"; }

    static constexpr const char* kResetPath = "Sdkhome/forgetpassword";
    static constexpr const char* kCodeType = "5";
    static constexpr const char* kBadPhone = "请输入正确的手机号";
    static constexpr const char* kShortPassword = "密码不少于6位";
    static constexpr const char* kNoCode = "请输入验证码";
    static constexpr double kCloseDelay = 0.5;

private:
    host::TextField* _numF = nullptr;
    host::TextField* _codeF = nullptr;
    host::TextField* _pwdF = nullptr;
};

} // namespace sdk
