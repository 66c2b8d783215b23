#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/NodeSearch.h"
#include "2d/Scene.h"
#include "3d/Camera.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "scheduler/Scheduler.h"

using gx::Node;
using gx::RefPtr;

namespace {

RefPtr<Node> named(const std::string& name) {
    RefPtr<Node> node = RefPtr<Node>::adopt(new Node());
    node->setName(name);
    return node;
}

std::string childNames(const Node& node) {
    std::string names;
    for (Node* child : node.getChildren())
        names += child->getName();
    return names;
}

// The tree used by the search tests:
//   root
//   ├── a (b, c)
//   ├── b (a, d (b))
//   └── a2
class NodeSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = named("root");
        add(root.get(), "a", {"b", "c"});
        Node* b = add(root.get(), "b", {"a", "d"});
        add(b->getChildByName("d"), "b", {});
        add(root.get(), "a2", {});
    }

    Node* add(Node* parent, const std::string& name, const std::vector<std::string>& children) {
        RefPtr<Node> node = named(name);
        for (const std::string& childName : children)
            node->addChild(named(childName).get());
        parent->addChild(node.get());
        return node.get();
    }

    // Each reported node as "parent/name", in report order.
    std::vector<std::string> search(const std::string& pattern, int stopAfter = 0) {
        std::vector<std::string> found;
        root->enumerateChildren(pattern, [&](Node* node) {
            found.push_back(node->getParent()->getName() + "/" + node->getName());
            return stopAfter != 0 && static_cast<int>(found.size()) >= stopAfter;
        });
        return found;
    }

    RefPtr<Node> root;
};

} // namespace

TEST(NodeTreeTest, ChildrenSortByLocalZOrderThenArrival) {
    // Each row: the z orders the children a, b, c are added with, what is done next, the order.
    struct Case {
        const char* what;
        int za, zb, zc;
        void (*then)(Node& parent);
        const char* order;
    };
    const Case cases[] = {
        {"equal z keeps arrival order", 0, 0, 0, [](Node&) {}, "abc"},
        {"negative z goes first", 0, 0, -1, [](Node&) {}, "cab"},
        {"higher z goes last", 5, 0, 0, [](Node&) {}, "bca"},
        {"reorder to the same z comes last", 0, 0, 0,
         [](Node& p) { p.reorderChild(p.getChildByName("a"), 0); }, "bca"},
        {"setLocalZOrder reorders through the parent", 0, 0, 0,
         [](Node& p) { p.getChildByName("c")->setLocalZOrder(-3); }, "cab"},
        {"signed z beats a later arrival", 1, -1, 0,
         [](Node& p) { p.reorderChild(p.getChildByName("b"), -2); }, "bca"},
    };
    for (const Case& c : cases) {
        RefPtr<Node> parent = named("p");
        parent->addChild(named("a").get(), c.za);
        parent->addChild(named("b").get(), c.zb);
        parent->addChild(named("c").get(), c.zc);
        c.then(*parent);
        parent->sortAllChildren();
        EXPECT_EQ(childNames(*parent), c.order) << c.what;
    }
}

TEST(NodeTreeTest, SettingTheSameLocalZOrderLeavesTheParentUnsorted) {
    RefPtr<Node> parent = named("p");
    parent->addChild(named("a").get(), 1);
    parent->addChild(named("b").get(), 0);
    parent->sortAllChildren();
    ASSERT_EQ(childNames(*parent), "ba");
    const std::uint32_t arrival = parent->getChildByName("a")->getOrderOfArrival();
    parent->getChildByName("a")->setLocalZOrder(1);
    EXPECT_EQ(parent->getChildByName("a")->getOrderOfArrival(), arrival);
}

TEST(NodeTreeTest, TagsNamesAndRemoval) {
    RefPtr<Node> parent = named("p");
    RefPtr<Node> tagged = named("");
    parent->addChild(tagged.get(), 0, 7);
    parent->addChild(named("x").get(), 0, "kid");
    EXPECT_EQ(parent->getChildByTag(7), tagged.get());
    EXPECT_EQ(parent->getChildByName("kid")->getName(), "kid");
    EXPECT_EQ(parent->getChildByTag(8), nullptr);

    parent->removeChildByTag(7);
    EXPECT_EQ(tagged->getParent(), nullptr);
    parent->removeChildByName("kid");
    parent->removeChildByName("missing");
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

TEST(NodeTreeTest, AddingRefusesACycleAndASecondParent) {
    RefPtr<Node> a = named("a");
    RefPtr<Node> b = named("b");
    RefPtr<Node> other = named("other");
    a->addChild(b.get());
    b->addChild(a.get());
    EXPECT_EQ(a->getParent(), nullptr);
    other->addChild(b.get());
    EXPECT_EQ(b->getParent(), a.get());
    EXPECT_EQ(other->getChildrenCount(), 0);
}

namespace {

// Keeps a node beside its children, as a class keeps a part: from its construction, or as a
// child that may leave the tree while still kept.
class Keeper : public Node {
public:
    Keeper(Node* kept, bool asChild) : _kept(kept) {
        if (asChild)
            addChild(kept);
    }

protected:
    void listHolds(std::vector<const gx::Ref*>& holds) const override {
        Node::listHolds(holds);
        holds.push_back(_kept.get());
    }

private:
    RefPtr<Node> _kept;
};

} // namespace

// The check of an add walks only the subtree's nodes that hold beyond their tree, so a node
// deep in the child's subtree that came to hold the parent's ancestor is found however it came
// to hold it: a setter asked while in the tree, a part made before it joined, a part that left
// its tree and is still kept.
TEST(NodeTreeTest, AnAddFindsALoopThroughANodeDeepInTheChildsSubtree) {
    const struct {
        const char* name;
        // Makes `deep` (under the child's subtree) hold `top` (above the parent).
        void (*close)(Node* deep, Node* top);
    } cases[] = {
        {"user object set in the tree", [](Node* deep, Node* top) { deep->setUserObject(top); }},
        {"part kept from before it joined",
         [](Node* deep, Node* top) {
             const RefPtr<Node> keeper = RefPtr<Node>::adopt(new Keeper(top, false));
             deep->addChild(keeper.get());
         }},
        {"part that left the tree still kept",
         [](Node* deep, Node* top) {
             const RefPtr<Node> part = named("part");
             const RefPtr<Node> keeper = RefPtr<Node>::adopt(new Keeper(part.get(), true));
             deep->addChild(keeper.get());
             part->removeFromParent();
             part->addChild(top);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> top = named("top");
        RefPtr<Node> parent = named("parent");
        top->addChild(parent.get());
        RefPtr<Node> child = named("child");
        Node* deep = child.get();
        for (int depth = 0; depth < 3; ++depth) {
            const RefPtr<Node> next = named("deep");
            deep->addChild(next.get());
            deep->addChild(named("sibling").get());
            deep = next.get();
        }
        c.close(deep, top.get());
        parent->addChild(child.get());
        EXPECT_EQ(child->getParent(), nullptr);
        // Taken out of that loop, the same subtree is added as before.
        deep->removeAllChildren();
        deep->setUserObject(nullptr);
        if (top->getParent() != nullptr)
            top->removeFromParent();
        parent->addChild(child.get());
        EXPECT_EQ(child->getParent(), parent.get());
        parent->removeAllChildren();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
}

TEST(NodeTreeTest, ACameraMaskIsTakenOverBySubtreeOnAdd) {
    RefPtr<Node> parent = named("p");
    parent->setCameraMask(4);
    RefPtr<Node> child = named("c");
    RefPtr<Node> grandchild = named("g");
    child->addChild(grandchild.get());
    child->setCameraMask(2);
    parent->addChild(child.get());
    EXPECT_EQ(child->getCameraMask(), 4);
    EXPECT_EQ(grandchild->getCameraMask(), 4);
}

TEST(NodeTreeTest, EnteringTheRunningTreeCountsEveryNodeAndAddingToARunningParentEntersAtOnce) {
    RefPtr<Node> root = named("root");
    RefPtr<Node> child = named("c");
    child->addChild(named("g").get());
    root->addChild(child.get());
    const int before = Node::getAttachedNodeCount();
    root->onEnter();
    EXPECT_EQ(Node::getAttachedNodeCount(), before + 3);

    root->onEnterTransitionDidFinish();
    std::vector<std::string> seen;
    RefPtr<Node> late = named("late");
    late->setOnEnterCallback([&] { seen.push_back("enter"); });
    late->setonEnterTransitionDidFinishCallback([&] { seen.push_back("finished"); });
    root->addChild(late.get());
    EXPECT_TRUE(late->isRunning());
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "finished"}));

    root->onExit();
    EXPECT_EQ(Node::getAttachedNodeCount(), before);
}

TEST(NodeTreeTest, DescriptionsAndSceneLookup) {
    RefPtr<Node> node = named("n");
    node->setTag(5);
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 5");
    EXPECT_EQ(node->getScene(), nullptr);

    RefPtr<gx::Scene> scene = RefPtr<gx::Scene>::adopt(new gx::Scene());
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
    EXPECT_EQ(scene->getScene(), nullptr);
    scene->addChild(node.get());
    RefPtr<Node> deeper = named("d");
    node->addChild(deeper.get());
    EXPECT_EQ(deeper->getScene(), scene.get());
}

TEST(NodeTreeTest, ANewSceneHoldsOnlyItsDefaultCameraAndKeepsItThroughRemoveAll) {
    RefPtr<gx::Scene> scene = RefPtr<gx::Scene>::adopt(new gx::Scene());
    ASSERT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), static_cast<Node*>(scene->getDefaultCamera()));
    scene->addChild(named("x").get());
    scene->removeAllChildren();
    ASSERT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), static_cast<Node*>(scene->getDefaultCamera()));
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(NodeSearchTest, EnumerateChildrenPaths) {
    // Each row: the pattern, how many hits to stop after (0: never), the reports in order.
    struct Case {
        const char* pattern;
        int stopAfter;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"a", 0, {"root/a"}},                 // the whole name must match
        {"a.*", 0, {"root/a", "root/a2"}},    // a level is a regular expression
        {"b/a", 0, {"b/a"}},                  // one level below the other
        {"//b", 0, {"root/b", "a/b", "d/b"}}, // every descendant, depth first
        {"//b", 2, {"root/b", "a/b"}},        // stops when the callback answers true
        {"//", 0, {}},                        // too short to be recursive
        {"[[:alnum:]]+/c", 0, {"a/c"}},       // any child, then its "c"
        {"d/..", 0, {"b/d"}},                 // "/.." puts any one level in front
        {"missing", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(c.pattern, c.stopAfter), c.found) << c.pattern;
}

TEST_F(NodeSearchTest, AnInvalidPatternAnswersFalseWithoutThrowing) {
    bool called = false;
    EXPECT_FALSE(root->enumerateChildren("a[", [&](Node*) {
        called = true;
        return true;
    }));
    EXPECT_FALSE(called);
}

TEST_F(NodeSearchTest, FindChildPrefersADirectChildThenTheFirstSubtree) {
    EXPECT_EQ(gx::utils::findChild(root.get(), "b"), root->getChildByName("b"));
    Node* c = gx::utils::findChild(root.get(), "c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getParent()->getName(), "a");
    EXPECT_EQ(gx::utils::findChild(root.get(), "root"), nullptr);
    EXPECT_EQ(gx::utils::findChild(root.get(), ""), nullptr);
    EXPECT_EQ(gx::utils::findChild(nullptr, "a"), nullptr);

    EXPECT_EQ(gx::utils::findChildren(*root, "//b").size(), 3u);
    EXPECT_TRUE(gx::utils::findChildren(*root, "nothing").empty());
}

namespace {

// Counts the calls of its selector and adds up the time they were given.
class Ticker : public Node {
public:
    void tick(float dt) {
        ++ticks;
        elapsed += dt;
    }
    int ticks = 0;
    float elapsed = 0.0f;
};

} // namespace

TEST(NodeTreeTest, SelectorTimersRunWhileTheNodeRunsUntilUnscheduled) {
    auto scheduler = RefPtr<gx::Scheduler>::adopt(new gx::Scheduler());
    auto ticker = RefPtr<Ticker>::adopt(new Ticker());
    ticker->setScheduler(scheduler.get());
    const gx::SEL_SCHEDULE tick = GX_SCHEDULE_SELECTOR(Ticker::tick);

    ticker->schedule(tick); // every frame, paused while not running
    scheduler->update(0.1f);
    EXPECT_EQ(ticker->ticks, 0);
    ticker->onEnter();
    scheduler->update(0.1f); // the first update only starts a timer
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(ticker->ticks, 2);

    ticker->schedule(tick, 0.5f); // the same selector takes the new interval and starts over
    scheduler->update(0.2f);
    scheduler->update(0.4f);
    EXPECT_EQ(ticker->ticks, 2);
    scheduler->update(0.2f);
    EXPECT_EQ(ticker->ticks, 3);

    ticker->unschedule(tick);
    scheduler->update(1.0f);
    EXPECT_EQ(ticker->ticks, 3);
    ticker->schedule(nullptr);
    ticker->unschedule(nullptr); // both do nothing
    ticker->onExit();
}
