#pragma once

#include <string>

#include "base/Ref.h"
#include "base/TrackedRef.h"

namespace gx {

class __Array;

// A member function of the observing object that takes the posted object.
typedef void (Ref::*SEL_CallFuncO)(Ref*);
#define GX_CALLFUNCO_SELECTOR(_SELECTOR) static_cast<gx::SEL_CallFuncO>(&_SELECTOR)

// One registration: a target's selector for a notification name, optionally limited to one sender.
class NotificationObserver : public Ref {
public:
    // Neither the target nor the sender is retained: each is kept with its life record, so an
    // object made later at a gone one's address is not taken for it.
    NotificationObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender);
    ~NotificationObserver() override;

    // Calls the target's selector with the posted sender or, when that is null, with the
    // registered sender. Nothing without a target, or once the target or the registered sender
    // is gone.
    void performSelector(Ref* sender);

    // The target or the registered sender that was set went away without removing this.
    bool isStale() const;
    // Whether it was registered for this target and sender (each alive, or null).
    bool isFor(const Ref* target, const Ref* sender) const;
    // Null once gone.
    Ref* getTarget() const { return _target.get(); }
    SEL_CallFuncO getSelector() const { return _selector; }
    const std::string& getName() const { return _name; }
    Ref* getSender() const { return _sender.get(); }
    int getHandler() const { return _handler; }
    void setHandler(int handler) { _handler = handler; }

private:
    TrackedRef<Ref> _target;
    SEL_CallFuncO _selector;
    std::string _name;
    TrackedRef<Ref> _sender;
    int _handler = 0;
};

// The engine's broadcaster of named notifications for native code. One per process,
// never destroyed. Main thread only. Targets are not retained: an object removes its
// registrations before it goes away, and one that does not is never called again; its
// registrations are dropped on the next add or post.
class __NotificationCenter : public Ref {
public:
    static __NotificationCenter* getInstance();

    ~__NotificationCenter() override;

    // Nothing when the same target, name and sender (null equals null) are registered.
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender);
    // Every registration of the target, whatever its name and sender; answers how many.
    int removeAllObservers(Ref* target);

    // Calls, in registration order, the observers of the name whose sender is the posted
    // one, or null, or any when the posted sender is null. Observers added by a call wait
    // for the next post; observers removed by a call are not called by the rest of it.
    void postNotification(const std::string& name, Ref* sender);
    void postNotification(const std::string& name) { postNotification(name, nullptr); }

    // The handler id of the first observer of the name; 0 for none or an empty name.
    int getObserverHandlerByName(const std::string& name);

private:
    __NotificationCenter();
    bool observerExisted(Ref* target, const std::string& name, Ref* sender) const;
    // Drops the registrations whose target or sender went away without removing them.
    void dropStale();

    __Array* _observers;
};

} // namespace gx
