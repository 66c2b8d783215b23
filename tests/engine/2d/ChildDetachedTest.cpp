/*
 * Checks that a parent hears of the children it loses, by collecting their names in a string as
 * the detach hook fires and comparing that string with an expected one. A table drives the removal
 * calls against a fresh parent holding "a" and "b", so the order of the letters also shows the
 * order of the notices. A second test first puts the parent in the running state, because the
 * callback that changes the child list in the middle of a removal hangs on a child's exit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/ProtectedNode.h"
#include "base/RefPtr.h"

using gx::Node;
using gx::RefPtr;

namespace {

// Records the names of the children each removal path tells it of.
class Holder : public gx::ProtectedNode {
public:
    static RefPtr<Holder> make() { return RefPtr<Holder>::adopt(new Holder()); }
    std::string told;

protected:
    void onChildDetached(Node* child) override {
        // The parent link has to be cleared before the hook runs. Checking that here covers each
        // route that reaches the hook, and the name in the message tells which child broke the
        // rule.
        EXPECT_EQ(child->getParent(), nullptr) << child->getName() << " is told of while still a child";
        told += child->getName();
    }
};

// Runs a function when it leaves the running tree.
class OnExit : public Node {
public:
    static RefPtr<OnExit> make(const std::string& name, std::function<void()> action) {
        auto node = RefPtr<OnExit>::adopt(new OnExit());
        node->setName(name);
        node->_action = std::move(action);
        return node;
    }
    void onExit() override {
        // The base class finishes its own exit work before the action runs, so the action may
        // alter the tree around this node.
        Node::onExit();
        if (_action)
            _action();
    }

private:
    std::function<void()> _action;
};

RefPtr<Node> named(const std::string& name, int tag = -1) {
    auto node = RefPtr<Node>::adopt(new Node());
    node->setName(name);
    node->setTag(tag);
    return node;
}

} // namespace

// Every route that takes children away tells the parent once per child, for its ordinary and
// its protected children alike.
TEST(ChildDetachedTest, EveryRemovalPathTellsTheParentOncePerChild) {
    // The flag picks the list that both children join, and told is the expected run of names. The
    // last case fills the ordinary list but empties the protected one, so its expected string is
    // empty.
    struct Case {
        const char* how;
        std::function<void(Holder&, Node& a)> remove;
        const char* told;
        bool protectedChildren;
    };
    const std::vector<Case> cases = {
        {"removeChild", [](Holder& h, Node& a) { h.removeChild(&a); }, "a", false},
        {"removeChild, no cleanup", [](Holder& h, Node& a) { h.removeChild(&a, false); }, "a", false},
        {"removeChildByTag", [](Holder& h, Node&) { h.removeChildByTag(7); }, "a", false},
        {"removeChildByName", [](Holder& h, Node&) { h.removeChildByName("a"); }, "a", false},
        {"removeFromParent", [](Holder&, Node& a) { a.removeFromParent(); }, "a", false},
        {"removeFromParentAndCleanup", [](Holder&, Node& a) { a.removeFromParentAndCleanup(false); }, "a",
         false},
        {"removeAllChildren", [](Holder& h, Node&) { h.removeAllChildren(); }, "ab", false},
        {"removeAllChildrenWithCleanup", [](Holder& h, Node&) { h.removeAllChildrenWithCleanup(false); },
         "ab", false},
        {"a tag changed first", [](Holder& h, Node& a) { a.setTag(9), h.removeChildByTag(9); }, "a", false},
        {"removeProtectedChild", [](Holder& h, Node& a) { h.removeProtectedChild(&a); }, "a", true},
        {"removeProtectedChildByTag", [](Holder& h, Node&) { h.removeProtectedChildByTag(7); }, "a", true},
        {"removeAllProtectedChildren", [](Holder& h, Node&) { h.removeAllProtectedChildren(); }, "ab", true},
        {"a child of another list", [](Holder& h, Node&) { h.removeAllProtectedChildren(); }, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RefPtr<Holder> holder = Holder::make();
        RefPtr<Node> a = named("a", 7);
        RefPtr<Node> b = named("b", 8);
        for (Node* child : {a.get(), b.get()})
            c.protectedChildren ? holder->addProtectedChild(child) : holder->addChild(child);
        c.remove(*holder, *a);
        EXPECT_EQ(holder->told, c.told);
    }
}

// A running parent's exit callbacks may take other children away, or add one, while it removes
// them all: each child leaving is told once, and one added meanwhile stays.
TEST(ChildDetachedTest, CallbacksDuringARemovalOfAllAreToldOnceAndAdditionsStay) {
    RefPtr<Holder> holder = Holder::make();
    RefPtr<Node> late = named("late");
    RefPtr<Node> b = named("b");
    // With the holder running, removing "a" triggers this action before "a" itself is reported. It
    // takes "b" away, which adds "b" to the string, and adds late; then "a" is reported, giving
    // "ba".
    RefPtr<OnExit> a = OnExit::make("a", [&] {
        b->removeFromParent();
        holder->addChild(late.get());
    });
    holder->addChild(a.get());
    holder->addChild(b.get());
    holder->onEnter();

    holder->removeAllChildren();
    EXPECT_EQ(holder->told, "ba");
    ASSERT_EQ(holder->getChildrenCount(), 1);
    EXPECT_EQ(holder->getChildren().at(0), late.get());
    EXPECT_EQ(late->getParent(), holder.get());
    holder->onExit();
}
