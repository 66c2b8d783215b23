/*
 * Shows one comment as the table's header with its replies paged below, and posts a new reply from
 * the bar at the bottom. The head model has to be set before the view loads, because loading sends
 * the first request with that model's Id. Page counting stays in the base page; this class
 * supplies the request fields, the conversion of entries to PyxPingModel, and the cells. Layout
 * places the bar before the table, since the table ends where the bar begins.
 */
#include "sdk/usercenter/PyxPingTwoVC.h"

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/usercenter/PyxPingModel.h"
#include "sdk/usercenter/PyxPingTwoCell.h"
#include "sdk/usercenter/PyxPingTwoHead.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/device/Screen.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"

#include <algorithm>
#include <cstdlib>

namespace sdk {

namespace {

// atoi stops at the first character that is no digit, so "12.4" counts as 12, while "10.3" counts
// as 10 and fails whatever the inset is.
bool besideHomeIndicator() {
    const host::Screen& screen = host::Screen::main();
    return std::atoi(screen.systemVersion().c_str()) >= 11 && screen.bottomSafeAreaInset() > 0;
}

std::vector<std::shared_ptr<PagedRecord>> repliesOf(const JsonValue& list) {
    std::vector<std::shared_ptr<PagedRecord>> records;
    for (const JsonValue& entry : list.array())
        records.push_back(std::make_shared<PyxPingModel>(entry));
    return records;
}

// Values the store does not have are left out of the request rather than sent empty, and so is
// "comments_id" when there is no head.
JsonValue repliesRequest(const PyxPingModel* head, int page) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto app = store.appID())
        request.set("appid", *app);
    if (auto game = store.gameID())
        request.set("gid", *game);
    if (auto name = store.userName())
        request.set("username", *name);
    if (auto channel = store.chanelid())
        request.set("cpsId", *channel);
    if (head)
        request.set("comments_id", head->Id);
    request.set(PyxRefreshViewController::kPageCode, page);
    return request;
}

} // namespace

// The bar keeps a plain pointer to this page and may still be held by the view tree, so the link
// is cut here. The member is tested directly because inputView() would build a bar during
// destruction.
PyxPingTwoVC::~PyxPingTwoVC() {
    if (_inputView)
        _inputView->setDelegate(nullptr);
}

void PyxPingTwoVC::viewDidLoad() {
    PyxRefreshViewController::viewDidLoad();
    _initUI();
}

void PyxPingTwoVC::_initUI() {
    UserCenterLayouts::registerAll();
    navTitleL().setText("评论");
    navTitleL().sizeToFit();
    tableView().registerNib(kCellNib, kCellNib);
    // This page turns on no pull-down header, so the first load is started directly.
    tableViewDidTriggerHeaderRefresh();
    view().addSubview(std::static_pointer_cast<host::View>(inputView().shared_from_this()));
}

PyxInputView& PyxPingTwoVC::inputView() {
    if (!_inputView) {
        _inputView = PyxInputView::create();
        _inputView->setDelegate(this);
    }
    return *_inputView;
}

// Built on first use from the model held at that moment. Later calls return the same view without
// reading the model again, so setHeadModel has to come first.
PyxPingTwoHead& PyxPingTwoVC::headView() {
    if (!_headView) {
        _headView = std::make_shared<PyxPingTwoHead>();
        _headView->buildNib();
        _headView->awakeFromNib();
        const double height = _headModel ? _headModel->headH() : PyxPingModel::kHeadExtra;
        _headView->setFrame({0, 0, view().bounds().width, height});
        _headView->setModel(_headModel);
        _headView->myVC = std::static_pointer_cast<host::ViewController>(shared_from_this());
    }
    return *_headView;
}

void PyxPingTwoVC::viewDidAppear(bool animated) {
    PyxRefreshViewController::viewDidAppear(animated);
    layoutPage();
}

void PyxPingTwoVC::viewDidLayoutSubviews() {
    PyxRefreshViewController::viewDidLayoutSubviews();
    // The view may change size after it appeared (a hidden tab bar hands its room back):
    // the bar follows the bottom edge.
    const host::Rect b = view().bounds();
    if (b.width != _laidOutSize.width || b.height != _laidOutSize.height)
        layoutPage();
}

// With a home indicator, a view 812 high and a bar of 50, the bar starts at 812 - 50 - 34 = 728
// and the table gets 728 - 88 = 640.
void PyxPingTwoVC::layoutPage() {
    const host::Rect b = view().bounds();
    _laidOutSize = {b.width, b.height};
    const double h = inputView().heightThatFits();
    const double bottom = besideHomeIndicator() ? 34 : 0;
    // While the bar is edited it stays where the keyboard put it.
    if (inputView().keepsPreModeTextViewWillEdited())
        inputView().setFrame({0, b.height - h - bottom, b.width, h});
    const double top = besideHomeIndicator() ? 88 : 64;
    // The bar's actual frame is read back because it may have been left where the keyboard put it;
    // max keeps the height from going negative if that is above the table's top.
    tableView().setFrame({0, top, b.width, std::max(0.0, inputView().frame().y - top)});
    auto head = std::static_pointer_cast<host::View>(headView().shared_from_this());
    if (tableView().tableHeaderView() != head)
        tableView().setTableHeaderView(head);
}

void PyxPingTwoVC::tableViewDidTriggerHeaderRefresh() {
    requestFirstPageUnderC(kListPath, repliesRequest(_headModel.get(), 1), repliesOf);
}

void PyxPingTwoVC::tableViewDidTriggerFooterRefresh() {
    // beginNextPage() moves the page number on before the request leaves: from page 2 it asks for
    // 3, and a failed reply restores 2.
    requestNextPage(kListPath, repliesRequest(_headModel.get(), beginNextPage()), listsUnderC(repliesOf));
}

void PyxPingTwoVC::inputViewDidClickSendButton(PyxInputView& bar) {
    const std::string text = bar.plainText();
    bar.clearText();
    doCommitWithText(text);
}

void PyxPingTwoVC::doCommitWithText(const std::string& text) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto game = store.gameID())
        request.set("gid", *game);
    if (auto name = store.userName())
        request.set("username", *name);
    if (auto app = store.appID())
        request.set("appid", *app);
    request.set("content", text);
    if (_headModel)
        request.set("pid", _headModel->Id);
    if (auto channel = store.chanelid())
        request.set("cpsId", *channel);
    // The callbacks own a reference to the page, so its view still exists when the reply arrives,
    // even if the page has been closed meanwhile.
    auto page = std::static_pointer_cast<PyxPingTwoVC>(shared_from_this());
    DovSdpNetTool::sharedTool().PostWithURLString(
        kCommitPath, request,
        [page](const JsonValue& reply) { DovMessage::showMessage(reply["b"].textOrNumber(), &page->view()); },
        [page](const NetError&) { DovMessage::showMessage(std::string("服务器错误"), &page->view()); });
}

std::size_t PyxPingTwoVC::numberOfRows(host::TableView&) {
    return dataSource().size();
}

std::shared_ptr<host::TableViewCell> PyxPingTwoVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxPingTwoCell>(table.dequeueReusableCell(kCellNib));
    if (cell && row < dataSource().size()) {
        // The cast holds because repliesOf fills the rows with PyxPingModel records.
        cell->setModel(std::static_pointer_cast<PyxPingModel>(dataSource()[row]));
        cell->myVC = std::static_pointer_cast<host::ViewController>(shared_from_this());
    }
    return cell;
}

std::optional<double> PyxPingTwoVC::heightForRow(host::TableView& table, std::size_t row) {
    if (row >= dataSource().size())
        return std::nullopt;
    return PyxPingTwoCell::heightFor(static_cast<PyxPingModel&>(*dataSource()[row]), table.bounds().width);
}

} // namespace sdk
