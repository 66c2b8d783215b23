/*
 * Lists the messages page by page, opens a tapped one as a web page and reports it as read. The
 * base class keeps the records and the paging state; this class builds the requests, turns replies
 * into models and hands them back. Replies arrive in callbacks that hold the page weakly, so one
 * that comes after the page is gone changes nothing. In a reply, "a" equal to 1 means success, "b"
 * carries the refusal text and "c" the entries.
 */
#include "sdk/usercenter/PyxUserMsgVC.h"

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/usercenter/PyxSuWebVC.h"
#include "sdk/usercenter/PyxUserMsgCell.h"
#include "sdk/usercenter/PyxUserMsgModel.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/Label.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/NavigationController.h"
#include "host/ui/TableView.h"

namespace sdk {

namespace {

// Both refresh directions use this request, so they differ only in the page number. A missing user
// name or channel is left out, not sent empty.
JsonValue listRequest(int page) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto name = store.userName())
        request.set("username", *name);
    if (auto channel = store.chanelid())
        request.set("channel", *channel);
    request.set(PyxRefreshViewController::kPageCode, page);
    return request;
}

// The base class stores plain PagedRecord pointers. Since every record of this page is made here,
// the static casts to PyxUserMsgModel further down are valid.
std::vector<std::shared_ptr<PagedRecord>> messagesOf(const JsonValue& list) {
    std::vector<std::shared_ptr<PagedRecord>> records;
    for (const JsonValue& entry : list.array())
        records.push_back(std::make_shared<PyxUserMsgModel>(entry));
    return records;
}

} // namespace

void PyxUserMsgVC::viewDidLoad() {
    PyxRefreshViewController::viewDidLoad();
    _initUI();
}

void PyxUserMsgVC::_initUI() {
    UserCenterLayouts::registerAll();
    navTitleL().setText("消息中心");
    navTitleL().sizeToFit();
    tableView().setFrame({0, tableTop(), view().bounds().width, view().bounds().height - tableTop()});
    tableView().registerNib(kCellNib, kCellNib);
    tableView().setRowHeight(PyxUserMsgCell::kRowHeight);
    // Starts the first load, after the cell is registered and the row height is set, so the table
    // is ready when the rows arrive.
    tableViewDidTriggerHeaderRefresh();
}

void PyxUserMsgVC::viewDidLayoutSubviews() {
    PyxRefreshViewController::viewDidLayoutSubviews();
    tableView().setFrame({0, tableTop(), view().bounds().width, view().bounds().height - tableTop()});
}

// Requests page 1 and ends in exactly one of three base class calls while the page lives: accept,
// refuse with the server's text, or fail on a network error.
void PyxUserMsgVC::tableViewDidTriggerHeaderRefresh() {
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    DovSdpNetTool::sharedTool().PostWithURLString(
        kListPath, listRequest(1),
        [weak](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxUserMsgVC>(weak.lock());
            if (!page)
                return;
            if (reply["a"].intValue() != 1) {
                page->refuseFirstPage(reply["b"].textOrNumber());
                return;
            }
            page->acceptFirstPage(messagesOf(reply["c"]), reply["nowpage"].intValue(),
                                  reply["allnum"].intValue());
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxUserMsgVC>(weak.lock()))
                page->failFirstPage();
        });
}

// beginNextPage supplies the number of the page to ask for. The callback returns false for a
// refusal or a reply without a list, and in that case leaves the records and the page number
// untouched.
void PyxUserMsgVC::tableViewDidTriggerFooterRefresh() {
    requestNextPage(kListPath, listRequest(beginNextPage()),
                    [](const JsonValue& reply, auto& records, int& nowPage) {
                        if (reply["a"].intValue() != 1 || !reply["c"].isArray())
                            return false;
                        records = messagesOf(reply["c"]);
                        nowPage = reply["nowpage"].intValue();
                        return true;
                    });
}

std::size_t PyxUserMsgVC::numberOfRows(host::TableView&) {
    return dataSource().size();
}

std::shared_ptr<host::TableViewCell> PyxUserMsgVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxUserMsgCell>(table.dequeueReusableCell(kCellNib));
    // The row is checked against the current list, so an index past its end gives an unfilled
    // cell, not a read out of bounds.
    if (cell && row < dataSource().size())
        cell->setModel(std::static_pointer_cast<PyxUserMsgModel>(dataSource()[row]));
    return cell;
}

// Opening the page and marking the message as read are independent: the report is sent even if no
// web page could be made, and a message already read sends none.
void PyxUserMsgVC::didSelectRow(host::TableView&, std::size_t row) {
    if (row >= dataSource().size())
        return;
    auto model = std::static_pointer_cast<PyxUserMsgModel>(dataSource()[row]);
    PyxSuWebVC::registerLayout();
    auto web = std::dynamic_pointer_cast<PyxSuWebVC>(
        host::LayoutRegistry::shared().instantiateController("PyxSuTabBarVC", "PyxSuWebVC"));
    if (web) {
        // Set before the push, because the web page reads its title and address when its view
        // loads.
        web->name = model->title.value_or("");
        web->url = model->url.value_or("");
        web->isShowSuperVc = true;
        if (host::NavigationController* nav = navigationController())
            nav->push(web, true);
    }
    if (!model->isRead())
        readNewsWithModel(model, row);
}

// The callback shares ownership of the model, so the model outlives a list refresh that happens in
// the meantime. A refusal or a network error changes nothing: the message stays unread and the
// next tap reports it again.
void PyxUserMsgVC::readNewsWithModel(const std::shared_ptr<PyxUserMsgModel>& model, std::size_t row) {
    JsonValue request{JsonValue::Object()};
    request.set("id", model->msgId);
    if (auto name = ShareVale::sharedInstance().userName())
        request.set("username", *name);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    DovSdpNetTool::sharedTool().PostWithURLString(
        kReadPath, request,
        [weak, model, row](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxUserMsgVC>(weak.lock());
            if (!page || reply["a"].intValue() != 1)
                return;
            // The status changes only after the server has agreed. "1" makes isRead true, so
            // reloading the row runs setModel again and hides the dot; refreshBlock then tells
            // whoever set it.
            model->status = "1";
            page->tableView().reloadRow(row);
            if (page->refreshBlock)
                page->refreshBlock();
        },
        [](const NetError&) {});
}

} // namespace sdk
