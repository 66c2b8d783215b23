#pragma once

#include <functional>
#include <string>

#include "sdk/login/LoginFormView.h"

namespace sdk {

class CountdownButton;

// The phone page of the login window: phone number and SMS code (type "8"), handed to
// `loginBlock` once the agreement is ticked and both pass the checks.
class PyxPhoneLoginView : public LoginFormView {
public:
    using LoginBlock = std::function<void(const std::string& phone, const std::string& code)>;

    explicit PyxPhoneLoginView(host::Rect frame);

    void buildNib();

    void getCode(CountdownButton& button);
    void loginBtnClick(host::Button& button);
    void doProtocalBtnClick(host::Button& button);
    void goToWebVc();
    bool isOK();
    bool shouldReturn(host::TextEditor& editor) override;

    LoginBlock loginBlock;
    std::function<void()> protocolBlock;
    host::TextField* phoneF() const { return _phoneF; }
    host::TextField* codeF() const { return _codeF; }
    host::Button* protocolBtn() const { return _protocolBtn; }
    const char* className() const override { return "PyxPhoneLoginView"; }

    static constexpr const char* kNoAgreement = "请确认用户协议";
    static constexpr const char* kBadPhone = "请检查手机号";
    static constexpr const char* kNoCode = "输入验证码";
    static constexpr const char* kCodeType = "8";

private:
    host::TextField* _phoneF = nullptr;
    host::TextField* _codeF = nullptr;
    host::Button* _protocolBtn = nullptr;
};

} // namespace sdk
