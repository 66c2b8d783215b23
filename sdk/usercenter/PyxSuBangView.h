#pragma once

#include <functional>
#include <string>

#include "sdk/login/LoginFormView.h"

namespace sdk {

class CountdownButton;

// Binds a phone to the account: number and SMS code (type "4"), sent to "Sdkhome/bdtel";
// a binding reports the masked number ("138****5678") through backBlock and closes.
class PyxSuBangView : public LoginFormView {
public:
    static constexpr const char* kBindPath = "Sdkhome/bdtel";
    static constexpr const char* kCodeType = "4";
    static constexpr const char* kBadPhone = "请输入正确的手机号";
    static constexpr const char* kNoCode = "请输入验证码";

    explicit PyxSuBangView(host::Rect frame);
    void buildNib();

    void doSendCode(CountdownButton& button);
    bool isOK();
    void doCommit();
    // Empties the fields, takes the cover away, then itself.
    void doClose();
    bool shouldReturn(host::TextEditor& editor) override;

    // The first three characters, four stars and the characters from the eighth on.
    static std::string maskedPhone(const std::string& phone);

    std::function<void(const std::string& masked)> backBlock;
    host::TextField* numF() const { return _numF; }
    host::TextField* codeF() const { return _codeF; }
    const char* className() const override { return "PyxSuBangView"; }

private:
    host::TextField* _numF = nullptr;
    host::TextField* _codeF = nullptr;
};

} // namespace sdk
