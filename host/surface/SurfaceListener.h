#pragma once

#include <cstdint>

namespace host {

// The keyboard's editing keys, and the arrow keys that stand in for the direction pad.
enum class SurfaceKey { Backspace, Return, Left, Right, Up, Down };

// What a window tells its owner; positions are surface pixels, origin top left.
class SurfaceListener {
public:
    virtual ~SurfaceListener() = default;
    virtual void surfaceFocusChanged(bool focused) = 0;
    virtual void surfaceIconified(bool iconified) = 0;
    virtual void surfaceCloseRequested() = 0;
    virtual void surfaceMouseButton(bool down, float x, float y) = 0;
    virtual void surfaceMouseMoved(float x, float y) = 0;
    virtual void surfaceCharacter(std::uint32_t codepoint) = 0;
    virtual void surfaceKey(SurfaceKey key) = 0;
    // A wheel turn with the pointer at (x, y): lines, positive up and to the right.
    virtual void surfaceScroll(float x, float y, double dx, double dy) = 0;
};

} // namespace host
