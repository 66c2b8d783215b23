/*
 * Runs the sub-account page: it lists the accounts, adds one, renames one and passes logout on to
 * its owner. The view is built in loadView and filled by _initUI, which ends with the first
 * loadData. Adding and renaming both go through nameDialog, which checks the length before a
 * request is sent, and a successful reply calls loadData again, so the rows show what the server
 * holds and not a local edit. Expanding a row needs no request: the cell flips isShow on the
 * shared record and the page reloads that row.
 */
#include "sdk/usercenter/PyxSuSubNameVC.h"

#include "sdk/core/NetWorkManager.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/kits/NetError.h"
#include "sdk/kits/ProgressOverlay.h"
#include "sdk/login/LoginFormView.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/ui/ImageViewPyxExtension.h"
#include "sdk/usercenter/PyxRefreshViewController.h"
#include "sdk/usercenter/PyxSuSuNameCell.h"
#include "sdk/usercenter/PyxSuSubNameModel.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/AlertController.h"
#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "host/ui/TextEditor.h"
#include "host/ui/TextField.h"
#include "host/ui/View.h"

namespace sdk {

namespace {

constexpr double kHeaderHeight = 80.0;
// The strip below the table that holds the logout button: a gap of 8, the button's 44 and 8 left
// below it.
constexpr double kBottomBar = 60.0;
constexpr const char* kNamePlaceholder = "名称不能超过8个字符";

} // namespace

// The frames assume a 375 by 667 screen and only serve as a start; viewDidLayoutSubviews resizes
// the header, add button, table and logout button to the real bounds. The icon and name keep the
// frames given here.
void PyxSuSubNameVC::loadView() {
    auto root = std::make_shared<host::View>(host::Rect(0, 0, 375, 667));
    root->setBackgroundColor(host::Color::rgb(245, 245, 245));
    _header = std::make_shared<host::View>(host::Rect(0, 64, 375, kHeaderHeight));
    _header->setBackgroundColor(host::Color::white());
    _iconView = std::make_shared<host::ImageView>(host::Rect(15, 15, 50, 50));
    // Half of the 50 side, which together with the clipping makes the icon round.
    _iconView->layer().setCornerRadius(25);
    _iconView->setClipsToBounds(true);
    _iconView->setAccessibilityIdentifier("iconView");
    _nameL = std::make_shared<host::Label>(host::Rect(78, 15, 200, 50));
    _nameL->setFont(host::Font::system(16, host::FontWeight::Medium));
    _nameL->setTextColor(host::Color::rgb(51, 51, 51));
    _nameL->setAccessibilityIdentifier("nameL");
    _addBtn = LoginFormView::makeTextButton({275, 25, 90, 30}, "+ 添加小号", 14);
    _addBtn->setAccessibilityIdentifier("addSubName");
    _header->addSubview(_iconView);
    _header->addSubview(_nameL);
    _header->addSubview(_addBtn);
    _tableView = std::make_shared<host::TableView>(host::Rect(0, 64 + kHeaderHeight, 375, 400));
    _tableView->setBackgroundColor(host::Color::clear());
    _tableView->setAccessibilityIdentifier("tableView");
    _logoutBtn = LoginFormView::makeFilledButton({30, 600, 315, 44}, "退出登录");
    _logoutBtn->setAccessibilityIdentifier("doLogout");
    // The page owns both buttons and they own their handlers, so the handlers must not own the
    // page.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    _addBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxSuSubNameVC>(weak.lock()))
            page->addSubName();
    });
    _logoutBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxSuSubNameVC>(weak.lock()))
            page->doLogout();
    });
    root->addSubview(_header);
    root->addSubview(_tableView);
    root->addSubview(_logoutBtn);
    setView(root);
}

void PyxSuSubNameVC::viewDidLayoutSubviews() {
    host::ViewController::viewDidLayoutSubviews();
    const host::Rect bounds = view().bounds();
    const double top = PyxRefreshViewController::tableTop();
    _header->setFrame({0, top, bounds.width, kHeaderHeight});
    _addBtn->setFrame({bounds.width - 100, 25, 90, 30});
    // With a top of 64 and a height of 667, the table starts at 64 + 80 + 8 = 152 and is 667 - 152
    // - 60 = 455 high, ending at 607; the logout button starts 8 lower, at 615.
    const double tableTop = top + kHeaderHeight + 8;
    _tableView->setFrame({0, tableTop, bounds.width, bounds.height - tableTop - kBottomBar});
    _logoutBtn->setFrame({30, bounds.height - kBottomBar + 8, bounds.width - 60, 44});
}

void PyxSuSubNameVC::viewDidLoad() {
    host::ViewController::viewDidLoad();
    _initUI();
}

// iconUrl is read once here, so it has to be set before the view loads. The load comes last, when
// the table already has its nib, data source and delegate.
void PyxSuSubNameVC::_initUI() {
    UserCenterLayouts::registerAll();
    UserCenterLayouts::setPageTitle(*this, "小号管理");
    ImageViewPyxExtension::setGameIconWithUrlStr(_iconView, iconUrl, "pyx_noPic.png");
    _nameL->setText(ShareVale::sharedInstance().userName().value_or(""));
    _tableView->registerNib(kCellNib, kCellNib);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    loadData();
}

// Replaces the whole list with the server's. Values the store does not hold are left out of the
// request.
void PyxSuSubNameVC::loadData() {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    for (const auto& [key, value] :
         {std::make_pair("username", store.userName()), std::make_pair("gid", store.gameID()),
          std::make_pair("cpsId", store.chanelid()), std::make_pair("appid", store.appID())})
        if (value)
            request.set(key, *value);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kListPath, request,
        [weak](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxSuSubNameVC>(weak.lock());
            // Any status but 1 ends here without a message, and the rows shown so far stay.
            if (!page || reply["a"].intValue() != 1)
                return;
            // The list is built aside and swapped in whole before the table reloads. The records
            // are new objects with isShow false, so rows that were expanded come back collapsed.
            std::vector<std::shared_ptr<PyxSuSubNameModel>> records;
            for (const JsonValue& entry : reply["c"].array())
                records.push_back(std::make_shared<PyxSuSubNameModel>(entry));
            page->_dataSource = std::move(records);
            page->_tableView->reloadData();
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxSuSubNameVC>(weak.lock()))
                DovMessage::showMessage(std::string(PyxLoginAPI::kServerError), &page->view());
        });
}

// Asks for a name and calls confirmed only when its length is from 1 to kMaxName; otherwise
// kBadName is shown and no request follows. Cancelling calls nothing.
void PyxSuSubNameVC::nameDialog(const std::string& title, std::function<void(const std::string&)> confirmed) {
    auto alert = std::make_shared<host::AlertController>(title, "");
    alert->addTextField([](host::TextField& field) { field.setPlaceholder(kNamePlaceholder); });
    alert->addAction("取消", host::AlertAction::Style::Destructive);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // The alert holds its actions and this action holds the handler, so a strong pointer to the
    // alert would form a cycle.
    std::weak_ptr<host::AlertController> weakAlert = alert;
    alert->addAction(
        "确认", host::AlertAction::Style::Default, [weak, weakAlert, confirmed](host::AlertAction&) {
            auto page = weak.lock();
            if (!page)
                return;
            host::TextEditor::endEditing(page->view());
            // The local pointer keeps the dialog alive while the raw field pointer below is in
            // use.
            auto dialog = weakAlert.lock();
            const host::TextField* field =
                dialog && !dialog->textFields().empty() ? dialog->textFields().front().get() : nullptr;
            const std::size_t length = LoginFormView::length(field);
            if (length >= 1 && length <= kMaxName)
                confirmed(LoginFormView::text(field));
            else
                DovMessage::showMessage(std::string(kBadName), &page->view());
        });
    present(alert, true);
}

void PyxSuSubNameVC::addSubName() {
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    nameDialog("添加新小号", [weak](const std::string& name) {
        if (auto page = std::static_pointer_cast<PyxSuSubNameVC>(weak.lock()))
            page->addSubNameWithName(name);
    });
}

// Expects a name that nameDialog has already checked; the length is not tested again here.
void PyxSuSubNameVC::addSubNameWithName(const std::string& name) {
    // The overlay stays up until the request ends, so both callbacks have to hide it. They do so
    // before anything else, which keeps a message or reload from running underneath it.
    ProgressOverlay::showHUDAddedTo(view(), true);
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    // This request uses one-letter keys for the same four store values that loadData sends under
    // longer names; the new name goes under x.
    for (const auto& [key, value] :
         {std::make_pair("z", store.userName()), std::make_pair("c", store.gameID()),
          std::make_pair("e", store.chanelid()), std::make_pair("f", store.appID())})
        if (value)
            request.set(key, *value);
    request.set("x", name);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kAddPath, request,
        [weak](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxSuSubNameVC>(weak.lock());
            if (!page)
                return;
            ProgressOverlay::hideHUDForView(page->view(), true);
            // The add reply carries its status in code and its text in msg, while the list and
            // rename replies use a and b.
            if (reply["code"].intValue() == 1) {
                page->loadData();
                return;
            }
            DovMessage::showMessage("小号" + reply["msg"].textForm(), &page->view());
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxSuSubNameVC>(weak.lock()))
                ProgressOverlay::hideHUDForView(page->view(), true);
        });
}

void PyxSuSubNameVC::showEditSubnameAlterWithModel(const std::shared_ptr<PyxSuSubNameModel>& model) {
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // The handler shares ownership of the record, so a reload that replaces the list while the
    // dialog is up does not leave it with a dangling record.
    nameDialog("修改小号昵称", [weak, model](const std::string& name) {
        if (auto page = std::static_pointer_cast<PyxSuSubNameVC>(weak.lock()))
            page->doEditSubNameWithModel(model, name);
    });
}

// Sends the new nickname for the sub-account named by the record's username. The record itself is
// not changed; the new name appears only after the reload that follows a reply of 1.
void PyxSuSubNameVC::doEditSubNameWithModel(const std::shared_ptr<PyxSuSubNameModel>& model,
                                            const std::string& nickname) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    for (const auto& [key, value] :
         {std::make_pair("username", store.userName()), std::make_pair("gid", store.gameID()),
          std::make_pair("appid", store.appID()),
          std::make_pair("xiaohao", model ? model->username : std::nullopt)})
        if (value)
            request.set(key, *value);
    request.set("nickname", nickname);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kRenamePath, request,
        [weak](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxSuSubNameVC>(weak.lock());
            if (!page)
                return;
            if (reply["a"].intValue() == 1)
                page->loadData();
            else
                DovMessage::showMessage(reply["b"].textOrNumber(), &page->view());
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxSuSubNameVC>(weak.lock()))
                DovMessage::showMessage(std::string(PyxLoginAPI::kServerError), &page->view());
        });
}

// The page does no logout work of its own; with no block set, the button has no effect.
void PyxSuSubNameVC::doLogout() {
    if (logoutBlock)
        logoutBlock();
}

std::size_t PyxSuSubNameVC::numberOfRows(host::TableView&) {
    return _dataSource.size();
}

// Has to agree with the cell's own state: 96 for a record with isShow set, 66 for the others and
// for a row past the end of the list.
std::optional<double> PyxSuSubNameVC::heightForRow(host::TableView&, std::size_t row) {
    const bool shown = row < _dataSource.size() && _dataSource[row]->isShow;
    return shown ? PyxSuSuNameCell::kExpandedHeight : PyxSuSuNameCell::kCollapsedHeight;
}

std::shared_ptr<host::TableViewCell> PyxSuSubNameVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxSuSuNameCell>(table.dequeueReusableCell(kCellNib));
    // A cell of another class turns into null in the cast and is returned as null; a row past the
    // end returns the cell unfilled.
    if (!cell || row >= _dataSource.size())
        return cell;
    cell->setModel(_dataSource[row]);
    // Set on each reuse, because the cell hands this number back when its toggle is tapped; a
    // stale one would reload another row.
    cell->indexPath = row;
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // By the time this runs the cell has stored the new isShow in the record, so heightForRow
    // gives the new height for the reloaded row.
    cell->doRefreshBlock = [weak](std::size_t at) {
        if (auto page = std::static_pointer_cast<PyxSuSubNameVC>(weak.lock()))
            page->_tableView->reloadRow(at);
    };
    return cell;
}

// A tap on the row itself starts a rename; expanding is left to the toggle button, which has its
// own handler.
void PyxSuSubNameVC::didSelectRow(host::TableView&, std::size_t row) {
    if (row < _dataSource.size())
        showEditSubnameAlterWithModel(_dataSource[row]);
}

} // namespace sdk
