/*
 * Loads activity posts page by page, shows them as rows and opens a post's address on selection.
 * viewDidLoad prepares the table and starts the first load, whose reply goes through activitiesOf
 * to the base class's acceptFirstPage; the footer asks for the page that beginNextPage gives. The
 * table callbacks then read the records from dataSource(). First-page replies hold the page
 * weakly, so one that comes after the page is gone is dropped.
 */
#include "sdk/usercenter/PyxActivityVC.h"

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/PagedDictionary.h"
#include "sdk/usercenter/PyxActivityCell.h"
#include "sdk/usercenter/PyxSuWebVC.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"

namespace sdk {

namespace {

// Values the store does not have are left out of the request rather than sent empty.
JsonValue activityRequest(int page) {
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
    request.set("type", "ios");
    request.set(PyxRefreshViewController::kPageCode, page);
    return request;
}

// Wrapping each entry as a PagedDictionary is what makes the static casts in cellForRow and
// didSelectRow valid, so both page requests must map with this function.
std::vector<std::shared_ptr<PagedRecord>> activitiesOf(const JsonValue& list) {
    std::vector<std::shared_ptr<PagedRecord>> records;
    for (const JsonValue& entry : list.array())
        records.push_back(std::make_shared<PagedDictionary>(entry));
    return records;
}

} // namespace

void PyxActivityVC::viewDidLoad() {
    PyxRefreshViewController::viewDidLoad();
    _initUI();
}

void PyxActivityVC::_initUI() {
    UserCenterLayouts::registerAll();
    view().setBackgroundColor(host::Color::clear());
    tableView().registerNib(kCellNib, kCellNib);
    tableView().setRowHeight(host::TableView::kAutomaticDimension);
    tableView().setBackgroundColor(host::Color::clear());
    setShowRefreshHeader(true);
    // The first load takes the same path as a pull-down.
    tableViewDidTriggerHeaderRefresh();
}

void PyxActivityVC::viewWillLayoutSubviews() {
    PyxRefreshViewController::viewWillLayoutSubviews();
    tableView().setFrame({0, 0, view().bounds().width, view().bounds().height});
    // Centred once the table has its frame. The call also builds the placeholder at the first
    // layout, whether or not the list is empty.
    tempView().setCenter(tableView().center());
}

// Built on first use and then reused, so adding and removing after each reload act on the same
// view.
host::View& PyxActivityVC::tempView() {
    if (_tempView)
        return *_tempView;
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
    return *_tempView;
}

void PyxActivityVC::tableViewDidTriggerHeaderRefresh() {
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    DovSdpNetTool::sharedTool().PostWithURLString(
        kListPath, activityRequest(1),
        [weak](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxActivityVC>(weak.lock());
            if (!page)
                return;
            // The empty test has to come before records is moved into acceptFirstPage, which runs
            // for an empty page too.
            auto records = activitiesOf(reply["lists"]);
            if (records.empty())
                page->view().addSubview(page->tempView().shared_from_this());
            else
                page->tempView().removeFromSuperview();
            page->acceptFirstPage(std::move(records), reply["now_page"].intValue(),
                                  reply["total_page"].intValue());
        },
        [weak](const NetError&) {
            // This handler leaves the placeholder as the last good reply set it.
            if (auto page = std::static_pointer_cast<PyxActivityVC>(weak.lock()))
                page->failFirstPage();
        });
}

void PyxActivityVC::tableViewDidTriggerFooterRefresh() {
    requestNextPage(kListPath, activityRequest(beginNextPage()), listsAtTop(activitiesOf));
}

std::size_t PyxActivityVC::numberOfRows(host::TableView&) {
    return dataSource().size();
}

// A cell of another type becomes null through the cast and is returned so. A row past the end of
// the data gets its cell unfilled.
std::shared_ptr<host::TableViewCell> PyxActivityVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxActivityCell>(table.dequeueReusableCell(kCellNib));
    if (cell && row < dataSource().size())
        cell->setDic(static_cast<PagedDictionary&>(*dataSource()[row]).dic);
    return cell;
}

void PyxActivityVC::didSelectRow(host::TableView&, std::size_t row) {
    if (row >= dataSource().size())
        return;
    const JsonValue& record = static_cast<PagedDictionary&>(*dataSource()[row]).dic;
    // The page lies inside the welfare container, whose navigation controller is the tab's.
    PyxSuWebVC::pushOnto(*this, "", record["openurl"].text());
}

} // namespace sdk
