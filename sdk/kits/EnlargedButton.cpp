/*
 * Lets the ordinary hit test answer first, then accepts points it missed if they fall within the
 * inset rectangle.
 */
#include "sdk/kits/EnlargedButton.h"

namespace sdk {

host::View* EnlargedButton::hitTest(host::Point p) {
    if (host::View* hit = host::Button::hitTest(p))
        return hit;
    if (isHidden() || alpha() < 0.01 || !isUserInteractionEnabled() || !isEnabled())
        return nullptr;
    const host::Rect b = bounds();
    // Insets of -10 all round turn 20 by 20 bounds into a 40 by 40 area.
    const host::Rect area(b.x + _touchInsets.left, b.y + _touchInsets.top,
                          b.width - _touchInsets.left - _touchInsets.right,
                          b.height - _touchInsets.top - _touchInsets.bottom);
    return area.contains(p) ? this : nullptr;
}

} // namespace sdk
