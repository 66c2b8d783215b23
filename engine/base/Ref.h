#pragma once

#include <cstdint>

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
    Ref();
    // A copy is a new object: it gets its own count and id, never the source's.
    Ref(const Ref&);
    Ref& operator=(const Ref&) { return *this; }

private:
    friend class RefTracker;
    unsigned int _referenceCount;
    bool _tracked;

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

} // namespace gx
