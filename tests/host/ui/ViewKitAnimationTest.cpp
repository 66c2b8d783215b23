/*
 * Checks view and layer animation against a clock that the tests move by hand. A test starts an
 * animation, steps the driver forward and then asks for the presentation value at a given time,
 * while the model value already holds the end state. Completion blocks append to a shared event
 * list stamped with the clock, so one comparison proves both order and time. The last test needs
 * no clock and calls the curve functions directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/app/MainQueue.h"
#include "host/ui/AnimationCurve.h"
#include "host/ui/ReplicatorLayer.h"
#include "host/ui/View.h"
#include "support/ViewKitDriver.h"

namespace {

using namespace host;

struct AnimationTimeline : ::testing::Test {
    testsupport::ViewKitDriver driver;
    std::vector<std::string> events;
    double now() { return driver.queue().now(); }
    // Rounds the clock to whole milliseconds before printing, so sums of steps such as 0.2 + 0.15
    // leave no floating-point tail in the expected strings.
    void note(const std::string& what) {
        char at[32];
        std::snprintf(at, sizeof at, "@%g", std::round(now() * 1000.0) / 1000.0);
        events.push_back(what + at);
    }
};

TEST_F(AnimationTimeline, SpringEndsExactlyAtIdentityAndCompletesOnceThen) {
    auto view = std::make_shared<View>(Rect(0, 0, 100, 100));
    view->setTransform(AffineTransform::scale(0.01, 0.01));
    int completions = 0;
    // Runs for 0.5 s with no delay, damping 0.6 and starting velocity 0.8.
    View::animateSpring(
        0.5, 0.0, 0.6, 0.8, 0, [&] { view->setTransform(AffineTransform()); },
        [&](bool finished) {
            ++completions;
            EXPECT_TRUE(finished);
            note("spring");
        });
    // The model answers the end value at once; what is drawn moves.
    EXPECT_TRUE(view->transform().isIdentity());
    EXPECT_NEAR(view->presentationTransform(now()).a, 0.01, 1e-9);
    driver.advance(0.25);
    double middle = view->presentationTransform(now()).a;
    EXPECT_GT(middle, 0.5);
    EXPECT_EQ(completions, 0);
    // It overshoots on the way (damping below 1) and is exactly the identity at 0.5 s.
    bool overshot = false;
    // The time is passed in, so the whole curve can be sampled while the clock stands at 0.25.
    for (double t = 0.0; t < 0.5; t += 0.01)
        overshot = overshot || view->presentationTransform(t).a > 1.0;
    EXPECT_TRUE(overshot);
    driver.advance(0.25);
    EXPECT_EQ(events, (std::vector<std::string>{"spring@0.5"}));
    EXPECT_TRUE(view->presentationTransform(now()).isIdentity());
    // Running far past the end shows that the completion does not fire again.
    driver.advance(5.0);
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimationTimeline, DelayedFadeAndOverlappingCompletionsRunInTheOrderTheyEnd) {
    auto a = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto b = std::make_shared<View>(Rect(0, 0, 10, 10));
    // Starts after 0.2 s and lasts 0.3 s, so it ends at 0.5, after the move that was started later
    // but ends at 0.4.
    View::animate(
        0.3, 0.2, kAnimationCurveLinear, [&] { a->setAlpha(0.0); }, [&](bool) { note("fade"); });
    View::animate(
        0.4,
        [&] {
            b->setCenter({100, 0});
        },
        [&](bool) { note("move"); });
    // Changes no property, yet its completion still waits out the 0.1 s duration.
    View::animate(
        0.1, 0.0, 0, [] {}, [&](bool) { note("empty"); });
    EXPECT_EQ(a->alpha(), 0.0);
    driver.advance(0.2);
    EXPECT_DOUBLE_EQ(a->presentationAlpha(now()), 1.0); // the delay has only just run out
    driver.advance(0.15);
    // At 0.35 s the fade is 0.15 s into its 0.3 s, which is half way from 1 to 0.
    EXPECT_NEAR(a->presentationAlpha(now()), 0.5, 1e-9);
    driver.advance(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"empty@0.1", "move@0.4", "fade@0.5"}));
}

TEST_F(AnimationTimeline, BeginFromCurrentStateStartsWhereTheDrawnValueIs) {
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    View::animate(1.0, 0.0, kAnimationCurveLinear, [&] { v->setCenter({105, 5}); });
    driver.advance(0.5);
    EXPECT_NEAR(v->presentationCenter(now()).x, 55, 1e-9);
    // The centre starts at 5 and is drawn at 55 half way to 105. The second animation must leave
    // from 55, not from the model's 105, so half way back to 5 it stands at 30.
    View::animate(1.0, 0.0, kAnimationCurveLinear | kAnimationBeginFromCurrentState, [&] {
        v->setCenter({5, 5});
    });
    EXPECT_NEAR(v->presentationCenter(now()).x, 55, 1e-9);
    driver.advance(0.5);
    EXPECT_NEAR(v->presentationCenter(now()).x, 30, 1e-9);
}

TEST_F(AnimationTimeline, RepeatingScaleAndReplicatorInstancesRunOnTheClock) {
    ReplicatorLayer replicator;
    auto dot = std::make_shared<Layer>();
    replicator.addSublayer(dot);
    replicator.setInstanceCount(3);
    replicator.setInstanceDelay(0.2);
    ScaleAnimation pulse;
    pulse.from = 1.0;
    pulse.to = 0.0;
    pulse.duration = 0.6;
    pulse.repeatCount = std::numeric_limits<double>::infinity();
    pulse.beginTime = now();
    dot->addScaleAnimation("transform.scale", pulse);
    struct Row {
        double t;
        double scale;
    };
    // A new cycle starts from the full scale, so 0.6 gives 1.0 and not 0.0. At 60.45 a hundred
    // cycles of 0.6 s are over and 0.45 s of the next has run, three quarters of the way down,
    // hence 0.25.
    const Row rows[] = {{0.0, 1.0}, {0.3, 0.5}, {0.6, 1.0}, {0.9, 0.5}, {60.45, 0.25}};
    for (const Row& r : rows)
        EXPECT_NEAR(dot->presentationScale(r.t), r.scale, 1e-9) << "t=" << r.t;
    EXPECT_TRUE(dot->isAnimating(1000.0));
    // The third instance runs 0.4 s behind the first.
    EXPECT_NEAR(dot->presentationScale(0.7 - 2 * replicator.instanceDelay()), 0.5, 1e-9);

    pulse.repeatCount = 2;
    // Reusing the key replaces the endless pulse; otherwise the layer would still be animating at
    // 1.2. Two cycles of 0.6 s end at 1.2, that moment excluded, and the scale then returns to the
    // layer's own 1.0.
    dot->addScaleAnimation("transform.scale", pulse);
    EXPECT_TRUE(dot->isAnimating(1.1));
    EXPECT_FALSE(dot->isAnimating(1.2));
    EXPECT_DOUBLE_EQ(dot->presentationScale(1.3), 1.0);
}

TEST(AnimationCurves, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    for (double (*curve)(double) : {&AnimationCurve::linear, &AnimationCurve::easeIn,
                                    &AnimationCurve::easeOut, &AnimationCurve::easeInOut}) {
        EXPECT_EQ(curve(0.0), 0.0);
        EXPECT_EQ(curve(1.0), 1.0);
        // The wide tolerance lets the eased curves bend away from the straight line, between 0.15
        // and 0.85.
        EXPECT_NEAR(curve(0.5), 0.5, 0.35);
    }
    for (double damping : {0.3, 0.6, 1.0}) {
        EXPECT_NEAR(AnimationCurve::spring(0.0001, damping, 0.0), 0.0, 0.01);
        EXPECT_EQ(AnimationCurve::spring(1.0, damping, 0.8), 1.0);
        // Just before the end the spring must already be within 0.01 of its target, so the exact
        // 1.0 at the end makes no visible jump.
        EXPECT_NEAR(AnimationCurve::spring(0.999, damping, 0.8), 1.0, 0.01);
    }
}

} // namespace
