#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/EventTouch.h"
#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"

namespace gx {

class EAGLView;
class Touch;

// Bits per channel of the GL context the platform view is made with.
struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

// The engine's view of the drawing surface: its size in pixels (the frame size), the
// size the game is laid out for (the design size), and the entry of touch input, which
// it turns into touch events for the Director's event dispatcher.
class GLView : public Ref {
public:
    // The attributes the next platform view is made with; 8, 8, 8, 8, 24, 8 at start.
    static void setGLContextAttrs(GLContextAttrs& glContextAttrs);
    static GLContextAttrs getGLContextAttrs();

    // Stops drawing for good: the frame loop stops, the surface goes, the view releases itself.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    // Presents the finished frame.
    virtual void swapBuffers() = 0;
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents() { pollEvents(); }
    // The host's run loop delivers window events before each frame: nothing to poll here.
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    // Also the design size while that is still zero.
    virtual void setFrameSize(float width, float height);
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual EAGLView* getEAGLView() const { return nullptr; }
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    virtual void setViewName(const std::string& viewname) { _viewName = viewname; }
    const std::string& getViewName() const { return _viewName; }
    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    // Raw touch reports: parallel arrays of platform touch ids and positions in surface
    // pixels, origin top left. At most 15 touches are tracked at once; reports of ids
    // that are not tracked (or, when beginning, already are) are skipped.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);
    // The touches alive, in slot order.
    std::vector<Touch*> getAllTouches() const;

protected:
    GLView() = default;

    void handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[], float xs[],
                                    float ys[]);
    // A surface position in design units, origin still top left.
    float touchX(float x) const { return (x - _viewPortRect.origin.x) / _scaleX; }
    float touchY(float y) const { return (y - _viewPortRect.origin.y) / _scaleY; }

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
};

} // namespace gx
