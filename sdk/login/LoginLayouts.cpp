/*
 * Tells the host's layout registry how to make each login page and account form when its nib is
 * asked for by name. Each registration is a factory that makes the view, builds its content with
 * buildNib and, for some classes, wakes it before handing it back. No view is made during
 * registration itself, so registerAll has to run before the first load by name.
 */
#include "sdk/login/LoginLayouts.h"

#include "sdk/login/PyxLoginRzView.h"
#include "sdk/login/PyxPhoneLoginView.h"
#include "sdk/login/PyxPwdLoginView.h"
#include "sdk/login/PyxQuickLoginView.h"
#include "sdk/login/PyxRandomLoginView.h"
#include "sdk/login/PyxSuForgetView.h"
#include "sdk/login/PyxSubView.h"
#include "sdk/login/PyxSubViewCell.h"
#include "sdk/login/PyxSuRzView.h"

#include "host/ui/LayoutRegistry.h"

#include <memory>
#include <vector>

namespace sdk {

namespace {

const host::Rect kCard(0, 0, 300, 310);

// A nib view: made, its views built, then woken as a nib wakes its objects.
template <class V> std::vector<std::shared_ptr<host::View>> built() {
    auto view = std::make_shared<V>(kCard);
    view->buildNib();
    return {view};
}

// Waking comes second because awakeFromNib may style parts that must already exist: PyxLoginRzView
// looks there for its close button and skips the colouring when it finds none.
template <class V> std::vector<std::shared_ptr<host::View>> builtAndWoken() {
    auto view = std::make_shared<V>(kCard);
    view->buildNib();
    view->awakeFromNib();
    return {view};
}

} // namespace

void LoginLayouts::registerAll() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    host::LayoutRegistry& registry = host::LayoutRegistry::shared();
    registry.registerNib("PyxPhoneLoginView", built<PyxPhoneLoginView>);
    registry.registerNib("PyxPwdLoginView", builtAndWoken<PyxPwdLoginView>);
    registry.registerNib("PyxRandomLoginView", builtAndWoken<PyxRandomLoginView>);
    registry.registerNib("PyxQuickLoginView", built<PyxQuickLoginView>);
    registry.registerNib("PyxSuForgetView", built<PyxSuForgetView>);
    registry.registerNib("PyxLoginRzView", builtAndWoken<PyxLoginRzView>);
    registry.registerNib("PyxSuRzView", built<PyxSuRzView>);
    registry.registerNib("PyxSubView", builtAndWoken<PyxSubView>);
    // A cell needs its reuse identifier when it is made, so this factory takes one and returns the
    // single cell, cast to the base type.
    registry.registerCellNib("PyxSubViewCell", [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<PyxSubViewCell>(reuseIdentifier);
        cell->buildNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    });
}

} // namespace sdk
