#include "base/Ref.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "base/AutoreleasePool.h"
#include "base/RefTracker.h"
#include "base/ScriptEngineHolder.h"
#include "base/ScriptRefusal.h"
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

void Ref::listHoldsBeyondTree(const Ref* object, std::vector<const Ref*>& holds) {
    // listHolds never calls out, so no listing runs inside another.
    s_beyondTreeOnly = true;
    object->listHolds(holds);
    s_beyondTreeOnly = false;
}

// What the loop check keeps between checks, so a check allocates nothing once its lists have
// grown; listHolds and listTreeHolders never call out, so no check runs inside another.
class HoldLoopCheck {
public:
    // Whether `from` reaches `target` through what it holds, at any depth. An object above the
    // target in its tree (or the target) reaches it through the tree; beyond that, what the
    // objects reached hold beside their trees is followed, never a subtree that holds nothing
    // beyond itself.
    static bool reaches(const Ref* from, const Ref* target) {
        if (from == nullptr || target == nullptr)
            return false;
        static std::vector<const Ref*> above;
        static std::vector<const Ref*> pending;
        static std::vector<const Ref*> holders;
        above.clear();
        for (const Ref* object = target; object != nullptr; object = object->treeParent())
            above.push_back(object);
        seen().clear();
        pending.clear();
        pending.push_back(from);
        seen().insert(from);
        while (!pending.empty()) {
            const Ref* reached = pending.back();
            pending.pop_back();
            if (std::find(above.begin(), above.end(), reached) != above.end())
                return true;
            holders.clear();
            reached->listTreeHolders(holders);
            for (const Ref* holder : holders) {
                const std::size_t first = pending.size();
                Ref::listHoldsBeyondTree(holder, pending);
                // Keeps only the objects this check has not reached yet, and none of the holder's
                // own tree (a class may list a child it keeps a pointer to): listTreeHolders found
                // those of it that hold beyond it.
                std::size_t kept = first;
                for (std::size_t i = first; i < pending.size(); ++i)
                    if (pending[i] != nullptr && pending[i]->treeParent() != holder &&
                        seen().insert(pending[i]))
                        pending[kept++] = pending[i];
                pending.resize(kept);
            }
        }
        return false;
    }

    static void noteHolder(const Ref* holder) { holder->noteHoldBeyondTree(); }

private:
    // The objects a check reached: a short list searched in place, a set past that.
    class Seen {
    public:
        void clear() {
            _few.clear();
            if (!_many.empty())
                _many = std::unordered_set<const Ref*>();
        }
        bool insert(const Ref* object) {
            if (_many.empty()) {
                if (std::find(_few.begin(), _few.end(), object) != _few.end())
                    return false;
                if (_few.size() < kFew) {
                    _few.push_back(object);
                    return true;
                }
                _many.insert(_few.begin(), _few.end());
            }
            return _many.insert(object).second;
        }

    private:
        static constexpr std::size_t kFew = 32;
        std::vector<const Ref*> _few;
        std::unordered_set<const Ref*> _many;
    };
    static Seen& seen() {
        static Seen objects;
        return objects;
    }
};

namespace {
// Logged by the caller as well, in the words of its own call; a script's call hears of it.
void noteRefusedLoop() {
    ScriptRefusal::note(
        "refused a hold that would close a loop (an object given is the receiver, or holds it "
        "through its children or what it keeps); it would never be freed",
        ScriptRefusal::Kind::Loop);
}
} // namespace

bool holdWouldCloseLoop(const Ref* holder, const Ref* held) {
    if (!HoldLoopCheck::reaches(held, holder)) {
        if (holder != nullptr && held != nullptr)
            HoldLoopCheck::noteHolder(holder);
        return false;
    }
    noteRefusedLoop();
    return true;
}

bool childWouldCloseLoop(const Ref* parent, const Ref* child) {
    if (!HoldLoopCheck::reaches(child, parent))
        return false;
    noteRefusedLoop();
    return true;
}

static_assert(
    sizeof(void*) != 8 || sizeof(Ref) == 48,
    "every engine object pays for Ref's size: keep it to the vtable, the count and its flags, and four "
    "words");

} // namespace gx
