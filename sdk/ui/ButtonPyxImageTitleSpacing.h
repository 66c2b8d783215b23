#pragma once

namespace host {
class Button;
}

namespace sdk {

// Places a button's image and title by its edge insets: 0 image above the title, 1 image
// left of it, 2 image below, 3 image right; any other style resets both insets. The image
// and title must be set first.
class ButtonPyxImageTitleSpacing {
public:
    static void layoutButtonWithEdgeInsetsStyle(host::Button& button, int style, double imageTitleSpace);
};

} // namespace sdk
