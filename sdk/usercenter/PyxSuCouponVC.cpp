/*
 * Lists a game's coupons and claims them one by one or all at once. A refresh turns the reply into
 * models held in dataSource(), and the table callbacks read that list by row. A tapped row goes to
 * claim, which marks the model as claimed on success, so that its row collapses to nothing;
 * claiming all empties the list instead. Replies reach the page through weak pointers and are
 * dropped once it is gone. In every reply "a" equal to 1 means success, and otherwise "b" carries
 * the message.
 */
#include "sdk/usercenter/PyxSuCouponVC.h"

#include <algorithm>

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/NetWorkManager.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/NetError.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/usercenter/PyxSuCouponCell.h"
#include "sdk/usercenter/PyxSuCouponModel.h"
#include "sdk/usercenter/PyxSuMyCouponVC.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/app/UrlOpener.h"
#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"

namespace sdk {

namespace {

constexpr const char* kClaimed = "领取成功";

// Each record is made as a PyxSuCouponModel, which the static casts in the table callbacks depend
// on.
std::vector<std::shared_ptr<PagedRecord>> centreCouponsOf(const JsonValue& list) {
    std::vector<std::shared_ptr<PagedRecord>> coupons;
    for (const JsonValue& record : list.array())
        coupons.push_back(std::make_shared<PyxSuCouponModel>(record));
    return coupons;
}

std::shared_ptr<host::Button> sceneButton(host::Rect frame, const std::string& title,
                                          const char* identifier) {
    auto button = std::make_shared<host::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(host::Color::white());
    button->titleLabel().setFont(host::Font::system(14, host::FontWeight::Medium));
    button->setBackgroundColor(ColorXTExtention::colorWithHexString("#FF6E3C"));
    // Half the height gives fully round ends: 15 for the claim-all button, 22 for the box button.
    button->layer().setCornerRadius(frame.height / 2);
    button->setAccessibilityIdentifier(identifier);
    return button;
}

} // namespace

// The table's top lies 67 below the bar, the height of the head view: 88 + 67 = 155, and otherwise
// 64 + 67 = 131.
double PyxSuCouponVC::tableY() {
    return tableTop() == 88 ? 155 : 131;
}

// The space kept under the table for the box button. It must branch on the same value as tableY,
// since both describe one screen shape.
double PyxSuCouponVC::bottomReserve() {
    return tableTop() == 88 ? 106 : 72;
}

// buildScene comes before _initUI, whose first refresh and later layout expect the head view and
// both buttons to exist.
void PyxSuCouponVC::viewDidLoad() {
    PyxRefreshViewController::viewDidLoad();
    buildScene();
    _initUI();
}

void PyxSuCouponVC::buildScene() {
    // Above the table: what the list is, and the claim-all button; under it, the box button.
    _headView = std::make_shared<host::View>(host::Rect(0, tableY() - 67, 375, 67));
    _headView->setBackgroundColor(host::Color::white());
    auto heading = PayLayouts::label({15, 14, 200, 22}, "本游戏可领取的抵扣券", 16,
                                     ColorXTExtention::colorWithHexString("#333333"));
    heading->setFont(host::Font::system(16, host::FontWeight::Medium));
    auto hint = PayLayouts::label({15, 38, 220, 16}, "领取后在充值时自动抵扣", 12,
                                  ColorXTExtention::colorWithHexString("#999999"));
    _allBtn = sceneButton({270, 19, 90, 30}, "一键领取", "getAllCoupons");
    _boxBtn = sceneButton({15, 0, 345, 44}, "前往盒子领取更多", "goToBox");
    // The page owns the buttons and they own their handlers, so the handlers hold the page weakly
    // to avoid a cycle.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    _allBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxSuCouponVC>(weak.lock()))
            page->getAllCoupons();
    });
    _boxBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxSuCouponVC>(weak.lock()))
            page->goToBox();
    });
    _headView->addSubview(heading);
    _headView->addSubview(hint);
    _headView->addSubview(_allBtn);
    view().addSubview(_headView);
    view().addSubview(_boxBtn);
}

void PyxSuCouponVC::_initUI() {
    UserCenterLayouts::registerAll();
    navTitleL().setText("抵扣券领取");
    navTitleL().sizeToFit();
    // The button sits in a plain view of its own size, and that view is what the bar item shows.
    auto holder = std::make_shared<host::View>(navBtn().bounds());
    holder->addSubview(navBtn().shared_from_this());
    navigationItem().setRightBarButtonItem(std::make_shared<host::BarButtonItem>(holder));
    tableView().setBackgroundColor(host::Color::rgb(245, 245, 245));
    view().setBackgroundColor(host::Color::rgb(245, 245, 245));
    tableView().registerNib(kCellNib, kCellNib);
    // The first load starts only after the cell is registered, so that arriving rows can be built.
    tableViewDidTriggerHeaderRefresh();
}

void PyxSuCouponVC::viewDidLayoutSubviews() {
    PyxRefreshViewController::viewDidLayoutSubviews();
    const host::Rect bounds = view().bounds();
    const double y = tableY();
    const double reserve = bottomReserve();
    tableView().setFrame({0, y, bounds.width, bounds.height - y - reserve});
    _headView->setFrame({0, y - 67, bounds.width, 67});
    _allBtn->setFrame({bounds.width - 105, 19, 90, 30});
    // The button starts 14 below the table. With a reserve of 106 it ends 106 - 14 - 44 = 48 above
    // the view's bottom edge, with 72 it ends 14 above.
    _boxBtn->setFrame({15, bounds.height - reserve + 14, bounds.width - 30, 44});
}

// Built on first use, then the same button is returned each time; _initUI relies on this when it
// asks for its bounds and then adds it.
host::Button& PyxSuCouponVC::navBtn() {
    if (!_navBtn) {
        _navBtn = std::make_shared<host::Button>(host::Rect(0, 0, 80, 25));
        _navBtn->setTitle("我的抵扣券");
        _navBtn->setTitleColor(host::Color::grey(1.0 / 3.0));
        _navBtn->titleLabel().setFont(host::Font::system(14));
        _navBtn->setAccessibilityIdentifier("navBtn");
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        _navBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
            if (auto page = std::static_pointer_cast<PyxSuCouponVC>(weak.lock()))
                page->goToMyCouponVC();
        });
    }
    return *_navBtn;
}

void PyxSuCouponVC::goToMyCouponVC() {
    UserCenterLayouts::pushPage(*this, std::make_shared<PyxSuMyCouponVC>());
}

void PyxSuCouponVC::goToBox() {
    // Web addresses only: the opener refuses anything but http and https.
    const auto box = ShareVale::sharedInstance().iosWapBoxUrl;
    if (box && host::UrlOpener::isOpenable(*box))
        host::UrlOpener::shared().open(*box);
}

// Values missing from the store are left out of the request. The answer ends in one of three
// calls: acceptFirstPage with the coupons, refuseFirstPage with the server's message, or
// failFirstPage when the request itself fails.
void PyxSuCouponVC::tableViewDidTriggerHeaderRefresh() {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto name = store.userName())
        request.set("username", *name);
    request.set("type", "ios");
    if (auto channel = store.chanelid())
        request.set("cpsId", *channel);
    if (auto game = store.gameID())
        request.set("gid", *game);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    DovSdpNetTool::sharedTool().PostWithURLString(
        kListPath, request,
        [weak](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxSuCouponVC>(weak.lock());
            if (!page)
                return;
            if (reply["a"].intValue() != 1) {
                page->refuseFirstPage(reply["b"].textOrNumber());
                return;
            }
            // The centre is one page.
            page->acceptFirstPage(centreCouponsOf(reply["c"]["data"]), 1, 1);
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxSuCouponVC>(weak.lock()))
                page->failFirstPage();
        });
}

// Claims are told apart by the model object, not by row or "cid", so the guard holds even when
// rows move.
void PyxSuCouponVC::claim(const std::shared_ptr<PyxSuCouponModel>& model) {
    // One claim a coupon until its answer, however often the row is tapped.
    if (std::find(_claiming.begin(), _claiming.end(), model) != _claiming.end())
        return;
    _claiming.push_back(model);
    JsonValue request{JsonValue::Object()};
    request.set("cid", model->cid);
    if (auto name = ShareVale::sharedInstance().userName())
        request.set("username", *name);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // The handlers capture the model itself, which keeps it alive until the answer even if a
    // refresh has replaced the list.
    NetWorkManager::sharedInstance().PostCouponURL(
        kClaimPath, request,
        [weak, model](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxSuCouponVC>(weak.lock());
            if (!page)
                return;
            // Done before the result is looked at, so that a refused coupon can be tapped again.
            page->claimAnswered(model);
            if (reply["a"].intValue() != 1) {
                DovMessage::showMessage(reply["b"].textOrNumber(), &page->view());
                return;
            }
            DovMessage::showMessage(std::string(kClaimed), &page->view());
            // This alone makes isGet true; heightForRow then gives 0 and cellForRow hides the cell
            // when the row is reloaded.
            model->is_get = "1";
            // Only the row that still holds this coupon, wherever it is now: after a claim-all
            // the list is empty and the tapped index names nothing.
            auto& rows = page->dataSource();
            // The search compares pointers. A refresh during the claim builds new models, so the
            // old one is not found and no row is reloaded.
            auto found = std::find(rows.begin(), rows.end(), model);
            if (found != rows.end())
                page->tableView().reloadRow(static_cast<std::size_t>(found - rows.begin()));
        },
        [weak, model](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxSuCouponVC>(weak.lock())) {
                page->claimAnswered(model);
                DovMessage::showMessage(std::string(PyxLoginAPI::kServerError), &page->view());
            }
        });
}

// Called from both the reply and the failure handler; without it the coupon would stay blocked on
// this page.
void PyxSuCouponVC::claimAnswered(const std::shared_ptr<PyxSuCouponModel>& model) {
    _claiming.erase(std::remove(_claiming.begin(), _claiming.end(), model), _claiming.end());
}

void PyxSuCouponVC::getAllCoupons() {
    // The button is off from the tap to the answer: one claim of all a tap.
    if (_allBtn && !_allBtn->isEnabled())
        return;
    // Switched on again in both handlers, before the result is examined, so a refusal or a failed
    // request leaves the button usable.
    if (_allBtn)
        _allBtn->setEnabled(false);
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto game = store.gameID())
        request.set("gid", *game);
    if (auto name = store.userName())
        request.set("username", *name);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kClaimAllPath, request,
        [weak](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxSuCouponVC>(weak.lock());
            if (!page)
                return;
            if (page->_allBtn)
                page->_allBtn->setEnabled(true);
            if (reply["a"].intValue() != 1) {
                DovMessage::showMessage(reply["b"].textOrNumber(), &page->view());
                return;
            }
            DovMessage::showMessage(std::string(kClaimed), &page->view());
            // The list is emptied before the reload because the table asks numberOfRows again and
            // has to get 0.
            page->dataSource().clear();
            page->tableView().reloadData();
        },
        [weak](const NetError&) {
            auto page = std::static_pointer_cast<PyxSuCouponVC>(weak.lock());
            if (!page)
                return;
            if (page->_allBtn)
                page->_allBtn->setEnabled(true);
            DovMessage::showMessage(std::string(PyxLoginAPI::kServerError), &page->view());
        });
}

std::size_t PyxSuCouponVC::numberOfRows(host::TableView&) {
    return dataSource().size();
}

// Cells are reused, so the hidden state is written for every row: one that last served a claimed
// coupon must reappear for an unclaimed one.
std::shared_ptr<host::TableViewCell> PyxSuCouponVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxSuCouponCell>(table.dequeueReusableCell(kCellNib));
    if (!cell || row >= dataSource().size())
        return cell;
    auto model = std::static_pointer_cast<PyxSuCouponModel>(dataSource()[row]);
    // A claimed coupon's row is hidden and has no height; it keeps whatever it showed.
    cell->setHidden(model->isGet());
    if (!model->isGet())
        cell->setModel(model);
    return cell;
}

// Uses the same isGet test as cellForRow, so a hidden cell leaves no gap: a claimed coupon takes
// 0, any other row 110.
std::optional<double> PyxSuCouponVC::heightForRow(host::TableView&, std::size_t row) {
    if (row < dataSource().size() && static_cast<PyxSuCouponModel&>(*dataSource()[row]).isGet())
        return 0.0;
    return PyxSuCouponCell::kRowHeight;
}

// An index past the end of the list is ignored, for instance when the list was emptied before the
// tap was handled.
void PyxSuCouponVC::didSelectRow(host::TableView&, std::size_t row) {
    if (row < dataSource().size())
        claim(std::static_pointer_cast<PyxSuCouponModel>(dataSource()[row]));
}

} // namespace sdk
