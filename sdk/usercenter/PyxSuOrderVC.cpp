/*
 * Loads a list of games page by page and shows it in table rows. A header refresh posts for page 1
 * and a footer refresh for the page number the base class hands out; gamesOf turns the replies
 * into records, and the rows are filled from dataSource. The path and title are fixed at
 * construction, so a subclass can run the same loads on another list. The first load starts by
 * itself at the end of viewDidLoad.
 */
#include "sdk/usercenter/PyxSuOrderVC.h"

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/NetError.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/usercenter/PyxSuMyOrderVC.h"
#include "sdk/usercenter/PyxSuOrderCell.h"
#include "sdk/usercenter/PyxSuOrderModel.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/app/UrlOpener.h"
#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"

namespace sdk {

namespace {

// A user name or channel the store does not hold is left out of the request instead of being sent
// empty.
JsonValue bookingRequest(int page) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto name = store.userName())
        request.set("username", *name);
    request.set("type", "ios");
    if (auto channel = store.chanelid())
        request.set("cpsId", *channel);
    request.set(PyxRefreshViewController::kPageCode, page);
    return request;
}

// Keeps the order of the reply. The records are PyxSuOrderModel objects behind base pointers,
// which the cast in cellForRow relies on.
std::vector<std::shared_ptr<PagedRecord>> gamesOf(const JsonValue& list) {
    std::vector<std::shared_ptr<PagedRecord>> games;
    for (const JsonValue& entry : list.array())
        games.push_back(std::make_shared<PyxSuOrderModel>(entry));
    return games;
}

} // namespace

void PyxSuOrderVC::viewDidLoad() {
    PyxRefreshViewController::viewDidLoad();
    UserCenterLayouts::registerAll();
    navTitleL().setText(_pageTitle);
    navTitleL().sizeToFit();
    tableView().registerNib(kCellNib, kCellNib);
    tableView().setRowHeight(PyxSuOrderCell::kRowHeight);
    if (hasMyOrdersButton()) {
        auto holder = std::make_shared<host::View>(navBtn().bounds());
        holder->addSubview(navBtn().shared_from_this());
        navigationItem().setRightBarButtonItem(std::make_shared<host::BarButtonItem>(holder));
    }
    // Comes last, so the cell nib and row height are in place before a reply can fill the table.
    tableViewDidTriggerHeaderRefresh();
}

void PyxSuOrderVC::viewDidLayoutSubviews() {
    PyxRefreshViewController::viewDidLayoutSubviews();
    const double top = tableTop();
    tableView().setFrame({0, top, view().bounds().width, view().bounds().height - top});
}

host::Button& PyxSuOrderVC::navBtn() {
    if (!_navBtn) {
        _navBtn = std::make_shared<host::Button>(host::Rect(0, 0, 80, 25));
        _navBtn->setTitle("我的预约");
        _navBtn->titleLabel().setFont(host::Font::system(14, host::FontWeight::Medium));
        _navBtn->setTitleColor(ColorXTExtention::colorWithHexString("#333333"));
        _navBtn->setAccessibilityIdentifier("navBtn");
        // The page owns the button and the button owns this handler, so a strong pointer here
        // would keep the page alive for good.
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        _navBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
            if (auto page = std::static_pointer_cast<PyxSuOrderVC>(weak.lock()))
                page->goToMyOrderVc();
        });
    }
    return *_navBtn;
}

void PyxSuOrderVC::goToMyOrderVc() {
    UserCenterLayouts::pushPage(*this, std::make_shared<PyxSuMyOrderVC>());
}

void PyxSuOrderVC::tableViewDidTriggerHeaderRefresh() {
    // The request does not keep the page alive: a reply or error that comes after the page is gone
    // is dropped.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    DovSdpNetTool::sharedTool().PostWithURLString(
        _listPath, bookingRequest(1),
        [weak](const JsonValue& reply) {
            // The booking lists carry no status: any reply is the page.
            if (auto page = std::static_pointer_cast<PyxSuOrderVC>(weak.lock()))
                page->acceptFirstPage(gamesOf(reply["lists"]), reply["now_page"].intValue(),
                                      reply["total_page"].intValue());
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxSuOrderVC>(weak.lock()))
                page->failFirstPage();
        });
}

void PyxSuOrderVC::tableViewDidTriggerFooterRefresh() {
    // beginNextPage supplies the page number, so call it once per request and only when the
    // request is really sent.
    requestNextPage(_listPath, bookingRequest(beginNextPage()), listsAtTop(gamesOf));
}

std::size_t PyxSuOrderVC::numberOfRows(host::TableView&) {
    return dataSource().size();
}

std::shared_ptr<host::TableViewCell> PyxSuOrderVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxSuOrderCell>(table.dequeueReusableCell(kCellNib));
    // The row is checked against the current list; a row past its end gets the cell without a new
    // model.
    if (cell && row < dataSource().size())
        cell->setModel(std::static_pointer_cast<PyxSuOrderModel>(dataSource()[row]));
    return cell;
}

// The row number is ignored because every row leads to the same stored address. With no address
// stored, a tap does nothing.
void PyxSuOrderVC::didSelectRow(host::TableView&, std::size_t) {
    // Web addresses only: the opener refuses anything but http and https.
    const auto box = ShareVale::sharedInstance().iosWapBoxUrl;
    if (box && host::UrlOpener::isOpenable(*box))
        host::UrlOpener::shared().open(*box);
}

} // namespace sdk
