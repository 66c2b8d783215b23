#pragma once

#include <string>

#include "math/Rect.h"
#include "platform/GLView.h"

namespace gx {

// The GL view over the platform view EAGLView: presents frames through it and answers
// its content scale. Holds one reference to the platform view, which nothing else on
// this platform is bound to keep alive.
class GLViewImpl : public GLView {
public:
    // Adopts an existing platform view; frame and design size become its surface size.
    static GLViewImpl* createWithEAGLView(EAGLView* eaglview);
    // Over a new platform view covering the main screen; the name is not used.
    static GLViewImpl* create(const std::string& viewName);
    static GLViewImpl* createWithFullScreen(const std::string& viewName);
    // Over a new platform view with the given frame; the name and zoom factor are not used.
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect,
                                      float frameZoomFactor = 1.0f);

    // Derives the pixel and depth formats of the next platform view from the context
    // attributes: 8/8/8/8 is RGBA8 and 5/6/5/0 is RGB565; depth 24 with stencil 8 is
    // 0x88F0 and 0/0 is none; other values leave the format as it was.
    static void convertAttributes();
    // RGB565 and 16-bit depth until converted.
    static const std::string& getPixelFormat();
    static unsigned getDepthFormat();

    ~GLViewImpl() override;

    // Stops the frame caller, takes the platform view off the screen and releases itself.
    void end() override;
    bool isOpenGLReady() override { return _eaglview != nullptr; }
    void swapBuffers() override;
    // Open: the platform view becomes the keyboard's first responder; closed: it resigns.
    void setIMEKeyboardState(bool open) override;
    // Both scales become the factor and the platform view lays itself out again.
    bool setContentScaleFactor(float contentScaleFactor) override;
    float getContentScaleFactor() const override;
    // A content scale of exactly 2.
    bool isRetinaDisplay() const override;
    EAGLView* getEAGLView() const override { return _eaglview; }

protected:
    GLViewImpl() = default;
    bool initWithEAGLView(EAGLView* eaglview);

    EAGLView* _eaglview = nullptr;
};

} // namespace gx
