#pragma once

namespace host {
class Window;
}

namespace sdk {

// Finds the window the SDK lays its overlays on and presents its pages from.
class DovWindowManager {
public:
    // The key window when it is full screen, shown and opaque; else the frontmost window
    // that is; else the key window (null without a kit).
    static host::Window* topWindow();
};

} // namespace sdk
