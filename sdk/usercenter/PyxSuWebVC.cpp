/*
 * Loads one address into a web view and places a back button, and optionally a browser button, in
 * the navigation bar. The name, url and flags have to be set before the view loads, because
 * viewDidLoad hands over to _initUI, which reads them once and starts the request. The page is the
 * web view's delegate, so each navigation it is asked about passes through shouldStartLoad, where
 * a box link is diverted to the system browser. Going back uses the web history first and leaves
 * the page only when that is exhausted.
 */
#include "sdk/usercenter/PyxSuWebVC.h"

#include <algorithm>

#include "sdk/core/AccountServer.h"
#include "sdk/core/ShareVale.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/SystemBrowser.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/device/SystemLog.h"
#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/NavigationController.h"
#include "host/ui/NavigationItem.h"

namespace sdk {

namespace {

constexpr const char* kBoxLink = "quorin://rw";

// The address up to its query: the signed task address carries the user name, the time
// and the sign there, which stay out of the log.
std::string withoutQuery(const std::string& address) {
    // Cuts at the first question mark or hash, so "a/b?x=1" becomes "a/b". When neither occurs,
    // the search result is clamped to the length and the whole address is kept.
    return address.substr(0, std::min(address.find_first_of("?#"), address.size()));
}

} // namespace

// Fills in the fields before the push, since they are read when the view loads. If the layout
// yields no page of this class, nothing is pushed and the caller is not told.
void PyxSuWebVC::pushOnto(host::ViewController& from, const std::string& name, const std::string& url) {
    auto web = std::dynamic_pointer_cast<PyxSuWebVC>(UserCenterLayouts::instantiate("PyxSuWebVC"));
    if (!web)
        return;
    web->name = name;
    web->url = url;
    web->isShowSuperVc = true;
    UserCenterLayouts::pushPage(from, web);
}

void PyxSuWebVC::registerLayout() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    host::LayoutRegistry::shared().registerController("PyxSuTabBarVC", "PyxSuWebVC",
                                                      [] { return std::make_shared<PyxSuWebVC>(); });
}

void PyxSuWebVC::loadView() {
    auto root = std::make_shared<host::View>(host::Rect(0, 0, 375, 667));
    root->setBackgroundColor(host::Color::white());
    auto web = std::make_shared<host::WebView>(root->bounds());
    web->setAccessibilityIdentifier("webView");
    web->setBackgroundColor(host::Color::white());
    root->addSubview(web);
    // The root view owns the web view and the page keeps only a weak reference, which is why each
    // use locks it and copes with null.
    _webView = web;
    setView(root);
}

void PyxSuWebVC::viewDidLayoutSubviews() {
    if (auto web = _webView.lock())
        web->setFrame(view().bounds());
}

void PyxSuWebVC::viewDidLoad() {
    host::ViewController::viewDidLoad();
    if (auto web = _webView.lock()) {
        // The delegate and the certificate file are set before _initUI starts the request, so that
        // they already apply to the first load.
        web->setDelegate(this);
        web->setCaFile(AccountServer::caFile());
    }
    _initUI();
}

void PyxSuWebVC::_initUI() {
    // Called for its side effect: it creates _backBtn, which the next line puts into the bar.
    backBtn();
    navigationItem().setLeftBarButtonItem(std::make_shared<host::BarButtonItem>(_backBtn));
    setTitle(name);
    if (auto web = _webView.lock()) {
        host::URLRequest request;
        request.url = url;
        web->loadRequest(request);
    }
    if (isShowMore) {
        moreBtn();
        navigationItem().setRightBarButtonItem(std::make_shared<host::BarButtonItem>(_moreBtn));
    }
}

host::Button& PyxSuWebVC::backBtn() {
    if (!_backBtn) {
        _backBtn = std::make_shared<host::Button>(host::Rect(0, 0, 25, 25));
        _backBtn->setImage(ImagePyxColor::sdkImageNamed("Pyx_nav_back.png"));
        _backBtn->setAccessibilityIdentifier("backBtn");
        // The page owns the button and the button owns this handler, so a shared pointer here
        // would form a cycle and keep the page alive for good.
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        _backBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
            if (auto page = std::static_pointer_cast<PyxSuWebVC>(weak.lock()))
                page->goBack();
        });
    }
    return *_backBtn;
}

host::Button& PyxSuWebVC::moreBtn() {
    if (!_moreBtn) {
        _moreBtn = std::make_shared<host::Button>(host::Rect(0, 0, 25, 25));
        _moreBtn->setImage(ImagePyxColor::sdkImageNamed("pyx_tab_webMore.png"));
        _moreBtn->setAccessibilityIdentifier("moreBtn");
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        _moreBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
            if (auto page = std::static_pointer_cast<PyxSuWebVC>(weak.lock()))
                page->goToSafari();
        });
    }
    return *_moreBtn;
}

// Tries three ways in order: a step in the web history, a pop if the page was pushed, otherwise
// closing the user centre. A pushed page without a navigation controller stays where it is.
void PyxSuWebVC::goBack() {
    host::WebView* web = webView();
    if (web && web->canGoBack()) {
        web->goBack();
        return;
    }
    host::NavigationController* nav = navigationController();
    if (isShowSuperVc) {
        if (nav)
            nav->pop(true);
        return;
    }
    UserCenterLayouts::closeUserCentre(*this);
}

// Opens the address the page was given, not the one the reader has since moved to.
void PyxSuWebVC::goToSafari() {
    SystemBrowser::open(url);
}

bool PyxSuWebVC::shouldStartLoad(host::WebView&, const host::URLRequest& request, host::WebNavigationType) {
    host::SystemLog::write(("url str = " + withoutQuery(request.url)).c_str());
    // The link matches anywhere in the address, so one that merely carries it in its query is
    // diverted too. Returning false stops the web view from loading it; an unset box address is
    // passed on as an empty string.
    if (request.url.find(kBoxLink) != std::string::npos) {
        SystemBrowser::open(ShareVale::sharedInstance().iosWapBoxUrl.value_or(""));
        return false;
    }
    return true;
}

void PyxSuWebVC::didStartLoad(host::WebView&) {
    host::SystemLog::write("开始加载");
}

void PyxSuWebVC::didFailLoad(host::WebView&, const std::string&) {
    host::SystemLog::write("加载失败");
}

} // namespace sdk
