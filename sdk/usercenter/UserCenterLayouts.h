#pragma once

#include <memory>
#include <string>

namespace host {
class ViewController;
}

namespace sdk {

// Registers the user centre's scenes (storyboard "PyxSuTabBarVC"), small views and cells
// with the layout registry (once; later calls do nothing), and the few steps its pages
// share. Outlets carry their names as accessibility identifiers.
class UserCenterLayouts {
public:
    static constexpr const char* kStoryboard = "PyxSuTabBarVC";

    static void registerAll();
    // The storyboard's scene of that identifier, or null.
    static std::shared_ptr<host::ViewController> instantiate(const std::string& identifier);
    // The page's title in the navigation bar.
    static void setPageTitle(host::ViewController& page, const std::string& title);
    // Pushes onto the page's navigation controller (the SDK's own gives it a back button).
    static void pushPage(host::ViewController& from, const std::shared_ptr<host::ViewController>& page);
    // Closes the whole user centre from a root page; the floating button comes back unless
    // the player switched it off.
    static void closeUserCentre(host::ViewController& from);
};

} // namespace sdk
