#pragma once

#include <string>

#include "base/Ref.h"
#include "base/TrackedRef.h"

namespace gx {
class EventDispatcher;
} // namespace gx

// The scripts' local notifications. When the application is about to resign active the
// centre calls the notification handler with {"flag": true}; the scripts then add
// notifications and call active(), which schedules them. When the application becomes
// active again every scheduled notification is cancelled and the badge cleared. Created
// on first use, which makes the platform centre and adds the two custom-event listeners
// on the Director's event dispatcher of that moment; kept for the whole process. Main
// thread only.
class TamPushNotificationCenter : public gx::Ref {
public:
    // Each run of the game asks for it: on a new Director's dispatcher (a soft restart
    // builds one) the listeners are added again.
    static TamPushNotificationCenter* getInstance();
    // Removes every listener of the two events and frees the centre (tests; the game keeps it).
    static void destroyInstance();
    // The soft restart: the handler belongs to the script state that closes; it is released
    // and the slot emptied. Nothing when the centre was never made.
    static void dropScriptHandlers();
    ~TamPushNotificationCenter() override;

    // Replaces the handler, releasing the previous id in the script engine.
    void registerNotificationHandle(int handler);
    int getNotificationHandler() const { return _notificationHandler; }
    // Calls the handler, when one is stored, with {"flag": flag}.
    void executeNotificationHandler(bool flag);

    void addLocalNotificationSinceTime(int seconds, const std::string& body);
    void addLocalNotificationAtNextTime(const std::string& time, const std::string& body,
                                        const std::string& weekDays);
    void setInvalidNotificationTimeInterval(const std::string& startTime, int hours);
    // Empty (nil from scripts) gives the default sound.
    void setNotificationSoundName(const std::string& name);
    void removeAllNotification();
    void active();

private:
    TamPushNotificationCenter();
    // Adds the listeners unless this dispatcher has them already. A restart in place keeps its
    // Director and dispatcher: the listeners its reset removed stay removed.
    void listen();

    int _notificationHandler = 0;
    gx::TrackedRef<gx::EventDispatcher> _listeningOn;
};
