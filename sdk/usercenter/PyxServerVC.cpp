/*
 * Lists server openings in a table filled page by page. Loading the view registers the cell and
 * requests page 1; the reply sets or clears the explanation above the list and hands the rows to
 * the base class, which also keeps the page counters. Later pages go through the base's
 * `requestNextPage`. Rows are stored as `PagedDictionary` objects, and `cellForRow` relies on that
 * type.
 */
#include "sdk/usercenter/PyxServerVC.h"

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/usercenter/PagedDictionary.h"
#include "sdk/usercenter/PyxServerCell.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/Label.h"
#include "host/ui/TableView.h"

namespace sdk {

namespace {

// "gid" is left out of the request when no game id is stored, rather than sent empty.
JsonValue serverRequest(int page) {
    JsonValue request{JsonValue::Object()};
    if (auto game = ShareVale::sharedInstance().gameID())
        request.set("gid", *game);
    request.set(PyxRefreshViewController::kPageCode, page);
    return request;
}

// Each entry must be wrapped in a `PagedDictionary`, since `cellForRow` casts back to it without a
// check.
std::vector<std::shared_ptr<PagedRecord>> serversOf(const JsonValue& list) {
    std::vector<std::shared_ptr<PagedRecord>> records;
    for (const JsonValue& entry : list.array())
        records.push_back(std::make_shared<PagedDictionary>(entry));
    return records;
}

} // namespace

void PyxServerVC::viewDidLoad() {
    PyxRefreshViewController::viewDidLoad();
    _initUI();
}

void PyxServerVC::_initUI() {
    UserCenterLayouts::registerAll();
    view().setBackgroundColor(host::Color::clear());
    tableView().registerNib(kCellNib, kCellNib);
    tableView().setBackgroundColor(host::Color::clear());
    tableView().setRowHeight(PyxServerCell::kRowHeight);
    // Comes last, so that the cell is registered and the row height set before a reply can fill
    // the table.
    tableViewDidTriggerHeaderRefresh();
}

void PyxServerVC::viewWillLayoutSubviews() {
    PyxRefreshViewController::viewWillLayoutSubviews();
    tableView().setFrame({0, 0, view().bounds().width, view().bounds().height});
}

// Built on first use and kept, so replies that ask for it again share one view.
host::View& PyxServerVC::headView() {
    if (_headView)
        return *_headView;
    const double width = view().bounds().width;
    _headView = std::make_shared<host::View>(host::Rect(0, 0, width, kHeadHeight));
    _headView->setAccessibilityIdentifier("headView");
    auto title = std::make_shared<host::Label>(host::Rect(0, 10, width, 16));
    title->setText("开服说明：动态开服");
    title->setTextColor(host::Color::black());
    title->setFont(host::Font::system(15, host::FontWeight::Medium));
    title->setTextAlignment(host::TextAlign::Center);
    auto detail = std::make_shared<host::Label>(host::Rect(0, 36, width, 40));
    detail->setText("动态开服即上一区服玩家人数达到要求后自动开启下一区服，请以游戏内具体区服为准");
    detail->setFont(host::Font::system(14));
    detail->setNumberOfLines(0);
    detail->setTextColor(host::Color::grey(1.0 / 3.0));
    detail->setTextAlignment(host::TextAlign::Center);
    _headView->addSubview(title);
    _headView->addSubview(detail);
    return *_headView;
}

void PyxServerVC::tableViewDidTriggerHeaderRefresh() {
    // A weak reference lets the page be freed while the request is under way; a reply that comes
    // after that is dropped.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    DovSdpNetTool::sharedTool().PostWithURLString(
        kListPath, serverRequest(1),
        [weak](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxServerVC>(weak.lock());
            if (!page)
                return;
            // Decided anew by each first-page reply: a false "auto" passes null, which removes a
            // header set earlier.
            page->tableView().setTableHeaderView(
                reply["auto"].boolValue() ? page->headView().shared_from_this() : nullptr);
            page->acceptFirstPage(serversOf(reply["lists"]), reply["now_page"].intValue(),
                                  reply["total_page"].intValue());
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxServerVC>(weak.lock()))
                page->failFirstPage();
        });
}

void PyxServerVC::tableViewDidTriggerFooterRefresh() {
    // `beginNextPage` runs while the request is being built, so the posted number is the advanced
    // one: with `page` at 1 it asks for 2. The reader expects "lists" and "now_page" at the top of
    // the reply, the same places the first page uses.
    requestNextPage(kListPath, serverRequest(beginNextPage()), listsAtTop(serversOf));
}

std::size_t PyxServerVC::numberOfRows(host::TableView&) {
    return dataSource().size();
}

std::shared_ptr<host::TableViewCell> PyxServerVC::cellForRow(host::TableView& table, std::size_t row) {
    // The cast gives null if the table returns no cell of this class, and null is then returned. A
    // row beyond the list leaves the cell's content as it was.
    auto cell = std::dynamic_pointer_cast<PyxServerCell>(table.dequeueReusableCell(kCellNib));
    if (cell && row < dataSource().size())
        cell->setDic(static_cast<PagedDictionary&>(*dataSource()[row]).dic);
    return cell;
}

} // namespace sdk
