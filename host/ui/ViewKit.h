#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/input/TouchInput.h"
#include "host/surface/OverlaySource.h"
#include "host/surface/Pixels.h"
#include "host/ui/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace host {

class TextInput;
class View;
class Window;

// The retained view kit: the window list (with the game's window at the bottom), the key
// window, drawing of every visible window into one premultiplied buffer at the screen's
// scale, and the routing of fingers to the views they land on. Main thread only.
class ViewKit : public TouchFrontReceiver, public OverlaySource {
public:
    ViewKit();
    ~ViewKit() override;
    ViewKit(const ViewKit&) = delete;
    ViewKit& operator=(const ViewKit&) = delete;

    // The kit windows show themselves in (the application's, or a test's).
    static ViewKit* current();
    static void setCurrent(ViewKit* kit);

    // The screen in points and its pixels per point; the game window follows it.
    void setScreen(Size points, double scale);
    Size screenSize() const { return _screen; }
    double screenScale() const { return _scale; }

    // The window standing for the game's own: full screen, drawn transparent.
    Window& gameWindow() const { return *_gameWindow; }
    void showWindow(const std::shared_ptr<Window>& window);
    void removeWindow(const Window* window);
    void makeKey(Window* window);
    Window* keyWindow() const { return _key; }
    // Front to back is the end of the list to its start.
    std::vector<std::shared_ptr<Window>> windows() const;

    // Whether any window draws anything over the game.
    bool showsAnything() const;
    // Lays out and redraws when something changed or an animation runs; answers whether the
    // picture may differ from the last one. The buffer is premultiplied ARGB32 in native
    // byte order (BGRA bytes here), pixelWidth() x pixelHeight(), stride() bytes a row.
    bool update(double time);
    const std::uint8_t* buffer() const;
    int pixelWidth() const;
    int pixelHeight() const;
    int stride() const;
    // Rows that changed in the last update that redrew, [first, end).
    int changedFirstRow() const { return _changedFirst; }
    int changedEndRow() const { return _changedEnd; }
    // The last drawn picture as straight RGBA.
    Pixels snapshot() const;
    // For the surface: brought up to date at the main queue's time, with the rows changed
    // since the surface last took it; false while nothing is shown.
    bool prepareOverlay(OverlayImage& image) override;

    // Fingers: a finger that begins on a window's view stays with that view until it
    // ends; the rest go on to the game.
    void takeTouches(TouchPhase phase, std::vector<TouchPoint>& points) override;
    bool tracks(std::intptr_t id) const { return _fingers.count(id) != 0; }
    // A mouse wheel turn at a point in pixels (lines, positive up and to the right) scrolls
    // the scroll view under the pointer; false when there is none.
    bool takeWheel(double x, double y, double dx, double dy);

    // The keyboard text fields and text views edit through (null: they cannot edit).
    TextInput* textInput() const { return _textInput; }
    void setTextInput(TextInput* input) { _textInput = input; }

    // The tree as text, a line a view: class, frame, text, hidden, alpha, identifier, tag.
    std::string dump() const;

private:
    void ensureBuffer();

    Size _screen{960, 640};
    double _scale = 1.0;
    std::shared_ptr<Window> _gameWindow;
    std::vector<std::shared_ptr<Window>> _windows;
    Window* _key = nullptr;
    TextInput* _textInput = nullptr;
    cairo_surface_t* _surface = nullptr;
    std::vector<std::uint8_t> _previous;
    std::uint64_t _drawnChange = 0;
    bool _wasAnimating = false;
    int _changedFirst = 0;
    int _changedEnd = 0;
    int _pendingFirst = 0;
    int _pendingEnd = 0;
    struct Finger {
        std::shared_ptr<View> view;
        Point last;
    };
    std::map<std::intptr_t, Finger> _fingers;
};

} // namespace host
