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
    // in turn: children, protected children, a user object, a stencil, a grid target, inner
    // actions, items and parts kept beside the children. A class adds its own holds to its
    // base's. The loop check (holdWouldCloseLoop) walks what an object holds beyond its tree (a
    // node's children are reached through treeParent and listTreeHolders instead); it never
    // calls out.
    virtual void listHolds(std::vector<const Ref*>& holds) const;
    // What listHolds adds beyond the object's tree: while it runs, listsBeyondTreeOnly() is true
    // and a node leaves its children out.
    static void listHoldsBeyondTree(const Ref* object, std::vector<const Ref*>& holds);
    static bool listsBeyondTreeOnly() { return s_beyondTreeOnly; }
    // For an object in a tree of holds (a node): the object above it that holds it as part of
    // the tree, or null.
    virtual const Ref* treeParent() const { return nullptr; }
    static const Ref* treeParentOf(const Ref* object) { return object->treeParent(); }
    // This object and those of its tree below it that may hold beyond the tree, found without a
    // walk of the whole subtree (a node counts them); an object outside any tree, itself.
    virtual void listTreeHolders(std::vector<const Ref*>& holders) const { holders.push_back(this); }
    // Told that this object takes a hold beyond its tree (the loop check was asked for one), so
    // that listTreeHolders finds it from above from now on.
    virtual void noteHoldBeyondTree() const {}

    Ref();
    // A copy is a new object: it gets its own count and id, never the source's.
    Ref(const Ref&);
    Ref& operator=(const Ref&) { return *this; }

private:
    friend class RefTracker;
    friend class HoldLoopCheck;
    static inline bool s_beyondTreeOnly = false;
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

// Whether `holder` taking a hold on `held` beyond its tree (a user object, a stencil, an inner
// action, ...) would close a loop: `held` is `holder`, or holds it through what it holds at any
// depth. Such a loop is never freed, and a walk over it (a visit, a clone, a cleanup) never
// ends. A hold closes a loop only through the holder's ancestors in its tree or through the
// holds beyond the trees, so the check costs those, not the subtrees it passes; and a hold on
// objects that keep others beyond their trees more than SizeCaps::kHoldDepth levels deep is
// refused as well (true, with its own log line), so a chain never costs a check more. The holder is
// noted as holding beyond its tree (Ref::noteHoldBeyondTree). A true answer is a refusal a
// bound call's script hears of (base/ScriptRefusal.h). Main thread.
bool holdWouldCloseLoop(const Ref* holder, const Ref* held);
// The same for a parent taking a child into its tree (a node's children, protected children).
bool childWouldCloseLoop(const Ref* parent, const Ref* child);

} // namespace gx
