/*
 * Keeps a list of observers behind one mutex and calls the matching ones on the thread that posts.
 * A post copies the matching ids and shared callables under the lock, then runs them unlocked in
 * the order they were added. Removal only erases list entries, so a post already under way checks
 * each id again before its call.
 */
#include "host/app/NotificationCenter.h"

#include <algorithm>

namespace host {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const std::string& name, Observer observer,
                                                               const void* owner) {
    // An empty callable gets id 0, which stands for no registration since ids start at 1.
    if (!observer)
        return 0;
    std::lock_guard<std::mutex> lock(_mutex);
    ObserverId id = _nextId++;
    _entries.push_back(Entry{id, name, owner, std::make_shared<Observer>(std::move(observer))});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.erase(
        std::remove_if(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.id == id; }),
        _entries.end());
}

void NotificationCenter::removeObserversOf(const void* owner) {
    // Null is the default owner, so matching on it would remove every registration made without
    // one.
    if (!owner)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [owner](const Entry& e) { return e.owner == owner; }),
                   _entries.end());
}

bool NotificationCenter::isRegistered(ObserverId id) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::post(const Notification& notification) {
    // Observers run outside the lock, so they may add, remove and post.
    std::vector<std::pair<ObserverId, std::shared_ptr<Observer>>> matching;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Entry& e : _entries) {
            if (e.name.empty() || e.name == notification.name)
                matching.emplace_back(e.id, e.observer);
        }
    }
    for (auto& [id, observer] : matching) {
        // The shared pointer keeps a callable alive even when it removes its own entry while
        // running.
        if (isRegistered(id))
            (*observer)(notification);
    }
}

} // namespace host
