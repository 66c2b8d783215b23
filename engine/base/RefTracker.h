#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace gx {

class Ref;

// Process-wide set of tracked live objects: a holder of a plain pointer asks `find`
// before each use, which answers null once the object's destructor has run.
// Main thread only.
class RefTracker {
public:
    static void track(Ref* ref);
    // The pointer itself when it is tracked and alive, else null.
    static Ref* find(const void* ref);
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
