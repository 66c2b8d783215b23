#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace gx {

class Ref;

// Whether one object still lives, shared by the object and every weak pointer to it
// (TrackedRef): the object's destructor marks it dead, and the last of its holders frees it.
// Asked and held from any thread without a lock: loader threads make and destroy objects too.
class RefLife {
public:
    bool isAlive() const { return _alive.load(std::memory_order_acquire); }
    void take() { _holders.fetch_add(1, std::memory_order_relaxed); }
    void drop() {
        if (_holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // From blocks of their own (RefTracker.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* record) noexcept;

private:
    friend class RefTracker;
    RefLife() = default;
    ~RefLife() = default;

    std::atomic<bool> _alive{true};
    std::atomic<unsigned int> _holders{1}; // the object's own
};

// Process-wide set of tracked live objects, for checks that an object is gone and for counts
// by class: a test or a statistics run tracks an object and asks `find` later. Weak pointers
// in the engine ask the object's RefLife instead, which takes no lock. Any thread: loader
// threads make and destroy objects while every object is tracked.
class RefTracker {
public:
    static void track(Ref* ref);
    // The object itself while it lives: tracked, at that address and with that id, else null.
    static Ref* find(const Ref* ref, std::uint64_t id);
    // Whatever tracked object lives at that address now, else null: possibly one made after
    // the object the caller remembers died. For checks that nothing lives there any more.
    static Ref* find(const Ref* ref);
    // The object's life record, made on the first call, with one hold taken for the caller,
    // who drops it. Asked for a live object by the thread that owns it.
    static RefLife* takeLife(const Ref* ref);
    // The object's life record if one was made, else null; nothing is taken.
    static const RefLife* lifeOf(const Ref* ref);
    // Called only from the Ref destructor: marks the life record dead, leaves the set.
    static void untrack(Ref* ref);

    // From now on every new Ref is tracked, so that long runs can count what stays alive.
    // Off by default: it costs a set insertion per object.
    static void setTrackingAll(bool all);
    static bool isTrackingAll();
    // Live tracked objects by their class name (demangled).
    static std::map<std::string, std::size_t> countByClass();
};

} // namespace gx
