/*
 * Builds a GL view over a platform view and forwards presenting, keyboard and scale calls to it.
 * createWithRect turns the context attributes into formats, makes the platform view with them and
 * hands it to createWithEAGLView, which retains it and copies its size. The formats are shared
 * static state, so attributes have to be set before a view is created to affect it.
 */
#include "platform/GLViewImpl.h"

#include <new>

#include "platform/DirectorCaller.h"
#include "platform/EAGLView.h"

namespace gx {

namespace {

constexpr unsigned kDepthNone = 0;
constexpr unsigned kDepth16 = 0x81A5;
constexpr unsigned kDepth24Stencil8 = 0x88F0;

std::string s_pixelFormat = EAGLView::kColorFormatRGB565;
unsigned s_depthFormat = kDepth16;

// Last step of a factory: a failed init gives up the new object's reference, while success leaves
// it to the autorelease pool, so a caller that keeps the view must retain it.
GLViewImpl* adopt(GLViewImpl* view, bool ok) {
    if (!ok) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

} // namespace

void GLViewImpl::convertAttributes() {
    GLContextAttrs attrs = getGLContextAttrs();
    if (attrs.redBits == 8 && attrs.greenBits == 8 && attrs.blueBits == 8 && attrs.alphaBits == 8)
        s_pixelFormat = EAGLView::kColorFormatRGBA8;
    else if (attrs.redBits == 5 && attrs.greenBits == 6 && attrs.blueBits == 5 && attrs.alphaBits == 0)
        s_pixelFormat = EAGLView::kColorFormatRGB565;

    // Matched apart from the colour bits: 8/8/8/8 with depth 16 and stencil 0 selects RGBA8 but
    // keeps the earlier depth format.
    if (attrs.depthBits == 24 && attrs.stencilBits == 8)
        s_depthFormat = kDepth24Stencil8;
    else if (attrs.depthBits == 0 && attrs.stencilBits == 0)
        s_depthFormat = kDepthNone;
}

const std::string& GLViewImpl::getPixelFormat() {
    return s_pixelFormat;
}

unsigned GLViewImpl::getDepthFormat() {
    return s_depthFormat;
}

GLViewImpl* GLViewImpl::createWithEAGLView(EAGLView* eaglview) {
    GLViewImpl* view = new (std::nothrow) GLViewImpl();
    return view ? adopt(view, view->initWithEAGLView(eaglview)) : nullptr;
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    return createWithRect(viewName, EAGLView::mainScreenBounds());
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName) {
    return createWithRect(viewName, EAGLView::mainScreenBounds());
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& /*viewName*/, const Rect& rect,
                                       float /*frameZoomFactor*/) {
    convertAttributes();
    EAGLView* eaglview = EAGLView::viewWithFrame(rect, s_pixelFormat, s_depthFormat, false, false, 0);
    if (!eaglview)
        return nullptr;
    return createWithEAGLView(eaglview);
}

bool GLViewImpl::initWithEAGLView(EAGLView* eaglview) {
    // Fails before anything is retained, so the destructor has nothing to give back.
    if (!eaglview)
        return false;
    eaglview->retain();
    _eaglview = eaglview;
    _screenSize = Size(static_cast<float>(eaglview->getWidth()), static_cast<float>(eaglview->getHeight()));
    _designResolutionSize = _screenSize;
    return true;
}

GLViewImpl::~GLViewImpl() {
    if (_eaglview)
        _eaglview->release();
}

void GLViewImpl::end() {
    // Stopped first, so that no further frame is driven into a view that is being taken down.
    DirectorCaller::destroy();
    if (_eaglview)
        _eaglview->removeFromSuperview();
    // Must stay last: it may destroy this object, and no member can be used afterwards.
    release();
}

void GLViewImpl::swapBuffers() {
    if (_eaglview)
        _eaglview->swapBuffers();
}

void GLViewImpl::setIMEKeyboardState(bool open) {
    if (_eaglview)
        _eaglview->setIMEKeyboardState(open);
}

bool GLViewImpl::setContentScaleFactor(float contentScaleFactor) {
    _scaleX = _scaleY = contentScaleFactor;
    if (_eaglview)
        _eaglview->layoutSubviews();
    return true;
}

bool GLViewImpl::isRetinaDisplay() const {
    return getContentScaleFactor() == 2.0f;
}

float GLViewImpl::getContentScaleFactor() const {
    return _eaglview ? _eaglview->getContentScaleFactor() : 1.0f;
}

} // namespace gx
