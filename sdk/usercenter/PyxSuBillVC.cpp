/*
 * Shows one currency's log and reloads it whenever the tab or the filter changes. currencyOf turns
 * the two flags into titles, paths and filter texts; the tabs then choose _url and _menuArr, and
 * the menu chooses _flag. request reads _flag afresh for each page, so these fields must be set
 * before a refresh is triggered. Replies become Row records through billRowsOf, and cellForRow
 * hands their dictionaries to the cells. The flags have to be set before the view loads, because
 * _initUI takes the first path and title from them and starts the first request.
 */
#include "sdk/usercenter/PyxSuBillVC.h"

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/DropDownMenu.h"
#include "sdk/kits/Money.h"
#include "sdk/kits/NetError.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/PyxSuBillCell.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"

namespace sdk {

namespace {

// One currency's names, paths and income filter.
struct Currency {
    const char* name;
    const char* title;
    const char* incomePath;
    const char* spendingPath;
    // Empty when the income log has no filter; the page then adds no menu.
    std::vector<std::string> incomeOptions;
};

// isPtb is tested first, so it wins if both flags are set. The entries are static, which keeps the
// returned reference valid after the call.
const Currency& currencyOf(bool isPtb, bool isStars) {
    static const Currency ptb{"平台币", "平台币明细", "Userexpand/getptblog", "Userexpand/payptblog", {}};
    static const Currency stars{
        "星币", "星币明细", "Sdkhome/getstarcoinlog", "Sdkhome/paystarcoinlog", {"后台发放", "金币兑换"}};
    static const Currency vouchers{"代金券",
                                   "代金券明细",
                                   "Sdkhome/getdjqlog",
                                   "Sdkhome/paydjqlog",
                                   {"后台代充", "金币兑换", "渠道代充"}};
    return isPtb ? ptb : isStars ? stars : vouchers;
}

// Only vouchers have a filter on the spending side, so these texts stand apart from Currency.
const std::vector<std::string>& voucherSpendingOptions() {
    static const std::vector<std::string> options{"游戏充值", "代理撤回"};
    return options;
}

// Heights inside the card: the tabs start at 38 and end at 38 + 46 = 84, which leaves 6 of the 90
// below them.
constexpr double kCardHeight = 90.0;
constexpr double kTabTop = 38.0;
constexpr double kTabHeight = 46.0;

// Each record is made as a Row; cellForRow relies on that when it casts the page's records back.
std::vector<std::shared_ptr<PagedRecord>> billRowsOf(const JsonValue& list) {
    std::vector<std::shared_ptr<PagedRecord>> rows;
    for (const JsonValue& entry : list.array())
        rows.push_back(std::make_shared<PyxSuBillVC::Row>(entry));
    return rows;
}

std::shared_ptr<host::Button> billTab(const std::string& title, const char* identifier) {
    auto tab = std::make_shared<host::Button>();
    tab->setTitle(title);
    tab->setTitleColor(ColorXTExtention::colorWithHexString("#959697"));
    tab->setTitleColor(ColorXTExtention::colorWithHexString("#4958A7"), host::kControlStateSelected);
    tab->titleLabel().setFont(host::Font::system(15, host::FontWeight::Medium));
    tab->setAccessibilityIdentifier(identifier);
    return tab;
}

} // namespace

// The order matters: _initUI writes to the label, tabs and card that buildScene creates.
void PyxSuBillVC::viewDidLoad() {
    PyxRefreshViewController::viewDidLoad();
    buildScene();
    _initUI();
}

void PyxSuBillVC::buildScene() {
    // The scene's card: the currency's name, the menu's place at its top left, the two tabs.
    _bgView = std::make_shared<host::View>(host::Rect(16, tableTop() + 10, 343, kCardHeight));
    _bgView->setBackgroundColor(host::Color::white());
    _bgView->layer().setCornerRadius(8);
    _bgView->setAccessibilityIdentifier("bgView");
    _showL = PayLayouts::label({213, 0, 115, 30}, "", 12, ColorXTExtention::colorWithHexString("#959697"),
                               "showL");
    _showL->setTextAlignment(host::TextAlign::Right);
    _oneBtn = billTab("收入", "oneBtn");
    _twoBtn = billTab("支出", "twoBtn");
    // Three high and level with the tabs' lower edge: 38 + 46 - 3 = 81. Later moves change only
    // the horizontal centre.
    _indicator = std::make_shared<host::View>(host::Rect(0, kTabTop + kTabHeight - 3, 30, 3));
    _indicator->setBackgroundColor(ColorXTExtention::colorWithHexString("#4958A7"));
    _indicator->layer().setCornerRadius(1.5);
    _indicator->setAccessibilityIdentifier("indicator");
    // The page owns the tabs and the tabs own these handlers, so a strong pointer here would keep
    // the page alive for good.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    for (const auto& tab : {_oneBtn, _twoBtn})
        tab->addTarget(host::kControlEventTouchUpInside, [weak](host::Control& sender) {
            if (auto page = std::static_pointer_cast<PyxSuBillVC>(weak.lock()))
                page->doTypeBtnClick(static_cast<host::Button&>(sender));
        });
    for (const auto& part : std::vector<std::shared_ptr<host::View>>{_showL, _oneBtn, _twoBtn, _indicator})
        _bgView->addSubview(part);
    view().addSubview(_bgView);
}

void PyxSuBillVC::_initUI() {
    UserCenterLayouts::registerAll();
    view().setBackgroundColor(host::Color::rgb(250, 250, 250));
    const Currency& currency = currencyOf(isPtb, isStars);
    _showL->setText(currency.name);
    navTitleL().setText(currency.title);
    navTitleL().sizeToFit();
    _menuArr = currency.incomeOptions;
    _url = currency.incomePath;
    // Set together with the selected state; layout and cellForRow read _nowBtn to tell which tab
    // is showing.
    _nowBtn = _oneBtn.get();
    _oneBtn->setSelected(true);
    // menu() builds the menu as a side effect, so it has to be called before _menu is added to the
    // card. Platform coins have no options, and their page never gets this far.
    if (!_menuArr.empty()) {
        menu().setTitle(_menuArr.front());
        _bgView->addSubview(_menu);
    }
    tableView().setBackgroundColor(host::Color::clear());
    tableView().registerNib(kCellNib, kCellNib);
    tableView().setRowHeight(PyxSuBillCell::kRowHeight);
    // Last, because the request needs _url and the table needs its cell registered before rows
    // arrive.
    tableViewDidTriggerHeaderRefresh();
}

// Built on first use. The title set here is a starting text; _initUI and doTypeBtnClick replace it
// with the first entry of _menuArr.
DropDownMenu& PyxSuBillVC::menu() {
    if (!_menu) {
        _menu = std::make_shared<DropDownMenu>(host::Rect(0, 0, 100, 30));
        _menu->setDataSource(this);
        _menu->setDelegate(this);
        _menu->setBackgroundColor(host::Color::clear());
        _menu->setTitle("后台代充");
        const host::Color darkGrey = host::Color::grey(1.0 / 3.0);
        _menu->titleLabel().setFont(host::Font::boldSystem(12));
        _menu->titleLabel().setTextColor(darkGrey);
        _menu->titleLabel().setTextAlignment(host::TextAlign::Left);
        _menu->setTitleEdgeInsets({0, 15, 0, 0});
        _menu->setRotateIcon(ImagePyxColor::sdkImageNamed("pyx_tab_autoArrow.png"));
        _menu->setRotateIconSize({15, 15});
        _menu->setOptionsFont(host::Font::system(12));
        _menu->setOptionsTextColor(darkGrey);
        _menu->setOptionsBackgroundColor(host::Color::white());
        _menu->setSeparatorColor(host::Color::rgb(240, 240, 240));
        _menu->setOptionsTextAlignment(host::TextAlign::Center);
        _menu->setOptionIconSize({1, 1});
        _menu->setAccessibilityIdentifier("menu");
    }
    return *_menu;
}

void PyxSuBillVC::viewDidLayoutSubviews() {
    PyxRefreshViewController::viewDidLayoutSubviews();
    const host::Rect bounds = view().bounds();
    _bgView->setFrame({16, tableTop() + 10, bounds.width - 32, kCardHeight});
    // The tabs share the card's width equally: a view 375 wide has a card of 343 and tabs of
    // 171.5.
    const double half = (bounds.width - 32) / 2;
    _oneBtn->setFrame({0, kTabTop, half, kTabHeight});
    _twoBtn->setFrame({half, kTabTop, half, kTabHeight});
    _showL->setFrame({bounds.width - 32 - 130, 0, 115, 30});
    // Read after the tabs got their new frames, so that the indicator ends up under the selected
    // tab after a change of width too.
    const host::Rect tab = _nowBtn->frame();
    _indicator->setCenter({tab.x + tab.width / 2, _indicator->center().y});
    // The table starts 5 below the card, which is tableTop() + 10 + 90 + 5, and takes the rest of
    // the height.
    const double top = _bgView->frame().y + kCardHeight + 5;
    tableView().setFrame({16, top, bounds.width - 32, bounds.height - top});
}

// Everything the next request depends on is switched first, and the reload comes last. Tapping the
// selected tab returns early and so sends no request.
void PyxSuBillVC::doTypeBtnClick(host::Button& sender) {
    if (&sender == _nowBtn)
        return;
    _nowBtn->setSelected(false);
    sender.setSelected(true);
    _nowBtn = &sender;
    const host::Rect tab = sender.frame();
    _indicator->setCenter({tab.x + tab.width / 2, _indicator->center().y});

    const Currency& currency = currencyOf(isPtb, isStars);
    const bool income = &sender == _oneBtn.get();
    _url = income ? currency.incomePath : currency.spendingPath;
    // Platform coins have no filter on either side, so the menu is left alone and unbuilt.
    if (!isPtb) {
        if (income) {
            _menuArr = currency.incomeOptions;
            menu().setHidden(false);
        } else if (isStars) {
            // The star-coin spending log has no filter; the income options stay for the way back.
            menu().setHidden(true);
        } else {
            _menuArr = voucherSpendingOptions();
            menu().setHidden(false);
        }
    }
    // The options may have changed, so an open list is closed and the title goes back to the first
    // one.
    if (!_menuArr.empty()) {
        menu().hideDropDown();
        menu().setTitle(_menuArr.front());
    }
    // The number didSelectOption gives to the first option, in step with the title just set.
    _flag = 1;
    tableViewDidTriggerHeaderRefresh();
}

std::size_t PyxSuBillVC::numberOfOptions(DropDownMenu&) {
    return _menuArr.size();
}

double PyxSuBillVC::heightForOption(DropDownMenu&, std::size_t) {
    return 30;
}

// An index past the current options gives an empty text instead of reading outside the list.
std::string PyxSuBillVC::titleForOption(DropDownMenu&, std::size_t index) {
    return index < _menuArr.size() ? _menuArr[index] : std::string();
}

// Options are numbered from 1 in the request: the third voucher income option has index 2 and is
// sent as "screen" 3.
void PyxSuBillVC::didSelectOption(DropDownMenu&, std::size_t index) {
    _flag = static_cast<std::int64_t>(index) + 1;
    tableViewDidTriggerHeaderRefresh();
}

// A user name or app id that is not set leaves its key out of the request.
JsonValue PyxSuBillVC::request(int page) const {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto name = store.userName())
        request.set("username", *name);
    if (auto app = store.appID())
        request.set("appid", *app);
    request.set("type", "ios");
    request.set("screen", _flag);
    request.set(kPageCode, page);
    return request;
}

void PyxSuBillVC::tableViewDidTriggerHeaderRefresh() {
    requestFirstPageUnderC(_url, request(1), billRowsOf);
}

// Uses the same _url and _flag as the tab and menu last set, so the following page comes from the
// same log and filter.
void PyxSuBillVC::tableViewDidTriggerFooterRefresh() {
    requestNextPage(_url, request(beginNextPage()), listsUnderC(billRowsOf));
}

std::size_t PyxSuBillVC::numberOfRows(host::TableView&) {
    return dataSource().size();
}

std::shared_ptr<host::TableViewCell> PyxSuBillVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxSuBillCell>(table.dequeueReusableCell(kCellNib));
    if (cell && row < dataSource().size()) {
        // The order is fixed: setIsGet formats the amount from the dictionary and digits given
        // just before. Platform coins use their own digits, the other two currencies the yuan's.
        cell->setDic(static_cast<Row&>(*dataSource()[row]).dic);
        cell->setDigits(isPtb ? Money::kCoins : Money::kYuanFixed);
        cell->setIsGet(_nowBtn == _oneBtn.get());
    }
    return cell;
}

} // namespace sdk
