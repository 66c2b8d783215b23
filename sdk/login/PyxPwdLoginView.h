#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/login/LoginFormView.h"

namespace sdk {

class PyxSuForgetView;

// The password page of the login window: user name and password, handed to `loginBlock`
// once both pass the checks. The user name last stored fills the name field.
class PyxPwdLoginView : public LoginFormView {
public:
    using LoginBlock = std::function<void(const std::string& userName, const std::string& password)>;

    explicit PyxPwdLoginView(host::Rect frame);

    // Builds the nib's views and outlets.
    void buildNib();
    void awakeFromNib();

    void loginBtnClick(host::Button& button);
    // Adds the forgotten-password view (made on first use) to the login card.
    void forgetPwd();
    bool isOK();
    bool shouldReturn(host::TextEditor& editor) override;

    LoginBlock loginBlock;
    host::View* loginView = nullptr;
    host::TextField* nameF() const { return _nameF; }
    host::TextField* pwdF() const { return _pwdF; }
    const std::shared_ptr<PyxSuForgetView>& forgetView() const { return _forgetView; }
    const char* className() const override { return "PyxPwdLoginView"; }

    static constexpr const char* kShortName = "用户名不少于6位";
    static constexpr const char* kNoPassword = "请输入密码";

private:
    host::TextField* _nameF = nullptr;
    host::TextField* _pwdF = nullptr;
    std::shared_ptr<PyxSuForgetView> _forgetView;
};

} // namespace sdk
