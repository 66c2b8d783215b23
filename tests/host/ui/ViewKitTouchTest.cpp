/*
 * Checks who receives a finger: a view of the kit, a window laid over it, or the game underneath.
 * The driver injects touches into the kit, a recording view notes what reaches the card, and a
 * recording sink notes what is passed on to the game. The tests compare both records, since a
 * finger taken by one side must be missing from the other. Later tests add buttons and gesture
 * recognisers on top of the same routing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ui/Button.h"
#include "host/ui/GestureRecognizer.h"
#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

namespace {

using namespace host;

// What the game would get: each report as "phase:id,id".
class GameTouches : public TouchSink {
public:
    void handleTouches(TouchPhase phase, const TouchPoint* points, std::size_t count) override {
        // The phase is written as its number; the expectations below read 0 for began, 1 for moved
        // and 2 for ended.
        std::string line = std::to_string(static_cast<int>(phase)) + ":";
        for (std::size_t i = 0; i < count; ++i)
            line += (i ? "," : "") + std::to_string(points[i].id);
        reports.push_back(line);
    }
    std::vector<std::string> reports;
};

// A view that records the fingers it gets.
class Recorder : public View {
public:
    using View::View;
    void touchesBegan(const std::vector<Touch>& t) override { note("began", t); }
    void touchesMoved(const std::vector<Touch>& t) override { note("moved", t); }
    void touchesEnded(const std::vector<Touch>& t) override { note("ended", t); }
    void touchesCancelled(const std::vector<Touch>& t) override { note("cancelled", t); }
    std::vector<std::string> seen;

private:
    void note(const char* what, const std::vector<Touch>& t) {
        // Notes just the first finger of a call, which is enough while a single finger is on the
        // view.
        seen.push_back(what + std::to_string(t.front().id));
    }
};

struct TouchRouting : ::testing::Test {
    // Declared before the driver, which keeps a pointer to it, so that it is built first and
    // destroyed last.
    GameTouches game;
    testsupport::ViewKitDriver driver{{960, 640}, 1.0, &game};
    // Covers x from 100 to 300 and y from 100 to 200; the tests choose points inside or outside
    // this area.
    std::shared_ptr<Recorder> card = std::make_shared<Recorder>(Rect(100, 100, 200, 100));
    void SetUp() override { driver.kit().gameWindow().addSubview(card); }

    // Covers the whole screen and has no subviews, so a finger it takes is stopped by the window
    // itself.
    std::shared_ptr<Window> sdkWindow() {
        auto window = std::make_shared<Window>(Rect(0, 0, 960, 640));
        window->setBackgroundColor(Color::black().withAlpha(0.2));
        window->makeKeyAndVisible();
        return window;
    }
};

TEST_F(TouchRouting, FullScreenWindowSwallowsEveryFingerUnlessHiddenOrTransparent) {
    struct Case {
        const char* name;
        void (*change)(Window&);
        bool swallows;
    };
    const Case cases[] = {
        {"shown", [](Window&) {}, true},
        {"hidden", [](Window& w) { w.setHidden(true); }, false},
        {"alpha 0", [](Window& w) { w.setAlpha(0.0); }, false},
        {"no interaction", [](Window& w) { w.setUserInteractionEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = sdkWindow();
        c.change(*window);
        // Both records are emptied for each case, so the expectations see this case's two taps
        // alone.
        game.reports.clear();
        card->seen.clear();
        driver.tapAt({150, 150}); // on the card under the window
        driver.tapAt({600, 400}); // on the game's empty area
        if (c.swallows) {
            EXPECT_TRUE(game.reports.empty());
            EXPECT_TRUE(card->seen.empty());
        } else {
            // With the window out of the way, the first tap lands on the card and the second
            // passes through to the game, each as a began and an ended.
            EXPECT_EQ(card->seen, (std::vector<std::string>{"began1", "ended1"}));
            EXPECT_EQ(game.reports, (std::vector<std::string>{"0:1", "2:1"}));
        }
        // The shown window comes first in the table; left in place, it would swallow the touches
        // of the cases after it.
        driver.kit().removeWindow(window.get());
    }
}

TEST_F(TouchRouting, FingerThatBeganOnTheKitStaysWithItOverTheGame) {
    driver.touch(TouchPhase::Began, {150, 150}, 7);
    // Far outside the card, yet the card still gets it: the owner is settled when the finger goes
    // down, not by where it is now.
    driver.touch(TouchPhase::Moved, {700, 500}, 7);
    driver.touch(TouchPhase::Ended, {700, 500}, 7);
    EXPECT_EQ(card->seen, (std::vector<std::string>{"began7", "moved7", "ended7"}));
    EXPECT_TRUE(game.reports.empty());
    // And one that began on the game stays with the game over the card.
    driver.touch(TouchPhase::Began, {700, 500}, 8);
    driver.touch(TouchPhase::Moved, {150, 150}, 8);
    driver.touch(TouchPhase::Ended, {150, 150}, 8);
    EXPECT_EQ(game.reports, (std::vector<std::string>{"0:8", "1:8", "2:8"}));
    // Still the three entries from the first finger, so the second added nothing to the card.
    EXPECT_EQ(card->seen.size(), 3u);
}

TEST_F(TouchRouting, TwoFingersInOneReportSplitBetweenKitAndGame) {
    std::vector<TouchPoint> both(2);
    both[0].id = 1;
    both[0].x = 150;
    both[0].y = 150;
    both[1].id = 2;
    both[1].x = 700;
    both[1].y = 500;
    // One report carries both fingers, and each side must get just its own: finger 1 on the card,
    // finger 2 on the empty area.
    driver.touches().inject(TouchPhase::Began, both);
    driver.touches().inject(TouchPhase::Ended, both);
    EXPECT_EQ(card->seen, (std::vector<std::string>{"began1", "ended1"}));
    EXPECT_EQ(game.reports, (std::vector<std::string>{"0:2", "2:2"}));
}

TEST_F(TouchRouting, ButtonTapRunsItsActionAndPointsFollowTheScreenScale) {
    // A second screen of 480 x 320 points at scale 2, reporting to the same game sink. Positions
    // below stay in points: the drag starts at 90, 60, the centre of the button.
    testsupport::ViewKitDriver scaled{{480, 320}, 2.0, &game};
    auto button = std::make_shared<Button>(Rect(40, 40, 100, 40));
    button->setTitle("OK");
    int taps = 0;
    button->addTarget(kControlEventTouchUpInside, [&](Control&) { ++taps; });
    scaled.kit().gameWindow().addSubview(button);
    scaled.tap(*button);
    EXPECT_EQ(taps, 1);
    // A finger that slides far off before lifting is not a tap; a disabled button takes none.
    scaled.drag({{90, 60}, {300, 300}});
    EXPECT_EQ(taps, 1);
    button->setEnabled(false);
    game.reports.clear();
    scaled.tap(*button);
    EXPECT_EQ(taps, 1);
    // The tap is not lost on the disabled button: its began and its ended both go through to the
    // game.
    EXPECT_EQ(game.reports.size(), 2u);
}

TEST_F(TouchRouting, RecognisersSeeTheFingersOfTheViewsInside) {
    // Lies at 110, 110 on the screen, so both the tap and the start of the drag hit this view
    // while the recognisers sit on its parent.
    auto inner = std::make_shared<View>(Rect(10, 10, 50, 50));
    card->addSubview(inner);
    int tapped = 0;
    std::vector<std::string> pan;
    card->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++tapped; }));
    auto panner = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
        auto& p = static_cast<PanGestureRecognizer&>(g);
        // Writes the state number and the whole points moved along x, so "2@20" is a change at 20
        // points.
        pan.push_back(std::to_string(static_cast<int>(g.state())) + "@" +
                      std::to_string(static_cast<int>(p.translationInView(nullptr).x)));
    });
    card->addGestureRecognizer(panner);
    driver.tap(*inner);
    EXPECT_EQ(tapped, 1);
    EXPECT_TRUE(pan.empty());
    // The move to 125 stays within the slop and reports nothing. The pan begins at 150 and counts
    // its translation from there, so it starts at 0 and 170 gives 20.
    driver.drag({{120, 120}, {125, 120}, {150, 120}, {170, 120}});
    EXPECT_EQ(tapped, 1);
    // Began after the slop, changed with the next move, ended on the lift.
    EXPECT_EQ(pan, (std::vector<std::string>{"1@0", "2@20", "3@20"}));
}

} // namespace
