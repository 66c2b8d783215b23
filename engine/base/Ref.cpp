#include "base/Ref.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_set>
#include <utility>

#include "base/AutoreleasePool.h"
#include "base/RefTracker.h"
#include "base/ScriptEngineHolder.h"
#include "base/Log.h"
#include "base/ScriptRefusal.h"
#include "base/SizeCaps.h"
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
    enum class Reach { No, Yes, TooDeep };
    // Whether `from` reaches `target` through what it holds, at any depth. An object above the
    // target in its tree (or the target) reaches it through the tree; beyond that, what the
    // objects reached hold beside their trees is followed, never a subtree that holds nothing
    // beyond itself. A hold beyond a tree is a level (a tree's own levels are its cap's): past
    // SizeCaps::kHoldDepth levels the walk stops, too deep, so no chain costs a check more.
    static Reach reaches(const Ref* from, const Ref* target) {
        if (from == nullptr || target == nullptr)
            return Reach::No;
        static std::vector<const Ref*> above;
        static std::vector<std::pair<const Ref*, std::uint32_t>> pending;
        static std::vector<const Ref*> listed;
        static std::vector<const Ref*> holders;
        above.clear();
        for (const Ref* object = target; object != nullptr; object = object->treeParent())
            above.push_back(object);
        seen().clear();
        pending.clear();
        pending.emplace_back(from, 1);
        seen().insert(from);
        while (!pending.empty()) {
            const auto [reached, level] = pending.back();
            pending.pop_back();
            if (std::find(above.begin(), above.end(), reached) != above.end())
                return Reach::Yes;
            holders.clear();
            reached->listTreeHolders(holders);
            for (const Ref* holder : holders) {
                listed.clear();
                Ref::listHoldsBeyondTree(holder, listed);
                // Keeps only the objects this check has not reached yet, and none of the holder's
                // own tree (a class may list a child it keeps a pointer to): listTreeHolders found
                // those of it that hold beyond it.
                for (const Ref* held : listed) {
                    if (held == nullptr || held->treeParent() == holder || !seen().insert(held))
                        continue;
                    if (level >= SizeCaps::kHoldDepth)
                        return Reach::TooDeep;
                    pending.emplace_back(held, level + 1);
                }
            }
        }
        return Reach::No;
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

// Noted before the caller's own log line, which speaks of a loop: this text is the one a
// script hears.
void noteTooDeep() {
    const std::string text = "refused a hold on objects that keep others more than " +
                             std::to_string(SizeCaps::kHoldDepth) +
                             " levels deep (SizeCaps::kHoldDepth); nothing is taken";
    log("%s", text.c_str());
    ScriptRefusal::note(text);
}

bool answer(HoldLoopCheck::Reach reach) {
    switch (reach) {
    case HoldLoopCheck::Reach::No:
        return false;
    case HoldLoopCheck::Reach::Yes:
        noteRefusedLoop();
        return true;
    case HoldLoopCheck::Reach::TooDeep:
        noteTooDeep();
        return true;
    }
    return true;
}
} // namespace

bool holdWouldCloseLoop(const Ref* holder, const Ref* held) {
    const HoldLoopCheck::Reach reach = HoldLoopCheck::reaches(held, holder);
    if (reach == HoldLoopCheck::Reach::No && holder != nullptr && held != nullptr)
        HoldLoopCheck::noteHolder(holder);
    return answer(reach);
}

bool childWouldCloseLoop(const Ref* parent, const Ref* child) {
    return answer(HoldLoopCheck::reaches(child, parent));
}

static_assert(
    sizeof(void*) != 8 || sizeof(Ref) == 48,
    "every engine object pays for Ref's size: keep it to the vtable, the count and its flags, and four "
    "words");

} // namespace gx
