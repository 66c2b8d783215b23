/*
 * Checks the scripts' photo requests, hands them to TamImagePicker and passes the outcome to one
 * script handler. openCamera and openAlbum make the same checks and differ only in the source the
 * picker opens. The result arrives separately through onNotification, so it reaches whichever
 * handler is registered at that moment. The manager owns the handler id and releases it on
 * replacement, on unregistering and on destruction.
 */
#include "game/services/TamCameraManager.h"

#include <new>

#include "base/Log.h"
#include "base/SizeCaps.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptValue.h"
#include "game/services/TamImagePicker.h"

namespace {

TamCameraManager* s_cameraManager = nullptr;

void releaseHandler(int handler) {
    // The engine is asked for only while it exists, because the manager can be destroyed after the
    // script engine has gone.
    if (handler > 0 && gx::LuaEngine::hasInstance())
        gx::LuaEngine::getInstance()->removeScriptHandler(handler);
}

// The photo is scaled to these sides: a script's billion pixels would be allocated as asked.
bool photoSidesWithinCap(const char* call, int width, int height) {
    // The height is not looked at once the width has been refused.
    return gx::withinCap(call, "a photo's width", width, gx::SizeCaps::kTextureSide) &&
           gx::withinCap(call, "a photo's height", height, gx::SizeCaps::kTextureSide);
}

} // namespace

TamCameraManager* TamCameraManager::getInstance() {
    if (s_cameraManager == nullptr)
        s_cameraManager = new (std::nothrow) TamCameraManager();
    return s_cameraManager;
}

void TamCameraManager::destroyInstance() {
    if (s_cameraManager == nullptr)
        return;
    TamCameraManager* manager = s_cameraManager;
    // Cleared first, so that nothing can fetch the manager through getInstance while it is being
    // released.
    s_cameraManager = nullptr;
    manager->release();
}

void TamCameraManager::dropScriptHandlers() {
    if (s_cameraManager != nullptr)
        s_cameraManager->unregisterHandler();
}

TamCameraManager::~TamCameraManager() {
    releaseHandler(_captureHandler);
}

void TamCameraManager::registerCapturedHandler(int handler) {
    // Registering the id already held must not release it, as the slot goes on using it.
    if (handler != _captureHandler)
        releaseHandler(_captureHandler);
    _captureHandler = handler;
}

void TamCameraManager::unregisterHandler() {
    releaseHandler(_captureHandler);
    _captureHandler = 0;
}

void TamCameraManager::openCamera(const std::string& path, int width, int height, int doWhat) {
    if (path.empty()) {
        gx::log("图片路径为空");
        return;
    }
    if (!photoSidesWithinCap("TamCameraManager::openCamera", width, height))
        return;
    TamImagePicker* picker = TamImagePicker::getInstance();
    // Path, size and mode go in before the picker opens, because openFromCamera takes no arguments
    // and works with what was set.
    picker->setPhotoPath(path, width, height, doWhat);
    picker->openFromCamera();
}

void TamCameraManager::openAlbum(const std::string& path, int width, int height, int doWhat) {
    if (path.empty()) {
        gx::log("图片路径为空");
        return;
    }
    if (!photoSidesWithinCap("TamCameraManager::openAlbum", width, height))
        return;
    TamImagePicker* picker = TamImagePicker::getInstance();
    picker->setPhotoPath(path, width, height, doWhat);
    picker->openFromAlbum();
}

void TamCameraManager::onNotification(const std::string& name, bool capOK, const std::string& fullpath) {
    // A photo that failed is reported too, with "capOK" false; only a different name, an empty
    // slot or an absent engine stops the call.
    if (name != kDidSaveImage || _captureHandler == 0 || !gx::LuaEngine::hasInstance())
        return;
    gx::ScriptValueDict result;
    result.emplace("capOK", gx::ScriptValue(capOK));
    result.emplace("fullpath", gx::ScriptValue(fullpath));
    gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
    stack->pushLuaValueDict(result);
    stack->executeFunctionByHandler(_captureHandler, 1);
}
