#pragma once

#include <functional>
#include <memory>

#include "sdk/login/LoginFormView.h"

namespace sdk {

class LoginResult;

// What both real-name forms do: check the name and the identity-card number, submit them
// ("login/idcheck"), record the outcome in the session and the login reply, and close.
class RealNameForm : public LoginFormView {
public:
    explicit RealNameForm(host::Rect frame);

    // The name and number fields, the close button and the submit button (whose offset
    // the subclasses move).
    void buildNib(const std::string& title);

    bool isOK();
    void doCommit();
    // Empties the fields; with a cover it goes too, without one closing counts as skipping
    // and `rzBlock` runs; then the form goes.
    void doClose();
    bool shouldReturn(host::TextEditor& editor) override;

    const std::shared_ptr<LoginResult>& loginData() const { return _loginData; }
    std::function<void()> rzBlock;
    bool isShowCover = false;
    host::TextField* nameF() const { return _nameF; }
    host::TextField* codeF() const { return _codeF; }
    host::Button* closeBtn() const { return _closeBtn; }

    static constexpr const char* kNoName = "请输入姓名";
    static constexpr const char* kNoNumber = "请输入身份证号";

protected:
    void emptyFields();
    void emptyAndRemove();

    std::shared_ptr<LoginResult> _loginData;
    host::TextField* _nameF = nullptr;
    host::TextField* _codeF = nullptr;
    host::Button* _closeBtn = nullptr;
    host::Button* _commitBtn = nullptr;
};

} // namespace sdk
