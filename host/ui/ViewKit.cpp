/*
 * Keeps the stack of windows, paints it into one cairo surface and hands touches and wheel turns
 * to the views. The window list runs from bottom to top: painting walks it forwards, hit testing
 * backwards. update() lays out, repaints if something changed or moves, and compares the picture
 * with the last one to find the changed rows. Those rows add up until prepareOverlay() passes them
 * on and starts afresh. A finger belongs to the view it began on until it ends, is cancelled or
 * its window is removed.
 */
#include "host/ui/ViewKit.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <typeinfo>

#include "host/app/MainQueue.h"
#include "host/ui/ChangeCounter.h"
#include "host/ui/GestureRecognizer.h"
#include "host/ui/ScrollView.h"
#include "host/ui/View.h"
#include "host/ui/Window.h"

namespace host {
namespace {

// Not owned: the kit's destructor resets it if it still points there.
ViewKit* s_current = nullptr;

bool animating(const View& view, double t) {
    if (view.hasRunningAnimations(t))
        return true;
    for (const auto& sub : view.subviews())
        if (animating(*sub, t))
            return true;
    return false;
}

// Whether anything of the view shows. A plain view with a clear background, no border and
// no shadow shows only what its subviews show: the game window's root view, which stands
// for the GL view, is one, so the game window alone costs the frame no overlay.
bool drawsSomething(const View& view) {
    if (view.isHidden() || view.alpha() <= 0.0)
        return false;
    // A subclass may paint in its own drawContent(), which can't be told from outside, so it
    // counts as drawing.
    if (view.backgroundColor().a > 0 || typeid(view) != typeid(View) || view.layer().borderWidth() > 0 ||
        view.layer().shadowOpacity() > 0)
        return true;
    for (const auto& sub : view.subviews())
        if (drawsSomething(*sub))
            return true;
    return false;
}

// The game window draws transparent: it shows only what its subviews show.
bool gameWindowDrawsSomething(const Window& window) {
    if (window.isHidden() || window.alpha() <= 0.0)
        return false;
    // Window is a subclass of View, so drawsSomething() would count it by its type alone; hence
    // this separate test.
    if (window.backgroundColor().a > 0)
        return true;
    for (const auto& sub : window.subviews())
        if (drawsSomething(*sub))
            return true;
    return false;
}

void dumpView(const View& view, int depth, std::ostringstream& out) {
    Rect f = view.frame();
    char geometry[128];
    std::snprintf(geometry, sizeof geometry, " (%g %g; %g x %g)", f.x, f.y, f.width, f.height);
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << view.className() << geometry;
    std::string text = view.displayedText();
    if (!text.empty())
        out << " \"" << text << "\"";
    if (view.isHidden())
        out << " hidden";
    if (view.alpha() < 1.0)
        out << " alpha=" << view.alpha();
    if (!view.accessibilityIdentifier().empty())
        out << " id=" << view.accessibilityIdentifier();
    if (view.tag() != 0)
        out << " tag=" << view.tag();
    out << "\n";
    for (const auto& sub : view.subviews())
        dumpView(*sub, depth + 1, out);
}

// The view and its enclosing views' recognisers, innermost first.
std::vector<std::shared_ptr<GestureRecognizer>> recognizersFor(View* view) {
    // Shared pointers in a list of its own, so a handler may change a view's recognisers while
    // takeTouches() walks this one.
    std::vector<std::shared_ptr<GestureRecognizer>> all;
    for (View* v = view; v; v = v->superview())
        for (const auto& r : v->gestureRecognizers())
            if (r->isEnabled())
                all.push_back(r);
    return all;
}

} // namespace

ViewKit::ViewKit() : _gameWindow(std::make_shared<Window>()) {
    _gameWindow->setFrame(Rect(0, 0, _screen.width, _screen.height));
    _gameWindow->setPassesTouchesThrough(true);
    _gameWindow->_kit = this;
    _windows.push_back(_gameWindow);
    _key = _gameWindow.get();
}

ViewKit::~ViewKit() {
    // Windows may live on with other owners and must not point back to a kit that is gone.
    for (auto& w : _windows)
        w->_kit = nullptr;
    if (_surface)
        cairo_surface_destroy(_surface);
    if (s_current == this)
        s_current = nullptr;
}

ViewKit* ViewKit::current() {
    return s_current;
}
void ViewKit::setCurrent(ViewKit* kit) {
    s_current = kit;
}

void ViewKit::setScreen(Size points, double scale) {
    _screen = points;
    // Pixels per point; zero or less would break the divisions in the touch code, so it becomes 1.
    _scale = scale > 0 ? scale : 1.0;
    _gameWindow->setFrame(Rect(0, 0, points.width, points.height));
    ChangeCounter::note();
}

void ViewKit::showWindow(const std::shared_ptr<Window>& window) {
    if (!window)
        return;
    auto it = std::find(_windows.begin(), _windows.end(), window);
    // Showing a window again takes it out first, which brings it to the front of its level. With
    // levels 0, 0, 1 in the list, a window of level 0 goes in at index 2.
    if (it != _windows.end())
        _windows.erase(it);
    window->_kit = this;
    // Above every window of the same or a lower level.
    auto at = std::find_if(_windows.begin(), _windows.end(), [&](const std::shared_ptr<Window>& w) {
        return w->windowLevel() > window->windowLevel();
    });
    _windows.insert(at, window);
    ChangeCounter::note();
}

void ViewKit::removeWindow(const Window* window) {
    // The game window stays for the kit's whole life, so the list is never empty and back() below
    // is valid.
    if (window == _gameWindow.get())
        return;
    for (auto it = _windows.begin(); it != _windows.end(); ++it) {
        if (it->get() == window) {
            // Holds the window past the erase, since the fingers' views are still compared with
            // it.
            std::shared_ptr<Window> keep = *it;
            _windows.erase(it);
            keep->_kit = nullptr;
            // Fingers on the removed window end with it.
            for (auto f = _fingers.begin(); f != _fingers.end();) {
                if (f->second.view->window() == window)
                    f = _fingers.erase(f);
                else
                    ++f;
            }
            if (_key == window)
                _key = _windows.back().get();
            ChangeCounter::note();
            return;
        }
    }
}

void ViewKit::makeKey(Window* window) {
    // A window not shown in this kit is ignored, and so is null: the key window can be replaced
    // but not cleared.
    if (window && window->_kit == this)
        _key = window;
}

std::vector<std::shared_ptr<Window>> ViewKit::windows() const {
    return _windows;
}

bool ViewKit::showsAnything() const {
    for (const auto& w : _windows) {
        // A window other than the game window counts as soon as it is visible, even if it is
        // empty.
        if (w == _gameWindow ? gameWindowDrawsSomething(*w) : !w->isHidden() && w->alpha() > 0.0)
            return true;
    }
    return false;
}

void ViewKit::ensureBuffer() {
    // 960 points at scale 1.5 make 1440 pixels. At least one pixel is kept, so an empty screen
    // still gives a usable surface.
    int w = std::max(1, static_cast<int>(std::lround(_screen.width * _scale)));
    int h = std::max(1, static_cast<int>(std::lround(_screen.height * _scale)));
    if (_surface && cairo_image_surface_get_width(_surface) == w &&
        cairo_image_surface_get_height(_surface) == h)
        return;
    if (_surface)
        cairo_surface_destroy(_surface);
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    _previous.assign(static_cast<std::size_t>(cairo_image_surface_get_stride(_surface)) * h, 0);
    // After a change of size all rows are due, including blank ones that the comparison with the
    // zeroed copy would not report.
    _pendingFirst = 0;
    _pendingEnd = h;
    _drawnChange = 0;
}

// Returns whether the picture differs from the last one, which is not the same as whether it was
// drawn again.
bool ViewKit::update(double time) {
    ensureBuffer();
    bool moving = false;
    // Layout and draw hooks run code of the views' owners, which may show or remove windows:
    // walk a copy, each window held.
    const std::vector<std::shared_ptr<Window>> windows = _windows;
    for (const auto& w : windows) {
        w->layoutTree();
        // Drops finished records after layout and before the test for movement.
        w->pruneAnimations(time);
        moving = moving || animating(*w, time);
    }
    // The frame after an animation ends is still drawn, or the picture would stop at its last
    // in-between values.
    if (ChangeCounter::count() == _drawnChange && !moving && !_wasAnimating)
        return false;
    _wasAnimating = moving;
    cairo_t* cr = cairo_create(_surface);
    // Transparent first: the windows are painted over it, and places none of them covers must not
    // keep the old picture.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, _scale, _scale);
    for (const auto& w : windows)
        w->render(cr, time);
    cairo_destroy(cr);
    cairo_surface_flush(_surface);
    // Read after painting, so a change noted by a layout or draw hook in this pass does not by
    // itself cause another.
    _drawnChange = ChangeCounter::count();

    // Only the rows that differ from the last picture need to go to the screen.
    const std::uint8_t* data = cairo_image_surface_get_data(_surface);
    int h = pixelHeight(), stride = this->stride();
    // An empty range, first above end. If rows 10 and 20 differ, it becomes 10 to 21, with the end
    // exclusive and the equal rows between included.
    _changedFirst = h;
    _changedEnd = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
        std::uint8_t* old = _previous.data() + static_cast<std::size_t>(y) * stride;
        if (std::memcmp(row, old, static_cast<std::size_t>(stride)) != 0) {
            _changedFirst = std::min(_changedFirst, y);
            _changedEnd = y + 1;
            std::memcpy(old, row, static_cast<std::size_t>(stride));
        }
    }
    if (_changedFirst >= _changedEnd)
        _changedFirst = _changedEnd = 0;
    if (_changedEnd > _changedFirst) {
        bool none = _pendingEnd <= _pendingFirst;
        // Joins the rows not yet fetched: 10 to 21 pending and 5 to 8 new give 5 to 21.
        _pendingFirst = none ? _changedFirst : std::min(_pendingFirst, _changedFirst);
        _pendingEnd = none ? _changedEnd : std::max(_pendingEnd, _changedEnd);
    }
    return _changedEnd > _changedFirst;
}

const std::uint8_t* ViewKit::buffer() const {
    return _surface ? cairo_image_surface_get_data(_surface) : nullptr;
}
int ViewKit::pixelWidth() const {
    return _surface ? cairo_image_surface_get_width(_surface) : 0;
}
int ViewKit::pixelHeight() const {
    return _surface ? cairo_image_surface_get_height(_surface) : 0;
}
int ViewKit::stride() const {
    return _surface ? cairo_image_surface_get_stride(_surface) : 0;
}

bool ViewKit::prepareOverlay(OverlayImage& image) {
    // Leaves the pending rows untouched, so they are still reported when something shows again.
    if (!showsAnything())
        return false;
    update(MainQueue::main().now());
    // Points into the kit's own surface, which a later update() paints over, or replaces after a
    // change of size.
    image.pixels = buffer();
    image.width = pixelWidth();
    image.height = pixelHeight();
    image.stride = stride();
    image.changedFirst = _pendingFirst;
    image.changedEnd = _pendingEnd;
    // Reported once: the caller has to use this range, as the next call starts from nothing.
    _pendingFirst = _pendingEnd = 0;
    return true;
}

Pixels ViewKit::snapshot() const {
    Pixels out;
    out.width = pixelWidth();
    out.height = pixelHeight();
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    const std::uint8_t* data = buffer();
    for (int y = 0; y < out.height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride());
        for (int x = 0; x < out.width; ++x) {
            std::uint32_t v = row[x], a = v >> 24;
            std::uint8_t* px = out.rgba.data() + (static_cast<std::size_t>(y) * out.width + x) * 4;
            // Cairo stores colours multiplied by alpha; this divides it out, rounding to nearest.
            // c 64 with alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 gives 0 instead of a
            // division by zero.
            auto un = [a](std::uint32_t c) {
                return a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0;
            };
            px[0] = static_cast<std::uint8_t>(un((v >> 16) & 255));
            px[1] = static_cast<std::uint8_t>(un((v >> 8) & 255));
            px[2] = static_cast<std::uint8_t>(un(v & 255));
            px[3] = static_cast<std::uint8_t>(a);
        }
    }
    return out;
}

// On return points holds just the touches no view took. All fingers are matched to views before
// the first handler runs, because handlers may show or remove windows and so change the lists
// walked here.
void ViewKit::takeTouches(TouchPhase phase, std::vector<TouchPoint>& points) {
    std::vector<std::pair<std::shared_ptr<View>, Touch>> delivered;
    std::vector<TouchPoint> rest;
    for (const TouchPoint& point : points) {
        Point p{point.x / _scale, point.y / _scale};
        if (phase == TouchPhase::Began) {
            std::shared_ptr<View> taker;
            for (auto it = _windows.rbegin(); it != _windows.rend() && !taker; ++it) {
                Window& w = **it;
                View* hit = w.hitTest(w.convertFrom(p, nullptr));
                // A pass-through window hit on its bare surface lets the search go on to the
                // window below.
                if (!hit || (hit == &w && w.passesTouchesThrough()))
                    continue;
                taker = hit->shared_from_this();
            }
            if (!taker) {
                rest.push_back(point);
                continue;
            }
            _fingers[point.id] = Finger{taker, p};
            delivered.emplace_back(taker, Touch{point.id, p, p});
            continue;
        }
        // A finger that began on no view stays with the caller for its whole life, even if it
        // later moves over one.
        auto found = _fingers.find(point.id);
        if (found == _fingers.end()) {
            rest.push_back(point);
            continue;
        }
        // Takes the previous position before it is overwritten: a move from (10, 10) to (14, 10)
        // carries both points.
        delivered.emplace_back(found->second.view, Touch{point.id, p, found->second.last});
        found->second.last = p;
        // The entry in delivered still holds the view, so the closing call reaches it.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
            _fingers.erase(found);
    }
    points = std::move(rest);

    for (auto& entry : delivered) {
        View* view = entry.first.get();
        std::vector<Touch> touches{entry.second};
        // Recognisers hear of the touch before the view does, and none of them can keep it from
        // the view.
        for (const auto& r : recognizersFor(view)) {
            switch (phase) {
            case TouchPhase::Began:
                r->touchesBegan(touches);
                break;
            case TouchPhase::Moved:
                r->touchesMoved(touches);
                break;
            case TouchPhase::Ended:
                r->touchesEnded(touches);
                break;
            case TouchPhase::Cancelled:
                r->touchesCancelled(touches);
                break;
            }
        }
        switch (phase) {
        case TouchPhase::Began:
            view->touchesBegan(touches);
            break;
        case TouchPhase::Moved:
            view->touchesMoved(touches);
            break;
        case TouchPhase::Ended:
            view->touchesEnded(touches);
            break;
        case TouchPhase::Cancelled:
            view->touchesCancelled(touches);
            break;
        }
    }
}

bool ViewKit::takeWheel(double x, double y, double dx, double dy) {
    constexpr double kLine = 40.0; // points a wheel line moves
    const Point p{x / _scale, y / _scale};
    for (auto it = _windows.rbegin(); it != _windows.rend(); ++it) {
        Window& w = **it;
        View* hit = w.hitTest(w.convertFrom(p, nullptr));
        if (!hit || (hit == &w && w.passesTouchesThrough()))
            continue;
        // The innermost scroll view that may scroll takes the wheel. One line with dy -1 scrolls
        // by +40 points.
        for (View* v = hit; v; v = v->superview())
            if (auto* scroll = dynamic_cast<ScrollView*>(v))
                if (scroll->isScrollEnabled()) {
                    scroll->scrollByWheel(-dx * kLine, -dy * kLine);
                    return true;
                }
        // The topmost window hit ends the search even if nothing in it scrolls, so the wheel
        // doesn't reach through to windows below.
        return false;
    }
    return false;
}

std::string ViewKit::dump() const {
    std::ostringstream out;
    for (const auto& w : _windows)
        dumpView(*w, 0, out);
    return out.str();
}

} // namespace host
