/*
 * Carries voice events from the engine's dispatcher to two script handlers and passes voice
 * requests on to KelVoiceManager. listen subscribes to the three event names, onVoiceEvent picks
 * the handler by name and builds its table, and callWithTable runs it. The listeners reach the
 * manager through the static pointer, so that pointer decides whether an event is heard. Each
 * handler slot owns its script id until it is replaced or emptied.
 */
#include "game/services/TamAudioManager.h"

#include <new>
#include <vector>

#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptValue.h"
#include "game/services/KelVoiceManager.h"

namespace {

const char* const kPlayEnd = "onPlayEnd";
const char* const kRecordEnd = "onRecordEnd";
const char* const kVolumeChanged = "onVolumeChanged";

TamAudioManager* s_audioManager = nullptr;

// The old id is released only when it differs from the new one; otherwise registering the same
// handler twice would release the one being kept. Passing 0 empties the slot, and the slot is
// overwritten even when no script engine is left.
void replaceVoiceHandler(int& slot, int handler) {
    if (slot > 0 && slot != handler && gx::LuaEngine::hasInstance())
        gx::LuaEngine::getInstance()->removeScriptHandler(slot);
    slot = handler;
}

void callWithTable(int handler, const gx::ScriptValueDict& table) {
    if (handler == 0 || !gx::LuaEngine::hasInstance())
        return;
    gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
    // The table is pushed before the call because it is the handler's single argument, which the 1
    // below counts.
    stack->pushLuaValueDict(table);
    stack->executeFunctionByHandler(handler, 1);
}

} // namespace

TamAudioManager* TamAudioManager::getInstance() {
    // A new manager subscribes in its constructor; an existing one checks again here, since the
    // Director's dispatcher may have changed since the last call.
    if (s_audioManager == nullptr)
        s_audioManager = new (std::nothrow) TamAudioManager();
    else
        s_audioManager->listen();
    return s_audioManager;
}

void TamAudioManager::destroyInstance() {
    if (s_audioManager == nullptr)
        return;
    TamAudioManager* manager = s_audioManager;
    // The pointer is cleared before the release, so a listener that fires in between finds no
    // manager and does nothing.
    s_audioManager = nullptr;
    manager->release();
}

void TamAudioManager::dropScriptHandlers() {
    if (s_audioManager == nullptr)
        return;
    replaceVoiceHandler(s_audioManager->_playHandler, 0);
    replaceVoiceHandler(s_audioManager->_recordHandler, 0);
}

TamAudioManager::TamAudioManager() {
    listen();
}

void TamAudioManager::listen() {
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    // Without this check each getInstance call would add three more listeners, and one event would
    // run the script handler several times.
    if (_listeningOn.isSetTo(dispatcher))
        return;
    _listeningOn.reset(dispatcher);
    for (const char* name : {kPlayEnd, kRecordEnd, kVolumeChanged})
        dispatcher->addCustomEventListener(name, [](gx::EventCustom* event) {
            if (s_audioManager != nullptr)
                s_audioManager->onVoiceEvent(event);
        });
}

TamAudioManager::~TamAudioManager() {
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    for (const char* name : {kPlayEnd, kRecordEnd, kVolumeChanged})
        dispatcher->removeCustomEventListeners(name);
    replaceVoiceHandler(_playHandler, 0);
    replaceVoiceHandler(_recordHandler, 0);
}

void TamAudioManager::registerPlayHandler(int handler) {
    replaceVoiceHandler(_playHandler, handler);
}

void TamAudioManager::registerRecordHandler(int handler) {
    replaceVoiceHandler(_recordHandler, handler);
}

void TamAudioManager::onVoiceEvent(gx::EventCustom* event) {
    const std::string& name = event->getEventName();
    if (name == kPlayEnd) {
        gx::ScriptValueDict table;
        table.emplace("playOK", gx::ScriptValue(true));
        callWithTable(_playHandler, table);
    } else if (name == kRecordEnd) {
        // The user data is an untyped pointer and the cast checks nothing, so the sender must pass
        // exactly this vector type. With no data or fewer than two texts the handler is not
        // called.
        const auto* texts = static_cast<const std::vector<std::string>*>(event->getUserData());
        if (texts == nullptr || texts->size() < 2)
            return;
        gx::ScriptValueDict table;
        // The first text is passed on as it is, so scripts receive "recOK" as a string, whereas
        // "playOK" above is a boolean.
        table.emplace("recOK", gx::ScriptValue((*texts)[0]));
        table.emplace("reason", gx::ScriptValue((*texts)[1]));
        callWithTable(_recordHandler, table);
    }
    // "onVolumeChanged" changes nothing.
}

bool TamAudioManager::startRecord(const std::string& path) {
    return KelVoiceManager::getInstance()->startRecord(path);
}

void TamAudioManager::stopRecord() {
    KelVoiceManager::getInstance()->stopRecord();
}

bool TamAudioManager::isRecording() {
    return KelVoiceManager::getInstance()->isRecording();
}

bool TamAudioManager::playVoice(const std::string& path) {
    KelVoiceManager::getInstance()->playVoice(path);
    // playVoice reports nothing back, so true says only that the request was passed on.
    return true;
}

void TamAudioManager::stopPlay() {
    KelVoiceManager::getInstance()->stopPlay();
}
