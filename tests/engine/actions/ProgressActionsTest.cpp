#include "2d/ProgressTimer.h"
#include "2d/Sprite.h"
#include "actions/ActionManager.h"
#include "actions/ActionProgressTimer.h"
#include "engine/2d/SpriteTestSupport.h"

namespace {

class ProgressActions : public SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        if (HasFatalFailure())
            return;
        timer = gx::ProgressTimer::create(gx::Sprite::create("sheet.png"));
        ASSERT_NE(timer, nullptr);
    }
    // Runs the action on the timer through the Director's manager: the first step shows
    // the start, each later one advances by its delta time.
    std::vector<float> run(gx::FiniteTimeAction* action, std::initializer_list<float> dts) {
        gx::ActionManager* manager = director->getActionManager();
        manager->addAction(action, timer, false);
        std::vector<float> shown;
        for (float dt : dts) {
            manager->update(dt);
            shown.push_back(timer->getPercentage());
        }
        return shown;
    }

    gx::ProgressTimer* timer = nullptr;
};

} // namespace

TEST_F(ProgressActions, ProgressToStartsFromWhatTheTimerShows) {
    timer->setPercentage(40);
    EXPECT_EQ(run(gx::ProgressTo::create(1.0f, 100), {0.0f, 0.5f, 0.5f}), (std::vector<float>{40, 70, 100}));
    EXPECT_TRUE(director->getActionManager()->getNumberOfRunningActionsInTarget(timer) == 0);
}

TEST_F(ProgressActions, ProgressFromToIgnoresTheStartAndItsReverseRunsBack) {
    timer->setPercentage(80);
    auto* action = gx::ProgressFromTo::create(1.0f, 0, 100);
    EXPECT_EQ(run(action, {0.0f, 0.25f}), (std::vector<float>{0, 25}));
    director->getActionManager()->removeAllActions();
    EXPECT_EQ(run(action->reverse(), {0.0f, 0.25f, 0.75f}), (std::vector<float>{100, 75, 0}));
}

// Targets clamp what the actions ask for; clones run the same way.
TEST_F(ProgressActions, ClonesAndReversesFollowTheirRules) {
    auto* to = gx::ProgressTo::create(2.0f, 150);
    EXPECT_EQ(to->reverse(), nullptr);
    gx::ProgressTo* copy = to->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    EXPECT_EQ(run(copy, {0.0f, 2.0f}), (std::vector<float>{0, 100}));

    auto* fromTo = gx::ProgressFromTo::create(3.0f, 10, 20);
    gx::ProgressFromTo* twin = fromTo->clone();
    EXPECT_FLOAT_EQ(twin->getDuration(), 3.0f);
    EXPECT_EQ(run(twin, {0.0f, 1.5f}), (std::vector<float>{10, 15}));
}

// A progress action on a node that is no progress timer changes nothing.
TEST_F(ProgressActions, OtherTargetsAreLeftAlone) {
    gx::Node* node = gx::Node::create();
    auto* action = gx::ProgressTo::create(1.0f, 50);
    director->getActionManager()->addAction(action, node, false);
    director->getActionManager()->update(0.0f);
    director->getActionManager()->update(1.0f);
    EXPECT_TRUE(action->isDone());
}
