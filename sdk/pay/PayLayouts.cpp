/*
 * Registers builders for the pay screens with the shared layout registry, so that controllers, the
 * coupon row and the result panel can be made by name; each builder makes a new object whenever it
 * is called. A helper also gives the pay screens' labels a common set-up.
 */
#include "sdk/pay/PayLayouts.h"

#include "sdk/pay/PyxCouponsCell.h"
#include "sdk/pay/PyxCouponsVC.h"
#include "sdk/pay/PyxNewPayVC.h"
#include "sdk/pay/PyxPayNoticeView.h"
#include "sdk/pay/PyxSuPtbVC.h"

#include "host/ui/Font.h"
#include "host/ui/Label.h"
#include "host/ui/LayoutRegistry.h"

#include <memory>
#include <vector>

namespace sdk {

void PayLayouts::registerAll() {
    static bool registered = false;
    if (registered)
        return;
    // Set before the registrations, so a further call returns at once even if it comes while they
    // are under way.
    registered = true;
    host::LayoutRegistry& registry = host::LayoutRegistry::shared();
    registry.registerController(PyxNewPayVC::kStoryboard, "PyxNewPayVC",
                                [] { return std::make_shared<PyxNewPayVC>(); });
    // The coupon picker is registered under the pay centre's storyboard name, not one of its own,
    // so it must be looked up there.
    registry.registerController(PyxNewPayVC::kStoryboard, "PyxCouponsVC",
                                [] { return std::make_shared<PyxCouponsVC>(); });
    registry.registerController(PyxSuPtbVC::kStoryboard, "PyxSuPtbVC",
                                [] { return std::make_shared<PyxSuPtbVC>(); });
    registry.registerCellNib(PyxCouponsVC::kCellNib, [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<PyxCouponsCell>(reuseIdentifier);
        // The views are built before awakeFromNib, the order in which a loaded nib would deliver
        // them; the panel below follows it too.
        cell->buildNib();
        cell->awakeFromNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    });
    registry.registerNib("PyxPayNoticeView", [] {
        auto panel = std::make_shared<PyxPayNoticeView>(host::Rect(0, 0, kNoticeWidth, kNoticeHeight));
        panel->buildNib();
        panel->awakeFromNib();
        // The nib builder returns a list of top-level views, and the panel is the only one here.
        return std::vector<std::shared_ptr<host::View>>{panel};
    });
}

std::shared_ptr<host::Label> PayLayouts::label(host::Rect frame, const std::string& text, double size,
                                               host::Color color, const char* identifier) {
    auto label = std::make_shared<host::Label>(frame);
    label->setText(text);
    label->setFont(host::Font::system(size));
    label->setTextColor(color);
    // A null identifier must not reach the setter, so such a label simply stays without one.
    if (identifier)
        label->setAccessibilityIdentifier(identifier);
    return label;
}

} // namespace sdk
