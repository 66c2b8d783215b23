/*
 * Builds a view around a host surface and connects it to the keyboard, the touch input and the
 * direction keys. Creation fills in the settings, opens the surface from them and only then sets
 * up the keyboard bridge. Touch reports then arrive in handleTouches and leave through the
 * Director's GL view, while the bridge moves the frame through setFrame. Two application pointers
 * record what the view uses of the host, and teardown compares them with the running application
 * before it undoes anything there.
 */
#include "platform/EAGLView.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <new>

#include "base/Log.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventKeyboard.h"
#include "host/app/Application.h"
#include "host/device/Screen.h"
#include "host/surface/Surface.h"
#include "host/surface/SurfaceFactory.h"
#include "host/ui/TextEditor.h"
#include "host/ui/View.h"
#include "platform/GLView.h"
#include "platform/TextInputBridge.h"

namespace gx {

namespace {

constexpr unsigned kGLRGB565 = 0x8D62;
constexpr unsigned kGLRGBA8 = 0x8058;

// A direction-pad key of the phone: pressed, then released, through the event dispatcher.
void pressDirectionKey(host::SurfaceKey key) {
    if (!Director::exists())
        return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (dispatcher == nullptr)
        return;
    // Left is the starting value, so its case below only has to break; a key that is none of the
    // four returns before an event is built.
    EventKeyboard::KeyCode code = EventKeyboard::KeyCode::KEY_DPAD_LEFT;
    switch (key) {
    case host::SurfaceKey::Right:
        code = EventKeyboard::KeyCode::KEY_DPAD_RIGHT;
        break;
    case host::SurfaceKey::Up:
        code = EventKeyboard::KeyCode::KEY_DPAD_UP;
        break;
    case host::SurfaceKey::Down:
        code = EventKeyboard::KeyCode::KEY_DPAD_DOWN;
        break;
    case host::SurfaceKey::Left:
        break;
    default:
        return;
    }
    // Both events live on this stack frame and go out in one call, so listeners get the release
    // right after the press: a held key cannot be seen here.
    EventKeyboard pressed(code, true);
    dispatcher->dispatchEvent(&pressed);
    EventKeyboard released(code, false);
    dispatcher->dispatchEvent(&released);
}

} // namespace

const char* const EAGLView::kColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const EAGLView::kColorFormatRGB565 = "EAGLColorFormat565";

EAGLView* EAGLView::viewWithFrame(const Rect& frame) {
    return viewWithFrame(frame, kColorFormatRGB565, 0, false, false, 0);
}

EAGLView* EAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat) {
    return viewWithFrame(frame, pixelFormat, 0, false, false, 0);
}

EAGLView* EAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat) {
    return viewWithFrame(frame, pixelFormat, depthFormat, false, false, 0);
}

EAGLView* EAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat,
                                  bool preserveBackbuffer, bool multiSampling, unsigned numberOfSamples) {
    EAGLView* view = new (std::nothrow) EAGLView();
    if (!view)
        return nullptr;
    // setupSurface reads these fields, so they must all be set before it runs.
    view->_frame = frame;
    view->_pixelFormat = pixelFormat;
    view->_depthFormat = depthFormat;
    view->_preserveBackbuffer = preserveBackbuffer;
    view->_multiSampling = multiSampling;
    view->_requestedSamples = numberOfSamples;
    // One surface pixel per screen pixel.
    view->_contentScaleFactor = mainScreenScale();
    if (!view->setupSurface()) {
        // Releasing the view runs its destructor, which also closes a surface that was opened but
        // could not be made current.
        view->release();
        return nullptr;
    }
    // The creating thread counts as the main one; layoutSubviews draws on no other.
    view->_mainThread = std::this_thread::get_id();
    view->setupTextInput();
    view->autorelease();
    return view;
}

void EAGLView::setupTextInput() {
    host::Application* app = host::Application::shared();
    if (!app)
        return;
    _textInput = std::make_unique<TextInputBridge>(app->textInput(), app->notificationCenter(), _frame);
    _textInputApp = app;
    // The bridge asks for these numbers when it needs them, so they follow later changes of frame
    // and viewport. Without a GL view the viewport origin and the scales keep the defaults of
    // TextInputViewMetrics.
    _textInput->setMetricsSource([this] {
        TextInputViewMetrics metrics;
        metrics.viewSize = _frame.size;
        metrics.contentScale = _contentScaleFactor;
        GLView* glView = Director::exists() ? Director::getInstance()->getOpenGLView() : nullptr;
        if (glView) {
            metrics.viewportOriginY = glView->getViewPortRect().origin.y;
            metrics.scaleX = glView->getScaleX();
            metrics.scaleY = glView->getScaleY();
        }
        return metrics;
    });
    // The host shows no native animation: the view is where the shift ends at once.
    _textInput->setFrameSetter([this](const Rect& frame, float) { setFrame(frame); });
    // The application's own surface is the window's content.
    if (_app)
        didMoveToWindow();
}

bool EAGLView::textInputHostAlive() const {
    // Compares addresses only and never follows _textInputApp, which may point to an application
    // that is gone.
    return _textInput && _textInputApp && host::Application::shared() == _textInputApp;
}

void EAGLView::dropTextInput() {
    if (!_textInput)
        return;
    if (textInputHostAlive()) {
        _textInput.reset();
    } else {
        // Its keyboard and notification centre went with the host: the bridge cannot unhook.
        log("EAGLView: the host application ended before the view; its keyboard bridge is left");
        (void)_textInput.release();
    }
    _textInputApp = nullptr;
}

void EAGLView::didMoveToWindow() {
    if (textInputHostAlive())
        _textInput->didMoveToWindow();
}

// Until the Director exists and is valid, even the size is left as it was. After that the size is
// read on whatever thread calls, but the frame is drawn only on the thread that created the view,
// where the GL context was made current.
void EAGLView::layoutSubviews() {
    if (!Director::exists() || !Director::getInstance()->isValid())
        return;
    if (_surface)
        _size = Size(static_cast<float>(_surface->pixelWidth()), static_cast<float>(_surface->pixelHeight()));
    if (std::this_thread::get_id() == _mainThread)
        Director::getInstance()->drawScene();
}

void EAGLView::setIMEKeyboardState(bool open) {
    if (textInputHostAlive())
        _textInput->setIMEKeyboardState(open);
}

bool EAGLView::isKeyboardShown() const {
    return textInputHostAlive() && _textInput->isKeyboardShown();
}

void EAGLView::handleTouchesAfterKeyboardShow() {
    if (!textInputHostAlive())
        return;
    host::TextInput& input = _textInputApp->textInput();
    host::TextResponder* responder = input.firstResponder();
    // The engine's own text field keeps the keyboard; a native one gives it up.
    if (!responder || responder == _textInput.get())
        return;
    // A kit text control ends its edit itself, so its delegate hears the end.
    if (auto* editor = dynamic_cast<host::TextEditor*>(responder))
        editor->resignFirstResponder();
    else
        input.resignFirstResponder(responder);
}

Rect EAGLView::mainScreenBounds() {
    // The bounds are the default width and height of a SurfaceConfig; the screen itself is not
    // asked.
    const host::SurfaceConfig screen;
    return Rect(0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height));
}

float EAGLView::mainScreenScale() {
    // A screen that does not answer has one pixel per point.
    return static_cast<float>(host::Screen::main().scale().value_or(1.0));
}

unsigned EAGLView::convertPixelFormat(const std::string& pixelFormat) {
    // An unknown or misspelt format name is no error: it gives RGBA8.
    return pixelFormat == kColorFormatRGB565 ? kGLRGB565 : kGLRGBA8;
}

// Either borrows the application's surface or creates one of its own. _surface points to the one
// in use in both cases, and _app or _ownedSurface tells which case it is. A false result leaves
// the cleanup to the view's destructor.
bool EAGLView::setupSurface() {
    host::SurfaceConfig config;
    // The size stays in points, with any fraction cut off, and the scale travels beside it: a
    // frame of 320 by 480 at scale 2 is passed as 320, 480 and 2, for a surface of 640 by 960
    // pixels.
    config.width = static_cast<int>(_frame.size.width);
    config.height = static_cast<int>(_frame.size.height);
    config.contentScale = _contentScaleFactor;
    config.pixelFormat =
        convertPixelFormat(_pixelFormat) == kGLRGB565 ? host::PixelFormat::RGB565 : host::PixelFormat::RGBA8;
    config.depthFormat = _depthFormat;
    config.samples = _multiSampling ? static_cast<int>(_requestedSamples) : 0;

    std::string reason;
    host::Application* app = host::Application::shared();
    // Only the first view gets here with the application's surface still unopened. If opening
    // fails, _app stays null and there is no second try with an own surface.
    if (app && !app->surface()) {
        _surface = app->openSurface(config, &reason);
        if (_surface) {
            _app = app;
            app->touchInput().setSink(this);
            app->setDirectionKeyHandler(pressDirectionKey);
        }
    } else {
        config.forceHeadless = app && app->config().headless;
        _ownedSurface = host::SurfaceFactory::create(config, &reason);
        _surface = _ownedSurface.get();
    }
    // The context has to be current before the glGetError call below. An empty reason means that
    // the surface was made and only makeCurrent failed.
    if (!_surface || !_surface->makeCurrent()) {
        log("OpenGL ES 2.O is required. (%s)",
            reason.empty() ? "the context cannot be made current" : reason.c_str());
        return false;
    }
    _size = Size(static_cast<float>(_surface->pixelWidth()), static_cast<float>(_surface->pixelHeight()));

    // An error found here is printed but does not fail the setup.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGL error 0x%04X in %s %d\n", error, __func__, __LINE__);
    return true;
}

EAGLView::~EAGLView() {
    // The container is shared with the kit's window, so it would stay there after the view is gone
    // unless it is taken out here.
    if (_overlayContainer)
        _overlayContainer->removeFromSuperview();
    removeFromSuperview();
}

bool EAGLView::makeCurrent() {
    return _surface && _surface->makeCurrent();
}

void EAGLView::swapBuffers() {
    if (_surface)
        _surface->present();
}

// Against the bounds: the view's own space, whose origin is 0 wherever the frame moves.
Vec2 EAGLView::convertPointFromViewToSurface(const Vec2& point) const {
    // Points scale by surface size over frame size: with a frame 320 wide and a surface 640 wide,
    // x = 80 becomes 80 / 320 * 640 = 160. The frame must not have a zero width or height.
    return Vec2(point.x / _frame.size.width * _size.width, point.y / _frame.size.height * _size.height);
}

Rect EAGLView::convertRectFromViewToSurface(const Rect& rect) const {
    Vec2 origin = convertPointFromViewToSurface(rect.origin);
    return Rect(origin.x, origin.y, rect.size.width / _frame.size.width * _size.width,
                rect.size.height / _frame.size.height * _size.height);
}

// Undoes setupTextInput and setupSurface. The pointers end up null, so a second call, such as the
// destructor's after an explicit one, finds nothing left to do.
void EAGLView::removeFromSuperview() {
    dropTextInput();
    // The host application may be gone already (a test ending); then so is its surface.
    if (_app && host::Application::shared() == _app && _app->surface() == _surface) {
        // Another sink may have been set since; only this view's own entry is cleared, so that the
        // host does not report touches to a destroyed view.
        if (_app->touchInput().sink() == this)
            _app->touchInput().setSink(nullptr);
        _app->setDirectionKeyHandler(nullptr);
        _app->closeSurface();
    }
    _app = nullptr;
    _ownedSurface.reset();
    _surface = nullptr;
}

int EAGLView::getSamples() const {
    return _surface ? _surface->samples() : 0;
}

// Splits the report into the parallel arrays the GL view takes, one slot per touch. A report of 12
// touches fills 10 slots and passes num = 10.
void EAGLView::handleTouches(host::TouchPhase phase, const host::TouchPoint* points, std::size_t count) {
    GLView* glView = Director::getInstance()->getOpenGLView();
    if (!glView || count == 0)
        return;
    // The native field gives up the keyboard before the game hears of the touch, and only for a
    // new touch, not for moves or ends.
    if (phase == host::TouchPhase::Began && isKeyboardShown())
        handleTouchesAfterKeyboardShow();
    intptr_t ids[kMaxTouchesPerReport];
    float xs[kMaxTouchesPerReport];
    float ys[kMaxTouchesPerReport];
    float forces[kMaxTouchesPerReport];
    float maxForces[kMaxTouchesPerReport];
    int num = 0;
    // Host positions are surface pixels already.
    for (std::size_t i = 0; i < count && i < kMaxTouchesPerReport; ++i, ++num) {
        ids[num] = points[i].id;
        xs[num] = points[i].x;
        ys[num] = points[i].y;
        forces[num] = points[i].force;
        maxForces[num] = points[i].maxForce;
    }
    switch (phase) {
    case host::TouchPhase::Began:
        glView->handleTouchesBegin(num, ids, xs, ys);
        break;
    case host::TouchPhase::Moved:
        // Force values go along with moves only; the other phases drop them.
        glView->handleTouchesMove(num, ids, xs, ys, forces, maxForces);
        break;
    case host::TouchPhase::Ended:
        glView->handleTouchesEnd(num, ids, xs, ys);
        break;
    case host::TouchPhase::Cancelled:
        glView->handleTouchesCancel(num, ids, xs, ys);
        break;
    }
}

} // namespace gx
