/*
 * Stands between the Lua scripts and the user system: script calls go down to the implementation,
 * and its engine notifications come back up to Lua handlers. The init, login, logout and extra API
 * handlers stay in one slot each until replaced, while a purchase brings its own handler for a
 * single result. Purchases under way wait in a list, where purchaseCallback() matches each result
 * to one of them. After dropScriptHandlers() their results are kept as text for the next
 * purchase() to deliver. Without a UserSystemBase implementation, the forwarding calls do nothing
 * or give false or empty values.
 */
#include "game/services/UserSystemManager.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "base/NotificationCenter.h"
#include "base/RefPtr.h"
#include "base/String.h"
#include "director/Director.h"
#include "scripting/LuaEngine.h"
#include "game/services/UserSystemBase.h"
#include "game/services/UserSystemMessage.h"
#include "host/app/Application.h"
#include "host/stubs/UserSystem.h"

namespace {

UserSystemManager* s_userSystemManager = nullptr;

// Frees the old handler unless the same one is registered again: removing it then would leave the
// slot with a dead handler. Registering 0 empties the slot.
void replaceHandler(int& slot, int handler) {
    if (slot != 0 && slot != handler && gx::LuaEngine::hasInstance())
        gx::LuaEngine::getInstance()->removeScriptHandler(slot);
    slot = handler;
}

// Calls the handler with the text, or with nothing for null.
void callHandler(int handler, const std::string* text) {
    // Handler 0 means that none is registered. The engine is asked for only if it exists, so a
    // late result does not create one.
    if (handler == 0 || !gx::LuaEngine::hasInstance())
        return;
    gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
    if (text != nullptr)
        stack->pushString(text->c_str(), static_cast<int>(text->size()));
    stack->executeFunctionByHandler(handler, text != nullptr ? 1 : 0);
}

// A handler kept for one call goes once it is called.
void releaseHandler(int handler) {
    if (handler != 0 && gx::LuaEngine::hasInstance())
        gx::LuaEngine::getInstance()->removeScriptHandler(handler);
}

// Gives null for a null object or one that is not a string. The pointer leads into the object and
// lasts no longer than it does.
const std::string* textOf(gx::Ref* object) {
    const gx::__String* text = dynamic_cast<const gx::__String*>(object);
    return text ? &text->_string : nullptr;
}

} // namespace

UserSystemManager* UserSystemManager::getInstance() {
    // The nothrow new means that callers can get null when memory runs out.
    if (s_userSystemManager == nullptr)
        s_userSystemManager = new (std::nothrow) UserSystemManager();
    return s_userSystemManager;
}

void UserSystemManager::destroyInstance() {
    if (s_userSystemManager == nullptr)
        return;
    UserSystemManager* manager = s_userSystemManager;
    // The pointer is cleared first, so code run by the release cannot get the departing manager
    // from getInstance(). A purchase under way may hold another reference, and then the manager
    // lives until that call ends.
    s_userSystemManager = nullptr;
    manager->release();
}

UserSystemManager::UserSystemManager() {
    // The observers are in place before the implementation is created, so nothing it posts from
    // then on is missed.
    gx::__NotificationCenter* center = gx::__NotificationCenter::getInstance();
    center->addObserver(this, GX_CALLFUNCO_SELECTOR(UserSystemManager::initCallback),
                        UserSystemBase::kInitCallback, nullptr);
    center->addObserver(this, GX_CALLFUNCO_SELECTOR(UserSystemManager::loginCallback),
                        UserSystemBase::kLoginCallback, nullptr);
    center->addObserver(this, GX_CALLFUNCO_SELECTOR(UserSystemManager::logoutCallback),
                        UserSystemBase::kLogoutCallback, nullptr);
    center->addObserver(this, GX_CALLFUNCO_SELECTOR(UserSystemManager::extraAPICallback),
                        UserSystemBase::kExtraApiCallback, nullptr);
    center->addObserver(this, GX_CALLFUNCO_SELECTOR(UserSystemManager::purchaseCallback),
                        UserSystemBase::kPurchaseCallback, nullptr);

    std::unique_ptr<host::Object> object = host::ClassRegistry::shared().create(host::UserSystem::kClassName);
    if (auto* userSystem = dynamic_cast<host::UserSystem*>(object.get())) {
        // Ownership moves only after the cast succeeds; an object of another class stays with the
        // first pointer and is destroyed with it.
        object.release();
        _impl.reset(userSystem);
    }
    if (UserSystemBase* impl = base())
        impl->init();
    if (!_impl)
        gx::log("user system: no class %s", host::UserSystem::kClassName);
}

UserSystemManager::~UserSystemManager() {
    gx::__NotificationCenter::getInstance()->removeAllObservers(this);
}

// Null when there is no implementation, or when it is a host::UserSystem not built on
// UserSystemBase; callers must check.
UserSystemBase* UserSystemManager::base() const {
    return dynamic_cast<UserSystemBase*>(_impl.get());
}

void UserSystemManager::registerInitCallback(int handler) {
    replaceHandler(_initHandler, handler);
}

void UserSystemManager::registerLoginCallback(int handler) {
    replaceHandler(_loginHandler, handler);
}

void UserSystemManager::registerLogoutCallback(int handler) {
    replaceHandler(_logoutHandler, handler);
}

void UserSystemManager::registerExtraApiCallBack(int handler) {
    replaceHandler(_extraApiHandler, handler);
}

void UserSystemManager::purchase(const std::string& json, int handler) {
    // Handlers run inside this call and may destroy the manager; the reference keeps the members
    // valid up to the last line.
    gx::RefPtr<UserSystemManager> hold(this);
    // What the old game's purchases answered since the restart: the new game hears it here.
    std::vector<std::string> unheard;
    // Moved out before the loop: a handler that places a purchase of its own would otherwise hear
    // the same texts again and change the list being walked.
    unheard.swap(_unheard);
    for (const std::string& text : unheard)
        callHandler(handler, &text);
    UserSystemBase* impl = base();
    if (impl == nullptr) {
        // The purchase will have no result, so its one-time handler is freed here.
        releaseHandler(handler);
        return;
    }
    std::unique_ptr<UserSystemMessage> message = UserSystemMessage::parse(json);
    Purchase placed;
    placed.id = ++_lastPurchase;
    placed.order = message ? message->payOrder().cpOrderId : std::string();
    placed.handler = handler;
    // Listed before the implementation is called, since the answer may arrive during that call and
    // must find its purchase.
    _purchases.push_back(placed);
    // A refusal comes back inside this call: it is this purchase's, whatever its order says.
    const unsigned outer = _placing;
    _placing = placed.id;
    impl->purchase(message.get());
    _placing = outer;
}

void UserSystemManager::dropScriptHandlers() {
    // The slots are only zeroed, without removing the handlers from the engine as replaceHandler()
    // does. Purchases stay in the list, because their results can still come; marked orphaned,
    // they have their text stored instead of a handler called. Texts already stored are discarded.
    for (int* slot : {&_initHandler, &_loginHandler, &_logoutHandler, &_extraApiHandler})
        *slot = 0;
    for (Purchase& purchase : _purchases) {
        purchase.handler = 0;
        purchase.orphaned = true;
    }
    _unheard.clear();
}

void UserSystemManager::login() {
    if (UserSystemBase* impl = base())
        impl->login();
}

void UserSystemManager::logout() {
    if (UserSystemBase* impl = base())
        impl->logout();
}

void UserSystemManager::openUserCenter() {
    if (UserSystemBase* impl = base())
        impl->openUserCenter();
}

bool UserSystemManager::isInited() {
    UserSystemBase* impl = base();
    return impl != nullptr && impl->isInited();
}

bool UserSystemManager::isLogined() {
    UserSystemBase* impl = base();
    return impl != nullptr && impl->isLogined();
}

bool UserSystemManager::hasUserCenter() {
    UserSystemBase* impl = base();
    return impl != nullptr && impl->hasUserCenter();
}

// Goes to the implementation, which may treat an update in its own way; openURL() below asks the
// platform directly and logs a failure.
void UserSystemManager::update(const std::string& url) {
    if (UserSystemBase* impl = base())
        impl->update(&url);
}

void UserSystemManager::setDeviceOrientation(int orientation) {
    if (UserSystemBase* impl = base())
        impl->setDeviceOrientation(orientation);
}

void UserSystemManager::extraAPI(int type, const std::string& message) {
    if (UserSystemBase* impl = base())
        impl->extraAPI(type, message);
}

void UserSystemManager::openURL(const std::string& url) {
    host::Application* application = host::Application::shared();
    if (application == nullptr || !application->openURL(url))
        gx::log("user system: the URL was not opened");
}

void UserSystemManager::gameEnd() {
    gx::Director::getInstance()->end();
}

std::string UserSystemManager::getAppID() {
    UserSystemBase* impl = base();
    // Empty text means no implementation, which differs from the base's default of "0".
    return impl ? impl->getAppId() : std::string();
}

std::string UserSystemManager::getAppKey() {
    UserSystemBase* impl = base();
    return impl ? impl->getAppKey() : std::string();
}

std::string UserSystemManager::getChannelId() {
    UserSystemBase* impl = base();
    return impl ? impl->getChannelId() : std::string();
}

void UserSystemManager::initCallback(gx::Ref* /*object*/) {
    callHandler(_initHandler, nullptr);
}

void UserSystemManager::loginCallback(gx::Ref* object) {
    // Called even when the notification has no text, and then without an argument;
    // extraAPICallback() skips its handler in that case.
    callHandler(_loginHandler, textOf(object));
}

void UserSystemManager::logoutCallback(gx::Ref* /*object*/) {
    callHandler(_logoutHandler, nullptr);
}

void UserSystemManager::extraAPICallback(gx::Ref* object) {
    if (const std::string* text = textOf(object))
        callHandler(_extraApiHandler, text);
}

void UserSystemManager::purchaseCallback(gx::Ref* object) {
    const std::string* text = textOf(object);
    if (text == nullptr)
        return;
    // The purchase placed at this moment, else the oldest of the result's order, else, for a
    // result that names no order known, the oldest under way.
    const std::string& order = UserSystemBase::resultOrder();
    auto found = _purchases.end();
    for (auto it = _purchases.begin(); it != _purchases.end(); ++it)
        if (it->id == _placing) {
            found = it;
            break;
        }
    if (found == _purchases.end())
        found = std::find_if(_purchases.begin(), _purchases.end(),
                             [&](const Purchase& purchase) { return purchase.order == order; });
    if (found == _purchases.end() && !_purchases.empty())
        found = _purchases.begin();
    if (found == _purchases.end()) {
        gx::log("user system: a purchase result for no purchase under way");
        return;
    }
    // Copied because the erase below invalidates the iterator, and the handler is needed after it.
    const Purchase answered = *found;
    // This purchase has its answer: a further result during the same call is matched by its order.
    if (_placing == found->id)
        _placing = 0;
    // Removed before the handler runs, so a handler that places a new purchase or causes another
    // result finds a list without the answered one.
    _purchases.erase(found);
    if (answered.orphaned) {
        // The script that placed it is gone, so the text waits for the handler of the next
        // purchase().
        _unheard.push_back(*text);
        return;
    }
    gx::RefPtr<UserSystemManager> hold(this);
    // The handler gets a copy of its own, so the text does not depend on the posted object while
    // the script runs.
    const std::string copy = *text;
    callHandler(answered.handler, &copy);
    // Freed after the call, never before it, since the call needs it; with the purchase off the
    // list, nothing here will call it for this purchase again.
    releaseHandler(answered.handler);
}
