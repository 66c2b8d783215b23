/*
 * Exercises a node that keeps a second, protected list of children beside its ordinary one. The
 * draw-order tests build small trees of nodes that append their names to one shared string during
 * a visit, then compare that string. Others check tag lookup, removal, enter and exit, inherited
 * colour and opacity, and refused arguments. The removal test plants a one-shot callback in the
 * first protected child and triggers each pass over the list, so that siblings vanish while the
 * pass is under way.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "2d/ProtectedNode.h"
#include "2d/Scene.h"
#include "engine/2d/SpriteTestSupport.h"

using gx::Node;
using gx::ProtectedNode;

namespace {

// Shared by the markers and emptied at the start of visitOrder. Each name is followed by a space,
// so expected strings end in one too.
std::string s_drawn;

// Writes its name into the draw record.
class Marker : public ProtectedNode {
public:
    static Marker* create(const std::string& name) {
        auto* marker = new Marker();
        marker->setName(name);
        // The release pool holds the marker until a parent retains it, so tests don't release what
        // create returns.
        marker->autorelease();
        return marker;
    }
    void draw(gx::Renderer*, const gx::Mat4&, std::uint32_t) override { s_drawn += getName() + " "; }
};

} // namespace

class ProtectedNodeTest : public SpriteGLTest {
protected:
    // The order is recorded while visit() runs, because visiting a marker calls its draw();
    // nothing has to be rendered. Cleaning the renderer afterwards keeps one visit from leaving
    // work for the next.
    std::string visitOrder(Node* node) {
        s_drawn.clear();
        node->visit(director->getRenderer(), gx::Mat4(), 0);
        director->getRenderer()->clean();
        return s_drawn;
    }
};

TEST_F(ProtectedNodeTest, ProtectedChildrenInterleaveWithOrdinaryOnesByZ) {
    struct Child {
        const char* name;
        int z;
        bool isProtected;
    };
    // Below zero the ordinary children come first, whatever their z: o-1 is drawn before p-2
    // although -2 is lower. The node itself follows the negative children of both kinds.
    struct Case {
        std::vector<Child> children;
        const char* order;
    } cases[] = {
        {{{"o-1", -1, false}, {"p0", 0, true}, {"o5", 5, false}}, "o-1 self p0 o5 "},
        {{{"p-2", -2, true}, {"o-1", -1, false}}, "o-1 p-2 self "},
        // Among z >= 0 every protected child comes before every ordinary one.
        {{{"o0", 0, false}, {"p9", 9, true}, {"p1", 1, true}}, "self p1 p9 o0 "},
    };
    for (const Case& c : cases) {
        Marker* self = Marker::create("self");
        for (const Child& child : c.children) {
            if (child.isProtected)
                self->addProtectedChild(Marker::create(child.name), child.z);
            else
                self->addChild(Marker::create(child.name), child.z);
        }
        EXPECT_EQ(visitOrder(self), c.order);
    }
}

TEST_F(ProtectedNodeTest, EqualZKeepsArrivalAndReorderingMovesBehindEquals) {
    Marker* self = Marker::create("self");
    Marker* a = Marker::create("a");
    Marker* b = Marker::create("b");
    self->addProtectedChild(a, 1);
    self->addProtectedChild(b, 1);
    EXPECT_EQ(visitOrder(self), "self a b ");
    // The z stays 1, yet the call counts as a new arrival: a goes behind b.
    self->reorderProtectedChild(a, 1);
    EXPECT_EQ(visitOrder(self), "self b a ");
}

TEST_F(ProtectedNodeTest, OrdinaryChildOperationsDoNotSeeProtectedChildren) {
    ProtectedNode* node = ProtectedNode::create();
    Node* part = Node::create();
    node->addProtectedChild(part, 0, 7);
    node->addChild(Node::create(), 0, 8);
    EXPECT_EQ(part->getParent(), node);
    EXPECT_EQ(node->getChildByTag(7), nullptr);
    EXPECT_EQ(node->getProtectedChildByTag(7), part);
    // Empties the ordinary list alone; the protected child must still be found by its tag.
    node->removeAllChildren();
    EXPECT_EQ(node->getChildrenCount(), 0);
    EXPECT_EQ(node->getProtectedChildByTag(7), part);

    node->removeProtectedChildByTag(7);
    EXPECT_EQ(node->getProtectedChildByTag(7), nullptr);
    EXPECT_EQ(part->getParent(), nullptr);
}

TEST_F(ProtectedNodeTest, ProtectedChildrenEnterAndExitWithTheNode) {
    gx::Scene* scene = gx::Scene::create();
    ProtectedNode* node = ProtectedNode::create();
    Node* early = Node::create();
    node->addProtectedChild(early);
    scene->addChild(node);
    director->runWithScene(scene);
    // Frames run through drawScene rather than mainLoop, which would empty the release pool; the
    // nodes can therefore still be read after their removal below.
    director->drawScene();
    EXPECT_TRUE(early->isRunning());

    Node* late = Node::create();
    // The parent is already running, so the child enters during the add, without another frame.
    node->addProtectedChild(late);
    EXPECT_TRUE(late->isRunning());
    node->removeProtectedChild(late, true);
    EXPECT_FALSE(late->isRunning());

    node->removeFromParent();
    EXPECT_FALSE(early->isRunning());
}

TEST_F(ProtectedNodeTest, ColourOpacityAndCameraMaskReachProtectedChildren) {
    ProtectedNode* node = ProtectedNode::create();
    Node* part = Node::create();
    Node* child = Node::create();
    node->addProtectedChild(part);
    node->addChild(child);
    part->setOpacity(200);
    child->setOpacity(200);

    // Cascading off: only the protected child follows.
    node->updateDisplayedOpacity(128);
    EXPECT_EQ(part->getDisplayedOpacity(), 100); // 200 * 128 / 255
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    // Blue scales like opacity: 255 * 128 / 255 = 128 for the protected child, while the ordinary
    // one keeps 255.
    node->updateDisplayedColor(gx::Color3B(255, 0, 128));
    EXPECT_EQ(part->getDisplayedColor().b, 128);
    EXPECT_EQ(child->getDisplayedColor().b, 255);

    // With false the mask stops at the node and the protected child keeps its default of 1; true
    // passes it down.
    node->setCameraMask(4, false);
    EXPECT_EQ(part->getCameraMask(), 1);
    node->setCameraMask(4, true);
    EXPECT_EQ(part->getCameraMask(), 4);

    node->setGlobalZOrder(3.0f);
    EXPECT_EQ(part->getGlobalZOrder(), 3.0f);
}

namespace {

// Runs a hook from one of its life-cycle passes.
class HookNode : public Node {
public:
    enum class On { Enter, Exit, Cleanup };
    static HookNode* create(On on, std::function<void()> hook) {
        auto* node = new HookNode();
        node->_on = on;
        node->_hook = std::move(hook);
        node->autorelease();
        return node;
    }
    // The base pass runs first in all three overrides, so the hook sees a node that has already
    // entered, exited or been cleaned up.
    void onEnter() override {
        Node::onEnter();
        fire(On::Enter);
    }
    void onExit() override {
        Node::onExit();
        fire(On::Exit);
    }
    void cleanup() override {
        Node::cleanup();
        fire(On::Cleanup);
    }

private:
    // The hook is moved out of the member before it is called, so it fires at most once, and the
    // running callable is a temporary that doesn't depend on this node staying alive.
    void fire(On on) {
        if (on == _on && _hook)
            std::exchange(_hook, nullptr)();
    }
    On _on = On::Enter;
    std::function<void()> _hook;
};

} // namespace

// A callback in any pass over the protected children removes the siblings after it: the
// pass must not walk the live list (it would reach the freed siblings).
TEST_F(ProtectedNodeTest, CallbacksThatRemoveProtectedSiblingsDuringAPassAreSafe) {
    enum class Pass { Enter, Exit, Cleanup, RemoveAll };
    for (Pass pass : {Pass::Enter, Pass::Exit, Pass::Cleanup, Pass::RemoveAll}) {
        SCOPED_TRACE(static_cast<int>(pass));
        gx::Scene* scene = gx::Scene::create();
        director->runWithScene(scene);
        director->drawScene();
        ProtectedNode* node = ProtectedNode::create();
        node->retain();
        // RemoveAll shares the Exit hook with the Exit pass, since removing children from a
        // running node makes them exit.
        const HookNode::On on = pass == Pass::Enter     ? HookNode::On::Enter
                                : pass == Pass::Cleanup ? HookNode::On::Cleanup
                                                        : HookNode::On::Exit;
        Node* second = Node::create();
        // Held by the protected list alone, so its removal frees it.
        Node* third = new Node();
        // Added first at the same z as its siblings, so both still lie ahead when the hook fires.
        // The captures by reference hold because the hook runs within this iteration.
        node->addProtectedChild(HookNode::create(on, [&] {
            node->removeProtectedChild(second);
            node->removeProtectedChild(third);
        }));
        node->addProtectedChild(second);
        node->addProtectedChild(third);
        third->release();
        switch (pass) {
        case Pass::Enter:
            scene->addChild(node);
            break;
        case Pass::Exit:
            scene->addChild(node);
            // Passing false leaves cleanup out, so the exit pass is tested alone.
            node->removeFromParentAndCleanup(false);
            break;
        case Pass::Cleanup:
            // The node never joined the scene here, so cleanup runs without an enter or exit
            // before it.
            node->cleanup();
            break;
        case Pass::RemoveAll:
            scene->addChild(node);
            node->removeAllProtectedChildren();
            EXPECT_TRUE(node->getProtectedChildren().empty());
            break;
        }
        // The one child left is the hook node itself. Only second is inspected afterwards: the
        // pool still holds it, while third has been freed.
        EXPECT_EQ(node->getProtectedChildren().size(), pass == Pass::RemoveAll ? 0 : 1);
        EXPECT_EQ(second->getParent(), nullptr);
        EXPECT_FALSE(second->isRunning());
        node->removeFromParent();
        node->release();
    }
}

TEST_F(ProtectedNodeTest, NullAndParentedChildrenAreRefused) {
    ProtectedNode* node = ProtectedNode::create();
    node->addProtectedChild(nullptr);
    node->addProtectedChild(nullptr, 3);
    EXPECT_TRUE(node->getProtectedChildren().empty());

    Node* owned = Node::create();
    // The pool alone keeps this parent alive, which is enough for the comparison below.
    Node::create()->addChild(owned);
    Node* elsewhere = owned->getParent();
    node->addProtectedChild(owned, 0, 5);
    EXPECT_TRUE(node->getProtectedChildren().empty());
    EXPECT_EQ(owned->getParent(), elsewhere);
    // The refusal comes before the tag is applied, so a rejected child is left unchanged.
    EXPECT_NE(owned->getTag(), 5);
}
