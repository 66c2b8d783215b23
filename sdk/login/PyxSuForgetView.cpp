/*
 * Resets a forgotten password with the bound phone number, an SMS code and a new password.
 * buildNib() lays out the form, doSendCode() asks for the code, and doCommit() checks the fields
 * and posts them. The answer comes back later through callbacks that hold the view weakly; success
 * leads to doClose() after a delay, and a refusal leaves the form open for another try. doClose()
 * also empties the fields, so a view that its owner keeps and adds again starts blank.
 */
#include "sdk/login/PyxSuForgetView.h"

#include "sdk/core/NetWorkManager.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/kits/CountdownButton.h"
#include "sdk/kits/JsonValue.h"

#include "host/app/MainQueue.h"
#include "host/ui/Label.h"

namespace sdk {

PyxSuForgetView::PyxSuForgetView(host::Rect frame) : LoginFormView(frame) {}

void PyxSuForgetView::buildNib() {
    setBackgroundColor(host::Color::white());
    layer().setCornerRadius(8);
    addTitle("找回密码");
    auto close = makeTextButton({255, 8, 40, 32}, "✕", 18);
    close->setTitleColor(host::Color::rgb(153, 153, 153));
    close->setAccessibilityIdentifier("doClose");
    onTap(*close, *this, [](PyxSuForgetView& view, host::Button&) { view.doClose(); });
    auto num = makeNumberField({25, 55, 250, 40}, "请输入绑定的手机号", "numF");
    auto pwd = makeField({25, 105, 250, 40}, "请输入新密码", true);
    // Keeps the text clear of the eye button, which covers the field's last 50.
    pwd->setTextInset({0, 12, 0, 56});
    pwd->setAccessibilityIdentifier("pwdF");
    pwd->setDelegate(this);
    auto eye = makeTextButton({225, 105, 50, 40}, "显示");
    eye->setTitle("隐藏", host::kControlStateSelected);
    eye->setAccessibilityIdentifier("showPwdOrHide");
    onTap(*eye, *this, [](PyxSuForgetView& view, host::Button& button) { view.showPwdOrHide(button); });
    auto code = makeNumberField({25, 155, 150, 40}, "请输入验证码", "codeF");
    auto send = makeCodeButton({185, 155, 90, 40}, "doSendCode");
    onTap(*send, *this, [](PyxSuForgetView& view, host::Button& button) {
        // The unchecked cast needs the sender to be a CountdownButton, here the one from
        // makeCodeButton().
        view.doSendCode(static_cast<CountdownButton&>(button));
    });
    auto commit = makeFilledButton({25, 230, 250, 44}, "确认修改");
    commit->setAccessibilityIdentifier("doCommit");
    onTap(*commit, *this, [](PyxSuForgetView& view, host::Button&) { view.doCommit(); });
    _numF = num.get();
    _codeF = code.get();
    _pwdF = pwd.get();
    for (const auto& view :
         std::vector<std::shared_ptr<host::View>>{close, num, pwd, eye, code, send, commit})
        addSubview(view);
}

bool PyxSuForgetView::shouldReturn(host::TextEditor& editor) {
    // Focus follows the fields down the screen: number, password, code. After the code, next stays
    // null.
    host::TextEditor* next = nullptr;
    if (&editor == _numF)
        next = _pwdF;
    else if (&editor == _pwdF)
        next = _codeF;
    moveFocus(editor, next);
    return true;
}

bool PyxSuForgetView::isOK() {
    // The checks run in the same order and stop at the first failure: 11 characters for the
    // number, at least 6 for the password, and any non-empty code.
    if (length(_numF) != 11) {
        showToast(kBadPhone);
        return false;
    }
    if (length(_pwdF) < 6) {
        showToast(kShortPassword);
        return false;
    }
    if (length(_codeF) == 0) {
        showToast(kNoCode);
        return false;
    }
    return true;
}

void PyxSuForgetView::doSendCode(CountdownButton& button) {
    // The server judges the number; an empty one is sent too.
    requestSmsCode(button, text(_numF), kCodeType);
}

void PyxSuForgetView::doCommit() {
    if (!isOK())
        return;
    JsonValue request{JsonValue::Object()};
    request.set("phone", text(_numF));
    request.set("yzm", text(_codeF));
    request.set("password", text(_pwdF));
    std::weak_ptr<host::View> weak = shared_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kResetPath, request,
        [weak](const JsonValue& reply) {
            auto view = std::static_pointer_cast<PyxSuForgetView>(weak.lock());
            if (!view)
                return;
            // A reply that is not an object has no fields to read, so it gets the same toast as a
            // failed request.
            if (!reply.isObject()) {
                view->showToast(std::string(PyxLoginAPI::kServerError));
                return;
            }
            // Shown before the result is tested, so the server's words appear for a refusal as
            // well as for a success.
            view->showServerMessage(reply["b"]);
            // Only 1 in "a" means the password was changed. For other values the form keeps its
            // contents.
            if (reply["a"].intValue() != 1)
                return;
            // The delay leaves the message up before the form goes. The view may be destroyed
            // meanwhile, so the timer holds it weakly too.
            host::MainQueue::main().after(kCloseDelay, [weak] {
                if (auto alive = std::static_pointer_cast<PyxSuForgetView>(weak.lock()))
                    alive->doClose();
            });
        },
        [weak](const NetError&) {
            if (auto view = std::static_pointer_cast<PyxSuForgetView>(weak.lock()))
                view->showToast(std::string(PyxLoginAPI::kServerError));
        });
}

void PyxSuForgetView::showPwdOrHide(host::Button& button) {
    button.setSelected(!button.isSelected());
    // Works on the flag just flipped: selected turns secure entry off, unselected turns it on
    // again.
    if (_pwdF)
        _pwdF->setSecureTextEntry(!button.isSelected());
}

void PyxSuForgetView::doClose() {
    // Hold on to ourselves: the fields' ends of editing reach their delegates, and taking the
    // cover away may drop the last owner.
    auto self = shared_from_this();
    for (host::TextField* field : {_numF, _codeF, _pwdF})
        if (field) {
            // The field gives up focus while it still has its text, and is emptied afterwards.
            field->resignFirstResponder();
            field->setText(std::string());
        }
    // The cover is this view's superview, so it has to go first: once this view is detached,
    // superview() no longer leads to it.
    if (isShowCover && superview())
        superview()->removeFromSuperview();
    removeFromSuperview();
}

} // namespace sdk
