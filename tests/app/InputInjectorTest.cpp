/*
 * Checks when scripted input is delivered, relative to the frames of the host application. Each
 * test builds an InputInjector from a list of inputs, and runTicks alternates its beforeTick with
 * one application step. Touch tests need only a headless application and a sink that logs each
 * touch with the tick it arrived on. Key tests need the launched shell, because keys travel
 * through the Director's event dispatcher.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/InputInjector.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerKeyboard.h"

namespace {

// What reaches the touch sink, as "tick phase x,y".
class TouchRecorder : public host::TouchSink {
public:
    // Logs one entry per point. Coordinates are cut to whole numbers, so the tests choose
    // positions and step sizes without fractions.
    void handleTouches(host::TouchPhase phase, const host::TouchPoint* points, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i)
            seen.push_back(std::to_string(tick) +
                           (phase == host::TouchPhase::Began   ? " down "
                            : phase == host::TouchPhase::Moved ? " move "
                                                               : " up ") +
                           std::to_string(int(points[i].x)) + "," + std::to_string(int(points[i].y)));
    }
    std::uint64_t tick = 0;
    std::vector<std::string> seen;
};

// Leaves the drag fields at their defaults; the drag tests set the end point, and where wanted
// steps and hold, afterwards.
InjectedInput injected(std::uint64_t frame, InjectedInput::Kind kind, float x = 0, float y = 0) {
    InjectedInput input;
    input.frame = frame;
    input.kind = kind;
    input.x = x;
    input.y = y;
    return input;
}

InjectedInput tap(std::uint64_t frame, float x, float y) {
    return injected(frame, InjectedInput::Kind::Tap, x, y);
}

// The recorder is stamped before beforeTick because touches are delivered inside that call; they
// then carry the number of the tick about to run. Pass a null recorder when touches are not of
// interest.
void runTicks(host::Application& app, InputInjector& injector, TouchRecorder* recorder, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        if (recorder)
            recorder->tick = app.ticks();
        injector.beforeTick(app);
        app.step(1);
    }
}

} // namespace

TEST(InputInjector, TapsGoDownBeforeTheirFrameAndLiftBeforeTheNext) {
    host::ApplicationConfig config;
    config.headless = true;
    config.frames = 0;
    host::Application app(config);
    TouchRecorder recorder;
    app.touchInput().setSink(&recorder);
    // A tap on frame 0, one on frame 3, and two on frame 5: the first of those lifts at once.
    InputInjector injector({tap(0, 1, 2), tap(3, 30, 40), tap(5, 50, 60), tap(5, 70, 80)});
    runTicks(app, injector, &recorder, 8);
    EXPECT_EQ(recorder.seen,
              (std::vector<std::string>{"0 down 1,2", "1 up 1,2", "3 down 30,40", "4 up 30,40",
                                        "5 down 50,60", "5 up 50,60", "5 down 70,80", "6 up 70,80"}));
}

// With no steps set, the drag takes kDragFrames moves. The expected positions advance by 10 a
// frame and must reach 80,20, which holds for 8 moves: down on 2, moves on 3 to 10, up on 11.
TEST(InputInjector, DragsMoveEvenlyToTheirEndThenLift) {
    host::ApplicationConfig config;
    config.headless = true;
    config.frames = 0;
    host::Application app(config);
    TouchRecorder recorder;
    app.touchInput().setSink(&recorder);
    InjectedInput drag = injected(2, InjectedInput::Kind::Drag, 0, 100);
    drag.toX = 80;
    drag.toY = 20;
    InputInjector injector({drag, tap(14, 5, 5)});
    runTicks(app, injector, &recorder, 16);
    std::vector<std::string> expected{"2 down 0,100"};
    for (int step = 1; step <= InputInjector::kDragFrames; ++step)
        expected.push_back(std::to_string(2 + step) + " move " + std::to_string(step * 10) + "," +
                           std::to_string(100 - step * 10));
    expected.insert(expected.end(), {"11 up 80,20", "14 down 5,5", "15 up 5,5"});
    EXPECT_EQ(recorder.seen, expected);
}

// Going from y 90 to 30 in 3 steps moves 20 a frame, on frames 2 to 4. Without a hold the lift
// would come on frame 5; a hold of 2 puts it on 7.
TEST(InputInjector, PacedDragsTakeTheirStepsAndStayBeforeLifting) {
    host::ApplicationConfig config;
    config.headless = true;
    config.frames = 0;
    host::Application app(config);
    TouchRecorder recorder;
    app.touchInput().setSink(&recorder);
    InjectedInput drag = injected(1, InjectedInput::Kind::Drag, 10, 90);
    drag.toX = 10;
    drag.toY = 30;
    drag.steps = 3;
    drag.hold = 2;
    InputInjector injector({drag});
    runTicks(app, injector, &recorder, 10);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"1 down 10,90", "2 move 10,70", "3 move 10,50",
                                                       "4 move 10,30", "7 up 10,30"}));
}

class InputInjectorKeys : public ShellFixture {};

TEST_F(InputInjectorKeys, KeysArePressedAndReleasedThroughTheDirectorsDispatcher) {
    std::vector<std::string> keys;
    gx::EventListenerKeyboard* listener = gx::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](gx::EventKeyboard::KeyCode code, gx::Event*) {
        keys.push_back("press " + std::to_string(int(code)));
    };
    listener->onKeyReleased = [&](gx::EventKeyboard::KeyCode code, gx::Event*) {
        keys.push_back("release " + std::to_string(int(code)));
    };
    gx::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    using Kind = InjectedInput::Kind;
    InputInjector injector({injected(2, Kind::BackKey), injected(2, Kind::MenuKey),
                            injected(3, Kind::LeftKey), injected(3, Kind::RightKey), injected(3, Kind::UpKey),
                            injected(3, Kind::DownKey)});
    runTicks(*app, injector, nullptr, 2);
    EXPECT_TRUE(keys.empty()) << "nothing before frame 2";
    // Both keys fall on this one tick, and each is released before the next is pressed.
    runTicks(*app, injector, nullptr, 1);
    const std::string back = std::to_string(int(gx::EventKeyboard::KeyCode::KEY_BACK));
    const std::string menu = std::to_string(int(gx::EventKeyboard::KeyCode::KEY_MENU));
    EXPECT_EQ(keys, (std::vector<std::string>{"press " + back, "release " + back, "press " + menu,
                                              "release " + menu}));
    // The direction pad goes the way of a window's arrow keys, through the GL view.
    keys.clear();
    runTicks(*app, injector, nullptr, 1);
    // The codes follow the order of injection: left, right, up, down.
    EXPECT_EQ(keys, (std::vector<std::string>{"press 159", "release 159", "press 160", "release 160",
                                              "press 161", "release 161", "press 162", "release 162"}));
    // The callbacks capture the local keys by reference, so the listener must go before the test
    // body ends; the fixture's teardown runs later.
    gx::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}
