#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "base/RefTracker.h"
#include "base/TrackedRef.h"
#include "base/ScriptEngineHolder.h"
#include "scheduler/SchedulerFunctionQueue.h"
#include "scheduler/ScriptHandlerEntry.h"
#include "scheduler/Timer.h"
#include "support/ReusedAddress.h"

namespace {

// Counts its own destruction and can autorelease another object while dying.
class Probe : public gx::Ref {
public:
    explicit Probe(int* destroyed, Probe* releaseOnDeath = nullptr)
        : _destroyed(destroyed), _releaseOnDeath(releaseOnDeath) {}
    ~Probe() override {
        ++*_destroyed;
        if (_releaseOnDeath != nullptr) {
            _releaseOnDeath->autorelease();
        }
    }

private:
    int* _destroyed;
    Probe* _releaseOnDeath;
};

// Records what the engine core asks of the installed script engine.
class RecordingEngine : public gx::ScriptEngineProtocol {
public:
    explicit RecordingEngine(gx::ScriptType type = gx::kScriptTypeLua, int* destroyed = nullptr)
        : _type(type), _destroyed(destroyed) {}
    ~RecordingEngine() override {
        if (_destroyed != nullptr)
            ++*_destroyed;
    }

    gx::ScriptType getScriptType() override { return _type; }
    void removeScriptObjectByObject(gx::Ref* object) override { removedObjects.push_back(object); }
    void removeScriptHandler(int handler) override { removedHandlers.push_back(handler); }
    void dropScriptProxy(gx::Ref* object) override { droppedProxies.push_back(object); }
    int sendEvent(gx::ScriptEvent& event) override {
        events.push_back(event.type);
        if (event.type == gx::kNodeEvent) {
            auto* data = static_cast<gx::BasicScriptData*>(event.data);
            nodeCodes.push_back(*static_cast<int*>(data->value));
        }
        return answer;
    }
    void setCalledFromScript(bool flag) override { calledFromScript = flag; }
    bool isCalledFromScript() override { return calledFromScript; }

    std::vector<gx::Ref*> removedObjects;
    std::vector<int> removedHandlers;
    std::vector<gx::Ref*> droppedProxies;
    std::vector<int> events;
    std::vector<int> nodeCodes;
    int answer = 0;
    bool calledFromScript = false;

private:
    gx::ScriptType _type;
    int* _destroyed;
};

class ScriptEngineFixture : public ::testing::Test {
protected:
    void TearDown() override { gx::ScriptEngineHolder::getInstance()->removeScriptEngine(); }
    RecordingEngine* install(gx::ScriptType type = gx::kScriptTypeLua) {
        auto* engine = new RecordingEngine(type);
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);
        return engine;
    }
};

// Every gx::log line while a hand-off test runs.
std::vector<std::string>& loggedLines() {
    static std::vector<std::string> lines;
    return lines;
}

// What other threads hand to the script thread waits in a queue of the kind the Director
// installs, until the test runs it as a frame would.
class ScriptThreadHandOff : public ScriptEngineFixture {
protected:
    void SetUp() override {
        loggedLines().clear();
        gx::setLogConsoleSink([](const char* line) { loggedLines().emplace_back(line); });
        gx::ScriptEngineHolder::setScriptThreadQueue(
            [queue = queue](std::function<void()> function) { queue->push(std::move(function)); });
    }
    void TearDown() override {
        gx::ScriptEngineHolder::setScriptThreadQueue(nullptr);
        queue->close();
        gx::setLogConsoleSink(nullptr);
        ScriptEngineFixture::TearDown();
    }
    void runHanded() {
        for (std::function<void()>& function : queue->takeAll())
            function();
    }

    std::shared_ptr<gx::SchedulerFunctionQueue> queue = std::make_shared<gx::SchedulerFunctionQueue>();
};

gx::ReleasePool* pool() {
    return gx::ReleasePoolManager::getInstance()->getCurrentPool();
}

} // namespace

TEST(RefTest, FirstObjectOfTheProcessHasIdOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, so no other object came first.
    EXPECT_EXIT(
        {
            int destroyed = 0;
            auto* first = new Probe(&destroyed);
            auto* second = new Probe(&destroyed);
            bool ok = first->_ID == 1 && second->_ID == 2;
            first->release();
            second->release();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RefTest, CountsAndIds) {
    int destroyed = 0;
    auto* a = new Probe(&destroyed);
    auto* b = new Probe(&destroyed);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(a->_luaID, 0);
    EXPECT_EQ(b->_ID, a->_ID + 1);
    a->retain();
    EXPECT_EQ(a->getReferenceCount(), 2u);
    a->release();
    EXPECT_EQ(destroyed, 0);
    a->release();
    EXPECT_EQ(destroyed, 1);
    // A copy is its own object, not a second owner of the source's count.
    Probe copy(*b);
    EXPECT_EQ(copy.getReferenceCount(), 1u);
    EXPECT_GT(copy._ID, b->_ID);
    b->release();
}

TEST(AutoreleasePoolTest, DefaultPoolIsCurrent) {
    EXPECT_EQ(pool()->getName(), "gx autorelease pool");
}

TEST(AutoreleasePoolTest, ClearReleasesEachEntryInOrder) {
    int destroyed = 0;
    auto* lone = new Probe(&destroyed);
    lone->autorelease();

    // Retained once and autoreleased twice: the clear drops both references.
    auto* twice = new Probe(&destroyed);
    twice->retain();
    twice->autorelease();
    twice->autorelease();

    auto* kept = new Probe(&destroyed);
    kept->retain();
    kept->autorelease();

    pool()->clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(destroyed, 3);
}

TEST(AutoreleasePoolTest, DestructorAutoreleasingDuringClearWaitsForNextClear) {
    int destroyed = 0;
    auto* other = new Probe(&destroyed);
    auto* dying = new Probe(&destroyed, other);
    dying->autorelease();

    pool()->clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(other->getReferenceCount(), 1u);
    pool()->clear();
    EXPECT_EQ(destroyed, 2);
}

TEST(AutoreleasePoolTest, NestedPoolBecomesCurrentAndPopsOnDestruction) {
    int destroyed = 0;
    gx::ReleasePool* outer = pool();
    {
        gx::ReleasePool inner("inner");
        EXPECT_EQ(pool(), &inner);
        (new Probe(&destroyed))->autorelease();
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(pool(), outer);
}

TEST(RefTrackerTest, FindAfterDestructionIsNull) {
    int destroyed = 0;
    auto* tracked = new Probe(&destroyed);
    auto* untracked = new Probe(&destroyed);
    gx::RefTracker::track(tracked);
    gx::RefTracker::track(tracked);
    gx::RefTracker::track(nullptr);

    EXPECT_EQ(gx::RefTracker::find(tracked), tracked);
    EXPECT_EQ(gx::RefTracker::find(untracked), nullptr);
    EXPECT_EQ(gx::RefTracker::find(nullptr), nullptr);

    const gx::Ref* address = tracked;
    tracked->release();
    EXPECT_EQ(gx::RefTracker::find(address), nullptr);
    untracked->release();
}

TEST(RefTrackerTest, TrackingAllCountsLiveObjectsByClass) {
    int destroyed = 0;
    auto* before = new Probe(&destroyed);
    gx::RefTracker::setTrackingAll(true);
    auto* first = new Probe(&destroyed);
    auto* second = new Probe(&destroyed);
    gx::RefTracker::setTrackingAll(false);
    auto* after = new Probe(&destroyed);

    const std::string name = "(anonymous namespace)::Probe";
    EXPECT_EQ(gx::RefTracker::countByClass()[name], 2u);
    first->release();
    EXPECT_EQ(gx::RefTracker::countByClass()[name], 1u);
    EXPECT_EQ(gx::RefTracker::find(second), second);
    EXPECT_EQ(gx::RefTracker::find(before), nullptr);
    for (Probe* probe : {before, second, after})
        probe->release();
    EXPECT_EQ(gx::RefTracker::countByClass().count(name), 0u);
}

// By address alone the tracker answers whatever lives there now; with the id, only the object
// that was remembered.
TEST(RefTrackerTest, FindWithTheIdAnswersOnlyTheObjectItself) {
    int destroyed = 0;
    auto* first = new testsupport::AtReusedAddress<Probe>(&destroyed);
    gx::RefTracker::track(first);
    const std::uint64_t firstID = first->_ID;
    EXPECT_EQ(gx::RefTracker::find(first, firstID), first);
    EXPECT_EQ(gx::RefTracker::find(first, firstID + 1), nullptr);
    EXPECT_EQ(gx::RefTracker::find(nullptr, firstID), nullptr);
    first->release();
    ASSERT_EQ(destroyed, 1);

    // Ref is the block's first bytes in both classes.
    const auto* address = static_cast<const gx::Ref*>(testsupport::ReusedAddress::address());
    EXPECT_EQ(gx::RefTracker::find(address, firstID), nullptr);
    auto* stranger = new testsupport::AtReusedAddress<gx::Ref>();
    ASSERT_EQ(static_cast<void*>(stranger), address);
    gx::RefTracker::track(stranger);
    EXPECT_EQ(gx::RefTracker::find(address), stranger);
    EXPECT_EQ(gx::RefTracker::find(address, firstID), nullptr);
    const std::uint64_t strangerID = stranger->_ID;
    EXPECT_EQ(gx::RefTracker::find(address, strangerID), stranger);
    stranger->release();
    EXPECT_EQ(gx::RefTracker::find(address, strangerID), nullptr);
}

namespace {
// Ref is not the first base, so the object's address is not its Ref's.
class Listed {
public:
    virtual ~Listed() = default;
    int rank = 0;
};
class LaterRef : public Listed, public gx::Ref {};
} // namespace

// A weak reference asks the tracker with the object's Ref, wherever the class keeps it.
TEST(RefTrackerTest, AWeakReferenceFindsAnObjectWhoseRefIsNotItsFirstBase) {
    auto* object = new LaterRef();
    ASSERT_NE(static_cast<const void*>(object), static_cast<const void*>(static_cast<gx::Ref*>(object)));
    gx::TrackedRef<LaterRef> weak(object);
    EXPECT_EQ(weak.get(), object);
    EXPECT_TRUE(weak.isSetTo(object));
    object->release();
    EXPECT_EQ(weak.peek(), nullptr);
    EXPECT_EQ(weak.get(), nullptr);
}

// While every object is tracked (a run that records statistics), loader threads make and
// destroy objects as the main thread does: the set is shared.
TEST(RefTrackerTest, AWorkerTracksAndUntracksWhileTheMainThreadDoes) {
    int destroyed = 0;
    auto* kept = new Probe(&destroyed);
    gx::RefTracker::track(kept);
    gx::RefTracker::setTrackingAll(true);
    const auto churn = [kept] {
        int mismatches = 0;
        int churned = 0;
        for (int i = 0; i < 20000; ++i) {
            auto* made = new Probe(&churned);
            if (gx::RefTracker::find(made, made->_ID) != made ||
                gx::RefTracker::find(kept, kept->_ID) != kept)
                ++mismatches;
            made->release();
        }
        return churned == 20000 ? mismatches : -1;
    };
    int workerMismatches = -2;
    std::thread worker([&] { workerMismatches = churn(); });
    const int mainMismatches = churn();
    worker.join();
    gx::RefTracker::setTrackingAll(false);
    EXPECT_EQ(workerMismatches, 0);
    EXPECT_EQ(mainMismatches, 0);
    EXPECT_EQ(gx::RefTracker::countByClass()["(anonymous namespace)::Probe"], 1u);
    kept->release();
}

// A weak reference tells its object from a later one at the same address, and its copies
// and moves answer as it does (the sanitizer's leak check sees a life record left behind).
TEST(RefTrackerTest, AWeakReferenceForgetsItsObjectAndNotALaterOneAtItsAddress) {
    int destroyed = 0;
    auto* first = new testsupport::AtReusedAddress<Probe>(&destroyed);
    gx::TrackedRef<Probe> weak(first);
    gx::TrackedRef<Probe> copy = weak;
    gx::TrackedRef<Probe> moved(std::move(copy));
    gx::TrackedRef<Probe> assigned;
    assigned = moved;
    for (const gx::TrackedRef<Probe>* ref : {&weak, &moved, &assigned}) {
        EXPECT_EQ(ref->get(), first);
        EXPECT_TRUE(ref->isSetTo(first));
    }
    first->release();
    auto* later = new testsupport::AtReusedAddress<Probe>(&destroyed);
    ASSERT_EQ(static_cast<void*>(later), static_cast<void*>(first));
    for (const gx::TrackedRef<Probe>* ref : {&weak, &moved, &assigned}) {
        EXPECT_EQ(ref->peek(), nullptr);
        EXPECT_FALSE(ref->isSetTo(later));
        EXPECT_FALSE(ref->isSetTo(nullptr));
    }
    weak.reset(later);
    EXPECT_EQ(weak.get(), later);
    later->release();
    EXPECT_EQ(weak.get(), nullptr);
    weak.reset();
    EXPECT_TRUE(weak.isSetTo(nullptr));
    EXPECT_EQ(destroyed, 2);
}

// Objects go on loader threads too: a main-thread weak reference to an object another thread
// lets go reads its death without a lock and without a race, while both threads make, watch
// and destroy objects of their own (run under the thread sanitizer too).
TEST(RefTrackerTest, WeakReferencesAcrossThreads) {
    constexpr int kObjects = 2000;
    const auto churn = [] {
        int churned = 0;
        int wrong = 0;
        for (int i = 0; i < kObjects; ++i) {
            auto* made = new Probe(&churned);
            gx::TrackedRef<Probe> weak(made);
            gx::TrackedRef<Probe> copy = weak;
            if (copy.get() != made)
                ++wrong;
            made->release();
            if (weak.get() != nullptr || copy.get() != nullptr)
                ++wrong;
        }
        return churned == kObjects ? wrong : -1;
    };
    int workerWrong = -2;
    std::thread churner([&] { workerWrong = churn(); });

    int destroyed = 0;
    std::vector<Probe*> handed;
    std::vector<gx::TrackedRef<Probe>> watched;
    for (int i = 0; i < kObjects; ++i) {
        handed.push_back(new Probe(&destroyed));
        watched.emplace_back(handed.back());
    }
    // The loader thread owns them from here and lets them go one by one.
    std::thread loader([objects = std::move(handed)]() mutable {
        for (Probe* object : objects)
            object->release();
    });
    int seenGone = 0;
    while (seenGone < kObjects) {
        seenGone = 0;
        for (const gx::TrackedRef<Probe>& weak : watched)
            seenGone += weak.peek() == nullptr ? 1 : 0;
    }
    loader.join();
    churner.join();
    EXPECT_EQ(destroyed, kObjects);
    EXPECT_EQ(workerWrong, 0);
    EXPECT_EQ(churn(), 0);
}

TEST_F(ScriptEngineFixture, LuaEngineIsAskedOnlyForObjectsWithLuaId) {
    RecordingEngine* engine = install(gx::kScriptTypeLua);
    int destroyed = 0;
    auto* plain = new Probe(&destroyed);
    auto* scripted = new Probe(&destroyed);
    scripted->_luaID = 5;
    plain->release();
    scripted->release();
    EXPECT_EQ(destroyed, 2);
    ASSERT_EQ(engine->removedObjects.size(), 1u);
    EXPECT_EQ(engine->removedObjects[0], scripted);
    EXPECT_TRUE(engine->droppedProxies.empty());
}

TEST_F(ScriptEngineFixture, ManagedEngineDropsProxyBeforeDestruction) {
    RecordingEngine* engine = install(gx::kScriptTypeManaged);
    int destroyed = 0;
    auto* plain = new Probe(&destroyed);
    plain->release();
    EXPECT_EQ(engine->droppedProxies.size(), 1u);
    EXPECT_EQ(engine->removedObjects.size(), 1u);
}

// A loader thread never asks the engine; an object a script may hold is let go on the script
// thread instead, where the engine cuts its script value. The others go at once.
TEST_F(ScriptThreadHandOff, AScriptedObjectLetGoOnALoaderThreadEndsOnTheScriptThread) {
    for (gx::ScriptType type : {gx::kScriptTypeLua, gx::kScriptTypeManaged}) {
        SCOPED_TRACE(type);
        RecordingEngine* engine = install(type);
        int destroyed = 0;
        auto* plain = new Probe(&destroyed);
        auto* scripted = new Probe(&destroyed);
        scripted->_luaID = 5;
        std::thread([plain, scripted] {
            plain->release();
            scripted->release();
        }).join();
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(scripted->getReferenceCount(), 1u);
        EXPECT_TRUE(engine->removedObjects.empty());
        EXPECT_TRUE(engine->droppedProxies.empty());

        runHanded();
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(engine->removedObjects, std::vector<gx::Ref*>{scripted});
        EXPECT_EQ(engine->droppedProxies.size(), type == gx::kScriptTypeManaged ? 1u : 0u);
    }
}

// With no engine installed anywhere there is no script thread to reach: the object goes on the
// thread that lets it go, as before any script ran.
TEST(RefTest, WithNoEngineAnywhereAScriptedObjectGoesWhereItIsLetGo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, so no test installed an engine before.
    EXPECT_EXIT(
        {
            int destroyed = 0;
            auto* scripted = new Probe(&destroyed);
            scripted->_luaID = 5;
            std::thread([scripted] { scripted->release(); }).join();
            std::exit(destroyed == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A closing scheduler drops what waits unrun, on the main thread: the object ends there all
// the same.
TEST_F(ScriptThreadHandOff, AHandOffDroppedUnrunOnTheMainThreadStillEndsThere) {
    RecordingEngine* engine = install();
    int destroyed = 0;
    auto* scripted = new Probe(&destroyed);
    scripted->_luaID = 5;
    std::thread([scripted] { scripted->release(); }).join();
    EXPECT_EQ(destroyed, 0);
    queue->close();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(engine->removedObjects, std::vector<gx::Ref*>{scripted});
}

// A hand-off that reaches a closed queue waits there for the main thread, which ends the object
// the next time it empties a queue: it is neither freed off the script thread nor kept for ever.
TEST_F(ScriptThreadHandOff, AHandOffToAClosedQueueEndsAtTheMainThreadsNextEmptying) {
    RecordingEngine* engine = install();
    queue->close();
    int destroyed = 0;
    auto* scripted = new Probe(&destroyed);
    scripted->_luaID = 5;
    std::thread([scripted] { scripted->release(); }).join();
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(loggedLines().empty());
    gx::SchedulerFunctionQueue next;
    next.takeAll();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(engine->removedObjects, std::vector<gx::Ref*>{scripted});
}

// With no way to the script thread at all the object is kept rather than freed under a
// script's feet, and the log says so.
TEST_F(ScriptThreadHandOff, WithNoWayToTheScriptThreadTheObjectIsKept) {
    RecordingEngine* engine = install();
    gx::ScriptEngineHolder::setScriptThreadQueue(nullptr);
    loggedLines().clear();
    int destroyed = 0;
    auto* scripted = new Probe(&destroyed);
    scripted->_luaID = 5;
    std::thread([scripted] { scripted->release(); }).join();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(scripted->getReferenceCount(), 1u);
    ASSERT_EQ(loggedLines().size(), 1u);
    EXPECT_NE(loggedLines()[0].find("was let go off the script thread"), std::string::npos)
        << loggedLines()[0];
    // The main thread may still let it go.
    scripted->release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(engine->removedObjects, std::vector<gx::Ref*>{scripted});
}

TEST_F(ScriptEngineFixture, SetSameEngineKeepsItAndReplacingDestroysOld) {
    int destroyed = 0;
    auto* first = new RecordingEngine(gx::kScriptTypeLua, &destroyed);
    auto* holder = gx::ScriptEngineHolder::getInstance();
    holder->setScriptEngine(first);
    holder->setScriptEngine(first);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(holder->getScriptEngine(), first);

    holder->setScriptEngine(new RecordingEngine(gx::kScriptTypeLua, &destroyed));
    EXPECT_EQ(destroyed, 1);
    holder->removeScriptEngine();
    EXPECT_EQ(destroyed, 2);
    holder->removeScriptEngine();
    EXPECT_EQ(holder->getScriptEngine(), nullptr);
}

TEST_F(ScriptEngineFixture, EventOperations) {
    int destroyed = 0;
    auto* node = new Probe(&destroyed);
    using Holder = gx::ScriptEngineHolder;

    // No engine installed: nothing is sent and nothing crashes.
    EXPECT_FALSE(Holder::sendActionEventToScript(node, gx::kActionUpdate, nullptr));
    EXPECT_FALSE(Holder::sendNodeEventToScriptChecked(node, gx::kNodeOnEnter));
    EXPECT_FALSE(Holder::sendNodeEventToScriptExtended(node, gx::kNodeOnEnter));
    Holder::sendNodeEventToScript(node, gx::kNodeOnEnter);

    RecordingEngine* engine = install();
    engine->answer = 1;
    Holder::sendNodeEventToScript(node, gx::kNodeOnCleanup);
    EXPECT_TRUE(Holder::sendNodeEventToScriptExtended(node, gx::kNodeOnExit));
    EXPECT_TRUE(Holder::sendActionEventToScript(node, gx::kActionUpdate, nullptr));
    EXPECT_EQ(engine->events, (std::vector<int>{gx::kNodeEvent, gx::kNodeEvent, gx::kScriptActionEvent}));
    EXPECT_EQ(engine->nodeCodes, (std::vector<int>{gx::kNodeOnCleanup, gx::kNodeOnExit}));

    // A call from script: Checked clears the report, Extended leaves it.
    engine->events.clear();
    engine->calledFromScript = true;
    EXPECT_FALSE(Holder::sendNodeEventToScriptExtended(node, gx::kNodeOnEnter));
    EXPECT_TRUE(engine->calledFromScript);
    EXPECT_FALSE(Holder::sendNodeEventToScriptChecked(node, gx::kNodeOnEnter));
    EXPECT_FALSE(engine->calledFromScript);
    EXPECT_TRUE(engine->events.empty());
    EXPECT_TRUE(Holder::sendNodeEventToScriptChecked(node, gx::kNodeOnEnter));
    node->release();
}

TEST_F(ScriptEngineFixture, SchedulerEntryIdsAndHandlerRelease) {
    RecordingEngine* engine = install();
    auto* first = gx::SchedulerScriptHandlerEntry::create(7, 0.5f, true);
    auto* second = gx::SchedulerScriptHandlerEntry::create(0, 0.0f, false);
    first->retain();
    second->retain();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();

    EXPECT_EQ(second->getEntryId(), first->getEntryId() + 1);
    EXPECT_EQ(first->getHandler(), 7);
    EXPECT_TRUE(first->isPaused());
    EXPECT_FALSE(first->isMarkedForDeletion());
    ASSERT_NE(first->getTimer(), nullptr);
    EXPECT_EQ(first->getTimer()->getScriptHandler(), 7);
    first->markedForDeletion();
    EXPECT_TRUE(first->isMarkedForDeletion());

    first->release();
    second->release();
    // Handler 0 stands for none and is never released.
    EXPECT_EQ(engine->removedHandlers, std::vector<int>{7});
}
