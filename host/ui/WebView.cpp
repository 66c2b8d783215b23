/*
 * Loads web pages, keeps them as a history of title, text and links, and draws the current one
 * with links that can be tapped. loadRequest and activateLink ask the delegate, then start runs
 * the transfer on another thread and posts its reply to the main queue. There arrived follows a
 * redirect by calling start again, adds a page to the history, or fails. View state is touched on
 * the main queue alone, and _generation decides whether a reply still belongs to the load in
 * progress. Drawing and tapping share one cached layout, so a tap is tested against the text as
 * drawn.
 */
#include "host/ui/WebView.h"

#include <algorithm>
#include <utility>

#include "host/app/MainQueue.h"
#include "host/device/SystemLog.h"
#include "host/net/HttpTransfer.h"
#include "host/net/TransferThreads.h"
#include "host/ui/AttributedText.h"
#include "host/ui/ChangeCounter.h"
#include "host/ui/TextLayout.h"
#include "host/ui/Utf16.h"

namespace host {

namespace {

constexpr int kMaxRedirects = 20;
// Taken off both sides of the width, added when drawing and subtracted again in linkAt; the three
// must agree or taps miss their links.
constexpr double kMargin = 8.0;
const Font kTitleFont = Font::boldSystem(17.0);
// Must stay the smallest of the three fonts: laidOut estimates with it how much text can fill the
// view, and a larger one could cut the text short.
const Font kAddressFont = Font::system(11.0);
const Font kTextFont = Font::system(15.0);
const Color kLinkColor = Color::rgb(0, 102, 204);

// Gives the text before the first colon when it has the form of a scheme, otherwise nothing.
// "mailto:x" gives "mailto", while "/a:b" gives nothing because of the slash, so it counts as a
// relative reference.
std::string schemeOf(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return {};
    }
    return url.substr(0, colon);
}

// The name is matched without regard to case by lowering the header's letters only, so the literal
// must stay in lower case. "Location: /a\r\n" gives "/a". The loop runs on after a match, so a
// later header replaces an earlier one.
std::string locationHeader(const std::vector<std::string>& lines) {
    std::string found;
    for (const std::string& line : lines) {
        if (line.size() > 9 && std::equal(line.begin(), line.begin() + 9, "location:", [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
            })) {
            found = line.substr(9);
            const std::size_t first = found.find_first_not_of(" \t");
            const std::size_t last = found.find_last_not_of(" \t\r\n");
            found = first == std::string::npos ? std::string() : found.substr(first, last - first + 1);
        }
    }
    return found;
}

} // namespace

// Shared between the transfer thread and the main queue's closure, so the page body is not copied
// with the closure.
struct WebView::Reply {
    HttpTransfer::Result result;
};

WebView::~WebView() {
    // Its answer finds no view: the transfer ends on its own thread, never waited for here.
    cancelLoad();
}

// Raises the flag the transfer was given and returns at once. A reply already waiting on the main
// queue is not stopped by this; callers that abandon a load also have to advance _generation.
void WebView::cancelLoad() {
    if (_load)
        _load->store(true);
    _load.reset();
}

void WebView::loadRequest(const URLRequest& request) {
    // The delegate may drop this view while it is asked; it goes on with itself afterwards.
    std::shared_ptr<View> hold = weak_from_this().lock();
    // Refusal comes before any state changes, so a load already under way carries on.
    if (_delegate && !_delegate->shouldStartLoad(*this, request, WebNavigationType::Other))
        return;
    // Replies to earlier loads carry the older number and are ignored when they arrive.
    ++_generation;
    _loading = true;
    if (_delegate)
        _delegate->didStartLoad(*this);
    start(request, 0);
}

// Sends one hop of a load; redirects counts the hops already followed. The view must be owned by a
// shared_ptr, since shared_from_this throws otherwise.
void WebView::start(URLRequest request, int redirects) {
    HttpTransfer::Request transfer;
    transfer.method = request.method;
    transfer.url = request.url;
    transfer.headers = request.headers;
    transfer.body = request.body;
    transfer.caFile = _caFile;
    // Each redirect has to come back to arrived, where the delegate is asked and the hops are
    // counted.
    transfer.followRedirects = false;
    transfer.maxBody = kMaxPageBytes;
    // The fraction is cut off, so 0.5 becomes 0 and takes the default of 60, as zero and negative
    // values do.
    const int seconds = int(request.timeoutInterval);
    transfer.connectTimeout = seconds > 0 ? seconds : 60;
    transfer.readTimeout = seconds > 0 ? seconds : 60;
    // A running transfer must not keep the view alive.
    std::weak_ptr<View> weak = shared_from_this();
    const unsigned generation = _generation;
    // The load it replaces is dropped: its answer would find another generation.
    cancelLoad();
    _load = TransferThreads::shared().start(
        [weak, generation, transfer, request, redirects](const std::atomic<bool>& cancelled) mutable {
            transfer.cancelled = &cancelled;
            auto reply = std::make_shared<Reply>();
            reply->result = HttpTransfer::run(transfer);
            // The weak pointer is locked only on the main queue, so the view is never used or
            // released on the transfer thread. The lock also keeps it alive through the delegate
            // calls in arrived.
            MainQueue::main().async([weak, generation, request, redirects, reply] {
                auto view = std::static_pointer_cast<WebView>(weak.lock());
                if (view && view->_generation == generation)
                    view->arrived(request, redirects, *reply);
            });
        });
    if (!_load)
        fail("cancelled"); // the program is ending
}

void WebView::arrived(const URLRequest& request, int redirects, const Reply& reply) {
    // The transfer is over, so a redirect's call to start has nothing left to cancel.
    _load.reset();
    const HttpTransfer::Result& result = reply.result;
    if (!result.answered) {
        // The query is left out of the address in this message, which goes to the log as well as
        // the delegate. The shift by 20 turns bytes into MB.
        if (result.tooLarge)
            fail("the page at " + request.url.substr(0, request.url.find('?')) + " is larger than " +
                 std::to_string(kMaxPageBytes >> 20) + " MB and is not shown");
        else
            fail(result.error.empty() ? "the page could not be loaded" : result.error);
        return;
    }
    if (result.status >= 300 && result.status < 400) {
        std::string target = result.redirectURL;
        if (target.empty())
            target = resolveURL(request.url, locationHeader(result.headerLines));
        if (!target.empty()) {
            // The first request has a count of 0, so twenty redirects are followed and the
            // twenty-first fails.
            if (redirects >= kMaxRedirects) {
                fail("too many redirects");
                return;
            }
            URLRequest next = request;
            next.url = target;
            // 307 and 308 repeat the method and body; after any other redirect a POST becomes a
            // GET without a body.
            if (result.status != 307 && result.status != 308) {
                next.method = "GET";
                next.body.clear();
            }
            // didStartLoad has already been reported, so a refusal here must end the load through
            // fail rather than just return.
            if (_delegate && !_delegate->shouldStartLoad(*this, next, WebNavigationType::Other)) {
                fail("the load was refused");
                return;
            }
            // The generation stays the same: all hops are one load, and didStartLoad is not
            // repeated.
            start(std::move(next), redirects + 1);
            return;
        }
    }
    // Error statuses such as 404 reach this point too, and their body becomes a page. The address
    // is that of the last hop. The fresh serial lets laidOut tell this page from another that held
    // the same place in the history.
    Page page{request.url, HtmlText::read(result.body), ++_lastSerial};
    // Pages ahead of the current one are dropped: with A, B, C and _index at 0, loading D leaves
    // A, D and _index at 1.
    if (!_history.empty())
        _history.resize(_index + 1);
    _history.push_back(std::move(page));
    _index = _history.size() - 1;
    _loading = false;
    ChangeCounter::note();
    setNeedsDisplay();
    if (_delegate)
        _delegate->didFinishLoad(*this);
}

// The history is untouched, so the page shown before stays on screen.
void WebView::fail(const std::string& error) {
    _loading = false;
    SystemLog::write(("web view: " + error).c_str());
    if (_delegate)
        _delegate->didFailLoad(*this, error);
}

// Shows the stored page without a transfer, yet reports a start and a finish so the delegate sees
// an ordinary load. The page left behind stays in the history until the next arrival cuts it off.
void WebView::goBack() {
    if (!canGoBack())
        return;
    std::shared_ptr<View> hold = weak_from_this().lock(); // as in loadRequest
    URLRequest request;
    request.url = _history[_index - 1].url;
    if (_delegate && !_delegate->shouldStartLoad(*this, request, WebNavigationType::BackForward))
        return;
    ++_generation; // a load under way is dropped
    cancelLoad();
    --_index;
    _loading = false;
    ChangeCounter::note();
    setNeedsDisplay();
    if (_delegate) {
        _delegate->didStartLoad(*this);
        _delegate->didFinishLoad(*this);
    }
}

// The pointer leads into _history and is good only until the history changes, so it must not be
// kept across a delegate call.
const WebView::Page* WebView::current() const {
    return _history.empty() ? nullptr : &_history[_index];
}

std::string WebView::pageTitle() const {
    return current() ? current()->html.title : std::string();
}
std::string WebView::currentURL() const {
    return current() ? current()->url : std::string();
}
std::string WebView::pageText() const {
    return current() ? current()->html.text : std::string();
}

std::vector<WebView::Link> WebView::links() const {
    std::vector<Link> out;
    if (const Page* page = current())
        for (const HtmlText::Link& link : page->html.links)
            out.push_back({page->html.text.substr(link.begin, link.end - link.begin),
                           resolveURL(page->url, link.href)});
    return out;
}

// The index counts in the order of links(); one past the end is ignored. The address is copied
// into the request before the delegate is asked, as the page may be gone afterwards.
void WebView::activateLink(std::size_t index) {
    const Page* page = current();
    if (!page || index >= page->html.links.size())
        return;
    std::shared_ptr<View> hold = weak_from_this().lock(); // as in loadRequest
    URLRequest request;
    request.url = resolveURL(page->url, page->html.links[index].href);
    if (_delegate && !_delegate->shouldStartLoad(*this, request, WebNavigationType::LinkClicked))
        return;
    ++_generation;
    _loading = true;
    if (_delegate)
        _delegate->didStartLoad(*this);
    start(request, 0);
}

std::string WebView::resolveURL(const std::string& base, const std::string& href) {
    std::string ref = href;
    ref.erase(0, std::min(ref.size(), ref.find_first_not_of(" \t\r\n")));
    while (!ref.empty() &&
           (ref.back() == ' ' || ref.back() == '\t' || ref.back() == '\r' || ref.back() == '\n'))
        ref.pop_back();
    if (!schemeOf(ref).empty())
        return ref;
    const std::string scheme = schemeOf(base);
    if (scheme.empty())
        return ref;
    if (ref.compare(0, 2, "//") == 0)
        return scheme + ":" + ref;
    // The authority ends at the first '/', '?' or '#' after "scheme://".
    const std::size_t authorityStart =
        base.compare(scheme.size(), 3, "://") == 0 ? scheme.size() + 3 : scheme.size() + 1;
    const std::size_t pathStart = std::min(base.find_first_of("/?#", authorityStart), base.size());
    const std::string origin = base.substr(0, pathStart);
    std::string path = base.substr(pathStart);
    path = path.substr(0, std::min(path.find_first_of("?#"), path.size()));
    if (ref.empty())
        return base.substr(0, std::min(base.find('#'), base.size()));
    if (ref[0] == '#')
        return base.substr(0, std::min(base.find('#'), base.size())) + ref;
    if (ref[0] == '?')
        return origin + (path.empty() ? "/" : path) + ref;
    std::string joined;
    if (ref[0] == '/')
        joined = ref;
    else
        joined = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1) + ref;
    if (joined.empty() || joined[0] != '/')
        joined = "/" + joined;
    // Dot segments of the path (not of the query) are removed.
    const std::size_t queryAt = std::min(joined.find_first_of("?#"), joined.size());
    const std::string tail = joined.substr(queryAt);
    std::vector<std::string> segments;
    std::size_t p = 1;
    const std::string pathPart = joined.substr(0, queryAt);
    // The "<=" allows one more turn after a final slash, which adds an empty segment; "/a/" thus
    // keeps its slash.
    while (p <= pathPart.size()) {
        std::size_t slash = pathPart.find('/', p);
        if (slash == std::string::npos)
            slash = pathPart.size();
        const std::string segment = pathPart.substr(p, slash - p);
        if (segment == "..") {
            // Above the root there is nothing to remove, so extra ".." segments have no effect.
            if (!segments.empty())
                segments.pop_back();
            // A final ".." names a directory: "/a/b/.." becomes "/a/".
            if (slash == pathPart.size())
                segments.emplace_back();
        } else if (segment == ".") {
            if (slash == pathPart.size())
                segments.emplace_back();
        } else {
            segments.push_back(segment);
        }
        p = slash + 1;
    }
    std::string out;
    for (const std::string& segment : segments)
        out += "/" + segment;
    return origin + (out.empty() ? "/" : out) + tail;
}

// An empty title still leaves its line break here, while the drawn text leaves that line out.
std::string WebView::displayedText() const {
    const Page* page = current();
    if (!page)
        return {};
    return page->html.title + "\n" + page->url + "\n" + page->html.text;
}

namespace {

// The title, the address and the page text with its links coloured and underlined, built in
// one pass over the text however many links it has.
AttributedText pageLayoutText(const std::string& title, const std::string& url, const HtmlText& html,
                              std::size_t& bodyByte) {
    AttributedText text;
    if (!title.empty())
        text.append(title + "\n", kTitleFont, Color::black());
    text.append(url + "\n", kAddressFont, Color::grey(0.45));
    // The same place is noted in two measures: bytes for linkAt, and UTF-16 units for colouring.
    // They differ once the title holds a letter such as "é", two bytes in UTF-8 but one unit.
    bodyByte = text.text().size();
    const std::size_t bodyStart = text.length();
    text.append(html.text, kTextFont, Color::black());
    // The links are in the text's order and apart: their bounds in UTF-16 units by one walk.
    std::vector<std::size_t> bounds;
    bounds.reserve(html.links.size() * 2);
    for (const HtmlText::Link& link : html.links) {
        bounds.push_back(link.begin);
        bounds.push_back(link.end);
    }
    const std::vector<std::size_t> units = Utf16::unitOffsets(html.text, bounds);
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        text.setColor(bodyStart + units[i], units[i + 1] - units[i], kLinkColor);
        text.setUnderline(bodyStart + units[i], units[i + 1] - units[i]);
    }
    return text;
}

} // namespace
// Keeps a single layout and rebuilds it when the page, width or height changes. Height counts
// because only about as much text as fills it is laid out. The returned reference shows the new
// layout after the next rebuild.
const WebView::Laid& WebView::laidOut(const Page& page, const Rect& bounds) const {
    const double width = std::max(1.0, bounds.width - 2 * kMargin);
    if (_laid.layout && _laid.serial == page.serial && _laid.width == width && _laid.height == bounds.height)
        return _laid;
    TextStyle style;
    style.font = kTextFont;
    style.numberOfLines = 0;
    // As far as the bounds show, counted in the page's smallest font.
    const std::size_t units =
        TextLayout::unitsToFill(width, std::max(0.0, bounds.height - kMargin), kAddressFont);
    _laid.layout = std::make_unique<TextLayout>(
        pageLayoutText(page.html.title, page.url, page.html, _laid.bodyByte), style, width, units);
    _laid.serial = page.serial;
    _laid.width = width;
    _laid.height = bounds.height;
    return _laid;
}

void WebView::drawContent(cairo_t* cr, const Rect& bounds) const {
    View::drawContent(cr, bounds);
    if (const Page* page = current())
        laidOut(*page, bounds).layout->draw(cr, bounds.x + kMargin, bounds.y + kMargin);
}

// Gives the position of the link under a point in the view's coordinates, or -1. The title and
// address lines come before bodyByte and never count as links.
int WebView::linkAt(Point p) const {
    const Page* page = current();
    if (!page)
        return -1;
    const Laid& laid = laidOut(*page, bounds());
    const long index = laid.layout->byteIndexAt({p.x - bounds().x - kMargin, p.y - bounds().y - kMargin});
    if (index < 0 || std::size_t(index) < laid.bodyByte)
        return -1;
    const std::size_t at = std::size_t(index) - laid.bodyByte;
    const std::vector<HtmlText::Link>& links = page->html.links;
    // The last link that starts at or before the character; it holds it when it ends after it.
    auto after =
        std::upper_bound(links.begin(), links.end(), at,
                         [](std::size_t byte, const HtmlText::Link& link) { return byte < link.begin; });
    if (after == links.begin())
        return -1;
    const HtmlText::Link& link = *(after - 1);
    // With links at bytes 5 to 9 and 20 to 24, ends excluded, byte 7 gives link 0, while byte 12
    // picks the same link but lies past its end and gives -1.
    return at < link.end ? int(after - 1 - links.begin()) : -1;
}

// Follows the link under the first finger only. Nothing is passed on to the superview, unlike in
// View::touchesEnded.
void WebView::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty())
        return;
    const int link = linkAt(convertFrom(touches.front().location, nullptr));
    if (link >= 0)
        activateLink(std::size_t(link));
}

} // namespace host
