/*
 * Connects the application's resign and activate events to a script handler and forwards the
 * scripts' requests to TamPushNotificationCenter_iOS, which keeps the queue and the quiet
 * intervals. Requests made through the add methods only wait there; nothing is scheduled until
 * active() is called. The listeners capture no object and find the centre through
 * s_notificationCenter at the time of the event.
 */
#include "game/services/TamPushNotificationCenter.h"

#include <new>

#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptValue.h"
#include "game/services/TamPushNotificationCenter_iOS.h"

namespace {

const char* const kWillResignActiveEvent = "US_APP_WILL_RESIGN_ACTIVE";
const char* const kDidBecomeActiveEvent = "US_APP_DID_BECOME_ACTIVE";

TamPushNotificationCenter* s_notificationCenter = nullptr;

} // namespace

// The constructor already calls listen(), so only an existing centre needs the extra call to
// follow a changed dispatcher.
TamPushNotificationCenter* TamPushNotificationCenter::getInstance() {
    if (s_notificationCenter == nullptr)
        s_notificationCenter = new (std::nothrow) TamPushNotificationCenter();
    else
        s_notificationCenter->listen();
    return s_notificationCenter;
}

void TamPushNotificationCenter::destroyInstance() {
    if (s_notificationCenter == nullptr)
        return;
    // The pointer is cleared before the release, so while the destructor runs the resign listener
    // finds no centre and does nothing.
    TamPushNotificationCenter* center = s_notificationCenter;
    s_notificationCenter = nullptr;
    center->release();
}

// Zero is the empty slot: registering it releases the stored id, and executeNotificationHandler
// then returns early.
void TamPushNotificationCenter::dropScriptHandlers() {
    if (s_notificationCenter != nullptr)
        s_notificationCenter->registerNotificationHandle(0);
}

TamPushNotificationCenter::TamPushNotificationCenter() {
    TamPushNotificationCenter_iOS::getInstance();
    listen();
}

void TamPushNotificationCenter::listen() {
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    // Adding the listeners twice to one dispatcher would run the script handler twice for a single
    // event.
    if (_listeningOn.isSetTo(dispatcher))
        return;
    _listeningOn.reset(dispatcher);
    dispatcher->addCustomEventListener(kWillResignActiveEvent, [](gx::EventCustom*) {
        if (s_notificationCenter != nullptr)
            s_notificationCenter->executeNotificationHandler(true);
    });
    dispatcher->addCustomEventListener(kDidBecomeActiveEvent, [](gx::EventCustom*) {
        TamPushNotificationCenter_iOS::getInstance()->removeAllNotification();
    });
}

TamPushNotificationCenter::~TamPushNotificationCenter() {
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    // Only tests free the centre; the listeners may already be gone with a purge.
    dispatcher->removeCustomEventListeners(kWillResignActiveEvent);
    dispatcher->removeCustomEventListeners(kDidBecomeActiveEvent);
    // Asking hasInstance first avoids creating a script engine just to release an id in it.
    if (_notificationHandler > 0 && gx::LuaEngine::hasInstance())
        gx::LuaEngine::getInstance()->removeScriptHandler(_notificationHandler);
}

void TamPushNotificationCenter::registerNotificationHandle(int handler) {
    // Registering the id already stored must not release it, or the slot would keep a dead
    // handler.
    if (_notificationHandler > 0 && _notificationHandler != handler && gx::LuaEngine::hasInstance())
        gx::LuaEngine::getInstance()->removeScriptHandler(_notificationHandler);
    _notificationHandler = handler;
}

void TamPushNotificationCenter::executeNotificationHandler(bool flag) {
    if (_notificationHandler == 0 || !gx::LuaEngine::hasInstance())
        return;
    gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
    gx::ScriptValueDict table;
    // The table is pushed before the call, which takes it as its one argument.
    table.emplace("flag", gx::ScriptValue(flag));
    stack->pushLuaValueDict(table);
    stack->executeFunctionByHandler(_notificationHandler, 1);
}

// The delay counts from this call, not from the later active().
void TamPushNotificationCenter::addLocalNotificationSinceTime(int seconds, const std::string& body) {
    TamPushNotificationCenter_iOS::getInstance()->addLocalNotificationSinceTime(seconds, body.c_str());
}

void TamPushNotificationCenter::addLocalNotificationAtNextTime(const std::string& time,
                                                               const std::string& body,
                                                               const std::string& weekDays) {
    TamPushNotificationCenter_iOS::getInstance()->addLocalNotificationAtNextTime(time, body.c_str(),
                                                                                 weekDays);
}

// Intervals are applied when active() runs, so one set after a notification was added still moves
// it, provided it comes before active().
void TamPushNotificationCenter::setInvalidNotificationTimeInterval(const std::string& startTime, int hours) {
    TamPushNotificationCenter_iOS::getInstance()->setInvalidNotificationTimeInterval(startTime, hours);
}

// An empty name must not pass through as text: the platform centre appends ".caf" to any name that
// is not null and would ask for a sound called just ".caf".
void TamPushNotificationCenter::setNotificationSoundName(const std::string& name) {
    // Scripts pass nil, which arrives empty, for the default sound.
    TamPushNotificationCenter_iOS::getInstance()->setNotificationSoundName(name.empty() ? nullptr
                                                                                        : name.c_str());
}

// Cancels what is already scheduled and clears the badge; notifications added but not yet
// activated stay queued.
void TamPushNotificationCenter::removeAllNotification() {
    TamPushNotificationCenter_iOS::getInstance()->removeAllNotification();
}

void TamPushNotificationCenter::active() {
    TamPushNotificationCenter_iOS::getInstance()->active();
}
