/*
 * Keeps one counted reference to the GL view, passes its size on to the engine's application after
 * a rotation and answers which orientation to show first.
 */
#include "app/RootViewController.h"

#include "director/Director.h"
#include "host/device/Screen.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/EAGLView.h"
#include "platform/GLView.h"

RootViewController::~RootViewController() {
    setView(nullptr);
}

// Retains the new view before releasing the old one, and does nothing when both are the same. Null
// just drops the held reference, which is how the destructor uses it.
void RootViewController::setView(gx::EAGLView* view) {
    if (view == _view)
        return;
    if (view)
        view->retain();
    if (_view)
        _view->release();
    _view = view;
}

void RootViewController::viewWillAppear(bool /*animated*/) {
    gx::Device::setKeepScreenOn(true);
}

void RootViewController::didRotateFromInterfaceOrientation(int /*fromInterfaceOrientation*/) {
    gx::GLView* glView = gx::Director::getInstance()->getOpenGLView();
    gx::Application* application = gx::Application::getInstance();
    if (!glView || !glView->getEAGLView() || !application)
        return;
    gx::EAGLView* eaglView = glView->getEAGLView();
    application->applicationScreenSizeChanged(eaglView->getWidth(), eaglView->getHeight());
}

// Portrait, for example, gives landscape right.
int RootViewController::preferredInterfaceOrientationForPresentation() const {
    const int orientation = host::Screen::main().statusBarOrientation();
    return orientation == host::kOrientationLandscapeLeft ? orientation : host::kOrientationLandscapeRight;
}
