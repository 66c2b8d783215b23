/*
 * Registers a player with a proposed user name and a password of their own choice. buildNib()
 * makes the controls; awakeFromNib() then posts a request whose reply may fill the name field
 * later, while the page is already in use. The login tap runs isOK() and passes both texts to
 * loginBlock, which does the registering. The eye button and the agreement box keep their state in
 * the button's selected flag, and isOK() reads the box from there.
 */
#include "sdk/login/PyxRandomLoginView.h"

#include "sdk/core/NetWorkManager.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/JsonValue.h"

#include "host/ui/Label.h"

namespace sdk {

PyxRandomLoginView::PyxRandomLoginView(host::Rect frame) : LoginFormView(frame) {}

void PyxRandomLoginView::buildNib() {
    setBackgroundColor(host::Color::white());
    auto name = makeField({25, 30, 250, 40}, "请输入用户名");
    name->setAccessibilityIdentifier("nameF");
    name->setDelegate(this);
    auto pwd = makeField({25, 85, 250, 40}, "请设置密码", true);
    // The eye button covers the last 50 of the field, from 225 to 275; the right inset of 56 keeps
    // the text 6 clear of it.
    pwd->setTextInset({0, 12, 0, 56});
    pwd->setAccessibilityIdentifier("pwdF");
    pwd->setDelegate(this);
    auto eye = makeTextButton({225, 85, 50, 40}, "显示");
    eye->setTitle("隐藏", host::kControlStateSelected);
    eye->setAccessibilityIdentifier("showOrHidePwd");
    onTap(*eye, *this, [](PyxRandomLoginView& view, host::Button& button) { view.showOrHidePwd(button); });
    auto agree = makeCheckBox({25, 140, 16, 16});
    agree->setAccessibilityIdentifier("protocolBtn");
    onTap(*agree, *this,
          [](PyxRandomLoginView& view, host::Button& button) { view.doProtocalBtnClick(button); });
    auto read = std::make_shared<host::Label>(host::Rect(47, 136, 100, 24));
    read->setText("我已阅读并同意");
    read->setFont(host::Font::system(13));
    read->setTextColor(host::Color::rgb(102, 102, 102));
    auto agreement = makeTextButton({135, 136, 80, 24}, "《用户协议》");
    agreement->setAccessibilityIdentifier("goToWebVc");
    onTap(*agreement, *this, [](PyxRandomLoginView& view, host::Button&) { view.goToWebVc(); });
    auto login = makeFilledButton({25, 180, 250, 44}, "注册并登录");
    login->setAccessibilityIdentifier("loginBtn");
    onTap(*login, *this,
          [](PyxRandomLoginView& view, host::Button& button) { view.doLoginBtnClick(button); });
    _nameF = name.get();
    _pwdF = pwd.get();
    _protocolBtn = agree.get();
    // The eye button is added after the password field because it lies on top of it.
    for (const auto& view :
         std::vector<std::shared_ptr<host::View>>{name, pwd, eye, agree, read, agreement, login})
        addSubview(view);
}

void PyxRandomLoginView::awakeFromNib() {
    JsonValue request{JsonValue::Object()};
    // Without an app id the request still goes out, just without "z".
    if (const Text appID = ShareVale::sharedInstance().appID())
        request.set("z", *appID);
    // The reply may arrive after the page is gone; the weak pointer lets the handler notice that
    // and keeps the request from holding the page alive.
    std::weak_ptr<host::View> weak = shared_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kProposalPath, request,
        [weak](const JsonValue& reply) {
            auto view = std::static_pointer_cast<PyxRandomLoginView>(weak.lock());
            // The name is taken only from an object whose "z" is 1. In any other case the player
            // can still type one.
            if (!view || !view->_nameF || !reply.isObject() || reply["z"].intValue() != 1)
                return;
            // The name may come as text or as a number, and the field gets text either way.
            if (std::optional<std::string> name = reply["b"].textOrNumber())
                view->_nameF->setText(*name);
        },
        [](const NetError&) {});
}

bool PyxRandomLoginView::shouldReturn(host::TextEditor& editor) {
    moveFocus(editor, &editor == _nameF ? _pwdF : nullptr);
    return true;
}

bool PyxRandomLoginView::isOK() {
    // A null box, before buildNib(), counts as not agreed. After that the order is name, then
    // password: 6 and 5 characters give the short-password toast.
    if (!_protocolBtn || !_protocolBtn->isSelected()) {
        showToast(kNoAgreement);
        return false;
    }
    if (length(_nameF) < 6) {
        showToast(kShortName);
        return false;
    }
    if (length(_pwdF) < 6) {
        showToast(kShortPassword);
        return false;
    }
    return true;
}

void PyxRandomLoginView::doLoginBtnClick(host::Button&) {
    // Editing ends before the fields are checked and read.
    host::TextEditor::endEditing(*this);
    if (isOK() && loginBlock)
        loginBlock(text(_nameF), text(_pwdF));
}

void PyxRandomLoginView::doProtocalBtnClick(host::Button& button) {
    button.setSelected(!button.isSelected());
}

void PyxRandomLoginView::showOrHidePwd(host::Button& button) {
    button.setSelected(!button.isSelected());
    // Selected means the password is readable. The flag has just been flipped, so the first tap
    // selects the button, turns secure entry off and shows the "隐藏" title.
    if (_pwdF)
        _pwdF->setSecureTextEntry(!button.isSelected());
}

void PyxRandomLoginView::goToWebVc() {
    if (protocolBlock)
        protocolBlock();
}

} // namespace sdk
