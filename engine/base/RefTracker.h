#pragma once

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
};

} // namespace gx
