#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/ui/PyxBaseVC.h"

#include "host/ui/WebView.h"

namespace host {
class ActivityIndicatorView;
}

namespace sdk {

// A pay page of the server in a web view. The page itself leads the player on to the payment
// app; this page only tells its owner, through one callback, that the player pressed back or
// came back to the game, and the owner decides what follows.
class PyxWebPayVC : public PyxBaseVC, public host::WebViewDelegate {
public:
    using Callback = std::function<void(PyxWebPayVC&)>;

    ~PyxWebPayVC() override;

    std::string url;
    // An official WeChat web payment page: its request carries the Referer.
    bool isGFWXH5 = false;
    Callback webViewCallBack;

    // Made on first use.
    host::WebView& webView();
    host::ActivityIndicatorView& avi();

    void cancelBtnClick();
    void popAction() override;
    void loadUrl();
    // The request loadUrl makes.
    host::URLRequest payRequest() const;

    // "<account server host>://", the form the official WeChat page expects.
    static std::string referer();
    // Percent escapes (UTF-8) for what may not stand in an address; the rest is kept.
    static std::string escapedAddress(const std::string& address);

    void didStartLoad(host::WebView& view) override;
    void didFinishLoad(host::WebView& view) override;
    void didFailLoad(host::WebView& view, const std::string& error) override;

    bool shouldAutorotate() const override { return false; }
    host::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    const char* className() const override { return "PyxWebPayVC"; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<host::WebView> _webView;
    std::shared_ptr<host::ActivityIndicatorView> _avi;
    std::uint64_t _activeObserver = 0;
};

} // namespace sdk
