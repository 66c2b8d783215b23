#include "base/RefTracker.h"

#include <unordered_set>

#include "base/Ref.h"

namespace gx {

namespace {
// Never destroyed: Ref destructors that run during static destruction at exit still
// untrack through it.
std::unordered_set<const void*>& trackedSet() {
    static auto* set = new std::unordered_set<const void*>();
    return *set;
}
} // namespace

void RefTracker::track(Ref* ref) {
    if (ref == nullptr || ref->_tracked) {
        return;
    }
    ref->_tracked = true;
    trackedSet().insert(ref);
}

Ref* RefTracker::find(const void* ref) {
    if (ref == nullptr) {
        return nullptr;
    }
    auto& set = trackedSet();
    auto it = set.find(ref);
    return it == set.end() ? nullptr : static_cast<Ref*>(const_cast<void*>(*it));
}

void RefTracker::untrack(Ref* ref) {
    if (ref == nullptr || !ref->_tracked) {
        return;
    }
    ref->_tracked = false;
    trackedSet().erase(ref);
}

} // namespace gx
