#include "base/RefTracker.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>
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

bool s_trackingAll = false;

std::string demangled(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && readable ? readable : name;
    std::free(readable);
    return result;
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

void RefTracker::setTrackingAll(bool all) {
    s_trackingAll = all;
}

bool RefTracker::isTrackingAll() {
    return s_trackingAll;
}

std::map<std::string, std::size_t> RefTracker::countByClass() {
    // Counted by type first: demangling every object's name would dominate.
    std::map<const std::type_info*, std::size_t> byType;
    for (const void* tracked : trackedSet())
        ++byType[&typeid(*static_cast<const Ref*>(tracked))];
    std::map<std::string, std::size_t> byName;
    for (const auto& entry : byType)
        byName[demangled(entry.first->name())] += entry.second;
    return byName;
}

} // namespace gx
