#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/HtmlText.h"
#include "host/ui/TextLayout.h"
#include "host/ui/View.h"

namespace host {

class WebView;

// A request a web view loads. The cache policy is kept for callers and not used: every
// load goes to the network.
struct URLRequest {
    std::string url;
    std::string method = "GET";
    std::vector<std::string> headers;
    double timeoutInterval = 60.0;
    int cachePolicy = 0;
    std::string body;
};

enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every load, each redirect and each step back; false refuses it.
    virtual bool shouldStartLoad(WebView& view, const URLRequest& request, WebNavigationType type) {
        (void)view, (void)request, (void)type;
        return true;
    }
    virtual void didStartLoad(WebView& view) { (void)view; }
    virtual void didFinishLoad(WebView& view) { (void)view; }
    virtual void didFailLoad(WebView& view, const std::string& error) { (void)view, (void)error; }
};

// The phone's web view as far as the SDK's pages need it: requests over the shared
// transfer (TLS verified), redirects followed one at a time through the delegate, a
// history to go back in, and the page drawn as its title, its address and its text with
// links that a tap follows. No scripts, style sheets, images or forms. A load runs on the
// host's transfer threads (`TransferThreads`): closing the view, or a load that replaces it,
// cancels it without waiting on the peer; the program's end and a soft restart cancel it too
// (then the delegate hears of a failed load, "cancelled"). A page is read up to
// kMaxPageBytes (a longer one fails its load), and laid out once per page and width, as far as
// the view shows it.
class WebView : public View {
public:
    static constexpr std::size_t kMaxPageBytes = 16u << 20;

    struct Link {
        std::string text;
        // Resolved against the page's address.
        std::string url;
    };

    using View::View;
    ~WebView() override;

    WebViewDelegate* delegate() const { return _delegate; }
    void setDelegate(WebViewDelegate* delegate) { _delegate = delegate; }
    // PEM file of CAs trusted besides the system's (the SDK's own server).
    void setCaFile(std::string file) { _caFile = std::move(file); }

    void loadRequest(const URLRequest& request);
    bool isLoading() const { return _loading; }
    bool canGoBack() const { return !_history.empty() && _index > 0; }
    void goBack();

    // The page shown (empty before the first load finishes).
    std::string pageTitle() const;
    std::string currentURL() const;
    std::string pageText() const;
    std::vector<Link> links() const;
    // Follows the page's link at `index` as a tap on it does.
    void activateLink(std::size_t index);

    // An address for `href` on the page at `base`.
    static std::string resolveURL(const std::string& base, const std::string& href);

    // The layout of the page as last drawn or tapped (null before one).
    const TextLayout* drawnLayout() const { return _laid.layout.get(); }

    void touchesEnded(const std::vector<Touch>& touches) override;
    const char* className() const override { return "WebView"; }
    std::string displayedText() const override;

protected:
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    struct Page {
        std::string url;
        HtmlText html;
        // Tells the pages apart for the layout kept.
        std::uint64_t serial = 0;
    };
    struct Reply;
    // The page shown, laid out.
    struct Laid {
        std::unique_ptr<TextLayout> layout;
        std::uint64_t serial = 0;
        double width = 0.0;
        double height = 0.0;
        std::size_t bodyByte = 0; // where the page text starts in the layout's text
    };

    void start(URLRequest request, int redirects);
    void arrived(const URLRequest& request, int redirects, const Reply& reply);
    void fail(const std::string& error);
    void cancelLoad();
    const Page* current() const;
    // The link under a point of the view's bounds, or -1.
    int linkAt(Point p) const;
    const Laid& laidOut(const Page& page, const Rect& bounds) const;

    WebViewDelegate* _delegate = nullptr;
    std::string _caFile;
    std::vector<Page> _history;
    std::size_t _index = 0; // the page shown, when the history is not empty
    bool _loading = false;
    unsigned _generation = 0;
    // The cancel flag of the load under way, if any.
    std::shared_ptr<std::atomic<bool>> _load;
    std::uint64_t _lastSerial = 0;
    mutable Laid _laid;
};

} // namespace host
