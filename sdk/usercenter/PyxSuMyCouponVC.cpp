/*
 * Shows the player's own coupons in a paged table under two segments. The chosen status is shared
 * state: it goes into every list request and also picks the background of each card. Switching
 * segment changes that status and loads the first page again, while scrolling on asks the base
 * class for the next page. Replies are turned into coupon models by one helper, which is what lets
 * the table treat its base-class records as coupons.
 */
#include "sdk/usercenter/PyxSuMyCouponVC.h"

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/NetError.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/usercenter/PyxSuCouponModel.h"
#include "sdk/usercenter/PyxSuMyCouponCell.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"

namespace sdk {

namespace {

// Keeps the server's order and makes one model per entry; an empty array gives an empty list.
std::vector<std::shared_ptr<PagedRecord>> ownCouponsOf(const JsonValue& list) {
    std::vector<std::shared_ptr<PagedRecord>> coupons;
    for (const JsonValue& record : list.array())
        coupons.push_back(std::make_shared<PyxSuCouponModel>(record));
    return coupons;
}

} // namespace

void PyxSuMyCouponVC::viewDidLoad() {
    PyxRefreshViewController::viewDidLoad();
    _initUI();
}

void PyxSuMyCouponVC::_initUI() {
    UserCenterLayouts::registerAll();
    navTitleL().setText("我的抵扣券");
    navTitleL().sizeToFit();
    _status = "1";
    // This call builds the bar, so it has to come before _topView is read for the table's top edge
    // below.
    view().addSubview(topView().shared_from_this());
    tableView().setBackgroundColor(host::Color::rgb(245, 245, 245));
    const double top = _topView->frame().y + _topView->frame().height;
    tableView().setFrame({0, top, view().bounds().width, view().bounds().height - top});
    tableView().registerNib(kCellNib, kCellNib);
    tableView().setRowHeight(PyxSuMyCouponCell::kRowHeight);
    // Comes last because the request reads _status and the reply needs a table that can already
    // make its cells.
    tableViewDidTriggerHeaderRefresh();
}

void PyxSuMyCouponVC::viewDidLayoutSubviews() {
    PyxRefreshViewController::viewDidLayoutSubviews();
    // The view takes its final size after it loaded: the list follows its bottom edge.
    const host::Rect table = tableView().frame();
    // Only the width and height change; the top stays just under the segment bar. With a top of
    // 133 and a view 812 high, the table gets 679.
    tableView().setFrame({table.x, table.y, view().bounds().width, view().bounds().height - table.y});
}

host::View& PyxSuMyCouponVC::topView() {
    if (_topView)
        return *_topView;
    const double width = view().bounds().width;
    const double height = 45;
    // Stored before the buttons are made, so later calls return this same bar and never build a
    // second one.
    _topView = std::make_shared<host::View>(host::Rect(0, tableTop(), width, height));
    _topView->setBackgroundColor(host::Color::white());
    _topView->setAccessibilityIdentifier("topView");
    auto indicator = std::make_shared<host::View>(host::Rect(0, height - 3, 40, 3));
    indicator->setBackgroundColor(ColorXTExtention::colorWithHexString("#4958A7"));
    indicator->setAccessibilityIdentifier("indicator");
    // The page owns the bar and the bar owns the buttons, so a strong reference in their handlers
    // would keep the page alive for good.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    const char* titles[] = {"可用", "不可用"};
    for (int i = 0; i < 2; ++i) {
        // Each segment takes half the width: at 360, the buttons start at 0 and 180.
        auto button = std::make_shared<host::Button>(host::Rect(i * width / 2, 0, width / 2, height));
        // Tags 10 and 11 tell btnClick which status a button stands for.
        button->setTag(10 + i);
        button->setTitle(titles[i]);
        button->setTitleColor(ColorXTExtention::colorWithHexString("#959697"));
        // The disabled colour doubles as the selected colour, because the chosen segment is the
        // disabled one.
        button->setTitleColor(ColorXTExtention::colorWithHexString("#4958A7"), host::kControlStateDisabled);
        button->titleLabel().setFont(host::Font::system(15));
        button->titleLabel().sizeToFit();
        button->setAccessibilityIdentifier(i == 0 ? "usableBtn" : "unusableBtn");
        button->addTarget(host::kControlEventTouchUpInside, [weak](host::Control& sender) {
            if (auto page = std::static_pointer_cast<PyxSuMyCouponVC>(weak.lock()))
                page->btnClick(static_cast<host::Button&>(sender));
        });
        _topView->addSubview(button);
        // The first segment starts out selected, matching the initial status "1". At a width of
        // 360 its centre is 90, so the 40-wide indicator spans 70 to 110.
        if (i == 0) {
            button->setEnabled(false);
            button->titleLabel().setFont(host::Font::system(16));
            indicator->setCenter({button->center().x, indicator->center().y});
            _nowBtn = button.get();
        }
    }
    _indicator = indicator.get();
    _topView->addSubview(indicator);
    return *_topView;
}

// Expects topView() to have run, since that sets _nowBtn and _indicator. Tapping the current
// segment does nothing and sends no request.
void PyxSuMyCouponVC::btnClick(host::Button& sender) {
    if (&sender == _nowBtn)
        return;
    sender.setEnabled(false);
    host::Button* old = _nowBtn;
    old->setEnabled(true);
    host::View* indicator = _indicator;
    host::Button* chosen = &sender;
    // The block captures both buttons directly because _nowBtn is reassigned right after this
    // call.
    host::View::animate(0.25, [chosen, old, indicator] {
        chosen->titleLabel().setFont(host::Font::system(16));
        old->titleLabel().setFont(host::Font::system(15));
        indicator->setCenter({chosen->center().x, indicator->center().y});
    });
    _nowBtn = &sender;
    // The status must change before the reload below, which copies it into the request.
    _status = sender.tag() == 10 ? "1" : "0";
    tableViewDidTriggerHeaderRefresh();
}

// Builds the parameters for both first and later pages, so the two can't differ in anything but
// the page number and the state at the time. Stored values that are absent are left out.
JsonValue PyxSuMyCouponVC::request(int page) const {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto name = store.userName())
        request.set("username", *name);
    if (auto game = store.gameID())
        request.set("gid", *game);
    if (auto channel = store.chanelid())
        request.set("cpsId", *channel);
    if (auto app = store.appID())
        request.set("appid", *app);
    request.set("status", _status);
    request.set(kPageCode, page);
    return request;
}

// Always asks for page 1. The paging position is then taken from the reply's own "now_page" and
// "total_page".
void PyxSuMyCouponVC::tableViewDidTriggerHeaderRefresh() {
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    DovSdpNetTool::sharedTool().PostWithURLString(
        kListPath, request(1),
        [weak](const JsonValue& reply) {
            if (auto page = std::static_pointer_cast<PyxSuMyCouponVC>(weak.lock()))
                page->acceptFirstPage(ownCouponsOf(reply["lists"]), reply["now_page"].intValue(),
                                      reply["total_page"].intValue());
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxSuMyCouponVC>(weak.lock()))
                page->failFirstPage();
        });
}

void PyxSuMyCouponVC::tableViewDidTriggerFooterRefresh() {
    // beginNextPage() is evaluated before requestNextPage is entered, so the request already
    // carries the new page number.
    requestNextPage(kListPath, request(beginNextPage()), listsAtTop(ownCouponsOf));
}

std::size_t PyxSuMyCouponVC::numberOfRows(host::TableView&) {
    return dataSource().size();
}

std::shared_ptr<host::TableViewCell> PyxSuMyCouponVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxSuMyCouponCell>(table.dequeueReusableCell(kCellNib));
    // A row past the end of the list returns the cell without new content.
    if (cell && row < dataSource().size()) {
        // The unchecked cast relies on both loads filling the list through ownCouponsOf, which
        // creates only PyxSuCouponModel records.
        cell->setModel(std::static_pointer_cast<PyxSuCouponModel>(dataSource()[row]));
        // Set on every pass, because a reused cell may still have the other segment's background.
        cell->setStatus(_status);
    }
    return cell;
}

} // namespace sdk
