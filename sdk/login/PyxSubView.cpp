/*
 * Shows an account's sub-accounts in a table, lets the player add one, and reports a tapped row to
 * the server before passing it to `loginBlock`. List and add replies are turned into models that
 * go through setDataSource, where the rows change and the table reloads together. buildNib must
 * run first, because it sets the outlets that the other methods use unchecked; awakeFromNib then
 * connects the table to this view, and loadData fills it. The server callbacks hold the view
 * weakly and drop the answer when the view has gone.
 */
#include "sdk/login/PyxSubView.h"

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/NetWorkManager.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/kits/ProgressOverlay.h"
#include "sdk/login/LoginFormView.h"
#include "sdk/login/PyxSubViewCell.h"
#include "sdk/login/PyxSubViewModel.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/ImageViewPyxExtension.h"

#include "host/device/DeviceIdentifiers.h"
#include "host/device/SystemLog.h"
#include "host/ui/AlertController.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "host/ui/TextEditor.h"
#include "host/ui/TextField.h"
#include "host/ui/ViewController.h"

namespace sdk {

namespace {

// An unset value leaves its key out of the request altogether instead of sending an empty string.
void setIfPresent(JsonValue& request, const char* key, const Text& value) {
    if (value)
        request.set(key, *value);
}

// Gives null once the view has gone. The cast is unchecked, so V must be the real type of the view
// the weak pointer was taken from.
template <class V> std::shared_ptr<V> alive(const std::weak_ptr<host::View>& weak) {
    return std::static_pointer_cast<V>(weak.lock());
}

} // namespace

PyxSubView::PyxSubView(host::Rect frame) : View(frame) {}

void PyxSubView::buildNib() {
    setBackgroundColor(host::Color::white());
    auto icon = std::make_shared<host::ImageView>(host::Rect(20, 15, 44, 44));
    icon->setAccessibilityIdentifier("iconView");
    auto name = std::make_shared<host::Label>(host::Rect(74, 15, 130, 44));
    name->setFont(host::Font::system(15));
    name->setTextColor(host::Color::rgb(51, 51, 51));
    name->setAccessibilityIdentifier("nameL");
    auto add = LoginFormView::makeTextButton({204, 20, 80, 34}, "添加小号", 14);
    add->setAccessibilityIdentifier("addSub");
    // shared_from_this needs a view already owned by a shared pointer, so buildNib cannot be
    // called from the constructor. The handlers capture the weak pointer so that a button inside
    // the view does not keep the view alive.
    std::weak_ptr<host::View> weak = shared_from_this();
    add->addTarget(host::kControlEventTouchUpInside, [weak](host::Control& control) {
        if (auto view = alive<PyxSubView>(weak))
            view->addSub(static_cast<host::Button&>(control));
    });
    auto table = std::make_shared<host::TableView>(host::Rect(0, 70, 300, 190));
    table->setAccessibilityIdentifier("tableView");
    auto back = LoginFormView::makeTextButton({110, 266, 80, 34}, "返回");
    back->setAccessibilityIdentifier("doLogout");
    back->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto view = alive<PyxSubView>(weak))
            view->doLogout();
    });
    // The outlets are plain pointers: once the local shared pointers end with this method, the
    // view tree filled by the loop below has to keep the subviews alive.
    _iconView = icon.get();
    _nameL = name.get();
    _tableView = table.get();
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{icon, name, add, table, back})
        addSubview(view);
}

void PyxSubView::awakeFromNib() {
    _initUI();
}

void PyxSubView::_initUI() {
    _tableView->setBackgroundColor(host::Color::clear());
    // The same string is the nib's name and the reuse identifier, and cellForRow dequeues with it,
    // so the three uses must stay equal.
    _tableView->registerNib(kCellNib, kCellNib);
    // Matches the 55-high name label that PyxSubViewCell lays out; change both together.
    _tableView->setRowHeight(55);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
}

// The rows are replaced before the reload, so that numberOfRows and cellForRow answer from the new
// list when the table asks again.
void PyxSubView::setDataSource(std::vector<Model> rows) {
    _dataSource = std::move(rows);
    _tableView->reloadData();
}

void PyxSubView::addAccountFields(JsonValue& request) {
    ShareVale& session = ShareVale::sharedInstance();
    setIfPresent(request, "z", session.userName());
    setIfPresent(request, "c", session.gameID());
    setIfPresent(request, "e", session.chanelid());
    setIfPresent(request, "f", session.appID());
    request.set("t", "ios");
}

void PyxSubView::showNoPicture() {
    _iconView->setImage(ImagePyxColor::sdkImageNamed(kNoPicture));
}

void PyxSubView::loadData() {
    // The name is shown at once, without waiting for the answer; an unset user name shows as empty
    // text.
    _nameL->setText(ShareVale::sharedInstance().userName().value_or(""));
    JsonValue request{JsonValue::Object()};
    addAccountFields(request);
    std::weak_ptr<host::View> weak = shared_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kListPath, request,
        [weak](const JsonValue& reply) {
            auto view = alive<PyxSubView>(weak);
            if (!view)
                return;
            // An answer that is no reply (an error page, a body that does not decode) failed.
            if (!reply.isObject()) {
                view->listFailed("the answer is not a reply");
                return;
            }
            const JsonValue& data = reply["data"];
            // A missing "data", one that is no array and an empty array all skip this branch: the
            // placeholder picture and the server's "msg", if there is one, are shown, and rows
            // from an earlier load stay.
            if (data.isArray() && !data.array().empty()) {
                // The outlet is a plain pointer, so the shared pointer handed to the icon loader
                // is recovered from the view itself.
                auto icon = std::static_pointer_cast<host::ImageView>(view->_iconView->shared_from_this());
                ImageViewPyxExtension::setGameIconWithUrlStr(icon, reply["headimage"].text(), kNoPicture);
                view->setDataSource(PyxSubViewModel::modelsWithArray(data));
                return;
            }
            view->showNoPicture();
            if (std::optional<std::string> message = reply["msg"].textOrNumber())
                DovMessage::showMessage(*message, view.get());
        },
        // No list (no answer, an error status, a body that does not decode): the player is
        // told, as the choice's failure tells; the rows shown stay.
        [weak](const NetError& error) {
            auto view = alive<PyxSubView>(weak);
            if (!view)
                return;
            view->listFailed(error.description);
        });
}

void PyxSubView::listFailed(const std::string& why) {
    host::SystemLog::write(("sub-accounts: the list failed: " + why).c_str());
    DovMessage::showMessage(std::string(kServerError), this);
}

void PyxSubView::addSub(host::Button&) {
    if (!myVC)
        return;
    auto alert = std::make_shared<host::AlertController>(kAddTitle, "");
    alert->addTextField([](host::TextField& field) { field.setPlaceholder(kAddPlaceholder); });
    alert->addAction("取消", host::AlertAction::Style::Destructive);
    std::weak_ptr<host::View> weak = shared_from_this();
    // The action belongs to the alert, so capturing the alert strongly in it would form a cycle
    // and neither would be released.
    std::weak_ptr<host::AlertController> weakAlert = alert;
    alert->addAction("确认", host::AlertAction::Style::Default, [weak, weakAlert](host::AlertAction&) {
        auto view = alive<PyxSubView>(weak);
        auto dialog = weakAlert.lock();
        if (!view)
            return;
        host::TextEditor::endEditing(*view);
        const host::TextField* field =
            dialog && !dialog->textFields().empty() ? dialog->textFields().front().get() : nullptr;
        // With kMaxName at 8, lengths 1 to 8 as LoginFormView::length counts them are sent, while
        // 0 and 9 bring up kBadName and send nothing.
        const std::size_t length = LoginFormView::length(field);
        if (length >= 1 && length <= kMaxName)
            view->addSubNameWithName(LoginFormView::text(field));
        else
            DovMessage::showMessage(std::string(kBadName), view.get());
    });
    myVC->present(alert, true);
}

void PyxSubView::addSubNameWithName(const std::string& name) {
    ProgressOverlay::showHUDAddedTo(*this, true);
    JsonValue request{JsonValue::Object()};
    addAccountFields(request);
    request.set("x", name);
    std::weak_ptr<host::View> weak = shared_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kAddPath, request,
        [weak](const JsonValue& reply) {
            auto view = alive<PyxSubView>(weak);
            if (!view)
                return;
            // Hidden before the code is looked at, so the overlay goes away for an accepted and a
            // refused name alike; the error callback hides it separately.
            ProgressOverlay::hideHUDForView(*view, true);
            if (reply["code"].intValue() == 1) {
                // The reply's records replace the shown rows and are not appended to them, so
                // "data" is taken as the whole list, including the new sub-account.
                view->setDataSource(PyxSubViewModel::modelsWithArray(reply["data"]));
                return;
            }
            if (std::optional<std::string> message = reply["msg"].textOrNumber())
                DovMessage::showMessage(*message);
        },
        [weak](const NetError&) {
            if (auto view = alive<PyxSubView>(weak))
                ProgressOverlay::hideHUDForView(*view, true);
        });
}

// A null model sends nothing. The keys here differ from those of the list and add requests, which
// is why addAccountFields is not used.
void PyxSubView::checkLoginDataWithModel(const Model& model) {
    if (!model)
        return;
    ProgressOverlay::showHUDAddedTo(*this, true);
    ShareVale& session = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    setIfPresent(request, "username", session.userName());
    setIfPresent(request, "cpsId", session.chanelid());
    setIfPresent(request, "gid", session.gameID());
    setIfPresent(request, "xh", model->username);
    setIfPresent(request, "login_device", session.phoneType());
    request.set("imeil", host::DeviceIdentifiers::advertising(session.settings()));
    std::weak_ptr<host::View> weak = shared_from_this();
    // The callback keeps its own shared pointer to the model, so the chosen record stays valid
    // even if setDataSource replaces the rows before the answer comes.
    DovSdpNetTool::sharedTool().PostWithURLString(
        kChoosePath, request,
        [weak, model](const JsonValue& reply) {
            auto view = alive<PyxSubView>(weak);
            if (!view)
                return;
            ProgressOverlay::hideHUDForView(*view, true);
            // An "a" of 1 hands the model to `loginBlock`; an "a" of 0 or below goes on to the
            // alert with the text of "b", whose button closes the chooser.
            if (reply["a"].intValue() > 0) {
                // The chooser does not remove itself after an accepted choice; taking it off the
                // card is left to the block.
                if (view->loginBlock)
                    view->loginBlock(model);
                return;
            }
            view->showAlterWithTitle(reply["b"].textOrNumber().value_or(""));
        },
        [weak](const NetError&) {
            auto view = alive<PyxSubView>(weak);
            if (!view)
                return;
            ProgressOverlay::hideHUDForView(*view, true);
            // Unlike a refusal, a failed request leaves the chooser and its rows in place, so the
            // player can tap a row again.
            DovMessage::showMessage(std::string(kServerError), view.get());
        });
}

void PyxSubView::showAlterWithTitle(const std::string& message) {
    if (!myVC)
        return;
    auto alert = std::make_shared<host::AlertController>(kAlertTitle, message);
    std::weak_ptr<host::View> weak = shared_from_this();
    alert->addAction("确定", host::AlertAction::Style::Default, [weak](host::AlertAction&) {
        if (auto view = alive<PyxSubView>(weak))
            view->doLogout();
    });
    myVC->present(alert, true);
}

// Removal comes last because the superview may hold the last reference to this view; members must
// not be touched after it.
void PyxSubView::doLogout() {
    setDataSource({});
    removeFromSuperview();
}

std::size_t PyxSubView::numberOfRows(host::TableView&) {
    return _dataSource.size();
}

std::shared_ptr<host::TableViewCell> PyxSubView::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxSubViewCell>(table.dequeueReusableCell(kCellNib));
    // A row past the end of the list gets its cell back unfilled, which avoids indexing outside
    // `_dataSource`. If dequeuing gives no PyxSubViewCell, the result is null.
    if (!cell || row >= _dataSource.size())
        return cell;
    const Model& model = _dataSource[row];
    if (cell->nameL())
        cell->nameL()->setText(model->nickname.value_or(""));
    // Set for every filled row, shown or hidden, because a reused cell still carries the marker
    // state of the row it served before.
    if (cell->lastL())
        cell->lastL()->setHidden(!model->isLastUsed());
    return cell;
}

void PyxSubView::didSelectRow(host::TableView&, std::size_t row) {
    // Ignores a tap on a row that the list no longer has, for instance after it was replaced by a
    // shorter one.
    if (row < _dataSource.size())
        checkLoginDataWithModel(_dataSource[row]);
}

} // namespace sdk
