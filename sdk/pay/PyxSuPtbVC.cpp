/*
 * Builds the top-up page in code, tracks the chosen amount and payment way, and starts the order.
 * _priceBtn and _nowBtn hold the current choices: a null _priceBtn means the amount comes from the
 * text field. doPay settles the amount, shows an overlay and requests an order; the reply goes
 * either to PyxPayPlug or to a pushed web page. After a successful plug payment or a return from
 * the web page, refreshBalance fetches the balance again. Callbacks that may outlive the page
 * mostly hold it weakly; the balance request holds it strongly.
 */
#include "sdk/pay/PayLayouts.h"
#include "sdk/pay/PyxSuPtbVC.h"

#include "sdk/core/AlipayInfo.h"
#include "sdk/core/NetWorkManager.h"
#include "sdk/core/NotifyServer.h"
#include "sdk/core/PyxPayAPI.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/ProgressOverlay.h"
#include "sdk/pay/PyxPayPlug.h"
#include "sdk/pay/PyxWebPayVC.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/ImageViewPyxExtension.h"
#include "sdk/ui/ViewExtension.h"

#include "host/app/MainQueue.h"
#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/NavigationController.h"
#include "host/ui/NavigationItem.h"
#include "host/ui/TextField.h"
#include "host/ui/ViewKit.h"

namespace sdk {

namespace {

const host::Color kText = host::Color::rgb(51, 51, 51);
const host::Color kGrey = host::Color::rgb(153, 153, 153);
const host::Color kIdleBorder = host::Color::rgb(220, 220, 220);
// Preset i carries tag 10 + i, so tag minus kFirstTag is the index into _pricesArr: tag 12 gives
// index 2, the amount "50".
constexpr int kFirstTag = 10;
constexpr double kMargin = 15.0;

// A touch on the page's background ends editing.
class PageView : public host::View {
public:
    using View::View;
    void touchesBegan(const std::vector<host::Touch>&) override { host::TextEditor::endEditing(*this); }
};

std::shared_ptr<host::View> makeCard(host::Rect frame) {
    auto card = std::make_shared<host::View>(frame);
    card->setBackgroundColor(host::Color::white());
    return card;
}

// A value that textOrNumber cannot read becomes an empty string, so labels and messages go blank
// instead of failing.
std::string replyText(const JsonValue& value) {
    return value.textOrNumber().value_or("");
}

} // namespace

// Works on the text itself: it counts the leading digits, then accepts either the end or a dot
// with one digit. "7.5" stays "7.5" and "007" gives "7.0", while "7.", ".5", "7.55" and "0.0" give
// nothing.
std::optional<std::string> PyxSuPtbVC::typedAmount(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == 0)
        return std::nullopt;
    std::string decimal = "0";
    if (i < text.size()) {
        // Exactly two characters must follow the digits. For "12.5" i is 2 and the size 4, which
        // fits; "12.50" has size 5 and is refused.
        if (i + 2 != text.size() || text[i] != '.' || text[i + 1] < '0' || text[i + 1] > '9')
            return std::nullopt;
        decimal = text.substr(i + 1);
    }
    std::string whole = text.substr(0, i);
    // Strips leading zeros but keeps the last digit. "0025" loses two characters and gives "25";
    // for "000" the search finds nothing, so the minimum falls back to size - 1 and leaves "0".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    if (whole == "0" && decimal == "0")
        return std::nullopt;
    // "%.1f" of the exact decimal, so no digit is lost to a float.
    return whole + "." + decimal;
}

void PyxSuPtbVC::loadView() {
    const host::ViewKit* kit = host::ViewKit::current();
    // Without a current ViewKit the page is laid out for a 375 by 667 screen.
    const host::Size screen = kit ? kit->screenSize() : host::Size{375, 667};
    auto root = std::make_shared<PageView>(host::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(host::Color::rgb(245, 245, 245));
    setView(root);
    const double w = screen.width - 2 * kMargin;

    auto head = makeCard({kMargin, 10, w, 80});
    head->setAccessibilityIdentifier("headView");
    _iconView = std::make_shared<host::ImageView>(host::Rect(12, 10, 60, 60));
    _iconView->setAccessibilityIdentifier("iconView");
    _iconView->layer().setCornerRadius(30);
    _iconView->setClipsToBounds(true);
    head->addSubview(_iconView);
    auto name = PayLayouts::label({84, 14, w - 96, 24}, "", 16, kText, "nameL");
    auto balance = PayLayouts::label({84, 44, w - 96, 22}, "", 14, host::Color::rgb(97, 55, 231), "ptbL");
    _nameL = name.get();
    _ptbL = balance.get();
    head->addSubview(name);
    head->addSubview(balance);
    root->addSubview(head);

    // The handlers sit in the view tree that the page itself holds, so they keep only a weak
    // pointer. Each one locks it and casts to the page type, and a tap after the page is gone does
    // nothing.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    _moneyView = makeCard({kMargin, 100, w, 196});
    _moneyView->addSubview(PayLayouts::label({12, 8, 200, 24}, "充值金额", 15, kText));
    _priceView = std::make_shared<host::View>(host::Rect(12, 38, w - 24, 100));
    _priceView->setAccessibilityIdentifier("priceView");
    // Three columns share the width left after two gaps of 10. On a 375 wide screen w is 345, the
    // price view is 321 wide and a cell is about 100.3. Index 4 lands in column 1 of the second
    // row, 54 down: 44 of button plus a gap of 10.
    const double cell = (w - 24 - 2 * 10) / 3;
    for (int i = 0; i < 6; ++i) {
        auto button =
            std::make_shared<host::Button>(host::Rect((i % 3) * (cell + 10), (i / 3) * 54, cell, 44));
        button->setTitle(std::string(_pricesArr[i]) + "元");
        button->setTitleColor(kText);
        button->titleLabel().setFont(host::Font::system(15));
        button->layer().setBorderWidth(1);
        button->layer().setCornerRadius(4);
        button->setTag(kFirstTag + i);
        button->addTarget(host::kControlEventTouchUpInside, [weak](host::Control& control) {
            if (auto page = std::static_pointer_cast<PyxSuPtbVC>(weak.lock()))
                page->doSelectedPriceBtn(static_cast<host::Button&>(control));
        });
        _priceView->addSubview(button);
    }
    _moneyView->addSubview(_priceView);
    auto field = std::make_shared<host::TextField>(host::Rect(12, 146, w - 24, 40));
    field->setPlaceholder("其他金额");
    field->setFont(host::Font::system(15));
    field->setTextInset({0, 10, 0, 10});
    field->layer().setBorderWidth(1);
    field->layer().setBorderColor(kIdleBorder);
    field->layer().setCornerRadius(4);
    field->setAccessibilityIdentifier("priceF");
    // Makes the page hear when typing starts, which is how a preset gets deselected.
    field->setDelegate(this);
    _priceF = field.get();
    _moneyView->addSubview(field);
    root->addSubview(_moneyView);

    struct Choice {
        const char* title;
        const char* identifier;
        double y;
    };
    const Choice choices[] = {{"支付宝支付", "alipayBtn", 306}, {"微信支付", "wxBtn", 362}};
    for (const Choice& c : choices) {
        auto card = makeCard({kMargin, c.y, w, 46});
        auto button = std::make_shared<host::Button>(host::Rect(0, 0, w, 46));
        button->setTitle(c.title);
        button->setTitleColor(kText);
        button->titleLabel().setFont(host::Font::system(15));
        button->setAccessibilityIdentifier(c.identifier);
        button->addTarget(host::kControlEventTouchUpInside, [weak](host::Control& control) {
            if (auto page = std::static_pointer_cast<PyxSuPtbVC>(weak.lock()))
                page->payTypeBtnClick(static_cast<host::Button&>(control));
        });
        auto check = std::make_shared<host::ImageView>(host::Rect(w - 40, 13, 20, 20));
        card->addSubview(button);
        card->addSubview(check);
        root->addSubview(card);
        // The vertical position tells the two cards apart: 306 is the first, 362 the second. If
        // the layout moves, 350 must stay between them, or the outlets of one way are never set.
        if (c.y < 350) {
            _aliView = card;
            _alipayBtn = button.get();
            _alipayIcon = check;
            check->setAccessibilityIdentifier("alipayIcon");
        } else {
            _wxView = card;
            _wxBtn = button.get();
            _wxIcon = check;
            check->setAccessibilityIdentifier("wxIcon");
        }
    }
    // This starting look must agree with _initUI, which sets _nowBtn to the same button;
    // payTypeBtnClick ignores a tap on the button it believes is current.
    _alipayBtn->setSelected(true);
    _alipayIcon->setImage(ImagePyxColor::sdkImageNamed("vyk_pay_btnSelectedBg.png"));
    _wxIcon->setImage(ImagePyxColor::sdkImageNamed("vyk_pay_btnNormalBg.png"));

    auto pay = std::make_shared<host::Button>(host::Rect(kMargin, 428, w, 44));
    pay->setTitle("立即充值");
    pay->setTitleColor(host::Color::white());
    pay->titleLabel().setFont(host::Font::boldSystem(17));
    pay->setBackgroundColor(ColorXTExtention::colorWithHexString(kSelectedBorder));
    pay->layer().setCornerRadius(5);
    pay->setAccessibilityIdentifier("payBtn");
    pay->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxSuPtbVC>(weak.lock()))
            page->doPay();
    });
    _payBtn = pay.get();
    root->addSubview(pay);
}

void PyxSuPtbVC::viewDidLoad() {
    host::ViewController::viewDidLoad();
    _initUI();
}

// Gives null before loadView has built the price view, and also for a tag that matches no button
// in it, so callers have to check the result.
host::Button* PyxSuPtbVC::presetButton(int tag) const {
    return _priceView ? dynamic_cast<host::Button*>(_priceView->viewWithTag(tag)) : nullptr;
}

// Puts the page in its starting state: the first preset highlighted, the first payment way current
// and the opener's balance on show. It needs the views from loadView, because it writes to the
// labels without checking them.
void PyxSuPtbVC::_initUI() {
    setTitle("平台币充值");
    for (int tag = kFirstTag; tag < kFirstTag + 6; ++tag)
        if (host::Button* button = presetButton(tag))
            button->layer().setBorderColor(
                tag == kFirstTag ? ColorXTExtention::colorWithHexString(kSelectedBorder) : kIdleBorder);
    ImageViewPyxExtension::setGameIconWithUrlStr(_iconView, replyText(dataDic["avatar"]), "pyx_noPic.png");
    _nameL->setText(ShareVale::sharedInstance().userName().value_or(""));
    _ptbL->setText(replyText(dataDic["money"]));
    _nowBtn = _alipayBtn;
    // Must match the first entry of _pricesArr, as the button with kFirstTag becomes the selected
    // preset just below.
    _money = "10";
    _priceBtn = presetButton(kFirstTag);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // Queued, so the request starts after viewDidLoad has returned. The weak pointer lets a page
    // that is gone by then skip it.
    host::MainQueue::main().async([weak] {
        if (auto page = std::static_pointer_cast<PyxSuPtbVC>(weak.lock()))
            page->refreshBalance();
    });
}

void PyxSuPtbVC::viewWillLayoutSubviews() {
    host::ViewController::viewWillLayoutSubviews();
    // Layout can run many times; the flag applies the shadows on the first pass only.
    if (_isLayout)
        return;
    _isLayout = true;
    for (const auto& card : {_moneyView, _aliView, _wxView})
        ViewExtension::setShadowWithCornerRadius(*card, 5, 5, {0, 0});
}

void PyxSuPtbVC::endEditing() {
    host::TextEditor::endEditing(view());
}

// Picks a preset and drops any typed amount, so that the two sources never compete. The field is
// left and emptied first, even if the tapped preset turns out to be the current one.
void PyxSuPtbVC::doSelectedPriceBtn(host::Button& button) {
    if (_priceF->isEditing())
        _priceF->resignFirstResponder();
    if (!_priceF->text().empty())
        _priceF->setText("");
    // Needed for more than speed: the code below paints the new button as selected and then the
    // old one as idle, so with the same button the highlight would be lost.
    if (&button == _priceBtn)
        return;
    button.layer().setBorderColor(ColorXTExtention::colorWithHexString(kSelectedBorder));
    if (_priceBtn)
        _priceBtn->layer().setBorderColor(kIdleBorder);
    _priceBtn = &button;
    const int index = button.tag() - kFirstTag;
    if (index >= 0 && index < 6)
        _money = _pricesArr[index];
}

// Typing takes over from the presets. Clearing _priceBtn makes doPay read the field, and it also
// lets a tap on the same preset select it again. _money keeps its former value until a preset is
// tapped or doPay runs.
void PyxSuPtbVC::didBeginEditing(host::TextEditor&) {
    if (_priceBtn)
        _priceBtn->layer().setBorderColor(kIdleBorder);
    _priceBtn = nullptr;
}

bool PyxSuPtbVC::shouldReturn(host::TextEditor& editor) {
    editor.resignFirstResponder();
    return true;
}

void PyxSuPtbVC::payTypeBtnClick(host::Button& button) {
    // A second tap on the current way must stop here; otherwise the button would be selected and
    // at once deselected by the lines below.
    if (&button == _nowBtn)
        return;
    button.setSelected(true);
    if (_nowBtn)
        _nowBtn->setSelected(false);
    const bool alipay = &button == _alipayBtn;
    _alipayIcon->setImage(
        ImagePyxColor::sdkImageNamed(alipay ? "vyk_pay_btnSelectedBg.png" : "vyk_pay_btnNormalBg.png"));
    _wxIcon->setImage(
        ImagePyxColor::sdkImageNamed(alipay ? "vyk_pay_btnNormalBg.png" : "vyk_pay_btnSelectedBg.png"));
    _nowBtn = &button;
}

// Settles the amount, then asks the server for an order in the chosen way. A preset wins when one
// is selected; otherwise the typed text must pass typedAmount, and a bad or empty one ends with a
// message before the overlay appears or a request is sent.
void PyxSuPtbVC::doPay() {
    endEditing();
    if (_priceBtn) {
        const int index = _priceBtn->tag() - kFirstTag;
        if (index >= 0 && index < 6)
            _money = _pricesArr[index];
    } else {
        const std::optional<std::string> amount = typedAmount(_priceF->text());
        if (!amount) {
            DovMessage::showMessage(std::string(kBadAmount), &view());
            return;
        }
        _money = *amount;
    }
    // From here each reply path must hide the overlay again: the shared failure handler and both
    // success handlers do so while the page still exists.
    ProgressOverlay::showHUDAddedTo(view(), true);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // Shared by both payment ways; it shows the message that came with the failure, as text.
    auto failed = [weak](const JsonValue& message) {
        if (auto page = std::static_pointer_cast<PyxSuPtbVC>(weak.lock())) {
            ProgressOverlay::hideHUDForView(page->view(), true);
            DovMessage::showMessage(replyText(message), &page->view());
        }
    };
    if (_nowBtn == _alipayBtn) {
        PyxPayAPI::doBuyPtbByAlipayWithMoney(
            _money,
            [weak](std::shared_ptr<AlipayInfo> info) {
                auto page = std::static_pointer_cast<PyxSuPtbVC>(weak.lock());
                if (!page)
                    return;
                // Hidden before the handover, since the provider's result arrives separately and
                // perhaps much later.
                ProgressOverlay::hideHUDForView(page->view(), true);
                PyxPayPlug& plug = PyxPayPlug::sharedInstance();
                // The plug is shared, and its doPay reads the way and the order at once, so both
                // are set before the call.
                plug.payWay = 0;
                plug.alipayInfo = info;
                // The callback stays in the plug until a result arrives or another payment
                // replaces it, so it holds the page weakly. The error is ignored here; the status
                // text alone is shown.
                plug.doPay([weak](unsigned, const std::string& status, const std::optional<PayError>&) {
                    auto shown = std::static_pointer_cast<PyxSuPtbVC>(weak.lock());
                    if (!shown)
                        return;
                    DovMessage::showMessage(status, &shown->view());
                    // Relies on the exact text that PyxPayPlug passes for a paid order. A
                    // cancelled or failed payment leaves the balance as it was.
                    if (status == "充值成功")
                        host::MainQueue::main().async([weak] {
                            if (auto again = std::static_pointer_cast<PyxSuPtbVC>(weak.lock()))
                                again->refreshBalance();
                        });
                });
            },
            failed);
        return;
    }
    PyxPayAPI::doBuyPtbByWxWithMoney(
        _money,
        [weak](std::shared_ptr<NotifyServer> record) {
            if (auto page = std::static_pointer_cast<PyxSuPtbVC>(weak.lock())) {
                ProgressOverlay::hideHUDForView(page->view(), true);
                page->openWeChatPage(replyText(record->url));
            }
        },
        failed);
}

// Pushes the web payment page and waits for it to report back. Without a navigation controller
// there is nowhere to push it, so the call does nothing.
void PyxSuPtbVC::openWeChatPage(const std::string& url) {
    host::NavigationController* nav = navigationController();
    if (!nav)
        return;
    auto web = std::make_shared<PyxWebPayVC>();
    web->url = url;
    web->isGFWXH5 = true;
    web->navigationItem().setTitle("微信支付");
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    web->webViewCallBack = [weak](PyxWebPayVC& returned) {
        auto page = std::static_pointer_cast<PyxSuPtbVC>(weak.lock());
        // The owner is looked up at the time of the callback, so a page that is gone or has left
        // its navigation controller gives null and nothing is popped. The check on the top page
        // stops a repeated callback from popping this page too.
        host::NavigationController* owner = page ? page->navigationController() : nullptr;
        // Back and a return to the foreground may both come while the page leaves.
        if (!owner || owner->topViewController() != &returned)
            return;
        owner->pop(true);
        // The callback does not say whether the payment went through, so the balance is fetched on
        // every accepted return.
        page->refreshBalance();
    };
    nav->push(web, true);
}

// Requests the balance and, on success, updates the label and tells the opener. It calls
// shared_from_this, so the page must be owned by a shared_ptr.
void PyxSuPtbVC::refreshBalance() {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    // Values missing from the store are left out of the request, not sent as empty text.
    if (auto app = store.appID())
        request.set("z", *app);
    if (auto user = store.userName())
        request.set("b", *user);
    // A strong pointer on purpose: the reply handler writes through the raw _ptbL, so the page has
    // to live until the reply has been handled.
    auto page = std::static_pointer_cast<PyxSuPtbVC>(shared_from_this());
    NetWorkManager::sharedInstance().PostCouponURL(
        kBalancePath, request,
        [page](const JsonValue& reply) {
            // Only a reply with "z" equal to 1 counts. Any other reply, like a network error,
            // silently leaves the old balance on show and does not call doRefreshBlock.
            if (reply["z"].intValue() != 1)
                return;
            const std::string balance = replyText(reply["b"]);
            page->_ptbL->setText(balance);
            if (page->doRefreshBlock)
                page->doRefreshBlock(balance);
        },
        [](const NetError&) {});
}

} // namespace sdk
