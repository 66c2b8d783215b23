/*
 * Drives an application through its life by injected calls and compares what a recording delegate
 * hears with the expected order. Control goes from simulate, or from a parsed list in the
 * configuration, into the application, which fills in the skipped steps, calls the delegate and
 * then posts the matching notification. The delegate is handed over by launch or run, so one of
 * them has to come before calls can be delivered. The list parser is also tested alone, with good
 * and bad input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/Application.h"
#include "host/app/ApplicationDelegate.h"
#include "host/app/NotificationCenter.h"

using host::LifecycleCall;

namespace {

// Writes one word per call into a single log, so that tests can compare order as well as content.
// It starts the frame clock during launch, which is what makes "frame" entries possible.
class Recorder : public host::ApplicationDelegate {
public:
    bool didFinishLaunching(host::Application& app) override {
        calls.push_back("launch");
        app.frameClock().start([this](double) { calls.push_back("frame"); });
        return true;
    }
    void willResignActive() override { calls.push_back("resign"); }
    void didBecomeActive() override { calls.push_back("active"); }
    void didEnterBackground() override { calls.push_back("background"); }
    void willEnterForeground() override { calls.push_back("foreground"); }
    void didReceiveMemoryWarning() override { calls.push_back("memwarn"); }
    void willTerminate() override { calls.push_back("terminate"); }
    // The answer depends on the address, so a test can tell that the delegate's own result is
    // passed back. The using-declaration below keeps other overloads of the base visible, which
    // this override would hide.
    bool openURL(const std::string& url) override {
        calls.push_back("url " + url);
        return url == "vostel://ok";
    }
    using host::ApplicationDelegate::openURL;
    std::vector<std::string> calls;
};

host::ApplicationConfig deterministic(int frames) {
    host::ApplicationConfig config;
    config.headless = true;
    config.frames = frames;
    return config;
}

} // namespace

TEST(LifecycleInjection, CallsFollowThePhonesOrderFromEveryState) {
    struct Case {
        std::vector<LifecycleCall> injected;
        std::vector<std::string> delivered; // after launch and the first "active"
    };
    // The application tracks whether it is active, inactive or in the background and adds the
    // steps between. Going to the background from active first gives "resign"; becoming active
    // from the background first gives "foreground". A foreground call while merely inactive
    // changes nothing, so the row with WillResignActive and WillEnterForeground delivers "resign"
    // alone.
    const Case cases[] = {
        {{LifecycleCall::WillResignActive, LifecycleCall::DidBecomeActive}, {"resign", "active"}},
        {{LifecycleCall::DidEnterBackground, LifecycleCall::WillEnterForeground},
         {"resign", "background", "foreground", "active"}},
        {{LifecycleCall::WillResignActive, LifecycleCall::DidEnterBackground, LifecycleCall::DidBecomeActive},
         {"resign", "background", "foreground", "active"}},
        // Calls that change nothing are not delivered.
        {{LifecycleCall::DidBecomeActive, LifecycleCall::WillEnterForeground}, {}},
        {{LifecycleCall::DidEnterBackground, LifecycleCall::WillResignActive,
          LifecycleCall::DidEnterBackground},
         {"resign", "background"}},
        {{LifecycleCall::WillResignActive, LifecycleCall::WillEnterForeground}, {"resign"}},
        {{LifecycleCall::DidEnterBackground, LifecycleCall::MemoryWarning},
         {"resign", "background", "memwarn"}},
    };
    for (const Case& c : cases) {
        host::NotificationCenter center;
        host::Application app(deterministic(0), center);
        Recorder recorder;
        ASSERT_TRUE(app.launch(recorder));
        ASSERT_EQ(recorder.calls, (std::vector<std::string>{"launch", "active"}));
        recorder.calls.clear();
        for (LifecycleCall call : c.injected)
            app.simulate(call);
        EXPECT_EQ(recorder.calls, c.delivered);
    }
}

TEST(LifecycleInjection, PlatformNotificationsFollowEachDelegateCall) {
    host::NotificationCenter center;
    host::Application app(deterministic(0), center);
    Recorder recorder;
    std::vector<std::string> seen;
    // Registered before launch so that the launch notification is seen too. Writing "posted" into
    // the delegate's own log shows the interleaving: eight delegate calls, each followed by one
    // notification, make sixteen entries.
    center.addObserver("", [&](const host::Notification& n) {
        seen.push_back(n.name);
        recorder.calls.push_back("posted");
    });
    ASSERT_TRUE(app.launch(recorder));
    app.simulate(LifecycleCall::DidEnterBackground);
    app.simulate(LifecycleCall::MemoryWarning);
    app.simulate(LifecycleCall::WillEnterForeground);
    app.terminate();
    app.terminate(); // once only
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  host::kAppDidFinishLaunchingNotification, host::kAppDidBecomeActiveNotification,
                  host::kAppWillResignActiveNotification, host::kAppDidEnterBackgroundNotification,
                  host::kAppDidReceiveMemoryWarningNotification, host::kAppWillEnterForegroundNotification,
                  host::kAppDidBecomeActiveNotification, host::kAppWillTerminateNotification}));
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"launch", "posted", "active", "posted", "resign", "posted",
                                        "background", "posted", "memwarn", "posted", "foreground", "posted",
                                        "active", "posted", "terminate", "posted"}));
}

TEST(LifecycleInjection, CommandLineListIsDeliveredOnePerTickAndFramesStopMeanwhile) {
    host::NotificationCenter center;
    host::ApplicationConfig config = deterministic(6);
    std::string error;
    ASSERT_TRUE(
        host::parseSimulateList("resign,active,background,foreground,memwarn", config.simulate, &error));
    host::Application app(config, center);
    Recorder recorder;
    EXPECT_EQ(app.run(recorder), 0);
    // Six ticks for five list entries. Tick 1 resigns and tick 3 enters the background, so neither
    // draws a frame; ticks 2 and 4 become active again and draw one each. Tick 5 delivers the
    // memory warning and still draws, and tick 6 has only its frame. That makes four frames before
    // "terminate", so the configured 6 counts ticks and not drawn frames.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"launch", "active", "resign", "active", "frame",
                                                        "resign", "background", "foreground", "active",
                                                        "frame", "memwarn", "frame", "frame", "terminate"}));
}

TEST(LifecycleInjection, OpenUrlFromOutsideReachesTheDelegate) {
    host::NotificationCenter center;
    host::Application app(deterministic(0), center);
    Recorder recorder;
    EXPECT_FALSE(app.simulateOpenURL("vostel://ok")) << "not launched";
    ASSERT_TRUE(app.launch(recorder));
    EXPECT_TRUE(app.simulateOpenURL("vostel://ok"));
    EXPECT_FALSE(app.simulateOpenURL("vostel://no"));
    // The refused address was still handed to the delegate; the false came from its answer.
    EXPECT_EQ(recorder.calls.back(), "url vostel://no");
}

TEST(LifecycleSimulateList, ParsesWordsAndRejectsMistakes) {
    std::vector<host::SimulatedCall> calls;
    std::string error;
    ASSERT_TRUE(host::parseSimulateList(" resign , active,memwarn, wifi,cellular,offline,orientation:4",
                                        calls, &error));
    EXPECT_EQ(calls, (std::vector<host::SimulatedCall>{LifecycleCall::WillResignActive,
                                                       LifecycleCall::DidBecomeActive,
                                                       LifecycleCall::MemoryWarning,
                                                       LifecycleCall::NetworkWiFi,
                                                       LifecycleCall::NetworkCellular,
                                                       LifecycleCall::NetworkOffline,
                                                       {LifecycleCall::StatusBarOrientation, 4}}));
    for (const host::SimulatedCall& call : calls)
        EXPECT_STRNE(host::lifecycleCallWord(call.call), "");

    // Covers empty lists and items, wrong case, unknown words, a wrong separator, and an
    // orientation whose number is absent, not numeric or too long: 12345678901 does not fit in 32
    // bits.
    const char* bad[] = {"",
                         "  ",
                         "resign,",
                         ",active",
                         "resign,,active",
                         "Resign",
                         "sleep",
                         "active;background",
                         "orientation",
                         "orientation:",
                         "orientation:x",
                         "orientation:12345678901"};
    for (const char* text : bad) {
        // The list starts with one entry so that a failed parse can be seen to leave the caller's
        // list as it was.
        std::vector<host::SimulatedCall> untouched{LifecycleCall::MemoryWarning};
        error.clear();
        EXPECT_FALSE(host::parseSimulateList(text, untouched, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(untouched.size(), 1u) << text;
    }
    // The message has to quote the word at fault, "sleep", even though a valid word comes before
    // it.
    host::parseSimulateList("resign,sleep", calls, &error);
    EXPECT_NE(error.find("\"sleep\""), std::string::npos) << error;
}
