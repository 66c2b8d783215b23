#pragma once

#include <memory>
#include <string>

#include "host/ui/ViewController.h"
#include "host/ui/WebView.h"

namespace host {
class Button;
}

namespace sdk {

// A web address inside the user centre, with a back button and, on request, a button that
// opens the address in the browser. An address containing "quorin://rw" is not loaded:
// the box web address opens in the browser instead.
class PyxSuWebVC : public host::ViewController, public host::WebViewDelegate {
public:
    // The scene "PyxSuWebVC" of the storyboard "PyxSuTabBarVC" (once; later calls do nothing).
    static void registerLayout();
    // A web page showing `url` under the title `name`, pushed over `from` (back pops it).
    static void pushOnto(host::ViewController& from, const std::string& name, const std::string& url);

    // Made on first use.
    host::Button& backBtn();
    host::Button& moreBtn();

    std::string name;
    std::string url;
    // Pushed onto a navigation stack (back pops), rather than the root of a presented one.
    bool isShowSuperVc = false;
    bool isShowMore = false;
    host::WebView* webView() const { return _webView.lock().get(); }

    // Back through the page's history, then pop, or close the user centre.
    void goBack();
    void goToSafari();

    bool shouldStartLoad(host::WebView& view, const host::URLRequest& request,
                         host::WebNavigationType type) override;
    void didStartLoad(host::WebView& view) override;
    void didFailLoad(host::WebView& view, const std::string& error) override;

    const char* className() const override { return "PyxSuWebVC"; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void _initUI();

    std::shared_ptr<host::Button> _backBtn;
    std::shared_ptr<host::Button> _moreBtn;
    std::weak_ptr<host::WebView> _webView;
};

} // namespace sdk
