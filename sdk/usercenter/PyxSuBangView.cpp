/*
 * Lays out a phone-binding form, checks it and posts it. Taps lead to requestSmsCode for a code or
 * to doCommit, which sends nothing until isOK passes. The reply's "a" decides the outcome: 1 hands
 * the masked number to backBlock and closes the form, anything else shows "b" and leaves it open
 * for another try. buildNib has to run before the handlers, since it sets the two field pointers
 * they read, and a shared_ptr must own the view.
 */
#include "sdk/usercenter/PyxSuBangView.h"

#include "sdk/core/NetWorkManager.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/CountdownButton.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/kits/NetError.h"

#include "host/ui/Label.h"
#include "host/ui/TextEditor.h"
#include "host/ui/Utf16.h"

#include <algorithm>

namespace sdk {

PyxSuBangView::PyxSuBangView(host::Rect frame) : LoginFormView(frame) {}

void PyxSuBangView::buildNib() {
    setBackgroundColor(host::Color::white());
    layer().setCornerRadius(8);
    addTitle("绑定手机号");
    auto close = makeTextButton({255, 8, 40, 32}, "✕", 18);
    close->setTitleColor(host::Color::rgb(153, 153, 153));
    close->setAccessibilityIdentifier("doClose");
    onTap(*close, *this, [](PyxSuBangView& view, host::Button&) { view.doClose(); });
    auto num = makeNumberField({25, 60, 250, 40}, "请输入手机号", "numF");
    auto code = makeNumberField({25, 112, 150, 40}, "请输入验证码", "codeF");
    auto send = makeCodeButton({185, 112, 90, 40}, "doSendCode");
    onTap(*send, *this, [](PyxSuBangView& view, host::Button& button) {
        view.doSendCode(static_cast<CountdownButton&>(button));
    });
    auto commit = makeFilledButton({25, 180, 250, 44}, "立即绑定");
    commit->setAccessibilityIdentifier("doCommit");
    onTap(*commit, *this, [](PyxSuBangView& view, host::Button&) { view.doCommit(); });
    // The local shared pointers end with this method, so these plain pointers stay valid only
    // while the view holds the fields as subviews.
    _numF = num.get();
    _codeF = code.get();
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{close, num, code, send, commit})
        addSubview(view);
}

bool PyxSuBangView::shouldReturn(host::TextEditor& editor) {
    moveFocus(editor, &editor == _numF ? _codeF : nullptr);
    return true;
}

// isOK is not asked here: it would also demand the code that this request is made to fetch.
void PyxSuBangView::doSendCode(CountdownButton& button) {
    // The server judges the number.
    requestSmsCode(button, text(_numF), kCodeType);
}

// The number is checked first and the first failure returns, so two empty fields raise only the
// kBadPhone toast.
bool PyxSuBangView::isOK() {
    if (length(_numF) != 11) {
        showToast(kBadPhone);
        return false;
    }
    if (length(_codeF) == 0) {
        showToast(kNoCode);
        return false;
    }
    return true;
}

// Positions count UTF-16 units and are turned into byte offsets because substr works in bytes.
// "13812345678" has 11 units: the head is "138" and the tail from unit 7 is "5678". With seven
// units or fewer there is no tail, so "12345" gives "123****".
std::string PyxSuBangView::maskedPhone(const std::string& phone) {
    const std::size_t units = host::Utf16::length(phone);
    const std::string head = phone.substr(0, host::Utf16::byteOffset(phone, std::min<std::size_t>(3, units)));
    const std::string tail = units > 7 ? phone.substr(host::Utf16::byteOffset(phone, 7)) : std::string();
    return head + "****" + tail;
}

void PyxSuBangView::doCommit() {
    if (!isOK())
        return;
    host::TextEditor::endEditing(*this);
    ShareVale& store = ShareVale::sharedInstance();
    // Read once and captured by value: the number reported later is the one that was sent, even if
    // the field changes meanwhile.
    const std::string phone = text(_numF);
    JsonValue request{JsonValue::Object()};
    if (auto name = store.userName())
        request.set("username", *name);
    request.set("tel", phone);
    request.set("newcode", text(_codeF));
    if (auto channel = store.chanelid())
        request.set("cpsId", *channel);
    if (auto app = store.appID())
        request.set("appid", *app);
    // The request does not keep the view alive; a reply that comes after the view is gone is
    // dropped.
    std::weak_ptr<host::View> weak = shared_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kBindPath, request,
        [weak, phone](const JsonValue& reply) {
            auto view = std::static_pointer_cast<PyxSuBangView>(weak.lock());
            if (!view)
                return;
            if (reply["a"].intValue() != 1) {
                view->showServerMessage(reply["b"]);
                return;
            }
            if (view->backBlock)
                view->backBlock(maskedPhone(phone));
            view->doClose();
        },
        [weak](const NetError&) {
            if (auto view = std::static_pointer_cast<PyxSuBangView>(weak.lock()))
                view->showToast(PyxLoginAPI::kServerError);
        });
}

void PyxSuBangView::doClose() {
    // Held first: the fields' ends of editing reach their delegates.
    auto self = shared_from_this();
    for (host::TextField* field : {_numF, _codeF})
        if (field) {
            field->resignFirstResponder();
            field->setText(std::string());
        }
    // The superview is the cover, and it has to be read while this view is still attached to it.
    if (host::View* cover = superview())
        cover->removeFromSuperview();
    removeFromSuperview();
}

} // namespace sdk
