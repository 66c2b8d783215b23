/*
 * Turns drags, wheel turns and offset calls into a new bounds origin, which moveTo alone sets. A
 * drag runs through onPan, which samples the finger, works out its speed at the lift and hands it
 * to release; that picks an eased move or a free deceleration. Both are carried on by step, called
 * by a repeating timer until stopMotion. A running motion is stopped before a drag, a wheel turn
 * or an offset call takes over.
 */
#include "host/ui/ScrollView.h"

#include "host/app/MainQueue.h"
#include "host/ui/AnimationCurve.h"
#include "host/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr double kAnimationDuration = 0.3;
// The phone's normal deceleration: the speed keeps this share of itself each millisecond.
constexpr double kDecelerationRate = 0.998;
constexpr double kRestingSpeed = 5.0;   // points a second
constexpr double kFlickSpeed = 200.0;   // points a second that turn a page
constexpr double kVelocityWindow = 0.1; // seconds of finger samples the release reads

// The offset to rest at along one axis. A flick goes one page on from the page where the drag
// began, however far the finger went; otherwise the nearest page wins. With pages of 320, a slow
// drag from 320 to 400 goes back to 320 (1.25 rounds to 1), while one let go at 300 points a
// second goes on to 640, if the range reaches that far.
double pageOf(double offset, double start, double page, double velocity, double lowest, double highest) {
    if (page <= 0)
        return offset;
    const double from = std::round(start / page);
    double target = std::round(offset / page);
    if (velocity > kFlickSpeed)
        target = from + 1;
    else if (velocity < -kFlickSpeed)
        target = from - 1;
    return std::clamp(target * page, lowest, highest);
}

// With a range of 0 to 100, 120 gives 110 when bouncing and 100 when not.
double rubberBand(double value, double lowest, double highest, bool bounces) {
    if (value < lowest)
        return bounces ? lowest + (value - lowest) * 0.5 : lowest;
    if (value > highest)
        return bounces ? highest + (value - highest) * 0.5 : highest;
    return value;
}

} // namespace

ScrollView::ScrollView() {
    setup();
}

ScrollView::ScrollView(Rect frame) : View(frame) {
    setup();
}

ScrollView::~ScrollView() {
    // The timer's callback holds a bare this, so it must not fire once the view is gone.
    if (_timer)
        _timer->invalidate();
}

void ScrollView::setup() {
    setClipsToBounds(true);
    _pan = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer&) { onPan(); });
    addGestureRecognizer(_pan);
}

void ScrollView::setContentSize(Size size) {
    _contentSize = size;
    setNeedsLayout();
}

void ScrollView::setContentInset(EdgeInsets inset) {
    _inset = inset;
    setNeedsLayout();
}

Point ScrollView::minimumOffset() const {
    return {-_inset.left, -_inset.top};
}

Point ScrollView::maximumOffset() const {
    const Point low = minimumOffset();
    // Never below the minimum, so short content rests at its start and std::clamp gets a valid
    // range: content 300 high in a view of 500 without insets gives -200, raised to 0.
    return {std::max(low.x, _contentSize.width + _inset.right - bounds().width),
            std::max(low.y, _contentSize.height + _inset.bottom - bounds().height)};
}

Point ScrollView::clamped(Point offset) const {
    const Point low = minimumOffset(), high = maximumOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

bool ScrollView::scrollsHorizontally() const {
    return _contentSize.width + _inset.left + _inset.right > bounds().width;
}

bool ScrollView::scrollsVertically() const {
    return _alwaysVertical || _contentSize.height + _inset.top + _inset.bottom > bounds().height;
}

// The offset is taken as given, not clamped to the ends. An animated call for the offset already
// held moves at once and brings no did end scrolling animation.
void ScrollView::setContentOffset(Point offset, bool animated) {
    stopMotion();
    const Point now = contentOffset();
    if (!animated || (offset.x == now.x && offset.y == now.y)) {
        moveTo(offset);
        return;
    }
    _from = now;
    _to = offset;
    startMotion(Motion::Animating);
}

void ScrollView::scrollByWheel(double dx, double dy) {
    // A wheel turn during a drag would be lost anyway: the drag's next move sets the offset from
    // its own start.
    if (!_scrollEnabled || _dragging)
        return;
    stopMotion();
    const Point now = contentOffset();
    const Point to =
        clamped({scrollsHorizontally() ? now.x + dx : now.x, scrollsVertically() ? now.y + dy : now.y});
    if (to.x != now.x || to.y != now.y)
        moveTo(to);
}

// The bounds change first, so the subclass hook and then the delegate both read the new offset.
void ScrollView::moveTo(Point offset) {
    Rect b = bounds();
    b.setOrigin(offset);
    setBounds(b);
    offsetChanged();
    if (_delegate)
        _delegate->didScroll(*this);
}

void ScrollView::onPan() {
    if (!_scrollEnabled)
        return;
    // The delegate's calls may drop this view; it goes on with itself afterwards.
    std::shared_ptr<View> hold = weak_from_this().lock();
    const double now = MainQueue::main().now();
    switch (_pan->state()) {
    case GestureRecognizer::State::Began:
        stopMotion();
        _dragging = true;
        _dragStartOffset = contentOffset();
        // From here on there is at least one sample, which the release relies on when it reads the
        // front and back.
        _samples.assign(1, Sample{now, _pan->locationInView(nullptr)});
        if (_delegate)
            _delegate->willBeginDragging(*this);
        break;
    case GestureRecognizer::State::Changed: {
        if (!_dragging)
            return;
        const Point t = _pan->translationInView(nullptr);
        const Point low = minimumOffset(), high = maximumOffset();
        // Worked out from the drag's start, not from the last offset, so the halving past an end
        // isn't applied again on each move. From offset 0 at the top, a finger 40 points down
        // gives -40, shown as -20.
        Point to = _dragStartOffset;
        if (scrollsHorizontally())
            to.x = rubberBand(_dragStartOffset.x - t.x, low.x, high.x, _bounces);
        if (scrollsVertically())
            to.y = rubberBand(_dragStartOffset.y - t.y, low.y, high.y, _bounces);
        _samples.push_back({now, _pan->locationInView(nullptr)});
        moveTo(to);
        break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
        if (!_dragging)
            return;
        _dragging = false;
        const Point lift = _pan->locationInView(nullptr);
        // A lift where the last sample already lies adds nothing; a second sample there at the
        // same time would make the last move, and so the speed, zero.
        if (lift.x != _samples.back().location.x || lift.y != _samples.back().location.y)
            _samples.push_back({now, lift});
        // The finger's speed over its last moments; moves without time between them (a
        // test's drag) count a frame each.
        const Sample& last = _samples.back();
        // The oldest sample within the window is taken. With samples at 0, 0.05, 0.12 and 0.18 s,
        // that is the one at 0.12. The last sample always fits, so the search finds one.
        const Sample* first = &_samples.front();
        for (const Sample& s : _samples)
            if (last.time - s.time <= kVelocityWindow) {
                first = &s;
                break;
            }
        Point velocity;
        const double span = last.time - first->time;
        if (span > 0) {
            // First minus last, as the offset runs against the finger: 30 points to the left in
            // 0.1 s give +300 points a second.
            velocity = {(first->location.x - last.location.x) / span,
                        (first->location.y - last.location.y) / span};
        } else if (_samples.size() >= 2) {
            // Here the window holds no time, so the last move alone counts. 10 points with no time
            // between them give 600 points a second.
            const Sample& before = _samples[_samples.size() - 2];
            const double dt = last.time > before.time ? last.time - before.time : kStep;
            velocity = {(before.location.x - last.location.x) / dt,
                        (before.location.y - last.location.y) / dt};
        }
        // A speed along an axis that can't scroll would otherwise make release take the view for
        // moving.
        if (!scrollsHorizontally())
            velocity.x = 0;
        if (!scrollsVertically())
            velocity.y = 0;
        release(velocity);
        break;
    }
    default:
        break;
    }
}

// Paging always eases, even to the offset it is at; without paging, only an offset past an end
// does, back to that end. Inside the ends, the speed decides whether the view coasts or stays.
void ScrollView::release(Point velocity) {
    const Point now = contentOffset(), low = minimumOffset(), high = maximumOffset();
    Point target = clamped(now);
    if (_paging) {
        target = {pageOf(now.x, _dragStartOffset.x, bounds().width, velocity.x, low.x, high.x),
                  pageOf(now.y, _dragStartOffset.y, bounds().height, velocity.y, low.y, high.y)};
    }
    const bool eased = _paging || target.x != now.x || target.y != now.y;
    const bool moving = eased || std::hypot(velocity.x, velocity.y) > kRestingSpeed;
    if (_delegate)
        _delegate->didEndDragging(*this, moving);
    // No did end decelerating follows in this case; the delegate was told so by the false above.
    if (!moving)
        return;
    if (eased) {
        _from = now;
        _to = target;
        // A zero velocity is what sends step down its eased branch.
        _velocity = {};
    } else {
        _velocity = velocity;
    }
    startMotion(Motion::Decelerating);
}

void ScrollView::startMotion(Motion motion) {
    _motion = motion;
    _begin = _lastStep = MainQueue::main().now();
    _duration = kAnimationDuration;
    // A timer still valid is kept, so two never step the same view.
    if (!_timer || !_timer->isValid())
        _timer = MainQueue::main().scheduleTimer(kStep, true, [this](RunLoopTimer&) { step(); });
}

// Tells the delegate nothing; a motion that is cut short ends without its did end call.
void ScrollView::stopMotion() {
    if (_timer)
        _timer->invalidate();
    _timer.reset();
    _motion = Motion::None;
}

void ScrollView::step() {
    std::shared_ptr<View> hold = weak_from_this().lock(); // as in onPan
    const double now = MainQueue::main().now();
    // Kept in a copy, because stopMotion clears the field before the did end call is chosen.
    const Motion motion = _motion;
    if (motion == Motion::None)
        return;
    if (_velocity.x == 0 && _velocity.y == 0) {
        // The place comes from the time since the beginning, not from adding up steps, so a late
        // tick skips ahead instead of making the move longer.
        const double p = std::clamp((now - _begin) / _duration, 0.0, 1.0);
        const double e =
            motion == Motion::Animating ? AnimationCurve::easeInOut(p) : AnimationCurve::easeOut(p);
        moveTo({_from.x + (_to.x - _from.x) * e, _from.y + (_to.y - _from.y) * e});
        if (p < 1.0)
            return;
        // Stopped before the delegate hears of it, so that a motion it starts from the call keeps
        // running.
        stopMotion();
        if (!_delegate)
            return;
        if (motion == Motion::Animating)
            _delegate->didEndScrollingAnimation(*this);
        else
            _delegate->didEndDecelerating(*this);
        return;
    }
    const double dt = now - _lastStep;
    _lastStep = now;
    // The decay follows the time really passed, not the count of ticks: over 1/60 s the speed
    // keeps about 0.967 of itself, so 600 becomes about 580.
    const double keep = std::pow(kDecelerationRate, dt * 1000.0);
    _velocity = {_velocity.x * keep, _velocity.y * keep};
    Point to = contentOffset();
    to.x += _velocity.x * dt;
    to.y += _velocity.y * dt;
    const Point inside = clamped(to);
    if (inside.x != to.x || inside.y != to.y) {
        // Past an end: a bouncing view springs back from where it got to, else it stops there.
        _velocity = {};
        if (_bounces) {
            moveTo(to);
            // The eased branch takes over at the next tick with a fresh begin time. The motion
            // stays Decelerating, so did end decelerating comes once, after the spring back.
            _from = to;
            _to = inside;
            _begin = now;
            return;
        }
        to = inside;
    }
    moveTo(to);
    // A zero velocity here means the view stopped at an end, or had no speed left.
    if (_velocity.x != 0 || _velocity.y != 0) {
        if (std::hypot(_velocity.x, _velocity.y) > kRestingSpeed)
            return;
    }
    stopMotion();
    if (_delegate)
        _delegate->didEndDecelerating(*this);
}

} // namespace host
