#pragma once

#include <memory>
#include <string>

#include "host/ui/View.h"
#include "host/ui/WebView.h"

namespace host {
class Button;
class Label;
} // namespace host

namespace sdk {

// The login window's web panel: a title, a web page, a back button that only takes the
// panel off the screen, and a more button that opens the address in the browser. Made
// from its nib; reused, each use sets title, address and button again.
class PyxLoginWebView : public host::View, public host::WebViewDelegate {
public:
    explicit PyxLoginWebView(host::Rect frame);

    // The nib "PyxLoginWebView" (once; later calls do nothing).
    static void registerLayout();
    void awakeFromNib();

    bool isShowMore() const { return _isShowMore; }
    void setIsShowMore(bool show);
    const std::string& url() const { return _url; }
    void setUrl(const std::string& url);
    const std::string& name() const { return _name; }
    void setName(const std::string& name);

    host::WebView* webView() const { return _webView.get(); }
    host::Button* moreBtn() const { return _moreBtn.get(); }
    host::Label* titleL() const { return _titleL.get(); }

    void goBack();
    // Opens `url` in the browser when it is a URL; otherwise nothing.
    void doMoreBtnClick();

    bool shouldStartLoad(host::WebView& view, const host::URLRequest& request,
                         host::WebNavigationType type) override;
    void didStartLoad(host::WebView& view) override;
    void didFailLoad(host::WebView& view, const std::string& error) override;

    const char* className() const override { return "PyxLoginWebView"; }

private:
    friend struct LoginWebViewNib;

    bool _isShowMore = false;
    std::string _url;
    std::string _name;
    std::shared_ptr<host::WebView> _webView;
    std::shared_ptr<host::Button> _moreBtn;
    std::shared_ptr<host::Label> _titleL;
};

} // namespace sdk
