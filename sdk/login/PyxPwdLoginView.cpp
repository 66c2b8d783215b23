/*
 * Collects a user name and password, and opens the forgotten-password view on request. buildNib()
 * creates the fields, after which awakeFromNib() can fill in the stored name. A login tap runs
 * isOK() and then loginBlock, which does the actual login. The forgotten-password view is created
 * once, kept here and added to loginView, which the owner has to set.
 */
#include "sdk/login/PyxPwdLoginView.h"

#include "sdk/core/ShareVale.h"
#include "sdk/login/LoginLayouts.h"
#include "sdk/login/PyxSuForgetView.h"
#include "sdk/ui/ViewExtension.h"

namespace sdk {

PyxPwdLoginView::PyxPwdLoginView(host::Rect frame) : LoginFormView(frame) {}

void PyxPwdLoginView::buildNib() {
    setBackgroundColor(host::Color::white());
    auto name = makeField({25, 30, 250, 40}, "请输入用户名");
    name->setAccessibilityIdentifier("nameF");
    name->setDelegate(this);
    auto pwd = makeField({25, 85, 250, 40}, "请输入密码", true);
    pwd->setAccessibilityIdentifier("pwdF");
    pwd->setDelegate(this);
    auto forget = makeTextButton({185, 135, 90, 24}, "忘记密码?");
    forget->setAccessibilityIdentifier("forgetPwd");
    onTap(*forget, *this, [](PyxPwdLoginView& view, host::Button&) { view.forgetPwd(); });
    auto login = makeFilledButton({25, 180, 250, 44}, "登录");
    login->setAccessibilityIdentifier("loginBtn");
    onTap(*login, *this, [](PyxPwdLoginView& view, host::Button& button) { view.loginBtnClick(button); });
    _nameF = name.get();
    _pwdF = pwd.get();
    addSubview(name);
    addSubview(pwd);
    addSubview(forget);
    addSubview(login);
}

void PyxPwdLoginView::awakeFromNib() {
    const Text stored = ShareVale::sharedInstance().userName();
    // With no stored name, or an empty one, the field stays as it was. The same happens if
    // buildNib() has not run yet.
    if (stored && !stored->empty() && _nameF)
        _nameF->setText(*stored);
}

bool PyxPwdLoginView::shouldReturn(host::TextEditor& editor) {
    moveFocus(editor, &editor == _nameF ? _pwdF : nullptr);
    return true;
}

bool PyxPwdLoginView::isOK() {
    // A name of 5 is refused and one of 6 passes; the password merely has to be non-empty.
    if (length(_nameF) < 6) {
        showToast(kShortName);
        return false;
    }
    if (length(_pwdF) == 0) {
        showToast(kNoPassword);
        return false;
    }
    return true;
}

void PyxPwdLoginView::loginBtnClick(host::Button&) {
    host::TextEditor::endEditing(*this);
    if (isOK() && loginBlock)
        loginBlock(text(_nameF), text(_pwdF));
}

void PyxPwdLoginView::forgetPwd() {
    if (!_forgetView) {
        // The layouts are registered first so that the lookup by name below can find this one.
        LoginLayouts::registerAll();
        _forgetView =
            std::dynamic_pointer_cast<PyxSuForgetView>(ViewExtension::ViewFromXib("PyxSuForgetView"));
        // The member is still null here, so the next tap tries again.
        if (!_forgetView)
            return;
        _forgetView->setFrame({0, 0, 300, 310});
    }
    // Without a loginView the new view is kept but not shown.
    if (loginView)
        loginView->addSubview(_forgetView);
}

} // namespace sdk
