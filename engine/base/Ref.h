#pragma once

#include <cstdint>
#include <vector>

namespace gx {

class RefLife;

// Base of every engine object: an intrusive reference count (1 after construction)
// with a process-unique id. Not thread-safe: main thread only.
class Ref {
public:
    void retain();
    // At zero the object is destroyed through its virtual destructor. The last release of an
    // object a script may hold (_luaID set) made off the script thread is done on the script
    // thread instead (ScriptEngineHolder::handLastRelease).
    void release();
    // Queues one release in the current autorelease pool; returns this.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    virtual ~Ref();

protected:
    // Adds each engine object this one keeps alive (holds a reference to) that may hold others
    // in turn: children, a stencil, a user object, inner actions. A class adds its own holds to
    // its base's. The loop check (holdWouldCloseLoop) walks them; it never calls out.
    virtual void listHolds(std::vector<const Ref*>& holds) const;

    Ref();
    // A copy is a new object: it gets its own count and id, never the source's.
    Ref(const Ref&);
    Ref& operator=(const Ref&) { return *this; }

private:
    friend class RefTracker;
    friend bool holdWouldCloseLoop(const Ref* holder, const Ref* held);
    unsigned int _referenceCount;
    bool _tracked;
    // The last loop check that reached this object, so that what several objects hold is
    // walked once per check.
    mutable std::uint64_t _holdWalk = 0;

public:
    bool _rooted; // declared here, it takes the padding after the count

private:
    // What weak pointers ask (RefTracker::takeLife); null until the first is made.
    RefLife* _life;

public:
    // Key of the object in the script layer's reference maps; ids start at 1 and are never
    // reused (64 bits: a long run cannot wrap them).
    std::uint64_t _ID;
    // 0 until the script layer hands the object to a script, then its id.
    std::int64_t _luaID;
    void* _scriptObject;
};

// Whether `holder` taking a hold on `held` would close a loop: `held` is `holder`, or holds it
// through what it holds at any depth (Ref::listHolds). Such a loop is never freed, and a walk
// over it (a visit, a clone, a cleanup) never ends. The cost is the walk from `held`: its
// subtree, not the holder's. Main thread.
bool holdWouldCloseLoop(const Ref* holder, const Ref* held);

} // namespace gx
