/*
 * Tests how components attach to a node, receive its events and leave it again, both through a
 * bare container and through the node's own calls. Probes write each hook to a log owned by the
 * fixture, along with whether an owner was set at that moment, so order and ownership can be
 * checked as text. Time is driven by hand through a private scheduler. Reference counts matter
 * throughout: a new probe starts with one reference held by the autorelease pool, and the tests
 * retain a probe when it must outlive its container or node.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "2d/Component.h"
#include "2d/ComponentContainer.h"
#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "scheduler/Scheduler.h"

using gx::Component;
using gx::ComponentContainer;
using gx::Node;

namespace {

// Records its hooks in a shared log, with the owner it saw.
class Probe : public Component {
public:
    // The single reference of the new probe goes to the autorelease pool. A caller that needs the
    // probe after the pool is cleared has to retain it.
    static Probe* make(const std::string& name, std::vector<std::string>* log) {
        auto* probe = new Probe();
        probe->setName(name);
        probe->_log = log;
        probe->autorelease();
        return probe;
    }
    void update(float delta) override {
        note("update");
        // Time is added before the callback runs, so the total is right even if the callback
        // changes the set of components.
        _updated += delta;
        if (_onUpdate)
            _onUpdate(this);
    }
    void onEnter() override { note("enter"); }
    void onExit() override { note("exit"); }
    // The suffix records whether the owner was already set on adding, or still set on removal,
    // which a check made after the call couldn't tell.
    void onAdd() override { note(getOwner() ? "add+owner" : "add"); }
    void onRemove() override { note(getOwner() ? "remove+owner" : "remove"); }
    // The log must outlive the probe, because destruction writes to it as well.
    ~Probe() override {
        if (_log)
            _log->push_back(getName() + ":destroyed");
    }

    float _updated = 0.0f;
    std::function<void(Probe*)> _onUpdate;

private:
    void note(const std::string& what) {
        if (_log)
            _log->push_back(getName() + ":" + what);
    }
    std::vector<std::string>* _log = nullptr;
};

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        scheduler = new gx::Scheduler();
        node = Node::create();
        node->retain();
        node->setScheduler(scheduler);
    }
    void TearDown() override {
        node->release();
        scheduler->release();
        // Clearing the pool here destroys leftover probes while the fixture's log still exists,
        // since its members go away only after this function.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
    gx::Scheduler* scheduler = nullptr;
    Node* node = nullptr;
    std::vector<std::string> log;
};

} // namespace

TEST_F(ComponentTest, ABaseComponentIsEnabledNamelessAndOwnerless) {
    Component* c = Component::create();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isEnabled());
    EXPECT_TRUE(c->getName().empty());
    EXPECT_EQ(c->getOwner(), nullptr);
    EXPECT_TRUE(c->serialize(nullptr));
    c->setEnabled(false);
    EXPECT_FALSE(c->isEnabled());
}

TEST_F(ComponentTest, AddAndRemoveOrderTheirHooksAroundTheOwner) {
    ComponentContainer container(node);
    Probe* a = Probe::make("a", &log);
    ASSERT_TRUE(container.add(a));
    EXPECT_EQ(a->getOwner(), node);
    // One reference belongs to the pool and one to the container.
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(container.get("a"), a);
    EXPECT_EQ(container.get("nothing"), nullptr);

    // The same name (two empty names too) is refused, untouched.
    Probe* twin = Probe::make("a", &log);
    EXPECT_FALSE(container.add(twin));
    EXPECT_EQ(twin->getOwner(), nullptr);
    EXPECT_EQ(twin->getReferenceCount(), 1u);
    Probe* blank1 = Probe::make("", &log);
    Probe* blank2 = Probe::make("", &log);
    EXPECT_TRUE(container.add(blank1));
    EXPECT_FALSE(container.add(blank2));

    // Removing by another component of the same name removes the stored one.
    log.clear();
    // Without this reference the later checks on the probe would depend on the pool alone. The
    // count goes from 2 to 3 here and back to 2 when the container lets go.
    a->retain();
    EXPECT_TRUE(container.remove(twin));
    // The removal hook runs while the owner is still set, and the owner is cleared afterwards, as
    // the next check shows.
    EXPECT_EQ(log, std::vector<std::string>{"a:remove+owner"});
    EXPECT_EQ(a->getOwner(), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    a->release();
    EXPECT_FALSE(container.remove("a"));
    EXPECT_FALSE(container.remove(static_cast<Component*>(nullptr)));
    container.removeAll();
}

TEST_F(ComponentTest, TheNodeDrivesItsComponentsThroughUpdateEnterAndExit) {
    Probe* p = Probe::make("p", &log);
    ASSERT_TRUE(node->addComponent(p));
    EXPECT_EQ(node->getComponent("p"), p);

    // Scheduled at once, but paused while the node is not running.
    scheduler->update(0.5f);
    EXPECT_EQ(p->_updated, 0.0f);
    node->onEnter();
    scheduler->update(0.5f);
    EXPECT_EQ(p->_updated, 0.5f);
    node->onExit();
    scheduler->update(0.5f);
    EXPECT_EQ(p->_updated, 0.5f);
    // The log holds a single update although the scheduler ticked three times: the ticks before
    // entering and after leaving the running state reach no component.
    EXPECT_EQ(log, (std::vector<std::string>{"p:add+owner", "p:enter", "p:update", "p:exit"}));

    EXPECT_TRUE(node->removeComponent("p"));
    EXPECT_FALSE(node->removeComponent("p"));
    EXPECT_EQ(node->getComponent("p"), nullptr);
}

TEST_F(ComponentTest, RemoveAllUnschedulesOnlyWhenThereWasSomethingToRemove) {
    struct CountingNode : Node {
        int updates = 0;
        void update(float delta) override {
            ++updates;
            // The base call is what passes the update on to the components; the counter only shows
            // whether the scheduler still calls the node.
            Node::update(delta);
        }
    };
    auto* owner = new CountingNode();
    owner->setScheduler(scheduler);
    owner->onEnter();
    owner->addComponent(Probe::make("p", &log));
    // Removing the last component by name leaves the node's update scheduled. As removing all from
    // an empty set changes nothing either, the tick below still counts.
    owner->removeComponent("p");
    // Empty already: removeAll leaves the update scheduled.
    owner->removeAllComponents();
    scheduler->update(1.0f);
    EXPECT_EQ(owner->updates, 1);

    Probe* q = Probe::make("q", &log);
    q->retain();
    owner->addComponent(q);
    // This time there is a component to remove, so the node's update is unscheduled and the next
    // tick leaves the counter at 1.
    owner->removeAllComponents();
    EXPECT_EQ(q->getOwner(), nullptr);
    EXPECT_EQ(q->getReferenceCount(), 2u); // ours and the pending autorelease
    scheduler->update(1.0f);
    EXPECT_EQ(owner->updates, 1);
    EXPECT_EQ(q->_updated, 0.0f);
    q->release();

    // A later component schedules the update again.
    owner->addComponent(Probe::make("r", &log));
    scheduler->update(1.0f);
    EXPECT_EQ(owner->updates, 2);
    owner->onExit();
    owner->release();
}

TEST_F(ComponentTest, ComponentsMayRemoveComponentsAndTheirNodeWhileUpdating) {
    Node* owner = Node::create();
    owner->retain();
    owner->setScheduler(scheduler);
    Probe* a = Probe::make("a", &log);
    Probe* b = Probe::make("b", &log);
    owner->addComponent(a);
    owner->addComponent(b);
    owner->onEnter();
    // Whichever updates first removes the other and lets the node go.
    auto removeOther = [owner](Probe* self) { owner->removeComponent(self->getName() == "a" ? "b" : "a"); };
    a->_onUpdate = removeOther;
    b->_onUpdate = removeOther;
    scheduler->update(0.25f);
    // A sum of 0.25 means that exactly one probe was updated. If "a" goes first, it removes "b",
    // which must then be skipped in the same pass.
    EXPECT_EQ(a->_updated + b->_updated, 0.25f);
    owner->onExit();
    owner->release(); // the node and its remaining component go
    // The pool still holds the reference that each probe got when it was made, so their
    // destruction can't be complete before it is cleared.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_NE(std::find(log.begin(), log.end(), "a:destroyed"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "b:destroyed"), log.end());
}

TEST_F(ComponentTest, ANodeDetachesItsComponentsWhenDestroyed) {
    Node* owner = Node::create();
    owner->retain();
    owner->setScheduler(scheduler);
    Probe* p = Probe::make("p", &log);
    // The probe has to survive its node to be inspected. Pool, test and node hold three
    // references; once the node is gone and the pool is cleared, the test's own is left.
    p->retain();
    owner->addComponent(p);
    owner->release();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(p->getOwner(), nullptr);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_EQ(log.back(), "p:remove+owner");
    p->release();
    // The scheduler no longer calls the destroyed node.
    scheduler->update(1.0f);
}
