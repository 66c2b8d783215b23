#pragma once

#include <optional>
#include <string>

#include "host/ui/Geometry.h"

namespace host {
class View;
}

namespace sdk {

// The SDK's toast: a black rounded box with the text in white bold 16, centred across the
// view with its top at two thirds of the free height, shown 0.3 s then faded over 2 s and
// removed. Toasts are not queued: simultaneous ones overlap.
class DovMessage {
public:
    // A missing text shows nothing; so does a missing view.
    static void showMessage(const std::optional<std::string>& text, host::View* superView);
    // Over the top window.
    static void showMessage(const std::optional<std::string>& text);
    // The width the text takes on one line in the regular system font of the size (13 for
    // 0 or less); a missing or empty text is measured as "无".
    static double getWidthWithText(const std::optional<std::string>& text, double height, double fontSize);
    // Where the box goes in a view of viewSize around a label of labelSize.
    static host::Rect boxFrame(host::Size viewSize, host::Size labelSize);

    static constexpr double kDelay = 0.3;
    static constexpr double kFade = 2.0;
};

} // namespace sdk
