#include "base/Ref.h"

#include <atomic>

#include "base/AutoreleasePool.h"
#include "base/RefTracker.h"
#include "base/ScriptEngineHolder.h"
#include "base/UnnestedDelete.h"

namespace gx {

namespace {
// Only grows, also across soft restarts, so ids are never reused. Loader threads make
// objects too, so the count is atomic.
std::atomic<std::uint64_t> s_objectCount{0};

// Null off the script thread: see ScriptEngineHolder::isScriptThread.
ScriptEngineProtocol* installedEngine() {
    return ScriptEngineHolder::isScriptThread() ? ScriptEngineHolder::getInstance()->getScriptEngine()
                                                : nullptr;
}
} // namespace

Ref::Ref()
    : _referenceCount(1), _tracked(false), _rooted(false), _life(nullptr), _ID(++s_objectCount), _luaID(0),
      _scriptObject(nullptr) {
    if (RefTracker::isTrackingAll())
        RefTracker::track(this);
}

Ref::Ref(const Ref&) : Ref() {}

Ref::~Ref() {
    ScriptEngineProtocol* engine = installedEngine();
    if (engine != nullptr && (_luaID != 0 || engine->getScriptType() == kScriptTypeManaged)) {
        engine->removeScriptObjectByObject(this);
    }
    RefTracker::untrack(this);
}

void Ref::retain() {
    ++_referenceCount;
}

void Ref::release() {
    // An object a script may hold ends on the script thread, where the engine can cut its
    // script value: a last release elsewhere (a loader thread's) is handed there.
    if (_referenceCount == 1 && _luaID != 0 && ScriptEngineHolder::isOffScriptThread()) {
        ScriptEngineHolder::handLastRelease(this);
        return;
    }
    --_referenceCount;
    if (_referenceCount == 0) {
        ScriptEngineProtocol* engine = installedEngine();
        if (engine != nullptr && engine->getScriptType() == kScriptTypeManaged) {
            engine->dropScriptProxy(this);
        }
        // A chain of holds ends without recursing a level a link.
        deleteUnnested(this);
    }
}

Ref* Ref::autorelease() {
    ReleasePoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

void Ref::listHolds(std::vector<const Ref*>& /*holds*/) const {}

bool holdWouldCloseLoop(const Ref* holder, const Ref* held) {
    if (holder == nullptr || held == nullptr)
        return false;
    if (holder == held)
        return true;
    // Kept between checks, so a check allocates nothing once the list has grown; listHolds
    // never calls out, so no check runs inside another.
    static std::vector<const Ref*> pending;
    static std::uint64_t walk = 0;
    const std::uint64_t mark = ++walk;
    pending.clear();
    pending.push_back(held);
    held->_holdWalk = mark;
    while (!pending.empty()) {
        const Ref* object = pending.back();
        pending.pop_back();
        const std::size_t first = pending.size();
        object->listHolds(pending);
        // Keeps only the objects this check has not reached yet.
        std::size_t kept = first;
        for (std::size_t i = first; i < pending.size(); ++i) {
            const Ref* next = pending[i];
            if (next == nullptr || next->_holdWalk == mark)
                continue;
            if (next == holder)
                return true;
            next->_holdWalk = mark;
            pending[kept++] = next;
        }
        pending.resize(kept);
    }
    return false;
}

} // namespace gx
