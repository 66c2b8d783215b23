/*
 * Builds a reusable web panel in code, under the nib name "PyxLoginWebView", and shows one page in
 * it at a time. registerLayout() hands LoginWebViewNib::make() to the layout registry; make()
 * creates the views, fills the outlets and ends in awakeFromNib(), which makes the panel the web
 * view's delegate. The setters write straight to those outlets, so they need a panel that came out
 * of make(). The address kept by setUrl() is also what the more button opens, while load events
 * are just written to the system log.
 */
#include "sdk/login/PyxLoginWebView.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/URLEncode.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/SystemBrowser.h"

#include "host/device/SystemLog.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/LayoutRegistry.h"

namespace sdk {

namespace {

constexpr double kPanelWidth = 340.0;
constexpr double kPanelHeight = 300.0;
constexpr double kBarHeight = 44.0;

} // namespace

// Builds the nib's views and outlets.
struct LoginWebViewNib {
    static std::vector<std::shared_ptr<host::View>> make() {
        auto panel = std::make_shared<PyxLoginWebView>(host::Rect(0, 0, kPanelWidth, kPanelHeight));
        panel->setBackgroundColor(host::Color::white());
        panel->layer().setCornerRadius(8.0);
        panel->setClipsToBounds(true);
        panel->setAccessibilityIdentifier("PyxLoginWebView");

        auto back = std::make_shared<host::Button>(host::Rect(10, 9.5, 25, 25));
        back->setImage(ImagePyxColor::sdkImageNamed("Pyx_nav_back.png"));
        back->setAccessibilityIdentifier("backBtn");
        // The button belongs to the panel, so a shared pointer in its handler would make the two
        // own each other. With a weak one the handler does nothing once the panel is gone.
        std::weak_ptr<host::View> weak = panel;
        back->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
            if (auto view = std::static_pointer_cast<PyxLoginWebView>(weak.lock()))
                view->goBack();
        });
        panel->addSubview(back);

        // The title leaves 45 free on both sides for the buttons: back covers 10 to 35, the title
        // 45 to 295, more 305 to 330.
        panel->_titleL = std::make_shared<host::Label>(host::Rect(45, 0, kPanelWidth - 90, kBarHeight));
        panel->_titleL->setFont(host::Font::boldSystem(16));
        panel->_titleL->setTextAlignment(host::TextAlign::Center);
        panel->_titleL->setAccessibilityIdentifier("titleL");
        panel->addSubview(panel->_titleL);

        panel->_moreBtn = std::make_shared<host::Button>(host::Rect(kPanelWidth - 35, 9.5, 25, 25));
        panel->_moreBtn->setImage(ImagePyxColor::sdkImageNamed("pyx_tab_webMore.png"));
        panel->_moreBtn->setAccessibilityIdentifier("moreBtn");
        panel->_moreBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
            if (auto view = std::static_pointer_cast<PyxLoginWebView>(weak.lock()))
                view->doMoreBtnClick();
        });
        panel->addSubview(panel->_moreBtn);

        panel->_webView = std::make_shared<host::WebView>(
            host::Rect(0, kBarHeight, kPanelWidth, kPanelHeight - kBarHeight));
        panel->_webView->setOpaque(true);
        panel->_webView->setAccessibilityIdentifier("webView");
        panel->addSubview(panel->_webView);
        // Must come after _webView is set, because awakeFromNib() uses it without a null check.
        panel->awakeFromNib();
        return {panel};
    }
};

PyxLoginWebView::PyxLoginWebView(host::Rect frame) : host::View(frame) {}

void PyxLoginWebView::registerLayout() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    host::LayoutRegistry::shared().registerNib("PyxLoginWebView", &LoginWebViewNib::make);
}

void PyxLoginWebView::awakeFromNib() {
    // Replaces the opaque setting from make(). The CA file is also set here, before a caller has
    // the panel and can start a load with setUrl().
    _webView->setOpaque(false);
    _webView->setDelegate(this);
    _webView->setCaFile(AccountServer::caFile());
}

void PyxLoginWebView::setIsShowMore(bool show) {
    _isShowMore = show;
    _moreBtn->setHidden(!show);
}

void PyxLoginWebView::setName(const std::string& name) {
    _name = name;
    _titleL->setText(name);
}

void PyxLoginWebView::setUrl(const std::string& url) {
    _url = url;
    host::URLRequest request;
    request.url = url;
    _webView->loadRequest(request);
}

// Address, title and page are kept, so a panel shown again holds the old ones until the setters
// run.
void PyxLoginWebView::goBack() {
    removeFromSuperview();
}

void PyxLoginWebView::doMoreBtnClick() {
    // _url is the address last given to setUrl(); following links inside the page does not change
    // it.
    if (URLEncode::isURL(_url))
        SystemBrowser::open(_url);
}

bool PyxLoginWebView::shouldStartLoad(host::WebView&, const host::URLRequest&, host::WebNavigationType) {
    return true;
}

void PyxLoginWebView::didStartLoad(host::WebView&) {
    host::SystemLog::write("开始加载");
}

void PyxLoginWebView::didFailLoad(host::WebView&, const std::string&) {
    host::SystemLog::write("加载失败");
}

} // namespace sdk
