#include "base/RefTracker.h"

#include "base/Ref.h"

#include "host/app/SanitizerBuild.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <typeinfo>
#include <unordered_set>

namespace gx {

namespace {
// Never destroyed: Ref destructors that run during static destruction at exit still
// untrack through it. Guarded by trackedMutex.
std::unordered_set<const void*>& trackedSet() {
    static auto* set = new std::unordered_set<const void*>();
    return *set;
}

// Loader threads make and destroy objects while every object is tracked. An object that was
// never tracked does not lock: it pays one flag test in its destructor.
std::mutex& trackedMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::atomic<bool> s_trackingAll{false};

// Life records come from blocks of their own: one made beside each object a weak pointer first
// points to would lie between that object's heap neighbours and spread what the frame's walks
// read. Any thread makes and frees records, so the pool locks, once per record made or freed,
// never to ask one. Blocks stay for the next records. The address sanitizer's builds take
// each record from the heap, where it sees a record used after it was freed.
class LifePool {
public:
    void* take() {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_free == nullptr)
            grow();
        Slot* slot = _free;
        _free = slot->next;
        return slot;
    }
    void give(void* record) {
        auto* slot = static_cast<Slot*>(record);
        std::lock_guard<std::mutex> lock(_mutex);
        slot->next = _free;
        _free = slot;
    }

private:
    union Slot {
        Slot* next;
        alignas(RefLife) unsigned char record[sizeof(RefLife)];
    };
    static constexpr std::size_t kSlotsPerBlock = 256;

    void grow() {
        auto* block = new Slot[kSlotsPerBlock];
        for (std::size_t i = kSlotsPerBlock; i-- > 0;) {
            block[i].next = _free;
            _free = &block[i];
        }
    }

    std::mutex _mutex;
    Slot* _free = nullptr;
};

// Never destroyed, as the set: records may be dropped during static destruction.
LifePool& lifePool() {
    static auto* pool = new LifePool();
    return *pool;
}

// Under the lock: an object found in the set cannot finish its destructor meanwhile.
Ref* lockedFind(const Ref* ref) {
    auto& set = trackedSet();
    auto it = set.find(ref);
    return it == set.end() ? nullptr : static_cast<Ref*>(const_cast<void*>(*it));
}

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
    std::lock_guard<std::mutex> lock(trackedMutex());
    trackedSet().insert(ref);
}

Ref* RefTracker::find(const Ref* ref, std::uint64_t id) {
    if (ref == nullptr) {
        return nullptr;
    }
    // Ids are never reused, so the id tells the object from a later one at its address.
    std::lock_guard<std::mutex> lock(trackedMutex());
    Ref* found = lockedFind(ref);
    return found != nullptr && found->_ID == id ? found : nullptr;
}

void* RefLife::operator new(std::size_t size) {
    if (VOSTEL_ASAN_BUILD)
        return ::operator new(size);
    return lifePool().take();
}

void RefLife::operator delete(void* record) noexcept {
    if (VOSTEL_ASAN_BUILD)
        ::operator delete(record);
    else
        lifePool().give(record);
}

RefLife* RefTracker::takeLife(const Ref* ref) {
    if (ref == nullptr)
        return nullptr;
    auto* owner = const_cast<Ref*>(ref);
    if (owner->_life == nullptr)
        owner->_life = new RefLife();
    owner->_life->take();
    return owner->_life;
}

const RefLife* RefTracker::lifeOf(const Ref* ref) {
    return ref != nullptr ? ref->_life : nullptr;
}

Ref* RefTracker::find(const Ref* ref) {
    if (ref == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(trackedMutex());
    return lockedFind(ref);
}

void RefTracker::untrack(Ref* ref) {
    if (ref == nullptr)
        return;
    if (RefLife* life = ref->_life) {
        ref->_life = nullptr;
        life->_alive.store(false, std::memory_order_release);
        life->drop();
    }
    if (!ref->_tracked) {
        return;
    }
    ref->_tracked = false;
    std::lock_guard<std::mutex> lock(trackedMutex());
    trackedSet().erase(ref);
}

void RefTracker::setTrackingAll(bool all) {
    s_trackingAll.store(all, std::memory_order_relaxed);
}

bool RefTracker::isTrackingAll() {
    return s_trackingAll.load(std::memory_order_relaxed);
}

std::map<std::string, std::size_t> RefTracker::countByClass() {
    // Counted by type first: demangling every object's name would dominate.
    std::map<const std::type_info*, std::size_t> byType;
    {
        std::lock_guard<std::mutex> lock(trackedMutex());
        for (const void* tracked : trackedSet())
            ++byType[&typeid(*static_cast<const Ref*>(tracked))];
    }
    std::map<std::string, std::size_t> byName;
    for (const auto& entry : byType)
        byName[demangled(entry.first->name())] += entry.second;
    return byName;
}

} // namespace gx
