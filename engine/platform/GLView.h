#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "event/EventTouch.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

class EAGLView;
class Renderer;
class Scene;
class Touch;

// How the design size is matched to the frame size.
enum class ResolutionPolicy {
    // Each axis scales on its own: the design area is stretched over the whole surface.
    EXACT_FIT = 0,
    // Both axes take the larger scale: the surface is filled, the design overflows one axis.
    NO_BORDER = 1,
    // Both axes take the smaller scale: the whole design shows, with borders.
    SHOW_ALL = 2,
    // The height fits; the design width follows the surface's shape.
    FIXED_HEIGHT = 3,
    // The width fits; the design height follows the surface's shape.
    FIXED_WIDTH = 4,
    // No policy chosen yet; scales as EXACT_FIT.
    NOT_SET = 5,
};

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
    GX_SCRIPT_REFUSED("the application's own teardown; end the game through the Director")
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    // Presents the finished frame.
    virtual void swapBuffers() = 0;
    // Raises (open) or hides the on-screen keyboard for the attached IME delegate.
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose() { return false; }
    // The host's run loop delivers window events before each frame: nothing to poll here.
    GX_SCRIPT_SAFE("does nothing: the host delivers input between frames")
    virtual void pollInputEvents() { pollEvents(); }
    GX_SCRIPT_SAFE("does nothing: the host delivers input between frames") virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    // Also the design size while that is still zero; nothing else is recomputed.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float zoomFactor) { (void)zoomFactor; }
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursorVisible(bool isVisible) { (void)isVisible; }
    virtual int getRetinaFactor() const { return 1; }
    // False: only a view over a platform view can change its scale.
    virtual bool setContentScaleFactor(float scaleFactor) {
        (void)scaleFactor;
        return false;
    }
    // Surface pixels per point.
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    virtual EAGLView* getEAGLView() const { return nullptr; }

    // The part of the design area on the surface: all of it except under NO_BORDER.
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    // Sets the design size and policy and derives the scales and the viewport rectangle;
    // the Director's window size follows and its projection is applied again. A zero
    // side is ignored.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    // The default camera viewport for a rectangle in design units.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled() const;
    // The GL scissor box back in design units.
    virtual Rect getScissorRect() const;

    virtual void setViewName(const std::string& viewname) { _viewName = viewname; }
    const std::string& getViewName() const { return _viewName; }
    // Where the scaled design area lies on the surface, in pixels.
    const Rect& getViewPortRect() const { return _viewPortRect; }
    // Pixels per design unit.
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // Draws the scene once, with the identity eye transform and no eye projection.
    void renderScene(Scene* scene, Renderer* renderer);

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

    void updateDesignResolutionSize();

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
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::NOT_SET;
};

} // namespace gx
