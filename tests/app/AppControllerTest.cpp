/*
 * Drives the app shell through simulated host calls and checks what the SDK, the game's events and
 * the user system get, and in which order. The fixtures differ in the user system they install:
 * one keeps the default of the shared fixture, the other has none. Launch has already happened
 * when a test body starts, so tests either look at the last recorded call or take a count first
 * and compare against it. One test measures real process memory instead of recorded calls.
 */
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "host/app/SanitizerBuild.h"
#include "app/RootViewController.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "host/device/IdleTimer.h"
#include "io/FileUtils.h"
#include "platform/EAGLView.h"

namespace {

// Adds an event recorder to the shared fixture. A test has to call recordLifecycleEvents itself,
// and events sent before that call, such as those of the launch, are not in the lists.
class Shell : public ShellFixture {
protected:
    // Each event with the number of SDK and user-system calls seen when it arrived.
    void recordLifecycleEvents() {
        gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
        for (const char* name : {"US_APP_WILL_RESIGN_ACTIVE", "US_APP_DID_BECOME_ACTIVE",
                                 "DEVICE_LIFECYCLE_CHANGED", "DEVICE_RECEIVE_MEMORY_WARNING"}) {
            dispatcher->addCustomEventListener(name, [this, name](gx::EventCustom* event) {
                std::string text = name;
                // An event without user data is recorded by its bare name; otherwise the data is
                // read as an int and appended, as in "DEVICE_LIFECYCLE_CHANGED 1". The value is
                // copied into the text during the callback, so the pointer is not kept.
                if (event->getUserData())
                    text += " " + std::to_string(*static_cast<int*>(event->getUserData()));
                events.push_back(text);
                // Counting inside the listener is what proves the order: the numbers show who had
                // been called at the moment the event arrived.
                sdkSeen.push_back(sdkCalls().size());
                userSystemSeen.push_back(userSystem() ? userSystem()->calls().size() : 0);
            });
        }
    }

    // The three lists grow together, so one index means the same event in all of them.
    std::vector<std::string> events;
    std::vector<size_t> sdkSeen;
    std::vector<size_t> userSystemSeen;
};

// Lets the tests below check the shell's own answers, with no user system to ask.
class ShellWithoutUserSystem : public ShellFixture {
protected:
    ShellWithoutUserSystem() : ShellFixture(UserSystemClass::None) {}
};

using Strings = std::vector<std::string>;

// The first two numbers in statm are the total and the resident size in pages; the second is the
// one wanted. With pages of 4096 bytes, 6000 resident pages are 24000 KiB. If the file cannot be
// read the result is 0.
long residentKib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

TEST_F(Shell, LaunchGivesTheDirectorTheViewStartsTheGameAndTheFrameLoop) {
    gx::Director* director = gx::Director::getInstance();
    gx::GLView* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    // Compares pointers: the Director must draw into the very view the root view controller holds,
    // not into an equal one.
    EXPECT_EQ(view->getEAGLView(), controller.viewController()->getView());
    EXPECT_EQ(view->getEAGLView()->getPixelFormat(), gx::EAGLView::kColorFormatRGBA8);
    EXPECT_EQ(view->getEAGLView()->getDepthFormat(), 0x88F0u);
    EXPECT_TRUE(view->getEAGLView()->isMultiSampling());
    EXPECT_EQ(director->getWinSize().width, 960);
    EXPECT_EQ(director->getWinSize().height, 640);
    EXPECT_FALSE(gx::FileUtils::getInstance()->isPopupNotify());
    EXPECT_TRUE(host::IdleTimer::isDisabled()) << "the screen stays on while the game shows";

    ASSERT_NE(userSystem(), nullptr);
    // The whole list is compared, so an extra call during launch or another order fails as well.
    EXPECT_EQ(
        userSystem()->calls(),
        (Strings{"application:didFinishLaunchingWithOptions:", "setup:", "applicationDidBecomeActive:"}));
    EXPECT_EQ(userSystem()->viewController(), controller.viewController());

    // The step call returns how many frames ran, and the Director's own count must agree, so no
    // frame had been drawn before this line.
    EXPECT_EQ(app->step(3), 3);
    EXPECT_EQ(director->getTotalFrames(), 3u);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.01f);

    // The Director has its view already: launching the game again makes no second one.
    application.applicationDidFinishLaunching();
    EXPECT_EQ(director->getOpenGLView(), view);
}

TEST_F(Shell, LifeCycleCallsReachTheSdkThenTheEventsThenTheUserSystem) {
    recordLifecycleEvents();
    // Launch has already left calls in both records, so the checks below count from these two
    // marks.
    size_t sdkBefore = sdkCalls().size();
    size_t userBefore = userSystem()->calls().size();
    app->simulate(host::LifecycleCall::WillResignActive);
    app->simulate(host::LifecycleCall::DidBecomeActive);
    // This call and the one into the foreground each make two delegate calls, so the four
    // simulated steps give six calls in all.
    app->simulate(host::LifecycleCall::DidEnterBackground); // resigns first
    EXPECT_FALSE(gx::Director::getInstance()->isValid()) << "the background stops drawing";
    app->simulate(host::LifecycleCall::WillEnterForeground); // then becomes active
    EXPECT_TRUE(gx::Director::getInstance()->isValid());

    // Resigning and becoming active send a named event followed by the numbered one. Entering the
    // background (4) and the foreground (3) send the numbered one alone, which makes ten events
    // from six calls.
    EXPECT_EQ(events, (Strings{"US_APP_WILL_RESIGN_ACTIVE", "DEVICE_LIFECYCLE_CHANGED 1",
                               "US_APP_DID_BECOME_ACTIVE", "DEVICE_LIFECYCLE_CHANGED 2",
                               "US_APP_WILL_RESIGN_ACTIVE", "DEVICE_LIFECYCLE_CHANGED 1",
                               "DEVICE_LIFECYCLE_CHANGED 4", "DEVICE_LIFECYCLE_CHANGED 3",
                               "US_APP_DID_BECOME_ACTIVE", "DEVICE_LIFECYCLE_CHANGED 2"}));
    // Per call: the SDK has seen it before its events, the user system only after them.
    const size_t callOfEvent[] = {1, 1, 2, 2, 3, 3, 4, 5, 6, 6};
    for (size_t i = 0; i < events.size(); ++i) {
        // For example, event 6, "DEVICE_LIFECYCLE_CHANGED 4", belongs to the fourth call: the SDK
        // has then seen four new calls and the user system three.
        EXPECT_EQ(sdkSeen[i], sdkBefore + callOfEvent[i]) << events[i];
        EXPECT_EQ(userSystemSeen[i], userBefore + callOfEvent[i] - 1) << events[i];
    }
    const std::vector<std::string>& userCalls = userSystem()->calls();
    // Skips the launch calls and compares the rest, which also shows that the user system got each
    // of the six calls once.
    EXPECT_EQ(Strings(userCalls.begin() + static_cast<long>(userBefore), userCalls.end()),
              (Strings{"applicationWillResignActive:", "applicationDidBecomeActive:",
                       "applicationWillResignActive:", "applicationDidEnterBackground:",
                       "applicationWillEnterForeground:", "applicationDidBecomeActive:"}));
}

// The equal counts before and after show that neither the SDK nor the user system is told.
TEST_F(Shell, MemoryWarningIsOnlyACustomEvent) {
    recordLifecycleEvents();
    size_t sdkBefore = sdkCalls().size();
    size_t userBefore = userSystem()->calls().size();
    app->simulate(host::LifecycleCall::MemoryWarning);
    EXPECT_EQ(events, (Strings{"DEVICE_RECEIVE_MEMORY_WARNING"}));
    EXPECT_EQ(sdkCalls().size(), sdkBefore);
    EXPECT_EQ(userSystem()->calls().size(), userBefore);
}

TEST_F(Shell, MemoryWarningGivesTheFreeHeapBack) {
#if VOSTEL_TSAN_BUILD
    // GTEST_SKIP returns from the test, so nothing below it is run in such a build.
    GTEST_SKIP() << "the thread sanitizer's heap keeps its pages";
#endif
    // 48 MiB in small blocks, touched, then freed but for the last, which keeps the freed
    // ones off the heap top where a free alone would return them.
    constexpr size_t kBlock = 16 * 1024;
    // 3072 blocks of 16 KiB make the 48 MiB.
    constexpr size_t kBlocks = 3 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    for (size_t i = 0; i < kBlocks; ++i) {
        blocks.emplace_back(new char[kBlock]);
        // Memory that was never written need not be resident. A write every 1024 bytes reaches
        // each page, as pages are larger than that.
        for (size_t at = 0; at < kBlock; at += 1024)
            blocks.back()[at] = static_cast<char>(i);
    }
    // Moving the last block out leaves an empty pointer in the list, so clear() frees all the
    // others. This block has to live until both measurements are done.
    std::unique_ptr<char[]> last = std::move(blocks.back());
    blocks.clear();
    // Taken after the blocks were freed, so memory that the free itself returned does not count in
    // the warning's favour.
    const long before = residentKib();
    app->simulate(host::LifecycleCall::MemoryWarning);
    const long after = residentKib();
    // Half of the 48 MiB is asked for, 24 × 1024 KiB, which leaves room for pages that stay in use
    // and for other changes in the process.
    EXPECT_LT(after, before - 24 * 1024)
        << "resident " << before << " KiB before the warning, " << after << " after";
}

// The recorder is running, so the empty list shows that termination sends none of the four events.
// Both records end with the terminate call.
TEST_F(Shell, TerminationIsForwardedWithoutEvents) {
    recordLifecycleEvents();
    app->terminate();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(sdkCalls().back().selector, "applicationWillTerminate:");
    EXPECT_EQ(userSystem()->calls().back(), "applicationWillTerminate:");
}

TEST_F(Shell, OpenedUrlsGoToTheSdkAndTheUserSystemAnswers) {
    EXPECT_TRUE(app->simulateOpenURL("vostel://pay?order=1"));
    EXPECT_EQ(sdkCalls().back().selector, "openURL:application:options:");
    // The URL must arrive whole, with its query, at the SDK and at the user system.
    EXPECT_EQ(sdkCalls().back().argument, "vostel://pay?order=1");
    EXPECT_EQ(userSystem()->calls().back(), "application:openURL:options: vostel://pay?order=1");

    // The other way, from the game: the host records every request and opens only web URLs.
    EXPECT_TRUE(application.openURL("https://example.com/help"));
    // A refused URL returns false but is still recorded, so the list below has both.
    EXPECT_FALSE(application.openURL("file:///etc/passwd"));
    EXPECT_EQ(app->openedURLs(), (Strings{"https://example.com/help", "file:///etc/passwd"}));
}

TEST_F(ShellWithoutUserSystem, MissingUserSystemIsNormal) {
    EXPECT_EQ(controller.userSystem(), nullptr);
    // Frames go on running when there is no user system.
    EXPECT_EQ(app->step(2), 2);
    EXPECT_TRUE(app->simulateOpenURL("vostel://x")) << "without a user system the answer is yes";
    EXPECT_EQ(sdkCalls().back().argument, "vostel://x");
    EXPECT_EQ(controller.supportedInterfaceOrientationsForWindow(), AppController::kLandscape);
}

TEST_F(Shell, PortraitIsAllowedOnlyWhileThePhotoPickerAsksForIt) {
    // While no picker asks for portrait, the user system's mask is handed through unchanged.
    userSystem()->setSupportedInterfaceOrientations(30);
    EXPECT_EQ(controller.supportedInterfaceOrientationsForWindow(), 30);

    // The notification's object is the switch: true while portrait is wanted, false when that
    // ends. The answer is checked right after the post, so the change must take effect within the
    // call.
    host::Notification notification{"US_APP_CHANGE_SUPPORT_ORIENTATION", true, {}};
    center.post(notification);
    EXPECT_EQ(controller.supportedInterfaceOrientationsForWindow(), AppController::kLandscapeAndPortrait);
    EXPECT_EQ(sdkCalls().back().selector, "application:supportedInterfaceOrientationsForWindow:");

    notification.object = false;
    center.post(notification);
    // The user system's mask is back, so the picker's request overrode it without replacing it.
    EXPECT_EQ(controller.supportedInterfaceOrientationsForWindow(), 30);
    // The root view controller has its own answer, which stays landscape even though the app-wide
    // mask is 30.
    EXPECT_EQ(controller.viewController()->supportedInterfaceOrientations(), AppController::kLandscape);
}

TEST_F(Shell, EveryUrlFormAndUserActivityGoesToTheSdkThenTheUserSystem) {
    struct Case {
        // Stored as a function so that the call is made inside the loop, after the count is taken
        // and under the trace that names the case.
        std::function<bool()> deliver;
        const char* sdkSelector;
        const char* userSystemCall;
    };
    const Case cases[] = {
        {[&] { return app->simulateOpenURL("vostel://a", "com.example.wallet", "note"); },
         "openURL:sourceApplication:application:annotation:",
         "application:openURL:sourceApplication:annotation: vostel://a"},
        {[&] { return app->simulateHandleOpenURL("vostel://b"); },
         "openURL:application:", "application:handleOpenURL: vostel://b"},
        {[&] { return app->simulateContinueUserActivity("browsing", "https://example.com/c"); },
         "application:continueUserActivity:restorationHandler:",
         "application:continueUserActivity:restorationHandler: browsing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdkSelector);
        // Taken anew for each case, as the earlier cases have added calls of their own.
        const size_t before = userSystem()->calls().size();
        EXPECT_TRUE(c.deliver());
        EXPECT_EQ(sdkCalls().back().selector, c.sdkSelector);
        // Exactly one new call is required, so a URL that was also passed on in a second form
        // would fail. Stopping here also keeps the next check from reading an older call.
        ASSERT_EQ(userSystem()->calls().size(), before + 1);
        EXPECT_EQ(userSystem()->calls().back(), c.userSystemCall);
    }
}

// Registration, whether it succeeds or fails, goes to both sides with its token or error text. A
// delivered notification goes to the SDK and leaves the user system's count as it was.
TEST_F(Shell, RemoteNotificationRegistrationReachesBothDeliveryOnlyTheSdk) {
    app->simulateRemoteNotificationRegistration("0a1b2c");
    EXPECT_EQ(sdkCalls().back().selector, "application:didRegisterForRemoteNotificationsWithDeviceToken:");
    EXPECT_EQ(sdkCalls().back().argument, "0a1b2c");
    EXPECT_EQ(userSystem()->calls().back(),
              "application:didRegisterForRemoteNotificationsWithDeviceToken: 0a1b2c");

    app->simulateRemoteNotificationRegistrationFailure("no network");
    EXPECT_EQ(sdkCalls().back().selector, "application:didFailToRegisterForRemoteNotificationsWithError:");
    EXPECT_EQ(userSystem()->calls().back(),
              "application:didFailToRegisterForRemoteNotificationsWithError: no network");

    const size_t userSystemCalls = userSystem()->calls().size();
    app->simulateRemoteNotification("{\"aps\":{\"alert\":\"hi\"}}");
    EXPECT_EQ(sdkCalls().back().selector, "application:didReceiveRemoteNotification:");
    EXPECT_EQ(userSystem()->calls().size(), userSystemCalls) << "a delivery is the SDK's alone";
}

// With nobody to ask, the remaining URL forms and the user activity are answered with yes, and a
// device token still reaches the SDK.
TEST_F(ShellWithoutUserSystem, UrlFormsAnswerYesWithoutAUserSystem) {
    EXPECT_TRUE(app->simulateOpenURL("vostel://x", "src", ""));
    EXPECT_TRUE(app->simulateHandleOpenURL("vostel://x"));
    EXPECT_TRUE(app->simulateContinueUserActivity("browsing", ""));
    app->simulateRemoteNotificationRegistration("token");
    EXPECT_EQ(sdkCalls().back().argument, "token");
}

TEST_F(Shell, StatusBarTurnsReportThePreferredOrientation) {
    std::vector<int> reports;
    // Set before the first turn, so the list holds the reports of the three turns below and
    // nothing earlier.
    controller.setScreenOrientationReport([&reports](int orientation) { reports.push_back(orientation); });
    app->simulateStatusBarOrientation(host::kOrientationLandscapeLeft);
    app->simulateStatusBarOrientation(host::kOrientationLandscapeRight);
    // Portrait is not one the root view controller supports: landscape right is preferred.
    app->simulateStatusBarOrientation(host::kOrientationPortrait);
    // Three turns give three reports: landscape right is reported a second time although the
    // preferred orientation did not change.
    EXPECT_EQ(reports, (std::vector<int>{host::kOrientationLandscapeLeft, host::kOrientationLandscapeRight,
                                         host::kOrientationLandscapeRight}));
}
