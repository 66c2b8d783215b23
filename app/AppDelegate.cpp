#include "app/AppDelegate.h"

#include "audio/AudioEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "director/Director.h"
#include "network/HttpClient.h"
#include "platform/GLViewImpl.h"
#include "scripting/LuaStack.h"
#include "game/Vostel.h"
#include "host/net/TransferThreads.h"
#include "sdk/kits/HttpSession.h"
#include "sdk/pay/PyxNewPayVC.h"

const gx::Color4F AppDelegate::kClearColor(32.0f / 255.0f, 144.0f / 255.0f, 160.0f / 255.0f, 1.0f);

AppDelegate::~AppDelegate() {
    gx::network::HttpClient::destroyInstance();
}

void AppDelegate::initGLContextAttrs() {
    gx::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    gx::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    gx::Director* director = gx::Director::getInstance();
    if (!director->getOpenGLView())
        director->setOpenGLView(gx::GLViewImpl::create("sprat"));
    director->setClearColor(kClearColor);
    Vostel::getInstance()->run();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    gx::Director::getInstance()->stopAnimation();
    gx::experimental::AudioEngine::pauseAll();
    Vostel::getInstance()->dispatchEnterForeBackGroundEvent(false);
}

void AppDelegate::applicationWillEnterForeground() {
    gx::Director::getInstance()->startAnimation();
    gx::experimental::AudioEngine::resumeAll();
    Vostel::getInstance()->dispatchEnterForeBackGroundEvent(true);
}

void AppDelegate::applicationWillEnd() {
    Vostel::getInstance()->endServices();
    // Its manager unregisters from the notification centre, a static object made after it.
    gxsound::SimpleAudioEngine::end();
    sdk::HttpSession::stopShared();
    // The web views' loads and the payment provider's notice.
    host::TransferThreads::shared().stop();
    gx::Application::applicationWillEnd();
    // The script state is gone: no error can come after this line, which a test or a CI job reads.
    gx::log("script errors: %d", gx::LuaStack::scriptErrorCount());
}

void AppDelegate::applicationWillRestart() {
    // The game that asked for a payment ends here: a pay centre with nothing paid yet closes,
    // and the new game hears its cancel (UserSystemManager keeps it for the next purchase).
    sdk::PyxNewPayVC::closeForRestart();
    sdk::HttpSession::cancelShared();
    host::TransferThreads::shared().cancelAll();
}
