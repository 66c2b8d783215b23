#include "host/input/TouchInput.h"

namespace host {

void TouchInput::inject(TouchPhase phase, const std::vector<TouchPoint>& points) {
    if (sink_ && !points.empty())
        sink_->handleTouches(phase, points.data(), points.size());
}

void TouchInput::inject(TouchPhase phase, std::intptr_t id, float x, float y) {
    TouchPoint point;
    point.id = id;
    point.x = x;
    point.y = y;
    inject(phase, std::vector<TouchPoint>{point});
}

void TouchInput::mouseButton(bool down, float x, float y) {
    if (down == mouseDown_)
        return;
    mouseDown_ = down;
    mouseX_ = x;
    mouseY_ = y;
    inject(down ? TouchPhase::Began : TouchPhase::Ended, kMouseTouchId, x, y);
}

void TouchInput::mouseMoved(float x, float y) {
    if (!mouseDown_ || (x == mouseX_ && y == mouseY_))
        return;
    mouseX_ = x;
    mouseY_ = y;
    inject(TouchPhase::Moved, kMouseTouchId, x, y);
}

void TouchInput::cancelMouse() {
    if (!mouseDown_)
        return;
    mouseDown_ = false;
    inject(TouchPhase::Cancelled, kMouseTouchId, mouseX_, mouseY_);
}

} // namespace host
