// The Director's services given anew from native code: its action manager is stepped wherever
// it and the scheduler go, and the one it had leaves the schedule before it may be freed.
#include "2d/Node.h"
#include "2d/Scene.h"
#include "actions/ActionManager.h"
#include "actions/ActionMove.h"
#include "base/RefPtr.h"
#include "engine/director/DirectorTestSupport.h"
#include "scheduler/Scheduler.h"

namespace {

class DirectorServiceSetters : public DirectorFixture {
protected:
    // A node of a new running scene moving 10 points along x in 0.1 s, and its x after
    // four frames of 0.05 s.
    float movedAfterFrames() {
        gx::Scene* scene = gx::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(0.05f);
        gx::Node* node = gx::Node::create();
        scene->addChild(node);
        node->runAction(gx::MoveBy::create(0.1f, gx::Vec2(10.0f, 0.0f)));
        for (int i = 0; i < 4; ++i)
            director->mainLoop(0.05f);
        return node->getPositionX();
    }
};

} // namespace

// No node holds the first action manager: the Director let it go while it was still scheduled.
TEST_F(DirectorServiceSetters, ANewActionManagerIsSteppedAndTheOldOneLeavesTheSchedule) {
    auto fresh = gx::RefPtr<gx::ActionManager>::adopt(new gx::ActionManager());
    director->setActionManager(fresh.get());
    fresh.reset();
    EXPECT_FLOAT_EQ(movedAfterFrames(), 10.0f);
}

TEST_F(DirectorServiceSetters, ANewSchedulerStepsTheDirectorsActionManager) {
    auto fresh = gx::RefPtr<gx::Scheduler>::adopt(new gx::Scheduler());
    director->setScheduler(fresh.get());
    fresh.reset();
    EXPECT_FLOAT_EQ(movedAfterFrames(), 10.0f);
}
