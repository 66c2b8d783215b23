#pragma once

#include <memory>
#include <string>
#include <vector>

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
// a result that arrives while no handler is registered is dropped, except a purchase's:
// each purchase keeps its own handler until its result, and the result of a purchase whose
// script state a soft restart ended is kept for the next purchase handler the new game
// gives. Main thread only.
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
    // Keeps the handler for this purchase's result (its "orderId"), then hands the JSON text,
    // parsed, to the implementation (a text that is not a JSON object hands nothing parsed).
    // Results of purchases the old game made before a soft restart, kept meanwhile, reach
    // this handler first. Another purchase under way keeps its own handler.
    void purchase(const std::string& json, int handler);
    // At a soft restart: the handler ids belong to the script state that ends; purchases
    // under way keep waiting for their results, for the new game.
    void dropScriptHandlers();
    // Purchases whose result has not come yet.
    std::size_t purchasesUnderWay() const { return _purchases.size(); }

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
    struct Purchase {
        unsigned id = 0;
        std::string order;
        int handler = 0;
        // Made by a script state that a soft restart ended.
        bool orphaned = false;
    };
    // Oldest first.
    std::vector<Purchase> _purchases;
    // The purchase being handed to the implementation (0: none): a result that comes at once
    // is its.
    unsigned _placing = 0;
    unsigned _lastPurchase = 0;
    // Results of orphaned purchases, for the next purchase handler.
    std::vector<std::string> _unheard;
    std::unique_ptr<host::UserSystem> _impl;
};
