/*
 * Lists guide posts page by page and opens the chosen one in a web page. Loading the view
 * registers the cell and requests page 1; its reply shows or removes a placeholder for an empty
 * list and then passes the rows to the base class. Further pages go through `requestNextPage` and
 * leave the placeholder alone. Rows are stored as `PagedDictionary` objects, which both
 * `cellForRow` and `didSelectRow` cast back to.
 */
#include "sdk/usercenter/PyxStrategyVC.h"

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/PagedDictionary.h"
#include "sdk/usercenter/PyxStrategyCell.h"
#include "sdk/usercenter/PyxSuWebVC.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"

namespace sdk {

namespace {

// Values missing from the store are left out rather than sent empty; "type" and the page number
// are sent every time.
JsonValue guidesRequest(int page) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto name = store.userName())
        request.set("username", *name);
    if (auto game = store.gameID())
        request.set("gid", *game);
    if (auto channel = store.chanelid())
        request.set("cpsId", *channel);
    request.set("type", "ios");
    if (auto app = store.appID())
        request.set("appid", *app);
    request.set(PyxRefreshViewController::kPageCode, page);
    return request;
}

// The row type made here is what the unchecked casts in `cellForRow` and `didSelectRow` depend on.
std::vector<std::shared_ptr<PagedRecord>> guidesOf(const JsonValue& list) {
    std::vector<std::shared_ptr<PagedRecord>> records;
    for (const JsonValue& entry : list.array())
        records.push_back(std::make_shared<PagedDictionary>(entry));
    return records;
}

} // namespace

void PyxStrategyVC::viewDidLoad() {
    PyxRefreshViewController::viewDidLoad();
    _initUI();
}

void PyxStrategyVC::_initUI() {
    UserCenterLayouts::registerAll();
    view().setBackgroundColor(host::Color::clear());
    tableView().registerNib(kCellNib, kCellNib);
    tableView().setRowHeight(kRowHeight);
    tableView().setBackgroundColor(host::Color::clear());
    // Starts the first load after the table is set up, so the reply finds the cell registered.
    tableViewDidTriggerHeaderRefresh();
}

void PyxStrategyVC::viewWillLayoutSubviews() {
    PyxRefreshViewController::viewWillLayoutSubviews();
    const host::Rect b = view().bounds();
    tableView().setFrame({0, 0, b.width, b.height});
    // Creates the placeholder on the first layout pass but does not show it: it is not in the view
    // tree until an empty first page adds it.
    tempView().setCenter({b.width / 2, b.height / 2});
}

// The parts fill the 200 by 120 box: the picture has 40 free on each side (40 + 120 + 40 = 200),
// and the text takes the last 20 points, from 100 to 120.
host::View& PyxStrategyVC::tempView() {
    if (!_tempView) {
        _tempView = std::make_shared<host::View>(host::Rect(0, 0, 200, 120));
        _tempView->setBackgroundColor(host::Color::clear());
        _tempView->setAccessibilityIdentifier("tempView");
        auto picture = std::make_shared<host::ImageView>(host::Rect(40, 0, 120, 95));
        picture->setImage(ImagePyxColor::sdkImageNamed("pyx_tab_noPic.png"));
        auto label = std::make_shared<host::Label>(host::Rect(0, 100, 200, 20));
        label->setText(kEmptyText);
        label->setTextColor(host::Color::grey(1.0 / 3.0));
        label->setTextAlignment(host::TextAlign::Center);
        label->setFont(host::Font::system(14));
        _tempView->addSubview(picture);
        _tempView->addSubview(label);
    }
    return *_tempView;
}

void PyxStrategyVC::tableViewDidTriggerHeaderRefresh() {
    // The first page's reply keeps the page alive: it also shows or removes the placeholder.
    auto page = std::static_pointer_cast<PyxStrategyVC>(shared_from_this());
    DovSdpNetTool::sharedTool().PostWithURLString(
        kListPath, guidesRequest(1),
        [page](const JsonValue& reply) {
            auto rows = guidesOf(reply["lists"]);
            // The test has to come before `std::move(rows)` below, after which the vector's
            // content can no longer be relied on. Removing a placeholder that was not shown
            // changes nothing.
            if (rows.empty())
                page->view().addSubview(
                    std::static_pointer_cast<host::View>(page->tempView().shared_from_this()));
            else
                page->tempView().removeFromSuperview();
            const host::Rect b = page->view().bounds();
            page->tempView().setCenter({b.width / 2, b.height / 2});
            page->acceptFirstPage(std::move(rows), reply["now_page"].intValue(),
                                  reply["total_page"].intValue());
        },
        [page](const NetError&) { page->failFirstPage(); });
}

void PyxStrategyVC::tableViewDidTriggerFooterRefresh() {
    // The page number is advanced as the request is built, so a list at page 2 posts 3.
    requestNextPage(kListPath, guidesRequest(beginNextPage()), listsAtTop(guidesOf));
}

std::size_t PyxStrategyVC::numberOfRows(host::TableView&) {
    return dataSource().size();
}

std::shared_ptr<host::TableViewCell> PyxStrategyVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxStrategyCell>(table.dequeueReusableCell(kCellNib));
    if (cell && row < dataSource().size())
        cell->setDic(static_cast<PagedDictionary&>(*dataSource()[row]).dic);
    return cell;
}

void PyxStrategyVC::didSelectRow(host::TableView&, std::size_t row) {
    // Ignores a tap on a row that the list no longer holds.
    if (row >= dataSource().size())
        return;
    const JsonValue& record = static_cast<PagedDictionary&>(*dataSource()[row]).dic;
    // A record without "openurl" still opens the web page, with an empty address.
    PyxSuWebVC::pushOnto(*this, "", record["openurl"].textOrNumber().value_or(""));
}

} // namespace sdk
