#pragma once

#include <string>

#include "host/stubs/UserSystem.h"

class UserSystemMessage;

// The whole user-system interface with neutral defaults, and the operations that post
// results as engine notifications ("US_INIT_CALLBACK" and the rest) on the engine's
// notification centre, whose object, when there is one, is JSON text. An implementation
// on a channel SDK derives from it. Main thread only.
class UserSystemBase : public host::UserSystem {
public:
    static constexpr const char* kInitCallback = "US_INIT_CALLBACK";
    static constexpr const char* kLoginCallback = "US_LOGIN_CALLBACK";
    static constexpr const char* kLogoutCallback = "US_LOGOUT_CALLBACK";
    static constexpr const char* kExtraApiCallback = "US_EXTRA_API_CALLBACK";
    static constexpr const char* kPurchaseCallback = "US_PURCHASE_CALLBACK";
    // Purchase codes.
    static constexpr int kPurchasePaid = 1;
    static constexpr int kPurchaseFailed = -1;
    static constexpr int kPurchaseCancelled = -2;

    UserSystemBase();

    // The flags back to false.
    virtual void init();
    virtual std::string getChannelId();
    virtual std::string getAppKey();
    virtual std::string getAppId();
    virtual void login();
    virtual void logout();
    bool isInited() const { return _isInited; }
    bool isLogined() const { return _isLogined; }
    virtual bool hasUserCenter();
    virtual void openUserCenter();
    virtual void setDeviceOrientation(int orientation);
    // Null when the scripts' text was not a JSON object.
    virtual void purchase(const UserSystemMessage* message);
    virtual void extraAPI(int type, const std::string& message);
    // Opens the URL through the platform (http and https only); nothing for null.
    virtual void update(const std::string* url);

    // The application-delegate calls: URLs and activities are accepted, the orientations
    // are landscape left and right, the rest does nothing.
    bool applicationDidFinishLaunching() override;
    void setup(const void* viewController) override;
    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;
    bool openURL(const std::string& url) override;
    bool openURL(const std::string& url, const std::string& sourceApplication,
                 const std::string& annotation) override;
    bool handleOpenURL(const std::string& url) override;
    bool continueUserActivity(const std::string& activityType) override;
    void didRegisterForRemoteNotifications(const std::string& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(const std::string& error) override;
    int supportedInterfaceOrientations() override;

    const void* viewController() const { return _viewController; }
    // Traced runs log each application-delegate call the user system receives.
    static void setEcho(bool echo);

    // Posts the engine notification without an object.
    static void sendCallbackEvent(const std::string& name);
    // Posts it with the JSON text as its object.
    static void sendCallbackEvent(const std::string& name, const std::string& json);
    // "US_PURCHASE_CALLBACK" with {"result": code}: the result of the game's order `order`
    // ("orderId" of its purchase text; empty when unknown): the text the scripts hear is {"result": code};
    // the order is told beside it, so that the manager hands the result to that order's handler.
    static void sendPurchaseCallbackEvent(int code, const std::string& order = std::string());
    // While a purchase result is posted: its order (empty when unknown or outside a post).
    static const std::string& resultOrder();
    // A system alert titled "提示" with the message and the one button "确定".
    static void showAlert(const std::string& message);

protected:
    void echo(const char* selector);

    const void* _viewController = nullptr;
    bool _isInited = false;
    bool _isLogined = false;
};
