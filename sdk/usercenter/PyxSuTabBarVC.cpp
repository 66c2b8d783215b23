/*
 * Builds the user centre's tab bar and the web addresses its pages open. Loading the view styles
 * the bar and then creates the tabs: each page gets its own navigation controller, is collected in
 * _tabs, and the full list goes to the base class at the end. The task and service addresses take
 * their account values from ShareVale at that moment. A logout on the profile tab comes back
 * through logoutRelay, which opens the gate in dismiss before closing.
 */
#include "sdk/usercenter/PyxSuTabBarVC.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/SdkKeys.h"
#include "sdk/core/ShareVale.h"
#include "sdk/core/URLEncode.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/PyxNavigationController.h"
#include "sdk/usercenter/PyxSuStrategyVC.h"
#include "sdk/usercenter/PyxSuUserVC.h"
#include "sdk/usercenter/PyxSuWebVC.h"
#include "sdk/usercenter/PyxSuWelfareVC.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/device/DeviceIdentifiers.h"
#include "host/net/PercentEncoding.h"
#include "host/storage/Settings.h"
#include "host/ui/Image.h"
#include "host/ui/TabBar.h"
#include "host/ui/View.h"

namespace sdk {

namespace {

// A query value: UTF-8, everything but the unreserved characters escaped, so a value can
// neither end its field nor add one.
std::string queryValue(const std::optional<std::string>& value) {
    // An absent value becomes an empty one, so its field still appears in the query. The value
    // "a&b=c" goes out as "a%26b%3Dc".
    return host::percentEncode(value.value_or(""), "-._~");
}

} // namespace

std::string PyxSuTabBarVC::taskPageSign(const std::string& userName, const std::string& appKey,
                                        const std::string& logintime) {
    // The field order and the raw values are part of the digest: the user name "a b" is hashed
    // with its space although the address carries it escaped.
    return URLEncode::md5String("username=" + userName + "&appkey=" + appKey + "&logintime=" + logintime);
}

std::string PyxSuTabBarVC::taskPageAddress(const std::string& userName, const std::string& logintime) {
    ShareVale& store = ShareVale::sharedInstance();
    const std::string sign = taskPageSign(userName, SdkKeys::webTabAppKey(), logintime);
    const std::string imel = host::DeviceIdentifiers::advertising(host::Settings::standard());
    // The path is joined on directly, which relies on baseURL() ending in a slash. The logintime
    // sent here must be the one that was signed.
    return AccountServer::baseURL() + "Agreement/rw?username=" + queryValue(userName) +
           "&device=ios&imel=" + queryValue(imel) + "&gameid=" + queryValue(store.gameID()) +
           "&logintime=" + queryValue(logintime) + "&sign=" + sign;
}

std::string PyxSuTabBarVC::servicePageAddress() {
    ShareVale& store = ShareVale::sharedInstance();
    return AccountServer::baseURL() +
           "sdkservicesdk/sdk_kefu_index?username=" + queryValue(store.userName()) +
           "&type=ios&cpsId=" + queryValue(store.chanelid()) + "&appid=" + queryValue(store.appID());
}

std::string PyxSuTabBarVC::serviceChatAddress() {
    const host::Settings& settings = host::Settings::standard();
    std::string base = settings.getString(kChatBaseSetting);
    if (base.empty())
        base = AccountServer::baseURL();
    // A base from the settings gives the same address with or without its closing slash.
    if (base.back() != '/')
        base += '/';
    return base + "webchatbot/h5chat.html?sysNum=" +
           queryValue(settings.getString(kChatSysNumSetting, kChatSysNum)) +
           "&sourceId=" + queryValue(settings.getString(kChatSourceIdSetting, kChatSourceId)) + "&lang=zh_CN";
}

void PyxSuTabBarVC::viewDidLoad() {
    host::TabBarController::viewDidLoad();
    host::TabBar& bar = tabBar();
    bar.setBackgroundImage(ImagePyxColor::imageWithColor(host::Color::white()));
    bar.setShadowImage(ImagePyxColor::imageWithColor(host::Color::rgb(250, 250, 250)));
    bar.setTintColor(ColorXTExtention::colorWithHexString("#4988FD"));
    view().setBackgroundColor(host::Color::white());
    addChildVcs();
}

void PyxSuTabBarVC::addChildVcs() {
    UserCenterLayouts::registerAll();
    auto profile = std::dynamic_pointer_cast<PyxSuUserVC>(UserCenterLayouts::instantiate("PyxSuUserVC"));
    // A page whose layout gives no object of the expected class is left out, and the later tabs
    // move up one place.
    if (profile) {
        // This controller owns the profile through _tabs, so a strong capture in the profile's
        // block would form a cycle.
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        profile->logoutBlock = [weak] {
            if (auto tabs = std::static_pointer_cast<PyxSuTabBarVC>(weak.lock()))
                tabs->logoutRelay();
        };
        addChildViewController(profile, "我的", "pyx_tabbar_one0", "pyx_tabbar_one1");
    }
    addChildViewController(std::make_shared<PyxSuWelfareVC>(), "福利", "pyx_tabbar_two0", "pyx_tabbar_two1");
    if (auto task = std::dynamic_pointer_cast<PyxSuWebVC>(UserCenterLayouts::instantiate("PyxSuWebVC"))) {
        task->name = "任务";
        // The time is that of building the tabs, not of opening this one.
        task->url = taskPageAddress(ShareVale::sharedInstance().userName().value_or(""),
                                    URLEncode::getNowTimeTimestamp());
        addChildViewController(task, "任务", "pyx_tabbar_three0", "pyx_tabbar_three1");
    }
    addChildViewController(std::make_shared<PyxSuStrategyVC>(), "攻略", "pyx_tabbar_four0",
                           "pyx_tabbar_four1");
    if (auto service = std::dynamic_pointer_cast<PyxSuWebVC>(UserCenterLayouts::instantiate("PyxSuWebVC"))) {
        service->name = "客服";
        service->url = servicePageAddress();
        addChildViewController(service, "客服", "pyx_tabbar_five0", "pyx_tabbar_five1");
    }
    // addChildViewController only collects pages in _tabs; the bar gets them here, in call order.
    setViewControllers(_tabs);
    setSelectedIndex(0);
}

void PyxSuTabBarVC::addChildViewController(const std::shared_ptr<host::ViewController>& controller,
                                           const std::string& title, const std::string& image,
                                           const std::string& selectedImage) {
    // Original mode keeps the picture's own colours instead of the bar's tint. A missing picture
    // stays null.
    auto original = [](const std::string& name) {
        auto picture = ImagePyxColor::sdkImageNamed(name);
        return picture ? picture->withRenderingMode(host::Image::RenderingMode::Original) : picture;
    };
    controller->tabBarItem().setTitle(title);
    controller->tabBarItem().setImage(original(image));
    controller->tabBarItem().setSelectedImage(original(selectedImage));
    auto nav = std::make_shared<PyxNavigationController>();
    nav->pushViewController(controller, false);
    // The bar reads the item of its direct child, the navigation controller, so title and pictures
    // are repeated there.
    nav->tabBarItem().setTitle(title);
    nav->tabBarItem().setImage(controller->tabBarItem().image());
    nav->tabBarItem().setSelectedImage(controller->tabBarItem().selectedImage());
    _tabs.push_back(nav);
}

void PyxSuTabBarVC::logoutRelay() {
    // Set before dismiss is called, or the override below would drop the request when nothing is
    // presented over the bar.
    isShouldDismiss = true;
    if (logoutBlock)
        logoutBlock();
    dismiss(true);
}

void PyxSuTabBarVC::dismiss(bool animated, std::function<void()> completion) {
    // When neither condition holds, nothing closes and the completion is not run.
    if (presentedViewController() || isShouldDismiss)
        host::TabBarController::dismiss(animated, std::move(completion));
}

} // namespace sdk
