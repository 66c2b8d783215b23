#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"
#include "host/input/TouchInput.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace host {
class Application;
class Surface;
class View;
} // namespace host

namespace gx {

class TextInputBridge;

// The platform view the game draws into: an OpenGL ES 2.0 context with its drawing
// surface from the host (a window, or headless), presented once per frame, and the
// source of the raw touch reports that the Director's GL view turns into events. The
// frame is in points; the surface has frame size times content scale pixels.
//
// The first view opened while the host application has no surface becomes the
// application's surface, so its window's focus and iconify events drive the life
// cycle, and it is on screen from then on; any other view owns a surface of its own.
//
// While a host application runs, the view is also the engine's side of the keyboard
// (TextInputBridge); that application must outlive the view's time on screen.
class EAGLView : public Ref, public host::TouchSink {
public:
    static const char* const kColorFormatRGBA8;
    static const char* const kColorFormatRGB565;
    // The most touches one report hands on; the rest of that report is dropped.
    static constexpr std::size_t kMaxTouchesPerReport = 10;

    // Autoreleased, or null when no surface could be made. The short forms use RGB565,
    // no depth buffer and no multisampling.
    static EAGLView* viewWithFrame(const Rect& frame);
    static EAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat);
    static EAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat);
    static EAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat,
                                   bool preserveBackbuffer, bool multiSampling, unsigned numberOfSamples);

    // The main screen: its bounds in points, and its pixels per point (host::Screen).
    static Rect mainScreenBounds();
    static float mainScreenScale();
    // GL internal format of a colour format: RGB565 for kColorFormatRGB565, RGBA8 for any other.
    static unsigned convertPixelFormat(const std::string& pixelFormat);

    ~EAGLView() override;

    // Makes the context current for drawing; false without a surface.
    bool makeCurrent();
    // Presents the frame. With multisampling the host resolves the multisample buffer
    // and discards what the next frame draws again.
    void swapBuffers();
    // Surface size in pixels.
    int getWidth() const { return static_cast<int>(_size.width); }
    int getHeight() const { return static_cast<int>(_size.height); }
    Vec2 convertPointFromViewToSurface(const Vec2& point) const;
    Rect convertRectFromViewToSurface(const Rect& rect) const;
    // Takes the view off the screen: its surface closes, its touches and keyboard stop.
    void removeFromSuperview();
    // On screen: the view follows the keyboard notifications.
    void didMoveToWindow();
    // Reads the surface size again and, while the Director draws, draws a frame at once.
    void layoutSubviews();

    // The GL view's keyboard request (see TextInputBridge); nothing without a host application.
    void setIMEKeyboardState(bool open);
    bool isKeyboardShown() const;
    // A touch on the game while the keyboard shows first takes the keyboard from a native
    // text field that has it.
    void handleTouchesAfterKeyboardShow();
    // Null without a host application.
    TextInputBridge* getTextInputBridge() const { return _textInput.get(); }

    const Rect& getFrame() const { return _frame; }
    // Moves the view (the keyboard shift); the surface keeps its pixels, the overlay views
    // move with it.
    void setFrame(const Rect& frame);
    const Size& getSurfaceSize() const { return _size; }
    const std::string& getPixelFormat() const { return _pixelFormat; }
    unsigned getDepthFormat() const { return _depthFormat; }
    bool isPreserveBackbuffer() const { return _preserveBackbuffer; }
    bool isMultiSampling() const { return _multiSampling; }
    // Samples in use: those asked for, capped by the driver's maximum; 0 without multisampling.
    int getSamples() const;
    float getContentScaleFactor() const { return _contentScaleFactor; }
    host::Surface* getSurface() const { return _surface; }

    void handleTouches(host::TouchPhase phase, const host::TouchPoint* points, std::size_t count) override;

    // Native views over the game (EAGLViewOverlays.cpp): drawn after the scene, in the
    // order added, framed in the view's points; they show in the view kit's game window.
    void addOverlayView(const std::shared_ptr<host::View>& view);
    void removeOverlayView(const host::View* view);
    const std::vector<std::shared_ptr<host::View>>& overlayViews() const { return _overlayViews; }

private:
    EAGLView() = default;
    bool setupSurface();
    void setupTextInput();
    // The bridge's host application is still the one running.
    bool textInputHostAlive() const;
    void dropTextInput();

    Rect _frame;
    std::string _pixelFormat;
    unsigned _depthFormat = 0;
    bool _preserveBackbuffer = false;
    bool _multiSampling = false;
    unsigned _requestedSamples = 0;
    float _contentScaleFactor = 1.0f;
    Size _size;

    host::Surface* _surface = nullptr;
    // Set when the host application opened the surface (and owns it).
    host::Application* _app = nullptr;
    std::unique_ptr<host::Surface> _ownedSurface;

    std::unique_ptr<TextInputBridge> _textInput;
    host::Application* _textInputApp = nullptr;
    std::thread::id _mainThread;

    void placeOverlayContainer();
    std::vector<std::shared_ptr<host::View>> _overlayViews;
    // Holds the overlay views in the kit's game window, at the view's frame.
    std::shared_ptr<host::View> _overlayContainer;
};

} // namespace gx
