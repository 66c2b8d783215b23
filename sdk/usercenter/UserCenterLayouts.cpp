/*
 * Connects layout names with the code that builds the matching pages, views and cells, and holds a
 * few navigation steps that pages share. Registration stores factories; a page or cell is built
 * when its name is asked for. Asking for a page registers everything first, so callers need no
 * set-up call of their own. The navigation helpers work from the page they are given and keep no
 * state.
 */
#include "sdk/usercenter/UserCenterLayouts.h"

#include "sdk/core/ShareVale.h"
#include "sdk/login/LoginLayouts.h"
#include "sdk/login/PyxLoginWebView.h"
#include "sdk/ui/PyxNavigationController.h"
#include "sdk/usercenter/DovHelperBtn.h"
#include "sdk/usercenter/PyxPingCell.h"
#include "sdk/usercenter/PyxPingTwoCell.h"
#include "sdk/usercenter/PyxStrategyCell.h"
#include "sdk/usercenter/PyxSuBangView.h"
#include "sdk/usercenter/PyxSuBillCell.h"
#include "sdk/usercenter/PyxSuBillVC.h"
#include "sdk/usercenter/PyxSuCouponCell.h"
#include "sdk/usercenter/PyxSuCouponVC.h"
#include "sdk/usercenter/PyxSuJieView.h"
#include "sdk/usercenter/PyxSuMyCouponCell.h"
#include "sdk/usercenter/PyxSuOrderCell.h"
#include "sdk/usercenter/PyxSuSuNameCell.h"
#include "sdk/usercenter/PyxSuSubNameVC.h"
#include "sdk/usercenter/PyxSuUserVC.h"
#include "sdk/usercenter/PyxSuWebVC.h"
#include "sdk/usercenter/PyxUserMsgCell.h"

#include "host/ui/Label.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/NavigationController.h"

#include <vector>

namespace sdk {

namespace {

// Form must be constructible from a frame and have buildNib. The result is a list because a nib
// can hold several top-level views; here it holds the form alone, and each call builds a new one.
template <class Form> std::vector<std::shared_ptr<host::View>> builtForm(host::Rect frame) {
    auto form = std::make_shared<Form>(frame);
    form->buildNib();
    return {form};
}

} // namespace

void UserCenterLayouts::registerAll() {
    static bool registered = false;
    if (registered)
        return;
    // Set before the work below, so a call that came back here from one of these registrations
    // would return at once instead of registering twice.
    registered = true;
    LoginLayouts::registerAll();
    PyxLoginWebView::registerLayout();
    PyxSuWebVC::registerLayout();
    host::LayoutRegistry& registry = host::LayoutRegistry::shared();
    // The factory makes a new controller on every call, so two requests for the same scene never
    // share a page's state.
    registry.registerController(kStoryboard, "PyxSuUserVC", [] { return std::make_shared<PyxSuUserVC>(); });
    registry.registerController(kStoryboard, "PyxSuSubNameVC",
                                [] { return std::make_shared<PyxSuSubNameVC>(); });
    registry.registerNib("PyxSuBangView", [] { return builtForm<PyxSuBangView>({0, 0, 300, 250}); });
    registry.registerNib("PyxSuJieView", [] { return builtForm<PyxSuJieView>({0, 0, 300, 215}); });
    // This cell type is built without the awakeFromNib step that some of the others take. The cast
    // gives the factory the base cell type as its result.
    registry.registerCellNib("PyxUserMsgCell", [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<PyxUserMsgCell>(reuseIdentifier);
        cell->buildNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    });
    registry.registerCellNib("PyxPingCell", [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<PyxPingCell>(reuseIdentifier);
        cell->buildNib();
        // Must follow buildNib, as it is the step for a cell whose views already exist. The other
        // factories that call both keep the same order.
        cell->awakeFromNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    });
    registry.registerCellNib("PyxPingTwoCell", [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<PyxPingTwoCell>(reuseIdentifier);
        cell->buildNib();
        cell->awakeFromNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    });
    registry.registerCellNib("PyxStrategyCell", [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<PyxStrategyCell>(reuseIdentifier);
        cell->buildNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    });
    registry.registerCellNib("PyxSuSuNameCell", [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<PyxSuSuNameCell>(reuseIdentifier);
        cell->buildNib();
        cell->awakeFromNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    });
    registry.registerController(kStoryboard, "PyxSuBillVC", [] { return std::make_shared<PyxSuBillVC>(); });
    registry.registerController(kStoryboard, "PyxSuCouponVC",
                                [] { return std::make_shared<PyxSuCouponVC>(); });
    registry.registerCellNib("PyxSuBillCell", [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<PyxSuBillCell>(reuseIdentifier);
        cell->buildNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    });
    registry.registerCellNib("PyxSuOrderCell", [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<PyxSuOrderCell>(reuseIdentifier);
        cell->buildNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    });
    registry.registerCellNib("PyxSuCouponCell", [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<PyxSuCouponCell>(reuseIdentifier);
        cell->buildNib();
        cell->awakeFromNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    });
    registry.registerCellNib("PyxSuMyCouponCell", [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<PyxSuMyCouponCell>(reuseIdentifier);
        cell->buildNib();
        cell->awakeFromNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    });
}

// The result has the base type; a caller that needs the page's own members has to cast it.
std::shared_ptr<host::ViewController> UserCenterLayouts::instantiate(const std::string& identifier) {
    registerAll();
    return host::LayoutRegistry::shared().instantiateController(kStoryboard, identifier);
}

void UserCenterLayouts::setPageTitle(host::ViewController& page, const std::string& title) {
    auto label = std::make_shared<host::Label>();
    label->setText(title);
    label->setFont(host::Font::system(18, host::FontWeight::Medium));
    label->setTextColor(host::Color::black());
    // Measures the label by its text and font, so both must be set before this; the label is
    // created without a frame.
    label->sizeToFit();
    page.navigationItem().setTitleView(label);
}

// Does nothing when the page is not inside a navigation controller or when there is no page to
// push, so the result of a failed instantiate can be passed straight in.
void UserCenterLayouts::pushPage(host::ViewController& from,
                                 const std::shared_ptr<host::ViewController>& page) {
    host::NavigationController* nav = from.navigationController();
    if (!nav || !page)
        return;
    // The SDK's controller has its own push method, which the plain host type does not offer,
    // hence the cast. In another navigation controller the page is pushed the ordinary way.
    if (auto* own = dynamic_cast<PyxNavigationController*>(nav))
        own->pushViewController(page, true);
    else
        nav->push(page, true);
}

void UserCenterLayouts::closeUserCentre(host::ViewController& from) {
    // The setting is read when the completion runs, not when closing starts, so a change made in
    // between still counts.
    auto completion = [] {
        if (!ShareVale::sharedInstance().isHideSuspend)
            DovHelperBtn::show();
    };
    // From the presenting side, as the tab bar keeps itself up against dismissals sent to it.
    host::ViewController* top = &from;
    // Climbs to the outermost container, for example from a page through its navigation controller
    // to the tab bar. That container is what was presented, so it is the one to ask for its
    // presenter.
    while (top->parent())
        top = top->parent();
    // If nothing presented the container, the dismissal goes to the container itself, with the
    // same completion.
    if (host::ViewController* presenting = top->presentingViewController())
        presenting->dismiss(true, completion);
    else
        top->dismiss(true, completion);
}

} // namespace sdk
