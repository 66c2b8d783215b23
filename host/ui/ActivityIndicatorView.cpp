/*
 * Draws a spinner whose look depends only on its phase and colour. A repeating timer on the main
 * queue steps the phase and asks for a redraw, and drawContent works out each spoke's fade from
 * it. Holding a timer is what counts as animating.
 */
#include "host/ui/ActivityIndicatorView.h"

#include "host/app/MainQueue.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace host {
namespace {
constexpr int kSpokes = 12;
constexpr double kTurn = 1.0; // seconds a round
} // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style) : _style(style) {
    const Size size = intrinsicContentSize();
    setFrame(Rect(0, 0, size.width, size.height));
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    // The timer's callback holds a bare this, so it must be stopped before the object goes.
    if (_timer)
        _timer->invalidate();
}

void ActivityIndicatorView::setColor(Color color) {
    _color = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    _hidesWhenStopped = hides;
    // While animating, the choice is only stored; stopAnimating applies it.
    if (!isAnimating())
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    setHidden(false);
    // A second start keeps the running timer, so the speed does not double.
    if (_timer)
        return;
    _timer = MainQueue::main().scheduleTimer(kTurn / kSpokes, true, [this](RunLoopTimer&) {
        _phase = (_phase + 1) % kSpokes;
        setNeedsDisplay();
    });
}

void ActivityIndicatorView::stopAnimating() {
    if (_timer)
        _timer->invalidate();
    // Makes isAnimating false. The phase is kept, and the next start goes on from the same spoke.
    _timer.reset();
    if (_hidesWhenStopped)
        setHidden(true);
}

Size ActivityIndicatorView::intrinsicContentSize() const {
    const double side = _style == Style::Large ? 37.0 : 20.0;
    return {side, side};
}

void ActivityIndicatorView::drawContent(cairo_t* cr, const Rect& bounds) const {
    const double radius = std::min(bounds.width, bounds.height) / 2.0;
    const double cx = bounds.midX(), cy = bounds.midY();
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, radius * 0.2);
    for (int i = 0; i < kSpokes; ++i) {
        // The quarter turn taken off puts spoke 0 at the top.
        const double angle = 2.0 * M_PI * i / kSpokes - M_PI / 2.0;
        // The spoke at the phase is brightest; those behind it fade.
        const int behind = (_phase - i + kSpokes) % kSpokes;
        // At phase 2, spoke 11 is 3 steps behind and gets 1 - 0.75 * 3 / 11, about 0.8 of the
        // colour's alpha. The last spoke, 11 behind, keeps a quarter.
        const double alpha = _color.a * (1.0 - 0.75 * behind / (kSpokes - 1));
        cairo_set_source_rgba(cr, _color.r, _color.g, _color.b, alpha);
        cairo_move_to(cr, cx + std::cos(angle) * radius * 0.5, cy + std::sin(angle) * radius * 0.5);
        cairo_line_to(cr, cx + std::cos(angle) * radius * 0.9, cy + std::sin(angle) * radius * 0.9);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

} // namespace host
