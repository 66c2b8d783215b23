/*
 * Declares an event that carries a mouse action's type, button, scroll amounts and cursor
 * positions. The constructor takes the type alone; the rest keeps its defaults until the matching
 * setter is called.
 */
#pragma once

#include "event/Event.h"
#include "math/Vec2.h"

namespace gx {

// A mouse button, move or scroll. Only scripts build these.
class EventMouse : public Event {
public:
    enum class MouseEventType {
        MOUSE_NONE = 0,
        MOUSE_DOWN = 1,
        MOUSE_UP = 2,
        MOUSE_MOVE = 3,
        MOUSE_SCROLL = 4,
    };

    explicit EventMouse(MouseEventType mouseEventCode);

    MouseEventType getMouseEventType() const { return _mouseEventType; }

    // Unlike a touch, the first position leaves the previous one at the zero point.
    void setCursorPosition(float x, float y);
    void setMouseButton(int button) { _mouseButton = button; }
    int getMouseButton() const { return _mouseButton; }
    void setScrollData(float scrollX, float scrollY) {
        _scrollX = scrollX;
        _scrollY = scrollY;
    }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }
    // The raw coordinates last set, equal to those of getLocationInView.
    float getCursorX() const { return _x; }
    float getCursorY() const { return _y; }

    // The InView getters return the points as they were set, while the ones without that suffix
    // convert them first.
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const;

private:
    MouseEventType _mouseEventType;
    // Stays -1 until setMouseButton is called.
    int _mouseButton = -1;
    float _x = 0.0f;
    float _y = 0.0f;
    float _scrollX = 0.0f;
    float _scrollY = 0.0f;
    // Never goes back to false, so later positions leave _startPoint alone.
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace gx
