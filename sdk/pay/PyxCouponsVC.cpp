/*
 * Shows the coupons for an order amount in a panel over a dimmed page. loadView builds the views,
 * viewDidLoad joins them and sends the request, and the reply fills _dataSource, from which the
 * table pulls its rows. A tapped row passes its coupon to couponsBlock and closes the page; the
 * close and box buttons close it without a choice. Handlers and the reply hold the page weakly, so
 * a reply that arrives after the page is gone is dropped.
 */
#include "sdk/pay/PyxCouponsVC.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/NetWorkManager.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/pay/PyxCouponsCell.h"
#include "sdk/pay/PyxCouponsModel.h"
#include "sdk/ui/SystemBrowser.h"

#include "host/device/Screen.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

#include <cstdlib>

namespace sdk {

namespace {

constexpr double kPanelWidth = 360.0;
constexpr double kPanelTitle = 44.0;

// Needs a screen wider than tall and a system version of 11 or above; atoi stops at the first
// character that is not a digit, so "12.4" reads as 12. Without a view kit or a key window the
// answer is false.
bool landscapeWithHomeIndicator() {
    const host::Screen& screen = host::Screen::main();
    if (screen.boundsWidth() <= screen.boundsHeight() || std::atoi(screen.systemVersion().c_str()) < 11)
        return false;
    host::ViewKit* kit = host::ViewKit::current();
    host::Window* key = kit ? kit->keyWindow() : nullptr;
    return key && key->safeAreaBottomInset() > 0;
}

} // namespace

void PyxCouponsVC::loadView() {
    const host::ViewKit* kit = host::ViewKit::current();
    // Without a view kit the size falls back to 960 by 640, so the frames still have a base;
    // viewDidLayoutSubviews sets them again from the real bounds.
    const host::Size screen = kit ? kit->screenSize() : host::Size{960, 640};
    auto root = std::make_shared<host::View>(host::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(host::Color::black().withAlpha(0.4));
    _couponsView = std::make_shared<host::View>(host::Rect(10, 0, kPanelWidth, screen.height));
    _couponsView->setBackgroundColor(host::Color::rgb(245, 245, 245));
    _couponsView->setAccessibilityIdentifier("couponsView");
    auto title = std::make_shared<host::Label>(host::Rect(0, 0, kPanelWidth, kPanelTitle));
    title->setText("选择优惠券");
    title->setFont(host::Font::boldSystem(17));
    title->setTextAlignment(host::TextAlign::Center);
    _couponsView->addSubview(title);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    auto close = std::make_shared<host::Button>(host::Rect(kPanelWidth - 54, 0, 44, kPanelTitle));
    close->setTitle("关闭");
    close->setTitleColor(host::Color::rgb(102, 102, 102));
    close->titleLabel().setFont(host::Font::system(14));
    close->setAccessibilityIdentifier("doCancel");
    close->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxCouponsVC>(weak.lock()))
            page->doCancel();
    });
    _couponsView->addSubview(close);
    _boxBtn = std::make_shared<host::Button>(host::Rect(0, screen.height - 44, kPanelWidth, 44));
    _boxBtn->setTitle("去盒子领取更多优惠券");
    _boxBtn->setTitleColor(host::Color::rgb(48, 146, 246));
    _boxBtn->titleLabel().setFont(host::Font::system(14));
    _boxBtn->setBackgroundColor(host::Color::white());
    _boxBtn->setAccessibilityIdentifier("goToGameBox");
    _boxBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxCouponsVC>(weak.lock()))
            page->goToGameBox();
    });
    _couponsView->addSubview(_boxBtn);
    // The height of 100 lasts until viewDidLayoutSubviews stretches the table to the bottom of the
    // panel.
    _tableView = std::make_shared<host::TableView>(host::Rect(0, kPanelTitle, kPanelWidth, 100));
    _tableView->setAccessibilityIdentifier("tableView");
    root->addSubview(_couponsView);
    _left = std::make_unique<LayoutConstraint>(10, root);
    setView(root);
}

void PyxCouponsVC::viewDidLoad() {
    host::ViewController::viewDidLoad();
    _couponsView->addSubview(_tableView);
    // The box button stays over the list's end.
    _couponsView->bringSubviewToFront(_boxBtn.get());
    // viewDidLayoutSubviews reads this constant as the panel's left edge, so the choice has to be
    // made here, before layout.
    _left->setConstant(landscapeWithHomeIndicator() ? 40 : 10);
    _tableView->setBackgroundColor(host::Color::clear());
    _tableView->setRowHeight(100);
    // The same string is the nib's name and the reuse identifier, and cellForRow has to dequeue
    // with it.
    _tableView->registerNib(kCellNib, kCellNib);
    // The bottom inset of 50 lets the last row scroll clear of the 44-point box button lying over
    // the table.
    _tableView->setContentInset({0, 0, 50, 0});
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    // Comes last so that the table already has its data source when the reply reloads it.
    loadData();
}

void PyxCouponsVC::viewDidLayoutSubviews() {
    host::ViewController::viewDidLayoutSubviews();
    const host::Rect bounds = view().bounds();
    _couponsView->setFrame({_left->constant(), 0, kPanelWidth, bounds.height});
    _tableView->setFrame({0, kPanelTitle, kPanelWidth, bounds.height - kPanelTitle});
    _boxBtn->setFrame({0, bounds.height - 44, kPanelWidth, 44});
}

void PyxCouponsVC::loadData() {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    for (const auto& [key, value] : {std::make_pair("z", store.userName()),
                                     std::make_pair("b", store.appID()), std::make_pair("e", store.gameID()),
                                     std::make_pair("f", store.chanelid()), std::make_pair("mm", money)})
        if (value)
            request.set(key, *value);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    NetWorkManager::sharedInstance().POST(
        AccountServer::baseURL() + kCouponsPath, request,
        [weak](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxCouponsVC>(weak.lock());
            if (!page || reply["code"].intValue() != 1)
                return;
            // Records are appended, not replaced, so a second load would add its coupons after the
            // first ones.
            for (const JsonValue& record : reply["data"].array())
                page->_dataSource.push_back(std::make_shared<PyxCouponsModel>(record));
            page->_tableView->reloadData();
        },
        [](const NetError&) {});
}

void PyxCouponsVC::doCancel() {
    dismiss(true);
}

void PyxCouponsVC::goToGameBox() {
    SystemBrowser::open(ShareVale::sharedInstance().iosWapBoxUrl.value_or(""));
    dismiss(true);
}

std::size_t PyxCouponsVC::numberOfRows(host::TableView&) {
    return _dataSource.size();
}

std::shared_ptr<host::TableViewCell> PyxCouponsVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxCouponsCell>(table.dequeueReusableCell(kCellNib));
    // A cell of another type makes the cast null, and the row is checked against the list as it is
    // now, so an outdated index returns an unfilled cell instead of reading past the end.
    if (!cell || row >= _dataSource.size())
        return cell;
    // The price goes in before the model, since setModel decides from it whether the button is
    // enabled; a reused cell would otherwise be judged by its old price.
    cell->price = money;
    cell->setModel(_dataSource[row]);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    cell->couponsBlock = [weak](const std::shared_ptr<PyxCouponsModel>& chosen) {
        auto page = std::static_pointer_cast<PyxCouponsVC>(weak.lock());
        if (!page || !page->couponsBlock || !chosen)
            return;
        // The coupon is handed over before the dismissal, as a reference guaranteed only for the
        // call, so the receiver copies what it wants to keep.
        page->couponsBlock(*chosen);
        page->dismiss(true);
    };
    return cell;
}

} // namespace sdk
