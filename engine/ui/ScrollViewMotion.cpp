// ScrollView: the drag, the automatic scrolls, the destinations and the touch handling.
#include "ui/ScrollView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "director/Director.h"
#include "event/Touch.h"
#include "math/Vec3.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "ui/ScrollViewBar.h"
#include "ui/WidgetClock.h"

namespace gx {
namespace ui {

namespace {

// Each axis is allowed 0.0001 of float noise, so a container that came back to its edge by
// repeated additions counts as inside.
bool isNearZero(const Vec2& vector) {
    return std::abs(vector.x) <= 0.0001f && std::abs(vector.y) <= 0.0001f;
}

// Exact, unlike isNearZero: it tells a move or velocity that was masked or clipped to nothing from
// a very slow one.
bool isZero(const Vec2& vector) {
    return vector.x == 0.0f && vector.y == 0.0f;
}

} // namespace

void ScrollView::dragInnerContainer(const Vec2& delta) {
    // Only the scrolling axes move, so a sideways wobble of the finger reports no edge.
    Vec2 real = maskByDirection(delta);
    // With bounce on, each axis is damped by itself: a container 30 out on x, dragged by (10, 10),
    // moves by (5, 10).
    if (_bounceEnabled) {
        // A container already out of boundary follows the finger at half speed.
        const Vec2 outside = outOfBoundaryAmount();
        if (outside.x != 0.0f)
            real.x *= 0.5f;
        if (outside.y != 0.0f)
            real.y *= 0.5f;
    } else {
        // Without bounce the step is cut so that it ends at the edge. A step cut to zero then
        // reports neither scrolling nor an edge.
        real += measureOutOfBoundary(real);
    }

    // Worked out before the shift, because the boundaries read here belong to the old position;
    // after the shift, adding real would count the step twice.
    bool toBottom = false, toTop = false, toLeft = false, toRight = false;
    if (real.y > 0.0f)
        toBottom = _innerContainer->getBottomBoundary() + real.y >= _bottomBoundary;
    else if (real.y < 0.0f)
        toTop = _innerContainer->getTopBoundary() + real.y <= _topBoundary;
    if (real.x < 0.0f)
        toRight = _innerContainer->getRightBoundary() + real.x <= _rightBoundary;
    else if (real.x > 0.0f)
        toLeft = _innerContainer->getLeftBoundary() + real.x >= _leftBoundary;

    // No bounce back while the finger is down, or it would pull against the drag; onDragReleased
    // starts it.
    shiftInnerContainer(real, false);
    if (!isZero(real))
        reportScrolling();
    // Every step at an edge reports it again.
    if (toBottom)
        fireScrollEvent(EventType::SCROLLED_TO_BOTTOM);
    if (toTop)
        fireScrollEvent(EventType::SCROLLED_TO_TOP);
    if (toLeft)
        fireScrollEvent(EventType::SCROLLED_TO_LEFT);
    if (toRight)
        fireScrollEvent(EventType::SCROLLED_TO_RIGHT);
}

// The common last step of drags, jumps and automatic scrolls. The position is set first, so that
// the bars and the bounce test work from the new place.
void ScrollView::shiftInnerContainer(const Vec2& delta, bool mayBounceBack) {
    setInnerContainerPosition(getInnerContainerPosition() + maskByDirection(delta));
    updateScrollBars();
    if (_bounceEnabled && mayBounceBack)
        bounceBackIfOutOfBoundary();
}

// True means a bounce has started, which tells onDragReleased to leave out the inertia scroll that
// would otherwise replace it.
bool ScrollView::bounceBackIfOutOfBoundary() {
    if (!_bounceEnabled)
        return false;
    const Vec2 amount = outOfBoundaryAmount();
    if (isNearZero(amount))
        return false;
    // The amount is also the way back: added to the position, it brings the container to its edge,
    // here in one second and slowing down.
    beginAutoScroll(amount, 1.0f, true);
    return true;
}

// Turns the touch's present and previous screen places into the view's local space. On false
// neither output has been written, so callers must not read them.
bool ScrollView::resolveTouchPoints(Touch* touch, Vec2* current, Vec2* previous) const {
    const Camera* camera = _hitCamera.peek();
    if (!camera)
        return false;
    Vec3 currentPoint, previousPoint;
    if (!hitTest(touch->getLocation(), camera, &currentPoint) ||
        !hitTest(touch->getPreviousLocation(), camera, &previousPoint))
        return false;
    *current = Vec2(currentPoint.x, currentPoint.y);
    *previous = Vec2(previousPoint.x, previousPoint.y);
    return true;
}

// Keeps the last five moves for computeDragVelocity. The two queues are pushed and popped
// together, so entry i of one belongs to entry i of the other.
void ScrollView::recordDragSample(const Vec2& displacement) {
    while (_dragDisplacements.size() >= 5) {
        _dragDisplacements.pop_front();
        _dragTimeDeltas.pop_front();
    }
    const std::int64_t now = WidgetClock::nowMilliseconds();
    _dragDisplacements.push_back(displacement);
    // Seconds since the sample before, or since the press for the first one: 16 ms is stored as
    // 0.016.
    _dragTimeDeltas.push_back(static_cast<float>(now - _previousSampleTime) / 1000.0f);
    _previousSampleTime = now;
}

// Average velocity over the kept samples, in units per second: 40 units in 0.08 s give 500. A zero
// result means no inertia.
Vec2 ScrollView::computeDragVelocity() const {
    float total = 0.0f;
    for (float delta : _dragTimeDeltas)
        total += delta;
    // A zero total would divide by zero, and a total at or over the threshold means the finger was
    // slow or resting, so nothing is thrown.
    if (_dragTimeDeltas.empty() || total == 0.0f || total >= _touchTotalTimeThreshold)
        return Vec2();
    Vec2 distance;
    for (const Vec2& displacement : _dragDisplacements)
        distance += displacement;
    return distance * (1.0f / total);
}

void ScrollView::onDragPressed(Touch* /*touch*/) {
    _pressed = true;
    // A running automatic scroll stops where it is, without an event.
    _autoScrolling = false;
    // Starts the clock and empties the queues, so that the velocity at release holds nothing of an
    // earlier drag.
    _previousSampleTime = WidgetClock::nowMilliseconds();
    _dragDisplacements.clear();
    _dragTimeDeltas.clear();
    if (_verticalScrollBar)
        _verticalScrollBar->beginTouchHold();
    if (_horizontalScrollBar)
        _horizontalScrollBar->beginTouchHold();
}

void ScrollView::onDragMoved(Touch* touch) {
    Vec2 current, previous;
    // A move that can't be resolved is dropped whole. Its time is not lost: the next sample counts
    // from the last one recorded.
    if (!resolveTouchPoints(touch, &current, &previous))
        return;
    const Vec2 delta = current - previous;
    dragInnerContainer(delta);
    // The finger's own movement is recorded, not the halved or clipped one, so the throw follows
    // the speed of the hand.
    recordDragSample(delta);
}

// Ends a drag, whether the touch ended or was cancelled. The order of choice is bounce back first,
// then inertia, else the container stays where it is.
void ScrollView::onDragReleased(Touch* touch) {
    Vec2 current, previous;
    // This last sample brings in the time since the last move, so a finger that rests before
    // lifting raises the total and loses its throw.
    if (resolveTouchPoints(touch, &current, &previous))
        recordDragSample(current - previous);
    _pressed = false;
    if (!bounceBackIfOutOfBoundary() && _inertiaScrollEnabled) {
        const Vec2 velocity = computeDragVelocity();
        // The throw covers 0.7 of a second's travel: a velocity of 500 gives a distance of 350.
        if (!isZero(velocity))
            startDecelerationScroll(velocity * 0.7f, velocity);
    }
    if (_verticalScrollBar)
        _verticalScrollBar->endTouchHold();
    if (_horizontalScrollBar)
        _horizontalScrollBar->endTouchHold();
    // A tap that scrolled nothing fires no end event. The flag is cleared first, so a listener
    // already finds the drag over.
    if (_scrolling) {
        _scrolling = false;
        fireScrollEvent(EventType::DRAG_SCROLL_ENDED);
    }
}

void ScrollView::startDecelerationScroll(const Vec2& delta, const Vec2& velocity) {
    // The fourth root keeps fast throws from running long: a speed of 80 lasts 2 s, and 405, about
    // five times as fast, lasts 3 s.
    const float duration = std::sqrt(std::sqrt(velocity.length() / 5.0f));
    beginAutoScroll(delta, duration, true);
}

// Sets up a scroll from the present position, replacing a running one without an event;
// stepAutoScroll then moves it. Each field of the earlier run that the steps use is reset here or
// by the first brake check.
void ScrollView::beginAutoScroll(const Vec2& delta, float timeInSec, bool attenuated) {
    const Vec2 masked = maskByDirection(delta);
    _autoScrolling = true;
    _autoScrollTargetDelta = masked;
    _autoScrollAttenuated = attenuated;
    _autoScrollStartPosition = getInnerContainerPosition();
    _autoScrollTotalTime = timeInSec;
    _autoScrollAccumulatedTime = 0.0f;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2();
    const Vec2 outside = outOfBoundaryAmount();
    if (!isNearZero(outside)) {
        _autoScrollCurrentlyOutOfBoundary = true;
        // Out of boundary now, so compare with where the scroll would end. A bounce back ends at
        // the edge, its product is 0, and it runs unbraked.
        const Vec2 after = measureOutOfBoundary(masked);
        if (outside.x * after.x > 0.0f || outside.y * after.y > 0.0f) {
            // The destination lies out on the same side: brake from where the container is.
            _autoScrollBraking = true;
            _autoScrollBrakingStartPosition = getInnerContainerPosition();
        }
    }
}

// The destination is turned into a distance, which beginAutoScroll masks, so an axis that doesn't
// scroll stays put whatever the destination says.
void ScrollView::beginAutoScrollTo(const Vec2& destination, float timeInSec, bool attenuated) {
    beginAutoScroll(destination - getInnerContainerPosition(), timeInSec, attenuated);
}

// Tells whether this step is braked. Braking begins when the container crosses from inside to
// outside and lasts until the next beginAutoScroll.
bool ScrollView::checkAutoScrollBrake() {
    if (_autoScrollBraking)
        return true;
    if (isNearZero(outOfBoundaryAmount())) {
        _autoScrollCurrentlyOutOfBoundary = false;
        return false;
    }
    // Started outside and still on its way in: no braking yet. Once it has been inside, the flag
    // is down and a new crossing brakes.
    if (_autoScrollCurrentlyOutOfBoundary)
        return false;
    _autoScrollCurrentlyOutOfBoundary = true;
    _autoScrollBraking = true;
    _autoScrollBrakingStartPosition = getInnerContainerPosition();
    return true;
}

void ScrollView::stepAutoScroll(float dt) {
    // While braking, 0.016 s counts as 0.32 s and the distance beyond the braking start shrinks to
    // a twentieth, so an overshoot is short and soon over.
    const float brakingFactor = checkAutoScrollBrake() ? 0.05f : 1.0f;
    // Twenty times faster while braking.
    _autoScrollAccumulatedTime += dt / brakingFactor;
    // A total time of 0 goes straight to the end instead of dividing by zero.
    float percentage = _autoScrollTotalTime > 0.0f
                           ? std::min(_autoScrollAccumulatedTime / _autoScrollTotalTime, 1.0f)
                           : 1.0f;
    // Quintic ease-out: at half the time the scroll has already covered 1 - 0.5^5, about 97
    // percent of its way.
    if (_autoScrollAttenuated)
        percentage = 1.0f + std::pow(percentage - 1.0f, 5.0f);

    Vec2 position = _autoScrollStartPosition + _autoScrollTargetDelta * percentage;
    bool reachedEnd = std::abs(percentage - 1.0f) <= getAutoScrollEndTolerance();
    // Taken from the target itself, so the tolerance leaves no remainder.
    if (reachedEnd)
        position = _autoScrollStartPosition + _autoScrollTargetDelta;

    const Vec2 current = getInnerContainerPosition();
    if (_bounceEnabled) {
        // With a factor of 1 this gives the position back unchanged. While braking, a place 100
        // beyond the braking start becomes 5 beyond it.
        position =
            _autoScrollBrakingStartPosition + (position - _autoScrollBrakingStartPosition) * brakingFactor;
    } else {
        // Without bounce the step is cut at the edge, and meeting the edge ends the scroll early.
        const Vec2 outside = measureOutOfBoundary(position - current);
        if (!isNearZero(outside)) {
            position += outside;
            reachedEnd = true;
        }
    }
    // The flag must fall before the shift, since the shift may start a bounce back that raises it
    // again. The event also comes before the shift, so a listener still reads the previous step's
    // position.
    if (reachedEnd) {
        _autoScrolling = false;
        fireScrollEvent(EventType::AUTO_SCROLL_FINISHED);
    }
    shiftInnerContainer(position - current, reachedEnd);
}

// Leaves the container where it is and fires no event.
void ScrollView::stopAutoScroll() {
    _autoScrolling = false;
    _autoScrollAttenuated = true;
    _autoScrollTotalTime = 0.0f;
    _autoScrollAccumulatedTime = 0.0f;
}

// Applied to the eased percentage, so an attenuated scroll ends a little early: at 96 percent of
// its time 0.04^5, about 1e-7, is left, which is within FLT_EPSILON.
float ScrollView::getAutoScrollEndTolerance() const {
    return FLT_EPSILON;
}

// Destinations: W, H the view's size, iw, ih the inner container's.

void ScrollView::scrollToBottom(float timeInSec, bool attenuated) {
    beginAutoScrollTo(Vec2(getInnerContainerPosition().x, 0.0f), timeInSec, attenuated);
}

// A view 200 high over a container 500 high gives y = -300, which puts the two top edges together.
void ScrollView::scrollToTop(float timeInSec, bool attenuated) {
    beginAutoScrollTo(
        Vec2(getInnerContainerPosition().x, _contentSize.height - getInnerContainerSize().height), timeInSec,
        attenuated);
}

void ScrollView::scrollToLeft(float timeInSec, bool attenuated) {
    beginAutoScrollTo(Vec2(0.0f, getInnerContainerPosition().y), timeInSec, attenuated);
}

void ScrollView::scrollToRight(float timeInSec, bool attenuated) {
    beginAutoScrollTo(Vec2(_contentSize.width - getInnerContainerSize().width, getInnerContainerPosition().y),
                      timeInSec, attenuated);
}

// The corner scrolls do nothing unless both axes scroll.
void ScrollView::scrollToTopLeft(float timeInSec, bool attenuated) {
    if (_direction == ScrollDirection::BOTH)
        beginAutoScrollTo(Vec2(0.0f, _contentSize.height - getInnerContainerSize().height), timeInSec,
                          attenuated);
}

void ScrollView::scrollToTopRight(float timeInSec, bool attenuated) {
    if (_direction == ScrollDirection::BOTH)
        beginAutoScrollTo(Vec2(_contentSize.width - getInnerContainerSize().width,
                               _contentSize.height - getInnerContainerSize().height),
                          timeInSec, attenuated);
}

void ScrollView::scrollToBottomLeft(float timeInSec, bool attenuated) {
    if (_direction == ScrollDirection::BOTH)
        beginAutoScrollTo(Vec2(), timeInSec, attenuated);
}

void ScrollView::scrollToBottomRight(float timeInSec, bool attenuated) {
    if (_direction == ScrollDirection::BOTH)
        beginAutoScrollTo(Vec2(_contentSize.width - getInnerContainerSize().width, 0.0f), timeInSec,
                          attenuated);
}

// Percent counts from the top: with H = 200 and ih = 500, range is -300, so 0 gives -300, 25 gives
// -225 and 100 gives 0. Values outside 0 to 100 are not clamped.
void ScrollView::scrollToPercentVertical(float percent, float timeInSec, bool attenuated) {
    const float range = _contentSize.height - getInnerContainerSize().height;
    beginAutoScrollTo(Vec2(getInnerContainerPosition().x, range + range * percent / -100.0f), timeInSec,
                      attenuated);
}

// Here range is positive, the reverse of the vertical one, and the division by -100 turns it: 25
// percent of 300 gives x = -75.
void ScrollView::scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated) {
    const float range = getInnerContainerSize().width - _contentSize.width;
    beginAutoScrollTo(Vec2(range * percent / -100.0f, getInnerContainerPosition().y), timeInSec, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated) {
    if (_direction != ScrollDirection::BOTH)
        return;
    // The two ranges have opposite signs on purpose, as in the single-axis versions; x counts from
    // 0 and y from the top.
    const float width = getInnerContainerSize().width - _contentSize.width;
    const float height = _contentSize.height - getInnerContainerSize().height;
    beginAutoScrollTo(Vec2(width * percent.x / -100.0f, height + height * percent.y / -100.0f), timeInSec,
                      attenuated);
}

// Moves at once, with no finish event. The running scroll is stopped first, because with bounce on
// a destination out of boundary starts a bounce back that must keep its flag.
void ScrollView::jumpTo(const Vec2& destination) {
    _autoScrolling = false;
    shiftInnerContainer(destination - getInnerContainerPosition(), true);
}

void ScrollView::jumpToBottom() {
    jumpTo(Vec2(getInnerContainerPosition().x, 0.0f));
}

void ScrollView::jumpToTop() {
    jumpTo(Vec2(getInnerContainerPosition().x, _contentSize.height - getInnerContainerSize().height));
}

void ScrollView::jumpToLeft() {
    jumpTo(Vec2(0.0f, getInnerContainerPosition().y));
}

void ScrollView::jumpToRight() {
    jumpTo(Vec2(_contentSize.width - getInnerContainerSize().width, getInnerContainerPosition().y));
}

void ScrollView::jumpToTopLeft() {
    if (_direction == ScrollDirection::BOTH)
        jumpTo(Vec2(0.0f, _contentSize.height - getInnerContainerSize().height));
}

void ScrollView::jumpToTopRight() {
    if (_direction == ScrollDirection::BOTH)
        jumpTo(Vec2(_contentSize.width - getInnerContainerSize().width,
                    _contentSize.height - getInnerContainerSize().height));
}

void ScrollView::jumpToBottomLeft() {
    if (_direction == ScrollDirection::BOTH)
        jumpTo(Vec2());
}

void ScrollView::jumpToBottomRight() {
    if (_direction == ScrollDirection::BOTH)
        jumpTo(Vec2(_contentSize.width - getInnerContainerSize().width, 0.0f));
}

// The same mapping as scrollToPercentVertical; change the two together.
void ScrollView::jumpToPercentVertical(float percent) {
    const float range = _contentSize.height - getInnerContainerSize().height;
    jumpTo(Vec2(getInnerContainerPosition().x, range + range * percent / -100.0f));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    const float range = getInnerContainerSize().width - _contentSize.width;
    jumpTo(Vec2(range * percent / -100.0f, getInnerContainerPosition().y));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    if (_direction != ScrollDirection::BOTH)
        return;
    const float width = getInnerContainerSize().width - _contentSize.width;
    const float height = _contentSize.height - getInnerContainerSize().height;
    jumpTo(Vec2(width * percent.x / -100.0f, height + height * percent.y / -100.0f));
}

float ScrollView::getScrolledPercentVertical() const {
    const float range = _contentSize.height - getInnerContainerSize().height;
    // A container exactly as tall as the view has nothing to scroll.
    if (range == 0.0f)
        return 0.0f;
    // The inverse of the percent scrolls: y = -225 over a range of -300 gives 25. A container
    // pulled out of boundary gives values below 0 or above 100.
    return (1.0f - getInnerContainerPosition().y / range) * 100.0f;
}

float ScrollView::getScrolledPercentHorizontal() const {
    const float range = _contentSize.width - getInnerContainerSize().width;
    if (range == 0.0f)
        return 0.0f;
    return getInnerContainerPosition().x / range * 100.0f;
}

Vec2 ScrollView::getScrolledPercentBothDirection() const {
    return Vec2(getScrolledPercentHorizontal(), getScrolledPercentVertical());
}

// Points become pixels through the view's scale and inches through the DPI: 20 points at scale 2
// and 160 DPI are 0.25 inch. Without a view or a DPI the answer is 0, which exceeds no cancel
// distance of 0 or more.
float ScrollView::pointsToInches(const Vec2& distance) const {
    const GLView* view = Director::getInstance()->getOpenGLView();
    const float dpi = static_cast<float>(Device::getDPI());
    if (!view || dpi <= 0.0f)
        return 0.0f;
    return Vec2(distance.x * view->getScaleX() / dpi, distance.y * view->getScaleY() / dpi).length();
}

bool ScrollView::handleTouchBegan(Touch* touch, Event* event) {
    dropInterceptionOfAGoneChild();
    const bool claimed = Layout::handleTouchBegan(touch, event);
    // While _interceptTouch is set, the drag is driven by interceptTouchEvent; handling it here as
    // well would move the container twice.
    if (!_interceptTouch && claimed)
        onDragPressed(touch);
    return claimed;
}

void ScrollView::handleTouchMoved(Touch* touch, Event* event) {
    Layout::handleTouchMoved(touch, event);
    if (!_interceptTouch)
        onDragMoved(touch);
}

void ScrollView::handleTouchEnded(Touch* touch, Event* event) {
    Layout::handleTouchEnded(touch, event);
    if (!_interceptTouch)
        onDragReleased(touch);
    // Cleared after the test above, so the next touch starts with no interception.
    _interceptTouch = false;
}

void ScrollView::handleTouchCancelled(Touch* touch, Event* event) {
    Layout::handleTouchCancelled(touch, event);
    if (!_interceptTouch)
        onDragReleased(touch);
    _interceptTouch = false;
}

// Receives the touches of a child widget, so that a drag starting on a button can still scroll the
// view.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    if (_direction == ScrollDirection::NONE)
        return;
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        // From here on the view's own touch handlers leave this touch alone.
        _interceptTouch = true;
        followTouchingChild(_interceptingChild, sender);
        _touchBeganPosition = location;
        onDragPressed(touch);
        break;
    case TouchEventType::MOVED: {
        _touchMovePosition = location;
        // Measured from where the child was touched, not from the last move, so a finger coming
        // back within the distance pauses the drag.
        const Vec2 offset = location - sender->getTouchBeganPosition();
        Vec2 distance;
        if (_direction == ScrollDirection::VERTICAL)
            distance = Vec2(0.0f, std::abs(offset.y));
        else if (_direction == ScrollDirection::HORIZONTAL)
            distance = Vec2(std::abs(offset.x), 0.0f);
        else
            distance = offset;
        // Within the distance the child keeps its tap.
        if (pointsToInches(distance) > _childFocusCancelDistance) {
            sender->setHighlighted(false);
            onDragMoved(touch);
        }
        break;
    }
    // Ended and cancelled touches both release the drag.
    default:
        _touchEndPosition = location;
        onDragReleased(touch);
        // A swallowed touch brings the view no end of its own to clear the flag. Otherwise the
        // flag stays up, so the view's own end handler clears it without releasing the drag a
        // second time.
        if (sender->isSwallowTouches())
            _interceptTouch = false;
        break;
    }
}

} // namespace ui
} // namespace gx
