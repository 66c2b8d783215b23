#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "host/ui/Geometry.h"

namespace host {

using NotificationValue = std::variant<std::monostate, bool, long long, double, std::string, Rect>;

struct Notification {
    std::string name;
    NotificationValue object;
    std::map<std::string, NotificationValue> userInfo;

    // The user info value under key, or null when absent or of another type.
    template <class T> const T* info(const std::string& key) const {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::get_if<T>(&it->second);
    }
};

// Platform notifications: names with an object and user info, delivered
// synchronously on the posting thread to the observers of that name.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using ObserverId = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification. owner groups registrations for removeObserversOf.
    ObserverId addObserver(const std::string& name, Observer observer, const void* owner = nullptr);
    void removeObserver(ObserverId id);
    void removeObserversOf(const void* owner);

    // An observer removed while a post runs is not called by the rest of that post.
    void post(const Notification& notification);
    void post(const std::string& name) { post(Notification{name, {}, {}}); }

private:
    struct Entry {
        ObserverId id;
        std::string name;
        const void* owner;
        std::shared_ptr<Observer> observer;
    };
    bool isRegistered(ObserverId id) const;

    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
    ObserverId _nextId = 1;
};

} // namespace host
