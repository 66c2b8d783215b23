#pragma once

#include <memory>
#include <string>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"

namespace host {
class UserSystem;
} // namespace host
class UserSystemBase;

// The scripts' road to the player's account and payments: forwards their calls to the
// user-system implementation, which it makes by the class name "UserSystemImpl", and
// relays the implementation's engine notifications to the script handlers registered for
// them (0 = none). Created once, before any script runs, and kept for the whole process;
// a result that arrives while no handler is registered is dropped. Main thread only.
class UserSystemManager : public gx::Ref {
public:
    static UserSystemManager* getInstance();
    // Frees the manager and its implementation (tests; the game keeps it).
    static void destroyInstance();
    ~UserSystemManager() override;

    // Each replaces the stored handler, releasing the previous id in the script engine.
    void registerInitCallback(int handler);
    void registerLoginCallback(int handler);
    void registerLogoutCallback(int handler);
    void registerExtraApiCallBack(int handler);
    // Stores the handler as the purchase handler, then hands the JSON text, parsed, to the
    // implementation (a text that is not a JSON object hands nothing parsed).
    void purchase(const std::string& json, int handler);

    void login();
    void logout();
    void openUserCenter();
    // False without an implementation.
    bool isInited();
    bool isLogined();
    bool hasUserCenter();
    GX_SCRIPT_SAFE("asks the user system to update from the address given; not a frame step")
    void update(const std::string& url);
    void setDeviceOrientation(int orientation);
    void extraAPI(int type, const std::string& message);
    // Through the platform, with or without an implementation (http and https only).
    void openURL(const std::string& url);
    // Ends the Director, which ends the process.
    void gameEnd();
    // Empty text without an implementation.
    std::string getAppID();
    std::string getAppKey();
    std::string getChannelId();

    // What the shell forwards the application-delegate calls to; null without one.
    host::UserSystem* getImpl() const { return _impl.get(); }

    // Receivers of the engine notifications.
    void initCallback(gx::Ref* object);
    void loginCallback(gx::Ref* object);
    void logoutCallback(gx::Ref* object);
    void extraAPICallback(gx::Ref* object);
    void purchaseCallback(gx::Ref* object);

private:
    UserSystemManager();
    UserSystemBase* base() const;

    int _initHandler = 0;
    int _loginHandler = 0;
    int _logoutHandler = 0;
    int _extraApiHandler = 0;
    int _purchaseHandler = 0;
    std::unique_ptr<host::UserSystem> _impl;
};
