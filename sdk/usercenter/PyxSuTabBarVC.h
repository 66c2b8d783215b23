#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/TabBarController.h"

namespace sdk {

// The user centre: five tabs, each in the SDK's navigation controller (profile, welfare,
// the signed task page, guides, customer service). It relays the profile's logout to the
// floating button and is the only way the centre closes itself after a logout.
class PyxSuTabBarVC : public host::TabBarController {
public:
    // Called when the player logs out on the profile page.
    std::function<void()> logoutBlock;
    // Lets the dismissal after a logout through.
    bool isShouldDismiss = false;

    // The task page's address for the user name and time: the values percent-encoded,
    // the sign over the raw ones.
    static std::string taskPageAddress(const std::string& userName, const std::string& logintime);
    // MD5 of "username=%@&appkey=%@&logintime=%@".
    static std::string taskPageSign(const std::string& userName, const std::string& appKey,
                                    const std::string& logintime);
    static std::string servicePageAddress();

    // The outside customer-service chat of the profile's smart-service entry: its base
    // address (default: the account server's) and account values are settings.
    static constexpr const char* kChatBaseSetting = "PyxServiceChatBaseURL";
    static constexpr const char* kChatSysNumSetting = "PyxServiceChatSysNum";
    static constexpr const char* kChatSourceIdSetting = "PyxServiceChatSourceId";
    static constexpr const char* kChatSysNum = "1001";
    static constexpr const char* kChatSourceId = "1";
    static std::string serviceChatAddress();

    void addChildViewController(const std::shared_ptr<host::ViewController>& controller,
                                const std::string& title, const std::string& image,
                                const std::string& selectedImage);
    // The profile page's logout.
    void logoutRelay();

    // Passes on only while something is presented over the tab bar or after a logout.
    void dismiss(bool animated, std::function<void()> completion = {}) override;
    bool shouldAutorotate() const override { return false; }
    host::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return host::kOrientationPortrait;
    }

    const char* className() const override { return "PyxSuTabBarVC"; }

protected:
    void viewDidLoad() override;

private:
    void addChildVcs();

    std::vector<std::shared_ptr<host::ViewController>> _tabs;
};

} // namespace sdk
