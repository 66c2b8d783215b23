#include "host/app/NotificationCenter.h"

#include <algorithm>

namespace host {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const std::string& name, Observer observer,
                                                               const void* owner) {
    if (!observer)
        return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    ObserverId id = nextId_++;
    entries_.push_back(Entry{id, name, owner, std::make_shared<Observer>(std::move(observer))});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
        entries_.end());
}

void NotificationCenter::removeObserversOf(const void* owner) {
    if (!owner)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [owner](const Entry& e) { return e.owner == owner; }),
                   entries_.end());
}

bool NotificationCenter::isRegistered(ObserverId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::post(const Notification& notification) {
    // Observers run outside the lock, so they may add, remove and post.
    std::vector<std::pair<ObserverId, std::shared_ptr<Observer>>> matching;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& e : entries_) {
            if (e.name.empty() || e.name == notification.name)
                matching.emplace_back(e.id, e.observer);
        }
    }
    for (auto& [id, observer] : matching) {
        if (isRegistered(id))
            (*observer)(notification);
    }
}

} // namespace host
