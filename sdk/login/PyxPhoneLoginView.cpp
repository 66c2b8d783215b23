/*
 * Collects a phone number and an SMS code and passes them on after local checks. buildNib() makes
 * the controls and keeps plain pointers to the three that are read later, so it must run before
 * the checks can succeed. Tapping the code button goes to getCode(), which checks the number
 * alone; tapping login goes through isOK() to loginBlock. Logging in and showing the agreement are
 * left to the two callbacks.
 */
#include "sdk/login/PyxPhoneLoginView.h"

#include "sdk/kits/CountdownButton.h"

#include "host/ui/Label.h"

namespace sdk {

PyxPhoneLoginView::PyxPhoneLoginView(host::Rect frame) : LoginFormView(frame) {}

void PyxPhoneLoginView::buildNib() {
    setBackgroundColor(host::Color::white());
    auto phone = makeNumberField({25, 30, 250, 40}, "请输入手机号", "phoneF");
    auto code = makeNumberField({25, 85, 150, 40}, "请输入验证码", "codeF");
    auto send = makeCodeButton({185, 85, 90, 40}, "getCode");
    onTap(*send, *this, [](PyxPhoneLoginView& view, host::Button& button) {
        // The cast is unchecked: this handler may be attached only to a CountdownButton, here the
        // one from makeCodeButton().
        view.getCode(static_cast<CountdownButton&>(button));
    });
    auto agree = makeCheckBox({25, 140, 16, 16});
    agree->setAccessibilityIdentifier("protocolBtn");
    onTap(*agree, *this,
          [](PyxPhoneLoginView& view, host::Button& button) { view.doProtocalBtnClick(button); });
    auto read = std::make_shared<host::Label>(host::Rect(47, 136, 100, 24));
    read->setText("我已阅读并同意");
    read->setFont(host::Font::system(13));
    read->setTextColor(host::Color::rgb(102, 102, 102));
    auto agreement = makeTextButton({135, 136, 80, 24}, "《用户协议》");
    agreement->setAccessibilityIdentifier("goToWebVc");
    onTap(*agreement, *this, [](PyxPhoneLoginView& view, host::Button&) { view.goToWebVc(); });
    auto login = makeFilledButton({25, 180, 250, 44}, "登录");
    login->setAccessibilityIdentifier("loginBtn");
    onTap(*login, *this, [](PyxPhoneLoginView& view, host::Button& button) { view.loginBtnClick(button); });
    _phoneF = phone.get();
    _codeF = code.get();
    _protocolBtn = agree.get();
    for (const auto& view :
         std::vector<std::shared_ptr<host::View>>{phone, code, send, agree, read, agreement, login})
        addSubview(view);
}

bool PyxPhoneLoginView::shouldReturn(host::TextEditor& editor) {
    // Return in the phone field leads to the code field; from there no field follows, so null is
    // passed.
    moveFocus(editor, &editor == _phoneF ? _codeF : nullptr);
    return true;
}

bool PyxPhoneLoginView::isOK() {
    // The checks stop at the first failure, so one attempt shows one toast. With the box unticked
    // and a 10-character number, just the agreement message appears.
    if (!_protocolBtn || !_protocolBtn->isSelected()) {
        showToast(kNoAgreement);
        return false;
    }
    if (length(_phoneF) != 11) {
        showToast(kBadPhone);
        return false;
    }
    if (length(_codeF) == 0) {
        showToast(kNoCode);
        return false;
    }
    return true;
}

void PyxPhoneLoginView::getCode(CountdownButton& button) {
    // A code can be requested before the agreement is ticked, but a number of any length other
    // than 11 sends nothing.
    if (length(_phoneF) != 11) {
        showToast(kBadPhone);
        return;
    }
    requestSmsCode(button, text(_phoneF), kCodeType);
}

void PyxPhoneLoginView::loginBtnClick(host::Button&) {
    host::TextEditor::endEditing(*this);
    // isOK() comes first, so its toasts appear even when no loginBlock is set.
    if (isOK() && loginBlock)
        loginBlock(text(_phoneF), text(_codeF));
}

void PyxPhoneLoginView::doProtocalBtnClick(host::Button& button) {
    button.setSelected(!button.isSelected());
}

void PyxPhoneLoginView::goToWebVc() {
    if (protocolBlock)
        protocolBlock();
}

} // namespace sdk
