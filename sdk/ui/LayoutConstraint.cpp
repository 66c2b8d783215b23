/*
 * Holds a layout number and asks its view for a new layout when the number changes.
 */
#include "sdk/ui/LayoutConstraint.h"

#include "host/ui/View.h"

namespace sdk {

LayoutConstraint::LayoutConstraint(double constant, const std::shared_ptr<host::View>& view)
    : _constant(constant), _view(view) {}

void LayoutConstraint::setConstant(double constant) {
    _constant = constant;
    // The view is held weakly; once it is gone, only the number is updated.
    if (auto view = _view.lock())
        view->setNeedsLayout();
}

} // namespace sdk
