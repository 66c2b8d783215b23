#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace gx {

class Ref;

// Process-wide set of tracked live objects: a holder of a plain pointer keeps the object's
// id (Ref::_ID) beside it and asks `find` with both before each use, which answers null
// once the object's destructor has run, also when another object now lives at that address.
// Any thread: loader threads make and destroy objects while every object is tracked.
class RefTracker {
public:
    static void track(Ref* ref);
    // The object itself while it lives: tracked, at that address and with that id, else null.
    static Ref* find(const Ref* ref, std::uint64_t id);
    // Whatever tracked object lives at that address now, else null: possibly one made after
    // the object the caller remembers died. For checks that nothing lives there any more.
    static Ref* find(const Ref* ref);
    // Called only from the Ref destructor.
    static void untrack(Ref* ref);

    // From now on every new Ref is tracked, so that long runs can count what stays alive.
    // Off by default: it costs a set insertion per object.
    static void setTrackingAll(bool all);
    static bool isTrackingAll();
    // Live tracked objects by their class name (demangled).
    static std::map<std::string, std::size_t> countByClass();
};

} // namespace gx
