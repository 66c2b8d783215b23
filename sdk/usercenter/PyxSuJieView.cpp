/*
 * Builds a small form that takes an SMS code and submits it to remove the account's phone binding.
 * The views must be built before a submit, which reads the code field through a pointer set during
 * the build. Replies reach the form only while it is still alive, and a success runs the owner's
 * callback before the form leaves the screen together with its cover.
 */
#include "sdk/usercenter/PyxSuJieView.h"

#include "sdk/core/NetWorkManager.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/CountdownButton.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/kits/NetError.h"

#include "host/device/SystemLog.h"
#include "host/ui/Label.h"
#include "host/ui/TextEditor.h"

namespace sdk {

PyxSuJieView::PyxSuJieView(host::Rect frame) : LoginFormView(frame) {}

void PyxSuJieView::buildNib() {
    setBackgroundColor(host::Color::white());
    layer().setCornerRadius(8);
    addTitle("解绑手机号");
    auto close = makeTextButton({255, 8, 40, 32}, "✕", 18);
    close->setTitleColor(host::Color::rgb(153, 153, 153));
    close->setAccessibilityIdentifier("doClose");
    onTap(*close, *this, [](PyxSuJieView& view, host::Button&) { view.doClose(); });
    auto hint = std::make_shared<host::Label>(host::Rect(25, 52, 250, 24));
    hint->setText("验证码将发送至已绑定的手机号");
    hint->setFont(host::Font::system(13));
    hint->setTextColor(host::Color::rgb(153, 153, 153));
    auto code = makeNumberField({25, 84, 150, 40}, "请输入验证码", "codeF");
    auto send = makeCodeButton({185, 84, 90, 40}, "doGetCode");
    // The cast is unchecked, so the control carrying this handler has to be a CountdownButton.
    onTap(*send, *this, [](PyxSuJieView& view, host::Button& button) {
        view.doGetCode(static_cast<CountdownButton&>(button));
    });
    auto commit = makeFilledButton({25, 145, 250, 44}, "立即解绑");
    commit->setAccessibilityIdentifier("doCommit");
    onTap(*commit, *this, [](PyxSuJieView& view, host::Button&) { view.doCommit(); });
    // A non-owning pointer: the field stays alive through the subview list filled below.
    _codeF = code.get();
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{close, hint, code, send, commit})
        addSubview(view);
}

// The form has a single field, so there is no next editor to pass the focus to.
bool PyxSuJieView::shouldReturn(host::TextEditor& editor) {
    moveFocus(editor, nullptr);
    return true;
}

void PyxSuJieView::doGetCode(CountdownButton& button) {
    requestSmsCode(button, std::string(), kCodeType, ShareVale::sharedInstance().userName().value_or(""));
}

void PyxSuJieView::doCommit() {
    if (length(_codeF) == 0) {
        showToast("请输入验证码");
        return;
    }
    host::TextEditor::endEditing(*this);
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    request.set("code", text(_codeF));
    // Each stored value is sent only if present; an absent one leaves its key out of the request.
    if (auto name = store.userName())
        request.set("username", *name);
    if (auto channel = store.chanelid())
        request.set("cpsId", *channel);
    if (auto app = store.appID())
        request.set("appid", *app);
    // The request may outlive the form, so the callbacks hold it weakly and do nothing to a form
    // that is gone.
    std::weak_ptr<host::View> weak = shared_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kUnbindPath, request,
        [weak](const JsonValue& reply) {
            host::SystemLog::write(("结果 = " + reply.toJson()).c_str());
            auto view = std::static_pointer_cast<PyxSuJieView>(weak.lock());
            if (!view)
                return;
            // "a" equal to 1 means success; otherwise "b" goes to the user and the form stays open
            // for another try.
            if (reply["a"].intValue() != 1) {
                view->showServerMessage(reply["b"]);
                return;
            }
            // An empty std::function throws when called, hence the test.
            if (view->backBlock)
                view->backBlock();
            view->doClose();
        },
        [weak](const NetError&) {
            if (auto view = std::static_pointer_cast<PyxSuJieView>(weak.lock()))
                view->showToast(PyxLoginAPI::kServerError);
        });
}

void PyxSuJieView::doClose() {
    if (_codeF) {
        _codeF->resignFirstResponder();
        _codeF->setText(std::string());
    }
    // Removing the cover can drop the last owner of this view, so a local reference keeps it alive
    // until the function ends. The whole superview goes, including anything else placed in it.
    auto self = shared_from_this();
    if (host::View* cover = superview())
        cover->removeFromSuperview();
    removeFromSuperview();
}

} // namespace sdk
