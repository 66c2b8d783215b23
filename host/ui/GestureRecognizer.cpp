/*
 * Drives tap and pan gestures as small state machines fed by touch events, using the first touch
 * of each event. Subclasses keep _location and their own _start in window points and move on
 * through setState, which is where the action is called. Both return to Possible on lift, ready
 * for the next touch.
 */
#include "host/ui/GestureRecognizer.h"

#include <cmath>

namespace host {
namespace {
constexpr double kMovementSlop = 10.0;
}

Point GestureRecognizer::locationInView(const View* view) const {
    return view ? view->convertFrom(_location, nullptr) : _location;
}

void GestureRecognizer::touchesCancelled(const std::vector<Touch>& touches) {
    (void)touches;
    if (_state == State::Began || _state == State::Changed)
        setState(State::Cancelled);
    // Set directly and after the Cancelled call, so the action sees Cancelled. A gesture that had
    // not begun resets silently.
    _state = State::Possible;
}

void GestureRecognizer::setState(State state) {
    _state = state;
    // Failed and Possible are silent, so resets and missed taps do not reach the action.
    if (state != State::Failed && state != State::Possible && _action) {
        // Through a copy: the action may replace itself.
        const Action action = _action;
        action(*this);
    }
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    _start = _location = touches.front().location;
    setState(State::Possible);
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    _location = touches.front().location;
    // Failed lasts until the lift, so moving back to the start does not revive the tap.
    if (std::hypot(_location.x - _start.x, _location.y - _start.y) > kMovementSlop)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    _location = touches.front().location;
    if (state() == State::Possible)
        setState(State::Recognized);
    setState(State::Possible);
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    if (!view)
        return {_location.x - _start.x, _location.y - _start.y};
    // Converting both ends and subtracting cancels the view's own offset.
    Point a = view->convertFrom(_start, nullptr), b = view->convertFrom(_location, nullptr);
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    (void)view; // translations are kept in window points; views here are not turned
    // Moves the start rather than storing an offset: after a zero translation, later values count
    // from the present location.
    _start = {_location.x - translation.x, _location.y - translation.y};
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    _start = _location = touches.front().location;
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    _location = touches.front().location;
    if (state() == State::Possible) {
        if (std::hypot(_location.x - _start.x, _location.y - _start.y) > kMovementSlop) {
            // The slop is left out of the drag: a finger going from 0 to 12 begins with
            // translation 0, and at 15 reports 3.
            _start = _location;
            setState(State::Began);
        }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    _location = touches.front().location;
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    setState(State::Possible);
}

} // namespace host
