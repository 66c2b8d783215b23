/*
 * Takes a game's order, shows its amounts and payment methods, sends it by the chosen method and
 * tells the game the outcome. The entry method fills PendingOrder::shared() and presents the page,
 * which copies it into _order for reporting, while display and charging read the shared amounts.
 * Web and app payments return unconfirmed and go through awaitConfirmation, which polls the server
 * behind a result panel; balance payments are settled by their own reply. The page's reports share
 * the _reported flag, so it sends the game at most one result.
 */
#include "sdk/pay/PyxNewPayVC.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/AlipayInfo.h"
#include "sdk/core/DiscountPayWay.h"
#include "sdk/core/NetWorkManager.h"
#include "sdk/core/NotifyServer.h"
#include "sdk/core/PtbPay.h"
#include "sdk/core/PyxPayAPI.h"
#include "sdk/core/URLEncode.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/DecimalNumber.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/kits/Money.h"
#include "sdk/kits/ProgressOverlay.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/pay/PyxCouponsModel.h"
#include "sdk/pay/PyxCouponsVC.h"
#include "sdk/pay/PyxPayPlug.h"
#include "sdk/pay/PyxWebPayVC.h"
#include "sdk/ui/DovWindowManager.h"
#include "sdk/ui/ViewExtension.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/PyxBaseNav.h"
#include "sdk/usercenter/DovHelperBtn.h"

#include "host/app/MainQueue.h"
#include "host/app/UrlOpener.h"
#include "host/device/Screen.h"
#include "host/device/SystemLog.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/NavigationController.h"
#include "host/ui/NavigationItem.h"
#include "host/ui/ScrollView.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

#include <cstdio>
#include <cstdlib>

namespace sdk {

namespace {

const host::Color kText = host::Color::rgb(51, 51, 51);
const host::Color kGrey = host::Color::rgb(153, 153, 153);
const host::Color kAccent = host::Color::rgb(255, 128, 0);
constexpr double kInfoLine = 36.0;
// Four lines of 36 points, 144 in all, one for each caption in loadView.
constexpr double kInfoHeight = 4 * kInfoLine;
constexpr double kTypeHeader = 34.0;
constexpr double kMethodWidth = 130.0;

// Weak, so that it does not keep a closed page alive; current() clears it once the page is no
// longer presented.
std::weak_ptr<PyxNewPayVC> openPage;

// A reply key that is there and not null.
bool given(const JsonValue& value) {
    return value.isPresent() && value.toJson() != "null";
}

// The pattern must hold exactly one conversion for a double. snprintf cuts the text at 63
// characters rather than overrun the buffer.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A landscape screen beside a home indicator: system 11 or later and a bottom safe-area
// inset of the key window.
bool wideWithHomeIndicator() {
    const host::Screen& screen = host::Screen::main();
    if (screen.boundsWidth() <= screen.boundsHeight())
        return false;
    if (std::atoi(screen.systemVersion().c_str()) < 11)
        return false;
    host::ViewKit* kit = host::ViewKit::current();
    host::Window* key = kit ? kit->keyWindow() : nullptr;
    return key && key->safeAreaBottomInset() > 0;
}

} // namespace

// One method: its row (hidden by a height of 0) and its button.
struct PyxNewPayVC::MethodRow {
    // The value rowForStyle compares with a pay style; set once when loadView builds the row.
    unsigned code;
    std::shared_ptr<host::View> view;
    // Points at a subview of view, which owns the button.
    host::Button* button = nullptr;
    std::unique_ptr<LayoutConstraint> height;
};

// The checks run in a fixed order: an open page, the amount, then a window to present on. Each
// refusal calls faild at once and presents nothing. The shared order is written only after the
// first check, so a second order cannot overwrite the one an open page is working on.
void PyxNewPayVC::loadToPayVCWithroleid(const PendingOrder::Text& roleId, const PendingOrder::Text& serviceId,
                                        const PendingOrder::Text& aliPayMoney,
                                        const PendingOrder::Text& cpExtend,
                                        const PendingOrder::Text& productName,
                                        const PendingOrder::Text& productDesc, PendingOrder::Success success,
                                        PendingOrder::Failure faild) {
    const std::string amount = aliPayMoney.value_or("");
    // The open page keeps its order; this one hears at once that it was not taken.
    if (current()) {
        host::SystemLog::write(("pay centre: already open, order of " + amount + " refused").c_str());
        if (faild)
            faild(kRefused, kFailureCode, amount);
        return;
    }
    PendingOrder& order = PendingOrder::shared();
    order.roleId = roleId;
    order.serverId = serviceId;
    order.money = aliPayMoney;
    // All three amounts start equal, as there is no coupon or discount yet: for "100" each of them
    // is "100" until initUI or chooseCoupon computes new ones.
    order.realMoney = aliPayMoney;
    order.couponMoney = aliPayMoney;
    order.cpExtend = cpExtend;
    order.productName = productName;
    order.productDesc = productDesc;
    order.success = success;
    order.failure = faild;
    // Cleared so that a coupon chosen for an earlier order cannot travel with this one.
    order.cid.reset();
    if (!isPayableAmount(aliPayMoney)) {
        DovMessage::showMessage(std::string(kBadAmount));
        if (faild)
            faild(kBadAmount, kFailureCode, amount);
        return;
    }
    host::ViewKit* kit = host::ViewKit::current();
    host::Window* key = kit ? kit->keyWindow() : nullptr;
    host::ViewController* root = key ? key->rootViewController() : nullptr;
    // Runs before the lookup below, which finds the page by its layout name.
    PayLayouts::registerAll();
    auto page = std::dynamic_pointer_cast<PyxNewPayVC>(
        host::LayoutRegistry::shared().instantiateController(kStoryboard, "PyxNewPayVC"));
    if (!root || !page) {
        host::SystemLog::write("pay centre: no window to show the page on");
        if (faild)
            faild(kRefused, kFailureCode, amount);
        return;
    }
    DovHelperBtn::hide();
    auto nav = std::make_shared<PyxBaseNav>(page);
    nav->setModalPresentationStyle(host::ModalPresentationStyle::FullScreen);
    openPage = page;
    root->present(nav, true);
}

// Gives the page only while its navigation controller is presented and otherwise forgets it. A
// closed page that a callback still keeps in memory therefore does not block the next order.
std::shared_ptr<PyxNewPayVC> PyxNewPayVC::current() {
    auto page = openPage.lock();
    // Up from its presentation until its navigation controller is off the screen.
    host::NavigationController* nav = page ? page->navigationController() : nullptr;
    if (nav && nav->presentingViewController())
        return page;
    openPage.reset();
    return nullptr;
}

// Leaves a page with a payment under way alone. Any other page closes through popAction, which
// also tells the game of the last failure or of the cancel.
void PyxNewPayVC::closeForRestart() {
    std::shared_ptr<PyxNewPayVC> page = current();
    if (!page || page->isPaymentUnderWay())
        return;
    // A page still on its way up cannot be closed yet: it closes once it is shown.
    host::NavigationController* nav = page->navigationController();
    if (nav && nav->isBeingPresented()) {
        // viewDidAppear sees this flag and calls the method again, which repeats the checks, as a
        // payment may have started in between.
        page->_closeWhenShown = true;
        return;
    }
    host::SystemLog::write("pay centre: closed by a soft restart before anything was paid");
    DovMessage::showMessage(std::string(kCancelled));
    page->popAction();
}

// Reads several signs in turn: a balance order without its answer, a result panel on screen,
// another page pushed on top of this one, and a disabled pay button. refuseAmounts disables that
// button too, without any payment, so _amountsRefused takes that case out.
bool PyxNewPayVC::isPaymentUnderWay() const {
    if (_balanceInFlight || (_coverView && _coverView->superview()))
        return true;
    host::NavigationController* nav = navigationController();
    if (nav && nav->viewControllers().size() > 1)
        return true;
    // The pay button stays off from an order's sending until its failure.
    return !_payBtn->isEnabled() && !_amountsRefused;
}

// Walks the text character by character, so signs, spaces and exponents are refused before
// DecimalNumber sees them. "6", "6.5" and "0.01" have the right form; ".5", "6.", "1.234", "-1"
// and "0.00" are refused.
bool PyxNewPayVC::isPayableAmount(const std::optional<std::string>& amount) {
    if (!amount || amount->empty())
        return false;
    const std::string& text = *amount;
    std::size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == 0)
        return false;
    if (i < text.size()) {
        if (text[i] != '.')
            return false;
        // For "12.50" the point is at 2 and the size is 5, which leaves 2 decimals.
        const std::size_t decimals = text.size() - i - 1;
        if (decimals < 1 || decimals > 2)
            return false;
        for (std::size_t j = i + 1; j < text.size(); ++j)
            if (text[j] < '0' || text[j] > '9')
                return false;
    }
    // Above 0, and within what the page computes exactly.
    return text.find_first_of("123456789") != std::string::npos && DecimalNumber::parse(text);
}

// Computes on exact decimals and rounds the result down to two places: "9.99" times "0.85" is
// 8.4915 and becomes 8.49. A text that does not parse, or an operation other than "-" and "*",
// gives no amount rather than 0, so a caller can tell a failure from a free order.
std::optional<std::string> PyxNewPayVC::calculateMoney(const std::string& money, const std::string& money1,
                                                       const std::string& way) {
    const std::optional<DecimalNumber> left = DecimalNumber::parse(money);
    const std::optional<DecimalNumber> right = DecimalNumber::parse(money1);
    if (!left || !right)
        return std::nullopt;
    std::optional<DecimalNumber> result;
    if (way == "-")
        result = left->minus(*right);
    else if (way == "*")
        result = left->times(*right);
    if (!result)
        return std::nullopt;
    return result->roundedDown(2).text();
}

// 6.01 yuan is 60.1 coins and shows as 61. An amount that does not parse shows as 0 coins.
std::string PyxNewPayVC::coinsText(const std::string& money) {
    const std::optional<DecimalNumber> amount = DecimalNumber::parse(money);
    return std::to_string(amount ? amount->ceilingOfTenfold() : 0) + "平台币";
}

// Creates every view up front, with a row for each method, because viewDidLoad and the server's
// reply write straight to the outlets and _rows. Methods the server does not list are later shrunk
// to a height of 0 by applyMethodList instead of being removed.
void PyxNewPayVC::loadView() {
    PyxBaseVC::loadView();
    host::View& root = view();
    root.setBackgroundColor(host::Color::rgb(245, 245, 245));
    _scrollView = std::make_shared<host::ScrollView>(root.bounds());
    _scrollView->setAccessibilityIdentifier("scrollView");
    root.addSubview(_scrollView);

    _infoView = std::make_shared<host::View>(host::Rect(15, 10, 300, kInfoHeight));
    _infoView->setBackgroundColor(host::Color::clear());
    _scrollView->addSubview(_infoView);
    const char* captions[] = {"商品名称：", "订单金额：", "实付金额：", "优惠券："};
    for (int i = 0; i < 4; ++i)
        _infoView->addSubview(PayLayouts::label({0, i * kInfoLine, 80, 30}, captions[i], 15, kGrey));
    auto name = PayLayouts::label({80, 0, 400, 30}, "", 15, kText, "productNameL");
    auto money = PayLayouts::label({80, kInfoLine, 200, 30}, "", 15, kGrey, "moneyL");
    auto real = PayLayouts::label({80, 2 * kInfoLine, 110, 30}, "", 17, kAccent, "realMoneyL");
    auto discount = PayLayouts::label({190, 2 * kInfoLine, 120, 30}, "", 14, kAccent, "discountL");
    auto coupons = std::make_shared<host::Button>(host::Rect(80, 3 * kInfoLine, 170, 30));
    coupons->setTitle("选择优惠券");
    coupons->setTitleColor(kAccent);
    coupons->titleLabel().setFont(host::Font::system(14));
    coupons->setBackgroundImage(ImagePyxColor::sdkImageNamed("vyk_pay_btnNormalBg"));
    coupons->setAccessibilityIdentifier("couponsBtn");
    // Copied into the handlers of the buttons below. The page owns those buttons, so a strong
    // pointer in a handler would be a cycle and the page would never be freed.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    coupons->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
            page->goToCoupons();
    });
    // These raw pointers stay valid through the info view, which receives the views in the loop
    // below.
    _productNameL = name.get();
    _moneyL = money.get();
    _realMoneyL = real.get();
    _discountL = discount.get();
    _couponsBtn = coupons.get();
    for (const auto& each : std::vector<std::shared_ptr<host::View>>{name, money, real, discount, coupons})
        _infoView->addSubview(each);

    _typeView = std::make_shared<host::View>(host::Rect(15, kInfoHeight + 30, 300, 400));
    _typeView->setBackgroundColor(host::Color::clear());
    _scrollView->addSubview(_typeView);
    _typeView->addSubview(PayLayouts::label({0, 0, 200, 30}, "支付方式", 16, kText));
    struct Method {
        unsigned code;
        const char* title;
        const char* button;
        void (PyxNewPayVC::*action)();
    };
    // The order here is the order on screen, since layout stacks _rows by index. A new entry also
    // needs a higher loop count below, room in _rows, and a code under 11, because applyMethodList
    // indexes its flags with the code.
    const Method methods[] = {
        {kWxH5, "微信H5支付", "wxIconBtn", &PyxNewPayVC::doWXPay},
        {kAlipayH5, "支付宝H5支付", "alipayIconBtn", &PyxNewPayVC::doAlipay},
        {kPtb, "平台币支付", "ptbIconBtn", &PyxNewPayVC::doPtbPay},
        {kDjq, "代金券支付", "djqIconBtn", &PyxNewPayVC::doDjqPay},
        {kGFAlipay, "支付宝APP支付", "GFAlipayIconBtn", &PyxNewPayVC::doGFAlipay},
        {kGFWx, "官方微信支付", "GFWxIconBtn", &PyxNewPayVC::doGFWxPay},
        {kStars, "星币支付", "xinIconBtn", &PyxNewPayVC::doStarsPay},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        const Method& m = methods[i];
        auto row = std::make_shared<MethodRow>();
        row->code = m.code;
        row->view = std::make_shared<host::View>(host::Rect(0, 0, 300, kRowHeight));
        // Keeps the 40-point button from showing outside a row that has been made lower than it.
        row->view->setClipsToBounds(true);
        auto button = std::make_shared<host::Button>(host::Rect(0, 5, kMethodWidth, 40));
        button->setTitle(m.title);
        button->setTitleColor(kText);
        button->setTitleColor(kAccent, host::kControlStateSelected);
        button->titleLabel().setFont(host::Font::system(14));
        button->setBackgroundImage(ImagePyxColor::sdkImageNamed("vyk_pay_btnNormalBg"));
        button->setBackgroundImage(ImagePyxColor::sdkImageNamed("vyk_pay_btnSelectedBg"),
                                   host::kControlStateSelected);
        button->setAccessibilityIdentifier(m.button);
        auto action = m.action;
        button->addTarget(host::kControlEventTouchUpInside, [weak, action](host::Control&) {
            if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
                ((*page).*action)();
        });
        row->button = button.get();
        row->view->addSubview(button);
        // Only coins, vouchers and star coins have a balance to show; for the other methods the
        // identifier stays null and no label is made.
        const char* balance = m.code == kPtb     ? "remainPtbL"
                              : m.code == kDjq   ? "remainDjqL"
                              : m.code == kStars ? "remainXinL"
                                                 : nullptr;
        if (balance) {
            // The conditional below picks the member that receives this label's pointer, which
            // readMethodAmounts later uses to fill in the balance.
            auto label = PayLayouts::label({kMethodWidth + 10, 5, 200, 40}, "", 14, kGrey, balance);
            (m.code == kPtb ? _remainPtbL : m.code == kDjq ? _remainDjqL : _remainXinL) = label.get();
            row->view->addSubview(label);
        }
        // Rows start at full height, so they all stay visible when the method list cannot be
        // loaded.
        row->height = std::make_unique<LayoutConstraint>(kRowHeight, viewPointer());
        _typeView->addSubview(row->view);
        _rows[i] = row;
    }
    auto pay = std::make_shared<host::Button>(host::Rect(0, 0, 300, 44));
    pay->setTitle("立即支付");
    pay->setTitleColor(host::Color::white());
    pay->titleLabel().setFont(host::Font::boldSystem(17));
    pay->setBackgroundColor(kAccent);
    pay->layer().setCornerRadius(5);
    pay->setAccessibilityIdentifier("payBtn");
    pay->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
            page->doPay();
    });
    _payBtn = pay.get();
    _typeView->addSubview(pay);
    _infoLeft = std::make_unique<LayoutConstraint>(15, viewPointer());
    _typeLeft = std::make_unique<LayoutConstraint>(15, viewPointer());
}

// Stacks the rows by their height constants, so a row at 0 takes no room and whatever follows
// moves up. With three rows of height h shown, the pay button starts at 34 + 3h + 15 inside the
// type view.
void PyxNewPayVC::viewDidLayoutSubviews() {
    PyxBaseVC::viewDidLayoutSubviews();
    const host::Rect bounds = view().bounds();
    _scrollView->setFrame(bounds);
    const double infoLeft = _infoLeft->constant();
    const double typeLeft = _typeLeft->constant();
    _infoView->setFrame({infoLeft, 10, bounds.width - 2 * infoLeft, kInfoHeight});
    double y = kTypeHeader;
    for (const auto& row : _rows) {
        const double height = row->height->constant();
        row->view->setFrame({0, y, bounds.width - 2 * typeLeft, height});
        row->view->setHidden(height <= 0);
        y += height;
    }
    _payBtn->setFrame({0, y + 15, std::min(bounds.width - 2 * typeLeft, 400.0), 44});
    const double typeTop = 10 + kInfoHeight + 16;
    _typeView->setFrame({typeLeft, typeTop, bounds.width - 2 * typeLeft, y + 15 + 44});
    // y + 15 + 44 is the bottom of the pay button within the type view; the last 20 leaves space
    // under it when scrolled to the end.
    _scrollView->setContentSize({bounds.width, typeTop + y + 15 + 44 + 20});
}

void PyxNewPayVC::viewDidAppear(bool animated) {
    PyxBaseVC::viewDidAppear(animated);
    if (_closeWhenShown) {
        // Cleared before the call, because closeForRestart may set it again.
        _closeWhenShown = false;
        closeForRestart();
    }
}

void PyxNewPayVC::viewDidLoad() {
    PyxBaseVC::viewDidLoad();
    const double margin = wideWithHomeIndicator() ? 30 : 15;
    _infoLeft->setConstant(margin);
    _typeLeft->setConstant(margin);
    SetBarTitleViewWithTitle("充值中心", ImagePyxColor::sdkImageNamed("vyk_pay_titleIcon"));
    // A factor of 1 means no discount until the server's reply gives one. _discountFactor is the
    // exact value that amounts are computed with; _discount is its float form, used for the label
    // and the order requests.
    _discount = 1.0f;
    _discountFactor = *DecimalNumber::parse("1");
    // The result goes to the order this page was opened for, even after it has closed.
    _order = PendingOrder::shared();
    // Puts the amounts on screen while the request runs; applyMethodList calls it again once the
    // discount is known.
    initUI();
    loadNewData();
}

// Shows the factor times ten, the usual Chinese way to state a discount: 0.85 reads 8.5折 and 1
// reads 10.0折.
std::string PyxNewPayVC::discountText() const {
    return format("（%.1f折）", double(_discount * 10.0f));
}

std::string PyxNewPayVC::yuanText(const std::optional<std::string>& amount) {
    return Money::showText(amount, Money::kYuan) + "元";
}

// Final for this page: nothing here sets _amountsRefused back to false, so amountsHold turns down
// every later attempt even if the button is enabled again.
void PyxNewPayVC::refuseAmounts(const std::string& what) {
    host::SystemLog::write(
        ("pay centre: " + what + " is not a figure in its range; nothing can be paid").c_str());
    _amountsRefused = true;
    _payBtn->setEnabled(false);
    DovMessage::showMessage(kBadAmount, &view());
}

void PyxNewPayVC::initUI() {
    PendingOrder& order = PendingOrder::shared();
    const std::string money = order.money.value_or("");
    _productNameL->setText(order.productName.value_or(""));
    // Starts from the original price each time, so calling this twice does not apply the discount
    // twice: 100 at 0.8 gives 80 on both calls.
    order.realMoney = calculateMoney(money, _discountFactor.text(), "*");
    _realMoneyL->setText(yuanText(order.realMoney));
    _discountL->setText(discountText());
    host::AttributedText struck(yuanText(order.money));
    struck.setStrikethrough(0, struck.length());
    _moneyL->setAttributedText(std::move(struck));
}

// Both answers take the progress overlay down. A refusal by the server shows its message and
// selects no method, while a network error falls back to the Alipay web method, so the player
// still has a way to pay.
void PyxNewPayVC::loadNewData() {
    ProgressOverlay::showHUDAddedTo(view(), true);
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    for (const auto& [key, value] :
         {std::make_pair("zz", store.userName()), std::make_pair("z", store.appID()),
          std::make_pair("b", store.gameID()), std::make_pair("bb", store.chanelid())})
        if (value)
            request.set(key, *value);
    request.set("os", "ios");
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kMethodsPath, request,
        [weak](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock());
            if (!page)
                return;
            ProgressOverlay::hideHUDForView(page->view(), true);
            if (reply["code"].intValue() == 1) {
                page->applyMethodList(reply);
                return;
            }
            if (std::optional<std::string> message = reply["msg"].textOrNumber())
                DovMessage::showMessage(*message, &page->view());
        },
        [weak](const NetError&) {
            auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock());
            if (!page)
                return;
            ProgressOverlay::hideHUDForView(page->view(), true);
            page->setPayStyle(kAlipayH5);
        });
}

// Works in two passes: every figure is read and checked first, and the labels and the discount
// change only when all of them hold. A bad third balance therefore cannot leave a mixture of old
// and new figures on the page. On false, refuseAmounts has already told the player.
bool PyxNewPayVC::readMethodAmounts(const JsonValue& reply) {
    // A balance left out reads 0; one given must be a figure of its currency at or above 0.
    struct Balance {
        const char* key;
        Money::Digits digits;
        host::Label* label;
        const char* pattern;
    };
    // Each pattern takes one %s, filled from shown at the same index, so the two arrays and the
    // loops over them must keep the same length.
    const Balance balances[] = {{"ttb", Money::kCoins, _remainPtbL, "（余额:%s平台币）"},
                                {"djq", Money::kYuanFixed, _remainDjqL, "（余额:%s元）"},
                                {"xingbi", Money::kYuanFixed, _remainXinL, "（余额:%s元）"}};
    std::string shown[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const JsonValue& value = reply[balances[i].key];
        std::optional<DecimalNumber> amount =
            given(value) ? Money::readHeld(value, balances[i].digits) : DecimalNumber::parse("0");
        if (!amount) {
            refuseAmounts(std::string("the balance \"") + balances[i].key + "\"");
            return false;
        }
        shown[i] = Money::show(*amount, balances[i].digits);
    }
    // A discount left out or 0 is none; any other must lie in (0, 1].
    const JsonValue& discount = reply["discount"];
    std::optional<DecimalNumber> factor = DecimalNumber::parse("1");
    if (given(discount)) {
        std::optional<DecimalNumber> read = Money::read(discount);
        Money::Range range;
        range.leastOpen = true;
        range.most = DecimalNumber::parse("1");
        // Zero is handled before the range test, whose lower end is open and would refuse it. So 0
        // becomes 1 and 0.85 stays as it is, while 1.2 or -0.5 leaves no number and the page is
        // refused.
        if (read && read->isZero())
            read = DecimalNumber::parse("1");
        else if (read && !range.holds(*read))
            read.reset();
        factor = read;
    }
    if (!factor) {
        refuseAmounts("the discount");
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        char text[96];
        std::snprintf(text, sizeof text, balances[i].pattern, shown[i].c_str());
        balances[i].label->setText(text);
    }
    _discountFactor = *factor;
    _discount = float(std::strtod(factor->text().c_str(), nullptr));
    return true;
}

// Folds the two variants of Alipay app payment, and likewise those of official WeChat payment,
// into one row each. _isAlipayTwo and _isWxpayTwo remember which request path the row stands for;
// when both variants are listed, the later entry decides.
void PyxNewPayVC::applyMethodList(const JsonValue& reply) {
    if (!readMethodAmounts(reply))
        return;
    const JsonValue::Array& data = reply["data"].array();
    // The server's first entry becomes the selected method. An empty list gives kNone, with every
    // row hidden and nothing for doPay to send.
    unsigned first = data.empty() ? kNone : unsigned(data.front()["z"].intValue());
    if (first == kGFAlipayTwo)
        first = kGFAlipay;
    else if (first == kGFWxTwo)
        first = kGFWx;
    _firstSelected = first;
    bool listed[11] = {};
    for (const JsonValue& method : data) {
        const int code = method["z"].intValue();
        if (code == kGFAlipay || code == kGFAlipayTwo) {
            listed[kGFAlipay] = true;
            _isAlipayTwo = code == kGFAlipayTwo;
        } else if (code == kGFWx || code == kGFWxTwo) {
            listed[kGFWx] = true;
            _isWxpayTwo = code == kGFWxTwo;
        } else if (code == kWxH5 || code == kAlipayH5 || code == kPtb || code == kDjq || code == kStars) {
            // The code was compared with the known ones before it is used as an index, so an
            // unknown code from the server cannot write outside the array.
            listed[code] = true;
        }
    }
    for (const auto& row : _rows)
        if (!listed[row->code])
            row->height->setConstant(0);
    // Has to follow the new discount and precede setPayStyle: it recomputes realMoney, which the
    // selection then shows in the unit of the chosen method.
    initUI();
    setPayStyle(_firstSelected);
}

// Null for a style without a row. Entries that are not built yet are skipped, so it also works
// before loadView has run.
PyxNewPayVC::MethodRow* PyxNewPayVC::rowForStyle(unsigned payStyle) const {
    for (const auto& row : _rows)
        if (row && row->code == payStyle)
            return row.get();
    return nullptr;
}

host::Button* PyxNewPayVC::buttonForStyle(unsigned payStyle) const {
    MethodRow* row = rowForStyle(payStyle);
    return row ? row->button : nullptr;
}

// The constraint still belongs to its row; the pointer lives no longer than that.
LayoutConstraint* PyxNewPayVC::rowHeightForStyle(unsigned payStyle) const {
    MethodRow* row = rowForStyle(payStyle);
    return row ? row->height.get() : nullptr;
}

// The style is stored even when no row has it, and doPay goes by the stored style, not by the
// highlighted button.
void PyxNewPayVC::setPayStyle(unsigned payStyle) {
    _payStyle = payStyle;
    if (host::Button* button = buttonForStyle(payStyle))
        setPayViewWithPayStyle(payStyle, button);
}

// Redraws the amount when a coupon changes it under an unchanged method. setPayViewWithPayStyle
// cannot do this, as it returns early for the button already selected.
void PyxNewPayVC::showRealMoney() {
    const PendingOrder& order = PendingOrder::shared();
    if (_payStyle == kPtb)
        _realMoneyL->setText(coinsText(order.realMoney.value_or("")));
    else if (_payStyle == kDjq || _payStyle == kStars)
        _realMoneyL->setText(yuanText(order.couponMoney));
    else
        _realMoneyL->setText(yuanText(order.realMoney));
}

void PyxNewPayVC::setPayViewWithPayStyle(unsigned payStyle, host::Button* currentBtn) {
    // Without the second test, tapping the selected button again would select it and then, further
    // down, deselect it as the previous one.
    if (!currentBtn || currentBtn == _selectedIconBtn)
        return;
    const PendingOrder& order = PendingOrder::shared();
    // For a price of 100 at a discount of 0.85 and no coupon, this shows 850 coins here, 100 yuan
    // for vouchers and star coins, and 85 yuan for the other methods.
    if (payStyle == kPtb) {
        _realMoneyL->setText(coinsText(order.realMoney.value_or("")));
        _discountL->setText(discountText());
    } else if (payStyle == kDjq || payStyle == kStars) {
        // No discount on vouchers and star coins.
        _realMoneyL->setText(yuanText(order.couponMoney));
        _discountL->setText("");
    } else {
        _realMoneyL->setText(yuanText(order.realMoney));
        _discountL->setText(discountText());
    }
    currentBtn->setSelected(true);
    if (_selectedIconBtn)
        _selectedIconBtn->setSelected(false);
    _selectedIconBtn = currentBtn;
}

void PyxNewPayVC::goToCoupons() {
    PayLayouts::registerAll();
    auto picker = std::dynamic_pointer_cast<PyxCouponsVC>(
        host::LayoutRegistry::shared().instantiateController(kStoryboard, "PyxCouponsVC"));
    if (!picker)
        return;
    // The original price rather than the amount left by an earlier coupon, so the picker judges a
    // coupon by the same figure that chooseCoupon starts from.
    picker->money = PendingOrder::shared().money;
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    picker->couponsBlock = [weak](const PyxCouponsModel& coupon) {
        if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
            page->chooseCoupon(coupon);
    };
    picker->setModalPresentationStyle(host::ModalPresentationStyle::Custom);
    picker->setModalTransitionStyle(host::ModalTransitionStyle::CrossDissolve);
    present(picker, true);
}

void PyxNewPayVC::chooseCoupon(const PyxCouponsModel& coupon) {
    PendingOrder& order = PendingOrder::shared();
    // Each choice starts again from the order amount: coupons do not add up. A coupon takes
    // off at most the price, so what is left lies between 0 and the price.
    const std::optional<DecimalNumber> reduction = coupon.reductionOf(order.money);
    const std::optional<std::string> afterCoupon =
        reduction ? calculateMoney(order.money.value_or(""), reduction->text(), "-") : std::nullopt;
    const std::optional<std::string> toPay =
        afterCoupon ? calculateMoney(*afterCoupon, _discountFactor.text(), "*") : std::nullopt;
    if (!toPay) {
        host::SystemLog::write(
            "pay centre: a coupon whose amounts are not figures within the price is not taken");
        DovMessage::showMessage(kBadAmount, &view());
        return;
    }
    order.cid = coupon.cid;
    _couponsBtn->setTitle("满" + Money::showText(coupon.pay_money, Money::kYuan) + "减" +
                          Money::show(*reduction, Money::kYuan));
    order.couponMoney = afterCoupon;
    order.realMoney = toPay;
    showRealMoney();
}

void PyxNewPayVC::popAction() {
    // Polling stops first; an answer still on its way then finds no timer and is dropped.
    pause();
    // leavePanel sets _closingWithResult because it reports after this method returns. Reporting a
    // cancel here would set _reported and so swallow the real result.
    const bool reportOnClose = !_reported && !_closingWithResult;
    hiddenLeftBtn();
    ProgressOverlay::hideHUDForView(view(), true);
    if (!ShareVale::sharedInstance().isHideSuspend)
        DovHelperBtn::show();
    // Only the shared order is emptied. The reports further down use _order, the page's own copy,
    // which keeps the price and the callbacks.
    PendingOrder& order = PendingOrder::shared();
    order.realMoney.reset();
    order.couponMoney.reset();
    order.cid.reset();
    PyxBaseVC::popAction();
    // Closed with a balance order in flight: its answer reports.
    if (reportOnClose && _balanceInFlight) {
        // Passes the duty to report on to answerBalanceOrder, which works from the order kept in
        // the sent record; setting _reported keeps this page silent from here on.
        _balanceInFlight->pageClosed = true;
        _reported = true;
        return;
    }
    // Closed with nothing reported: the failure the player saw last, or the cancel.
    if (reportOnClose) {
        if (_lastFailure)
            reportFailure(_lastFailure->first, _lastFailure->second);
        else
            reportFailure(kCancelled, kFailureCode);
    }
}

// Like the handlers after it, this only selects a method; nothing is sent before doPay.
void PyxNewPayVC::doWXPay() {
    host::SystemLog::write("微信H5");
    setPayStyle(kWxH5);
}

void PyxNewPayVC::doAlipay() {
    host::SystemLog::write("支付宝H5");
    setPayStyle(kAlipayH5);
}

void PyxNewPayVC::doPtbPay() {
    host::SystemLog::write("平台币");
    setPayStyle(kPtb);
}

void PyxNewPayVC::doDjqPay() {
    host::SystemLog::write("代金券支付");
    setPayStyle(kDjq);
}

void PyxNewPayVC::doGFAlipay() {
    host::SystemLog::write("支付宝APP");
    setPayStyle(kGFAlipay);
}

void PyxNewPayVC::doGFWxPay() {
    host::SystemLog::write("官方微信H5");
    setPayStyle(kGFWx);
}

void PyxNewPayVC::doStarsPay() {
    host::SystemLog::write("星币支付");
    setPayStyle(kStars);
}

namespace {

// A reply value as the text it stands for: a text as it is, a number in its plain form.
std::string replyText(const JsonValue& value) {
    return value.textOrNumber().value_or("");
}

// Ten coins a yuan, rounded up, of the exact decimal amount.
std::string coins(const PendingOrder::Text& money) {
    // doPay has already put both amounts through amountsHold, so the fallback to 0 is not reached
    // from an order being sent.
    const std::optional<DecimalNumber> amount = DecimalNumber::parse(money.value_or(""));
    return std::to_string(amount ? amount->ceilingOfTenfold() : 0);
}

} // namespace

bool PyxNewPayVC::amountsHold() const {
    // What is charged lies between 0 and the price, whatever happened to the figures.
    const PendingOrder& order = PendingOrder::shared();
    if (_amountsRefused || !isPayableAmount(order.money))
        return false;
    // The dereferences rely on isPayableAmount above, which returns true only for a price that is
    // present and parses.
    const Money::Range range = Money::upTo(*DecimalNumber::parse(*order.money));
    return Money::readWithin(order.realMoney, range) && Money::readWithin(order.couponMoney, range);
}

void PyxNewPayVC::doPay() {
    // Every method passes this check just before sending, whatever the page displayed. Both
    // computed amounts must lie within the price, even though a method charges only one of them.
    if (_payStyle != kNone && !amountsHold()) {
        host::SystemLog::write("pay centre: the amounts are not within the price; no order is sent");
        DovMessage::showMessage(kBadAmount, &view());
        return;
    }
    switch (_payStyle) {
    case kWxH5:
        goToPayWithType("wx", "微信支付");
        break;
    case kAlipayH5:
        goToPayWithType("zfb", "支付宝支付");
        break;
    case kPtb:
        goToPtbPay();
        break;
    case kDjq:
        goToDjqPay();
        break;
    case kGFAlipay:
        goToAlipayAppPay();
        break;
    case kGFWx:
        goToGFWxPay();
        break;
    case kStars:
        goToXinPay();
        break;
    default:
        break;
    }
}

// type goes into the order request, while title is used only for the web page's navigation bar.
void PyxNewPayVC::goToPayWithType(const std::string& type, const std::string& title) {
    // Turned off before the request leaves, so a second tap cannot send a second order.
    // isPaymentUnderWay also reads this state, which keeps a restart from closing the page
    // meanwhile.
    _payBtn->setEnabled(false);
    const PendingOrder& order = PendingOrder::shared();
    // The same number goes into the order and, through the success handler, into the later
    // confirmation query; asking for a new one there would query another order.
    const std::string number = URLEncode::getOrderNumber();
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    PyxPayAPI::doH5PayWithMoney(
        order.money, order.realMoney, order.cid, number, format("%.2f", double(_discount)), type,
        order.roleId, order.serverId, order.productName, order.productDesc, order.cpExtend,
        [weak, title, number](std::shared_ptr<NotifyServer> record) {
            if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
                page->openWebPay(replyText(record->url), false, title, number);
        },
        [weak](const JsonValue& message) {
            if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
                page->orderFailed(message, false);
        });
}

// _isWxpayTwo, set from the method list, picks the request path. The reply's address opens in the
// web page marked as official, and a failure turns the pay button on again.
void PyxNewPayVC::goToGFWxPay() {
    _payBtn->setEnabled(false);
    const PendingOrder& order = PendingOrder::shared();
    const std::string number = URLEncode::getOrderNumber();
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    PyxPayAPI::doWxPayWithMoney(
        order.money, order.realMoney, order.cid, number, format("%.2f", double(_discount)), order.roleId,
        order.serverId, order.productName, order.productDesc, order.cpExtend,
        _isWxpayTwo ? PyxPayAPI::kWeChatAltPath : PyxPayAPI::kWeChatPath,
        [weak, number](std::shared_ptr<NotifyServer> record) {
            if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
                page->openWebPay(replyText(record->url), true, "微信支付", number);
        },
        [weak](const JsonValue& message) {
            if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
                page->orderFailed(message, true);
        });
}

// The reply carries data for the Alipay app instead of a web address, so success leads to
// startAppPay. _isAlipayTwo picks the request path.
void PyxNewPayVC::goToAlipayAppPay() {
    _payBtn->setEnabled(false);
    const PendingOrder& order = PendingOrder::shared();
    const std::string number = URLEncode::getOrderNumber();
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    PyxPayAPI::doAlipayAppPayWithMoney(
        order.money, order.realMoney, order.cid, number, format("%.2f", double(_discount)), order.roleId,
        order.serverId, order.productName, order.productDesc, order.cpExtend,
        _isAlipayTwo ? PyxPayAPI::kAlipayAppAltPath : PyxPayAPI::kAlipayAppPath,
        [weak, number](std::shared_ptr<AlipayInfo> info) {
            if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
                page->startAppPay(info, number);
        },
        [weak](const JsonValue& message) {
            if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
                page->orderFailed(message, true);
        });
}

void PyxNewPayVC::goToPtbPay() {
    _payBtn->setEnabled(false);
    const PendingOrder& order = PendingOrder::shared();
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // Both handlers hold this record strongly and the page only weakly, so it outlives a closed
    // page. It carries its own order with the game's callbacks, which lets a late answer still
    // reach the game.
    auto sent = std::make_shared<BalanceOrder>();
    sent->order = _order;
    _balanceInFlight = sent;
    // Both amounts go out in coins: a price of 100 yuan with 85 to pay is sent as "1000" and
    // "850".
    PyxPayAPI::doPtbPayWithMoney(
        coins(order.money), coins(order.realMoney), order.cid, URLEncode::getOrderNumber(),
        format("%.2f", double(_discount)), order.roleId, order.serverId, order.productName, order.productDesc,
        order.cpExtend,
        [weak, sent](std::shared_ptr<PtbPay> record) {
            answerBalanceOrder(weak, sent, true, replyText(record->mesage), std::string());
        },
        [weak, sent](const JsonValue& message, const JsonValue& code) {
            answerBalanceOrder(weak, sent, false, replyText(message), replyText(code));
        });
}

void PyxNewPayVC::goToDjqPay() {
    payWithBalance(false);
}

void PyxNewPayVC::goToXinPay() {
    payWithBalance(true);
}

// Serves vouchers and star coins, which differ only in the request made at the end. Both are
// charged couponMoney, the amount without the discount, which is also what the page shows for
// them.
void PyxNewPayVC::payWithBalance(bool stars) {
    _payBtn->setEnabled(false);
    const PendingOrder& order = PendingOrder::shared();
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    auto sent = std::make_shared<BalanceOrder>();
    sent->order = _order;
    _balanceInFlight = sent;
    auto paid = [weak, sent](std::shared_ptr<DiscountPayWay> record) {
        answerBalanceOrder(weak, sent, true, replyText(record->mesage), std::string());
    };
    auto refused = [weak, sent](const JsonValue& message, const JsonValue& code) {
        answerBalanceOrder(weak, sent, false, replyText(message), replyText(code));
    };
    if (stars)
        PyxPayAPI::doStarsPayWithMoney(order.money, order.couponMoney, order.cid, order.roleId,
                                       order.serverId, order.productName, order.productDesc, order.cpExtend,
                                       paid, refused);
    else
        PyxPayAPI::doDjqPayWithMoney(order.money, order.couponMoney, order.cid, order.roleId, order.serverId,
                                     order.productName, order.productDesc, order.cpExtend, paid, refused);
}

void PyxNewPayVC::orderFailed(const JsonValue& message, bool enablePay) {
    if (enablePay)
        _payBtn->setEnabled(true);
    // This one message counts as success: the order ends in the paid panel, and no failure is kept
    // for the close.
    if (message.isText() && message.text() == PyxPayAPI::kNothingToPay) {
        payWithFree();
        return;
    }
    DovMessage::showMessage(replyText(message), &view());
    // The player sees the server's message, while the game would get this fixed one, and only if
    // the page closes without another result.
    keepFailure(kNotNotified, kNotNotifiedCode);
}

void PyxNewPayVC::openWebPay(const std::string& url, bool official, const std::string& title,
                             const std::string& number) {
    host::NavigationController* nav = navigationController();
    if (!nav)
        return;
    auto web = std::make_shared<PyxWebPayVC>();
    web->url = url;
    web->isGFWXH5 = official;
    web->navigationItem().setTitle(title);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // The number travels with the callback because webPayReturned needs it to ask the server about
    // this order.
    web->webViewCallBack = [weak, number](PyxWebPayVC& returned) {
        if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
            page->webPayReturned(returned, number);
    };
    nav->push(web, true);
}

// Coming back from the web page proves nothing about the payment, so the server is asked; kPaid is
// only the status to use if it confirms.
void PyxNewPayVC::webPayReturned(PyxWebPayVC& returned, const std::string& number) {
    host::NavigationController* nav = navigationController();
    // A second return (back, then the foreground) while the page is on its way out.
    if (!nav || nav->topViewController() != &returned)
        return;
    _payBtn->setEnabled(true);
    nav->pop(true);
    awaitConfirmation(number, kPaid);
}

void PyxNewPayVC::startAppPay(const std::shared_ptr<AlipayInfo>& info, const std::string& number) {
    PyxPayPlug& plug = PyxPayPlug::sharedInstance();
    // The plug is one instance for the whole process, so its order data and payWay are set afresh
    // before each doPay.
    plug.alipayInfo = info;
    plug.payWay = 0;
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    plug.doPay([weak, number](unsigned, const std::string& status, const std::optional<PayError>& error) {
        auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock());
        if (!page)
            return;
        // A paid result can come from any application's return URL: the server confirms it.
        if (!error) {
            page->awaitConfirmation(number, status);
            return;
        }
        // Converts the plug's error into the panel's own type. That an error is present at all is
        // what makes leavePanel report a failure.
        page->showResult(PyxPayNoticeView::Error{error->domain, int(error->code), error->userInfo}, status,
                         status);
    });
}

// The panel starts out with the unpaid error, so leaving it before any confirmation does not count
// as paid; showPaid replaces it once a poll says yes.
void PyxNewPayVC::awaitConfirmation(const std::string& number, const std::string& paidStatus) {
    _pollOrder = number;
    _paidStatus = paidStatus;
    // Without a panel the poll still runs: a confirmed payment goes back to the game, and
    // otherwise the page's own close ends the order.
    showNotice(PyxPayNoticeView::Error{kUnpaid, 1, {}}, kUnpaid, kPending);
    // Must follow showNotice, which clears this flag. Set earlier, it would be lost and
    // loadTimer's handler would ignore a confirmed payment.
    _awaitingConfirmation = true;
    loadTimer();
}

void PyxNewPayVC::payWithFree() {
    showPaid(kPaid);
}

// Passing no error is what marks the result as a success for leavePanel.
void PyxNewPayVC::showPaid(const std::string& status) {
    showResult(std::nullopt, status, status);
}

// Created once and then kept, so its superview tells showNotice and isPaymentUnderWay whether it
// is on screen.
host::View& PyxNewPayVC::coverView() {
    if (!_coverView) {
        _coverView = std::make_shared<host::View>(view().frame());
        _coverView->setBackgroundColor(host::Color::rgb(0, 0, 0, 0.2));
        _coverView->setAccessibilityIdentifier("coverView");
    }
    return *_coverView;
}

// Built on first use and reused for later results. If the nib gives no panel or no status label,
// the member is emptied again, so the caller gets null now and the next call makes a new attempt.
PyxPayNoticeView* PyxNewPayVC::noticeView() {
    if (!_noticeView) {
        PayLayouts::registerAll();
        _noticeView =
            std::dynamic_pointer_cast<PyxPayNoticeView>(ViewExtension::ViewFromXib("PyxPayNoticeView"));
        if (!_noticeView || !_noticeView->statusL()) {
            host::SystemLog::write("pay centre: no result panel from its nib");
            _noticeView.reset();
            return nullptr;
        }
        const host::Rect bounds = view().bounds();
        _noticeView->setCenter({bounds.width / 2, bounds.height / 2});
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        // Both ways off the panel hand over the same result; only the second one also opens the
        // box address.
        _noticeView->goToGameBlock = [weak](const auto& payError, const auto& payStatus) {
            if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
                page->leavePanel(payError, payStatus, false);
        };
        _noticeView->goToApplyBlock = [weak](const auto& payError, const auto& payStatus) {
            if (auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock()))
                page->leavePanel(payError, payStatus, true);
        };
    }
    return _noticeView.get();
}

// Returns false when there is no panel, and showResult then goes straight to leavePanel, so the
// game still gets its result.
bool PyxNewPayVC::showNotice(const std::optional<PyxPayNoticeView::Error>& error, const std::string& status,
                             const std::string& text) {
    PyxPayNoticeView* panel = noticeView();
    // Any new notice ends the waiting state; awaitConfirmation switches it on again for its own
    // panel.
    _awaitingConfirmation = false;
    if (!panel)
        return false;
    panel->payError = error;
    panel->payStatus = status;
    panel->statusL()->setText(text);
    host::View& cover = coverView();
    if (panel->superview() != &cover)
        cover.addSubview(_noticeView);
    // The cover goes on the top window and not into this page's view, so closing the page does not
    // take it away and leavePanel removes it explicitly.
    if (host::Window* top = DovWindowManager::topWindow())
        if (cover.superview() != top)
            top->addSubview(_coverView);
    return true;
}

void PyxNewPayVC::showResult(const std::optional<PyxPayNoticeView::Error>& error, const std::string& status,
                             const std::string& text) {
    if (!showNotice(error, status, text))
        leavePanel(error, status, false);
}

void PyxNewPayVC::leavePanel(const std::optional<PyxPayNoticeView::Error>& payError,
                             const std::optional<std::string>& payStatus, bool toBox) {
    // Keeps the page alive through popAction and, captured by the last query, until the server's
    // answer has been reported.
    auto self = std::static_pointer_cast<PyxNewPayVC>(shared_from_this());
    if (_coverView)
        _coverView->removeFromSuperview();
    const std::string status = payStatus.value_or("");
    // True when the player leaves while the confirmation is still open. The panel's error then
    // means only that no confirmation has come yet, so one more query decides.
    const bool lastPoll = _awaitingConfirmation && payError;
    const std::string number = _pollOrder;
    _closingWithResult = true;
    popAction();
    if (lastPoll) {
        // The payment may have gone through since the last poll: the server's word decides.
        queryPayResult(number, [self, status](bool paid) {
            if (paid)
                self->reportSuccess(self->_paidStatus);
            else
                self->reportFailure(status, kFailureCode);
        });
    } else if (payError) {
        reportFailure(status, kFailureCode);
    } else {
        reportSuccess(status);
    }
    if (toBox) {
        const std::string box = ShareVale::sharedInstance().iosWapBoxUrl.value_or("");
        // By now the result has been reported or its last query sent, so a box address that cannot
        // be opened is only logged.
        if (host::UrlOpener::isOpenable(box))
            host::UrlOpener::shared().open(box);
        else
            host::SystemLog::write("pay centre: the box address is not a web address");
    }
}

// Answers true only when the reply's "z" reads "1", as text or as a number. Any other reply and a
// network error both answer false, so false means not confirmed rather than not paid.
void PyxNewPayVC::queryPayResult(const std::string& number, std::function<void(bool paid)> answered) {
    JsonValue request{JsonValue::Object()};
    if (auto user = ShareVale::sharedInstance().userName())
        request.set("z", *user);
    request.set("x", number);
    NetWorkManager::sharedInstance().POST(
        AccountServer::baseURL() + kResultPath, request,
        [answered](const JsonValue& reply) {
            answered(reply["z"].isPresent() && replyText(reply["z"]) == "1");
        },
        [answered](const NetError& error) {
            host::SystemLog::write(("error = " + error.description).c_str());
            answered(false);
        });
}

void PyxNewPayVC::loadTimer() {
    // Drops an earlier timer, so the page has at most one poll running.
    pause();
    host::MainQueue& queue = host::MainQueue::main();
    std::shared_ptr<host::TimerSource> source = queue.makeTimerSource();
    _timer = source;
    // Shared so that the count lasts from one firing to the next. The test is for below 0: a count
    // of 3 sends queries at 3, 2, 1 and 0, and the firing after that stops the timer.
    auto remaining = std::make_shared<int>(kPollCount);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // The source holds the handler, so the handler refers back to it weakly; a strong pointer
    // would keep both alive.
    std::weak_ptr<host::TimerSource> weakSource = source;
    const std::string number = _pollOrder;
    // Starting from now sends the first query at once instead of after a full interval.
    source->setTimer(queue.now(), kPollInterval, 0.0);
    source->setHandler([weak, weakSource, remaining, number] {
        auto page = std::static_pointer_cast<PyxNewPayVC>(weak.lock());
        // A source that is no longer the page's timer cancels itself. This covers a page that is
        // gone and a newer loadTimer that has taken over.
        if (!page || page->_timer != weakSource.lock()) {
            if (auto stale = weakSource.lock())
                stale->cancel();
            return;
        }
        if (*remaining < 0) {
            page->pause();
            return;
        }
        page->queryPayResult(number, [weak, weakSource, number](bool paid) {
            auto answered = std::static_pointer_cast<PyxNewPayVC>(weak.lock());
            // Only this poll's order, while it still runs and the panel still waits.
            if (!paid || !answered || !answered->_timer || answered->_timer != weakSource.lock() ||
                answered->_pollOrder != number || !answered->_awaitingConfirmation)
                return;
            // Stopped before the panel changes, so a second positive answer finds no timer and
            // cannot show the result again.
            answered->pause();
            answered->showPaid(answered->_paidStatus);
        });
        --*remaining;
    });
    source->resume();
}

// Cancels the timer for good instead of suspending it: to go on, loadTimer has to start a new one
// with a full count. Calling it with no timer running does nothing.
void PyxNewPayVC::pause() {
    if (_timer) {
        _timer->cancel();
        _timer.reset();
    }
}

// pageClosed decides the route, not the weak pointer, because a closed page may still be in
// memory. After a close the game is answered straight from the sent record; otherwise the page
// handles the answer.
void PyxNewPayVC::answerBalanceOrder(const std::weak_ptr<host::ViewController>& page,
                                     const std::shared_ptr<BalanceOrder>& sent, bool paid,
                                     const std::string& message, const std::string& code) {
    if (sent->pageClosed) {
        const std::string money = sent->order.money.value_or("");
        if (paid && sent->order.success)
            sent->order.success(message, money);
        else if (!paid && sent->order.failure)
            sent->order.failure(message, code, money);
        return;
    }
    if (auto open = std::static_pointer_cast<PyxNewPayVC>(page.lock()))
        open->balanceAnswered(sent, paid, message, code);
}

void PyxNewPayVC::balanceAnswered(const std::shared_ptr<BalanceOrder>& sent, bool paid,
                                  const std::string& message, const std::string& code) {
    // Cleared before popAction below, which would otherwise take the order for one still waiting;
    // the comparison leaves a newer order's record alone.
    if (_balanceInFlight == sent)
        _balanceInFlight.reset();
    if (paid) {
        // Reported before closing, so popAction finds _reported set and adds no cancel.
        reportSuccess(message);
        popAction();
        return;
    }
    DovMessage::showMessage(message, &view());
    // A refusal leaves the page open with the button on again, so the player can retry or choose
    // another method.
    _payBtn->setEnabled(true);
    keepFailure(message, code);
}

// Keeps just the latest failure, each new one replacing the last. popAction reports it if the page
// closes with nothing else reported.
void PyxNewPayVC::keepFailure(const std::string& message, const std::string& code) {
    _lastFailure = std::make_pair(message, code);
}

// The first report wins. The flag is set before the callback runs, so a callback that leads back
// here cannot report again. The game gets the original price, not the amount after coupon and
// discount.
void PyxNewPayVC::reportSuccess(const std::string& message) {
    if (_reported)
        return;
    _reported = true;
    if (_order.success)
        _order.success(message, _order.money.value_or(""));
}

// Shares the flag with reportSuccess, so a failure that comes after a success is dropped, and the
// other way round.
void PyxNewPayVC::reportFailure(const std::string& message, const std::string& code) {
    if (_reported)
        return;
    _reported = true;
    if (_order.failure)
        _order.failure(message, code, _order.money.value_or(""));
}

} // namespace sdk
