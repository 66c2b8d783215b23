/*
 * Shows the page at `url` in a web view and tells the owner through webViewCallBack when the
 * player goes back or returns. viewDidLoad registers the app-activation observer, puts the web
 * view in place and calls loadUrl, which lays the spinner on top and sends what payRequest builds.
 * popAction and app activation both end in cancelBtnClick, so the callback may run more than once
 * and does not say which of the two happened.
 */
#include "sdk/pay/PyxWebPayVC.h"

#include "sdk/core/AccountServer.h"

#include "host/app/Application.h"
#include "host/app/NotificationCenter.h"
#include "host/device/Screen.h"
#include "host/device/SystemLog.h"
#include "host/net/PercentEncoding.h"
#include "host/ui/ActivityIndicatorView.h"

namespace sdk {

namespace {

// What may stand in an address as it is; everything else is escaped.
constexpr const char* kKeptInAddress = "-_.~!*'();:@&=+$,/?#[]%";

} // namespace

PyxWebPayVC::~PyxWebPayVC() {
    // Still 0 when viewDidLoad never ran; there is no observer to remove then.
    if (_activeObserver != 0)
        host::NotificationCenter::defaultCenter().removeObserver(_activeObserver);
    // The web view is shared and may outlive this page, while its delegate is the plain `this`
    // pointer.
    if (_webView)
        _webView->setDelegate(nullptr);
    host::SystemLog::write("web销毁了");
}

host::WebView& PyxWebPayVC::webView() {
    if (!_webView) {
        _webView = std::make_shared<host::WebView>(view().bounds());
        _webView->setBackgroundColor(host::Color::white());
        _webView->setAccessibilityIdentifier("webView");
        _webView->setDelegate(this);
        _webView->setCaFile(AccountServer::caFile());
    }
    return *_webView;
}

host::ActivityIndicatorView& PyxWebPayVC::avi() {
    if (!_avi) {
        _avi = std::make_shared<host::ActivityIndicatorView>();
        const host::Screen& screen = host::Screen::main();
        _avi->setFrame(host::Rect(screen.boundsWidth() / 2 - 50, screen.boundsHeight() / 2 - 80, 100, 100));
        _avi->setColor(host::Color::rgb(255, 0, 0));
    }
    return *_avi;
}

void PyxWebPayVC::viewDidLoad() {
    PyxBaseVC::viewDidLoad();
    // A strong pointer here would let the observer keep the page alive, and the destructor that
    // removes the observer would not run.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    _activeObserver = host::NotificationCenter::defaultCenter().addObserver(
        host::kAppDidBecomeActiveNotification, [weak](const host::Notification&) {
            if (auto page = std::static_pointer_cast<PyxWebPayVC>(weak.lock()))
                page->cancelBtnClick();
        });
    view().setBackgroundColor(host::Color::white());
    webView();
    view().addSubview(_webView);
    loadUrl();
}

void PyxWebPayVC::cancelBtnClick() {
    if (webViewCallBack)
        webViewCallBack(*this);
}

void PyxWebPayVC::popAction() {
    cancelBtnClick();
}

std::string PyxWebPayVC::referer() {
    std::string host = AccountServer::origin();
    const std::size_t scheme = host.find("://");
    if (scheme != std::string::npos)
        host = host.substr(scheme + 3);
    host = host.substr(0, host.find(':'));
    return host + "://";
}

std::string PyxWebPayVC::escapedAddress(const std::string& address) {
    // '%' is among the kept characters, so an address that is already escaped is not escaped
    // twice: "%20" stays "%20".
    return host::percentEncode(address, kKeptInAddress);
}

host::URLRequest PyxWebPayVC::payRequest() const {
    host::URLRequest request;
    // Only this kind of page gets the escaped address, the explicit timeout and the Referer; any
    // other address is sent exactly as given, with the request's defaults.
    if (isGFWXH5) {
        request.url = escapedAddress(url);
        request.method = "GET";
        request.timeoutInterval = 60;
        request.headers.push_back("Referer: " + referer());
    } else {
        request.url = url;
    }
    return request;
}

void PyxWebPayVC::loadUrl() {
    // Called for its side effect: it fills _avi, which the next two lines use directly.
    avi();
    view().addSubview(_avi);
    _avi->startAnimating();
    webView().loadRequest(payRequest());
}

void PyxWebPayVC::didStartLoad(host::WebView&) {
    host::SystemLog::write("开始加载");
}

void PyxWebPayVC::didFinishLoad(host::WebView&) {
    if (_avi)
        _avi->stopAnimating();
}

void PyxWebPayVC::didFailLoad(host::WebView&, const std::string&) {
    host::SystemLog::write("加载失败");
}

host::InterfaceOrientation PyxWebPayVC::preferredInterfaceOrientationForPresentation() const {
    return host::kOrientationPortrait;
}

} // namespace sdk
