#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

enum class TouchPhase { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

// One finger in one report: a platform identity that stays the same for the
// life of the touch, and the position in surface pixels, origin top left.
struct TouchPoint {
    std::intptr_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float force = 0.0f;
    float maxForce = 0.0f;
};

class TouchSink {
public:
    virtual ~TouchSink() = default;
    virtual void handleTouches(TouchPhase phase, const TouchPoint* points, std::size_t count) = 0;
};

// Asked first about every report: it removes the fingers it takes (the native views over
// the game); the rest go on to the sink.
class TouchFrontReceiver {
public:
    virtual ~TouchFrontReceiver() = default;
    virtual void takeTouches(TouchPhase phase, std::vector<TouchPoint>& points) = 0;
};

// The touch source: the mouse as one finger, and injected reports of any
// number of fingers. Reports reach the sink whole and in order; limits on
// fingers per report or alive at once are the receiver's business.
class TouchInput {
public:
    static constexpr std::intptr_t kMouseTouchId = 1;

    void setSink(TouchSink* sink) { _sink = sink; }
    TouchSink* sink() const { return _sink; }
    void setFrontReceiver(TouchFrontReceiver* receiver) { _front = receiver; }
    TouchFrontReceiver* frontReceiver() const { return _front; }

    // Nothing for an empty report; what the front receiver leaves goes to the sink.
    void inject(TouchPhase phase, const std::vector<TouchPoint>& points);
    void inject(TouchPhase phase, std::intptr_t id, float x, float y);

    // Left button down begins the mouse finger, moves while down move it, up ends it.
    void mouseButton(bool down, float x, float y);
    void mouseMoved(float x, float y);
    // Cancels the mouse finger when it is down (the window lost focus).
    void cancelMouse();
    bool isMouseDown() const { return _mouseDown; }

private:
    TouchSink* _sink = nullptr;
    TouchFrontReceiver* _front = nullptr;
    bool _mouseDown = false;
    float _mouseX = 0.0f;
    float _mouseY = 0.0f;
};

} // namespace host
