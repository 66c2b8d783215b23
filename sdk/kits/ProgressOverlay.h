#pragma once

namespace host {
class View;
}

namespace sdk {

// The progress overlay of request pages: a dark rounded card with a spinner, centred over
// a view, that keeps the view's touches while it is up.
class ProgressOverlay {
public:
    // Adds an overlay to the view (fading in when animated); each call adds its own.
    static void showHUDAddedTo(host::View& view, bool animated);
    // Removes the topmost overlay of the view; false when it has none.
    static bool hideHUDForView(host::View& view, bool animated);

    static constexpr const char* kIdentifier = "ProgressOverlay";
    static constexpr double kFade = 0.3;
};

} // namespace sdk
