#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "ui/Scale9Sprite.h"
#include "ui/Slider.h"
#include "ChoiceTestSupport.h"

using gx::ui::Slider;
using gx::ui::Widget;
using uitest::Phases;

namespace {

class SliderTest : public uitest::ChoiceWidgetTest {
protected:
    void SetUp() override {
        uitest::ChoiceWidgetTest::SetUp();
        if (HasFatalFailure())
            return;
        image("bar.png", 200, 20, 80, 80, 80);
        image("progress.png", 200, 20, 40, 200, 40);
        image("ball.png", 30, 30, 240, 200, 40);
    }

    // A 200 x 20 slider centred at (480, 320): its bar runs from x 380 to 580.
    Slider* slider() {
        Slider* made = Slider::create("bar.png", "ball.png");
        made->loadProgressBarTexture("progress.png");
        made->setPosition(gx::Vec2(480, 320));
        made->addEventListener([this](gx::Ref* sender, Slider::EventType type) {
            phases.push_back("slider " + std::to_string(static_cast<int>(type)) + " " +
                             std::to_string(static_cast<Slider*>(sender)->getPercent()));
        });
        made->addWidgetEventCallback(
            [this](gx::Ref*, int code) { phases.push_back("widget " + std::to_string(code)); });
        made->addTouchEventListener([this](gx::Ref*, Widget::TouchEventType type) {
            phases.push_back(std::string("touch ") + uitest::phaseName(type));
        });
        scene->addChild(made);
        frame();
        return made;
    }
};

} // namespace

TEST_F(SliderTest, ATouchOnTheBarSetsThePercentAndADragFollowsItPastTheEnds) {
    Slider* made = slider();
    began(430, 320);
    EXPECT_EQ(made->getPercent(), 25);
    EXPECT_EQ(take(), Phases({"touch began", "slider 1 25", "widget 0"}));
    EXPECT_TRUE(uitest::near(made->getSlidBallRenderer()->getPosition(), gx::Vec2(50, 10)));

    moved(900, 500);
    EXPECT_EQ(made->getPercent(), 100);
    // The widget's own move handling does not run: no moved phase.
    EXPECT_EQ(take(), Phases({"slider 0 100", "widget 0"}));
    moved(100, 320);
    EXPECT_EQ(made->getPercent(), 0);
    moved(529, 320);
    EXPECT_EQ(made->getPercent(), 74);
    take();

    ended(529, 320);
    // Lifting reports a change, then the ball going up.
    EXPECT_EQ(take(), Phases({"touch ended", "slider 0 74", "widget 0", "slider 2 74", "widget 0"}));

    began(480, 320);
    cancelled(480, 320);
    EXPECT_EQ(take(), Phases({"touch began", "slider 1 50", "widget 0", "touch cancelled", "slider 3 50",
                              "widget 0"}));
}

TEST_F(SliderTest, OnlyBallAndBarTakeATouch) {
    Slider* made = slider();
    made->setPercent(50);
    // The hit factor would widen a plain widget's area; the slider's is ball and bar.
    made->setHitFactor(gx::Vec2(2, 2));
    take();
    // The 30-point ball centred on the 20-point bar sticks out 5 points above it.
    tap(430, 333); // above the bar, beside the ball
    tap(480, 345); // above the ball
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(made->getPercent(), 50);
    tap(485, 333); // on the ball, above the bar
    EXPECT_EQ(made->getPercent(), 52);
    EXPECT_FALSE(take().empty());
}

TEST_F(SliderTest, PercentsAreClampedToTheMaximum) {
    Slider* made = slider();
    struct Case {
        int maximum, set, percent;
        float ballX;
    };
    const Case cases[] = {{100, 150, 100, 200}, {100, -5, 0, 0}, {100, 40, 40, 80}, {50, 40, 40, 160},
                          {50, 80, 50, 200},    {0, 30, 0, 0},   {-10, 30, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maximum << " " << c.set);
        made->setMaxPercent(c.maximum);
        made->setPercent(c.set);
        EXPECT_EQ(made->getPercent(), c.percent);
        EXPECT_NEAR(made->getSlidBallRenderer()->getPositionX(), c.ballX, 1e-3f);
    }
    // A lower maximum keeps the percent until the next set.
    made->setMaxPercent(100);
    made->setPercent(80);
    made->setMaxPercent(50);
    EXPECT_EQ(made->getPercent(), 80);
    made->setPercent(made->getPercent());
    EXPECT_EQ(made->getPercent(), 50);

    // Before its first fit the bar has no length: the ball rests at the start, and a
    // touch with a maximum of 0 finds percent 0.
    Slider* unfitted = Slider::create("bar.png", "ball.png");
    unfitted->setPercent(60);
    EXPECT_EQ(unfitted->getPercent(), 60);
    EXPECT_EQ(unfitted->getSlidBallRenderer()->getPositionX(), 0.0f);
    made->setMaxPercent(0);
    take();
    tap(430, 320);
    EXPECT_EQ(made->getPercent(), 0);

    // Without a progress image there is nothing to stretch: its scale stays 1.
    scene->addChild(unfitted);
    frame();
    EXPECT_EQ(unfitted->getProtectedChildren().at(1)->getScaleX(), 1.0f);
}

TEST_F(SliderTest, TheProgressIsCutWithoutScaleNineAndStretchedWithIt) {
    Slider* made = slider();
    made->setPercent(25);
    auto* progress = dynamic_cast<gx::ui::Scale9Sprite*>(made->getProtectedChildren().at(1));
    ASSERT_NE(progress, nullptr);
    EXPECT_FLOAT_EQ(progress->getTextureRect().size.width, 50.0f);
    EXPECT_FLOAT_EQ(progress->getContentSize().width, 50.0f);

    made->setScale9Enabled(true);
    made->setContentSize(gx::Size(300, 30));
    frame();
    // Stretched from the left edge to the ball: a quarter of 300 long, the slider's height.
    EXPECT_FLOAT_EQ(progress->getContentSize().width, 75.0f);
    EXPECT_FLOAT_EQ(progress->getContentSize().height, 30.0f);
    EXPECT_FLOAT_EQ(made->getSlidBallRenderer()->getPositionX(), 75.0f);
    EXPECT_FALSE(made->isIgnoreContentAdaptWithSize());

    // A clone draws the same: sliced, at the same percent, with the callbacks.
    auto* copy = dynamic_cast<Slider*>(made->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getPercent(), 25);
    copy->setPosition(gx::Vec2(480, 100));
    scene->addChild(copy);
    frame();
    auto* copyProgress = dynamic_cast<gx::ui::Scale9Sprite*>(copy->getProtectedChildren().at(1));
    ASSERT_NE(copyProgress, nullptr);
    EXPECT_FLOAT_EQ(copyProgress->getContentSize().width, 75.0f);
    take();
    began(480 - 150 + 30, 100);
    EXPECT_EQ(copy->getPercent(), 10);
    EXPECT_EQ(take(), Phases({"touch began", "slider 1 10", "widget 0"}));
    ended(480 - 150 + 30, 100);
}

TEST_F(SliderTest, ThePressedBallGrowsAndTheDisabledOneTurnsGrey) {
    Slider* made = slider();
    gx::Sprite* ball = made->getSlidBallNormalRenderer();
    began(480, 320);
    EXPECT_FLOAT_EQ(ball->getScaleX(), 1.1f);
    ended(480, 320);
    EXPECT_FLOAT_EQ(ball->getScaleX(), 1.0f);

    const gx::GLProgram* normalProgram = ball->getGLProgram();
    made->setEnabled(false);
    EXPECT_TRUE(ball->isVisible());
    EXPECT_NE(ball->getGLProgram(), normalProgram);
    made->setEnabled(true);
    EXPECT_EQ(ball->getGLProgram(), normalProgram);

    // With their own images those show instead.
    image("ball_down.png", 30, 30, 250, 250, 250);
    made->loadSlidBallTextures("ball.png", "ball_down.png", "ball_down.png");
    began(480, 320);
    EXPECT_FALSE(ball->isVisible());
    EXPECT_TRUE(made->getSlidBallPressedRenderer()->isVisible());
    ended(480, 320);
    made->setEnabled(false);
    EXPECT_TRUE(made->getSlidBallDisabledRenderer()->isVisible());
    EXPECT_FALSE(ball->isVisible());
}
