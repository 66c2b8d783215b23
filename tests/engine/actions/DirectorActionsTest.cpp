/*
 * Checks actions together with the director that runs them, on a view of fixed size with no
 * surface. The fixture puts up a scene, and the tests then call mainLoop with a chosen time step
 * and look at nodes and running actions. Helper nodes record what cannot be read from outside: the
 * position seen during an update, and the moment of destruction. The table of follow positions
 * steps its actions by hand instead of through the loop.
 */
#include <vector>

#include "2d/Scene.h"
#include "actions/ActionFloat.h"
#include "actions/Follow.h"
#include "actions/Sequence.h"
#include "engine/actions/ActionTestSupport.h"
#include "engine/director/DirectorTestSupport.h"

namespace {

// A GL view without a surface, 960 x 640.
class SizedView : public gx::GLView {
public:
    // The window's middle is (480, 320), from which the positions expected of Follow are worked
    // out.
    SizedView() { setFrameSize(960, 640); }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// Notes where the watched node is at each of its own updates.
class Watcher : public gx::Node {
public:
    // _watched is a plain pointer, so the watched node has to live as long as this one is updated.
    explicit Watcher(gx::Node* watched) : _watched(watched) {}
    void update(float) override { xs.push_back(_watched->getPosition().x); }
    std::vector<float> xs;

private:
    gx::Node* _watched;
};

class GoneNode : public gx::Node {
public:
    // The flag is written in the destructor and so has to outlive the node.
    explicit GoneNode(bool* gone) : _gone(gone) {}
    ~GoneNode() override { *_gone = true; }

private:
    bool* _gone;
};

class DirectorActions : public DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        auto* view = new SizedView();
        director->setOpenGLView(view);
        view->release();
        scene = gx::Scene::create();
        director->runWithScene(scene);
    }
    gx::Scene* scene = nullptr;
};

} // namespace

TEST_F(DirectorActions, TheLoopStepsActionsBeforeEveryOtherUpdate) {
    gx::Node* node = gx::Node::create();
    scene->addChild(node);
    auto* watcher = new Watcher(node);
    scene->addChild(watcher);
    watcher->release();
    // A negative priority puts this ahead of updates with priority 0, yet the action's step still
    // has to come first.
    watcher->scheduleUpdateWithPriority(-5);
    node->runAction(gx::Sequence::create(
        {MoveProbe::create(0.1f, gx::Vec2(10, 0)), gx::Place::create(gx::Vec2(0, 50)), gx::Hide::create()}));

    struct Frame {
        float x, y;
        bool visible;
        ssize_t running;
    };
    const Frame frames[] = {
        {0, 0, true, 1},   // the scene enters after this frame's update
        {0, 0, true, 1},   // the first step shows the start
        {5, 0, true, 1},   // half way
        {0, 50, false, 0}, // the move ends, the place and the hide follow in the same frame
        {0, 50, false, 0},
    };
    for (const Frame& f : frames) {
        director->mainLoop(0.05f);
        SCOPED_TRACE(director->getTotalFrames());
        EXPECT_TRUE(isAt(node, f.x, f.y));
        EXPECT_EQ(node->isVisible(), f.visible);
        EXPECT_EQ(node->getNumberOfRunningActions(), f.running);
    }
    // Four entries for five frames, as the watcher is not updated in the frame before the scene
    // enters. The 0 in third place comes from the Place action.
    EXPECT_EQ(watcher->xs, (std::vector<float>{0, 5, 0, 0})) << "each update sees that frame's step";
}

TEST_F(DirectorActions, ARestartedDirectorStillStepsActions) {
    director->mainLoop(0.02f);
    director->restart();
    director->mainLoop(0.02f);

    std::vector<float> values;
    gx::Scene* next = gx::Scene::create();
    gx::Node* node = gx::Node::create();
    next->addChild(node);
    node->runAction(gx::ActionFloat::create(1, 0, 1, [&](float v) { values.push_back(v); }));
    director->runWithScene(next);
    for (int i = 0; i < 4; ++i)
        director->mainLoop(0.5f);
    // Four loops give three values: the first lets the scene enter, the next three step the action
    // to 0, 0.5 and 1.
    EXPECT_EQ(values, (std::vector<float>{0, 0.5f, 1}));
}

// Nodes keep the manager they were made with: after the Director is given another, the first
// one's entries and nodes hold each other, with no frame to free them, until the Director's end
// empties every manager it made or was given.
TEST_F(DirectorActions, TheDirectorsEndEmptiesEveryManagerItMadeOrWasGiven) {
    struct Case {
        const char* name;
        int givenBefore; // managers given before the node is made
        int givenAfter;  // and after it runs its action
    };
    for (const Case& c : {Case{"its own", 0, 0}, Case{"its own, replaced", 0, 1},
                          Case{"one given, replaced", 1, 1}, Case{"two given, replaced", 2, 2}}) {
        SCOPED_TRACE(c.name);
        // From the second pass on, the previous director has been destroyed and a new instance is
        // needed.
        director = gx::Director::getInstance();
        auto give = [this](int count) {
            for (int i = 0; i < count; ++i) {
                auto* given = new gx::ActionManager();
                director->setActionManager(given);
                given->release();
            }
        };
        // Has to come before the node is made, as the node takes the manager that is current then.
        give(c.givenBefore);
        bool gone = false;
        auto* node = new GoneNode(&gone);
        node->runAction(MoveProbe::create(100, gx::Vec2(1, 0)));
        // The action's entry in the manager is now all that keeps the node alive.
        node->release();
        give(c.givenAfter);
        EXPECT_FALSE(gone);
        destroyDirector();
        EXPECT_TRUE(gone);
    }
}

TEST_F(DirectorActions, FollowKeepsTheFollowedNodeCentredWithinTheWorld) {
    struct FollowCase {
        const char* name;
        gx::Rect world;
        float offsetX, offsetY;
        gx::Vec2 followed;
        gx::Vec2 expected; // where the target goes; (7, 7) is where it stood
    };
    // The free position is the window's middle less the followed position, plus the offset: 480 -
    // 100 + 10 = 390. Where the world is longer than the window, it is held between window less
    // world and 0: 480 - 2900 = -2420 becomes 960 - 3000 = -2040. Where only one side is shorter,
    // the world is centred on that axis: (960 - 500) / 2 = 230.
    const FollowCase cases[] = {
        {"no world: the followed node at the middle", gx::Rect(), 0, 0, {100, 50}, {380, 270}},
        {"no world, with offsets", gx::Rect(), 10, -20, {100, 50}, {390, 250}},
        {"world narrower than the window: x stays in the middle",
         gx::Rect(0, 0, 500, 2000),
         0,
         0,
         {100, 1000},
         {230, -680}},
        {"narrow world, clamped at its top edge", gx::Rect(0, 0, 500, 2000), 0, 0, {100, 50}, {230, 0}},
        {"wide world clamped at its right edge", gx::Rect(0, 0, 3000, 640), 0, 0, {2900, 320}, {-2040, 0}},
        {"world smaller than the window both ways: never moved",
         gx::Rect(0, 0, 200, 100),
         0,
         0,
         {100, 50},
         {7, 7}},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        gx::Node* followed = gx::Node::create();
        followed->setPosition(c.followed);
        gx::Node* target = gx::Node::create();
        target->setPosition(7, 7);
        gx::Follow* follow = gx::Follow::createWithOffset(followed, c.offsetX, c.offsetY, c.world);
        ASSERT_NE(follow, nullptr);
        EXPECT_EQ(follow->isBoundarySet(), !c.world.equals(gx::Rect()));
        follow->startWithTarget(target);
        follow->step(0.1f);
        EXPECT_TRUE(isAt(target, c.expected.x, c.expected.y));
    }
    EXPECT_EQ(gx::Follow::create(nullptr), nullptr);
}

TEST_F(DirectorActions, FollowEndsWhenTheFollowedNodeLeavesTheScene) {
    gx::Node* layer = gx::Node::create();
    gx::Node* hero = gx::Node::create();
    scene->addChild(layer);
    layer->addChild(hero);
    hero->setPosition(80, 20);
    layer->runAction(gx::Follow::create(hero));
    director->mainLoop(0.02f);
    director->mainLoop(0.02f);
    // hero's position is relative to the layer, so moving the layer leaves it at (80, 20), and the
    // result is 480 - 80 and 320 - 20.
    EXPECT_TRUE(isAt(layer, 400, 300));
    EXPECT_EQ(layer->getNumberOfRunningActions(), 1);

    // Takes hero out of the running scene without cleaning it up; the follow action has to notice
    // and end in the next loop.
    hero->removeFromParentAndCleanup(false);
    director->mainLoop(0.02f);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0);
}
