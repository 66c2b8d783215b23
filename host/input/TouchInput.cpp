/*
 * Turns mouse events and injected finger reports into touch reports, offering each to the front
 * receiver first, when one is set, and then passing what is left to the sink. The mouse acts as
 * one finger, kept as a down flag and a last position, so the mouse methods send moves, ends and
 * cancels only after a begin.
 */
#include "host/input/TouchInput.h"

namespace host {

void TouchInput::inject(TouchPhase phase, const std::vector<TouchPoint>& points) {
    if (points.empty())
        return;
    if (!_front) {
        if (_sink)
            _sink->handleTouches(phase, points.data(), points.size());
        return;
    }
    // The receiver removes fingers from this copy; the caller's list is const and stays whole.
    std::vector<TouchPoint> rest = points;
    _front->takeTouches(phase, rest);
    if (_sink && !rest.empty())
        _sink->handleTouches(phase, rest.data(), rest.size());
}

void TouchInput::inject(TouchPhase phase, std::intptr_t id, float x, float y) {
    TouchPoint point;
    point.id = id;
    point.x = x;
    point.y = y;
    inject(phase, std::vector<TouchPoint>{point});
}

void TouchInput::mouseButton(bool down, float x, float y) {
    if (down == _mouseDown)
        return;
    // State changes before the report goes out, so a receiver that calls back into this object
    // sees the new state.
    _mouseDown = down;
    _mouseX = x;
    _mouseY = y;
    inject(down ? TouchPhase::Began : TouchPhase::Ended, kMouseTouchId, x, y);
}

void TouchInput::mouseMoved(float x, float y) {
    if (!_mouseDown || (x == _mouseX && y == _mouseY))
        return;
    _mouseX = x;
    _mouseY = y;
    inject(TouchPhase::Moved, kMouseTouchId, x, y);
}

void TouchInput::cancelMouse() {
    if (!_mouseDown)
        return;
    _mouseDown = false;
    inject(TouchPhase::Cancelled, kMouseTouchId, _mouseX, _mouseY);
}

} // namespace host
