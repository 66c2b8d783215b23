/*
 * Keeps registrations in one array and calls the matching ones on a post. Adding and posting first
 * purge registrations whose target or sender has died, so the duplicate check and the walk start
 * from live entries. A post walks a copy of the array and checks an entry again just before its
 * call, because an earlier call may have removed it or destroyed its objects.
 */
#include "base/NotificationCenter.h"

#include <new>

#include "base/Array.h"

namespace gx {

// Observer

NotificationObserver::NotificationObserver(Ref* target, SEL_CallFuncO selector, const std::string& name,
                                           Ref* sender)
    : _target(target), _selector(selector), _name(name), _sender(sender) {}

NotificationObserver::~NotificationObserver() = default;

bool NotificationObserver::isStale() const {
    // A null peek alone is ambiguous, as a registration made with null gives it too. Only a
    // reference that was set to an object and now reads null counts as gone.
    return (_target.peek() == nullptr && !_target.isSetTo(nullptr)) ||
           (_sender.peek() == nullptr && !_sender.isSetTo(nullptr));
}

bool NotificationObserver::isFor(const Ref* target, const Ref* sender) const {
    return !isStale() && _target.isSetTo(target) && _sender.isSetTo(sender);
}

void NotificationObserver::performSelector(Ref* sender) {
    Ref* target = _target.get();
    if (target == nullptr || !_selector || isStale())
        return;
    (target->*_selector)(sender ? sender : _sender.get());
}

// Centre

__NotificationCenter* __NotificationCenter::getInstance() {
    static __NotificationCenter* center = new __NotificationCenter();
    return center;
}

__NotificationCenter::__NotificationCenter() : _observers(__Array::createWithCapacity(3)) {
    _observers->retain();
}

__NotificationCenter::~__NotificationCenter() {
    _observers->release();
}

bool __NotificationCenter::observerExisted(Ref* target, const std::string& name, Ref* sender) const {
    for (ssize_t i = 0; i < _observers->count(); ++i) {
        auto* observer = static_cast<NotificationObserver*>(_observers->getObjectAtIndex(i));
        if (observer && observer->getName() == name && observer->isFor(target, sender))
            return true;
    }
    return false;
}

void __NotificationCenter::dropStale() {
    // Runs from the end so that a removal cannot make the walk skip an entry.
    for (ssize_t i = _observers->count() - 1; i >= 0; --i) {
        auto* observer = static_cast<NotificationObserver*>(_observers->getObjectAtIndex(i));
        if (observer && observer->isStale())
            refArrayRemoveAt(_observers->data, i, true);
    }
}

void __NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name,
                                       Ref* sender) {
    dropStale();
    if (observerExisted(target, name, sender))
        return;
    auto* observer = new (std::nothrow) NotificationObserver(target, selector, name, sender);
    if (!observer)
        return;
    observer->autorelease();
    _observers->addObject(observer);
}

int __NotificationCenter::removeAllObservers(Ref* target) {
    int removed = 0;
    for (ssize_t i = _observers->count() - 1; i >= 0; --i) {
        auto* observer = static_cast<NotificationObserver*>(_observers->getObjectAtIndex(i));
        // A gone target reads as null, so without the stale test a call with null would also
        // remove and count registrations whose target died.
        if (observer && !observer->isStale() && observer->getTarget() == target) {
            refArrayRemoveAt(_observers->data, i, true);
            ++removed;
        }
    }
    return removed;
}

void __NotificationCenter::postNotification(const std::string& name, Ref* sender) {
    dropStale();
    // A snapshot: a called observer may add and remove registrations.
    __Array* snapshot = __Array::createWithCapacity(_observers->count());
    snapshot->addObjectsFromArray(_observers);
    for (ssize_t i = 0; i < snapshot->count(); ++i) {
        auto* observer = static_cast<NotificationObserver*>(snapshot->getObjectAtIndex(i));
        if (!observer)
            break;
        if (observer->getName() != name)
            continue;
        // Skips only when both senders are set and differ: an observer registered for one sender
        // hears posts from it or from null, and one registered with null hears posts from any
        // sender.
        if (observer->getSender() != sender && observer->getSender() && sender)
            continue;
        // Its target or sender went away during an earlier call of this post.
        if (observer->isStale())
            continue;
        // An observer with a non-zero handler id is not called here; getObserverHandlerByName
        // gives that id out.
        if (observer->getHandler() != 0)
            continue;
        // Removed by an earlier call of this post: its target may be gone.
        if (!refArrayContains(_observers->data, observer))
            continue;
        observer->performSelector(sender);
    }
}

int __NotificationCenter::getObserverHandlerByName(const std::string& name) {
    if (name.empty())
        return 0;
    for (ssize_t i = 0; i < _observers->count(); ++i) {
        // Goes by the name alone, without purging or skipping stale registrations.
        auto* observer = static_cast<NotificationObserver*>(_observers->getObjectAtIndex(i));
        if (observer && observer->getName() == name)
            return observer->getHandler();
    }
    return 0;
}

} // namespace gx
