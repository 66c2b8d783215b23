#pragma once

#include <memory>
#include <string>

#include "host/ui/Color.h"
#include "host/ui/Geometry.h"

namespace host {
class Label;
}

namespace sdk {

// Registers the pay centre's scenes (storyboard "PyxNewPayVC": the pay centre and the
// coupon picker), the coupon row and the result panel with the layout registry (once;
// later calls do nothing). Outlets carry their names as accessibility identifiers.
class PayLayouts {
public:
    static void registerAll();
    // A label of the pay screens: system font of `size`, `color`, and the outlet name as its
    // accessibility identifier when given.
    static std::shared_ptr<host::Label> label(host::Rect frame, const std::string& text, double size,
                                              host::Color color, const char* identifier = nullptr);

    // The result panel's size.
    static constexpr double kNoticeWidth = 280.0;
    static constexpr double kNoticeHeight = 155.0;
};

} // namespace sdk
