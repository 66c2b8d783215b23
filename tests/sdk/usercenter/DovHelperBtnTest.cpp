// The floating button's drag, snap and tap, and the online-time heartbeat against the fake
// account server under the virtual clock.

#include "sdk/SdkTestSupport.h"

#include "sdk/core/ShareVale.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/PyxGameOverView.h"
#include "sdk/usercenter/DovHelperBtn.h"

#include "host/app/MainQueue.h"
#include "host/input/TouchInput.h"
#include "host/ui/Image.h"
#include "host/ui/ImageView.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::Point;
using sdk::DovHelperBtn;
using testsupport::DeviceProfile;

namespace {

// Points and frames are compared as text, so a failure prints both places in full. std::to_string
// writes six decimals, so differences far below that do not count.
std::string text(Point p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}
std::string text(host::Rect r) {
    return text(Point{r.x, r.y}) + " " + text(Point{r.width, r.height});
}

// A frame of the game under the button: a sky and a ground.
void paintGameFrame(testsupport::ViewKitDriver& driver) {
    host::Window& game = driver.kit().gameWindow();
    game.setBackgroundColor(host::Color::rgb(70, 120, 190));
    const host::Size screen = driver.kit().screenSize();
    auto ground =
        std::make_shared<host::View>(host::Rect(0, screen.height * 0.7, screen.width, screen.height * 0.3));
    ground->setBackgroundColor(host::Color::rgb(60, 140, 70));
    game.addSubview(ground);
}

// The button is a singleton built on first use in the window of the driver then alive, so a test
// makes its driver first and the fixture destroys the button afterwards; otherwise the next test
// would get a button tied to an earlier window.
class DovHelperBtnTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdktest::sandbox();
        ASSERT_TRUE(sdktest::installSdkArtwork());
        sdk::ImagePyxColor::clearImageCache();
        sdk::ShareVale::sharedInstance().isHideSuspend = false;
    }
    void TearDown() override { DovHelperBtn::destroyShared(); }

    // The button dragged from its resting place through `path` and let go.
    static void dragTo(testsupport::ViewKitDriver& driver, const std::vector<Point>& path) {
        // shared() builds the button if there is none, in which case the drag starts from the
        // right edge: a centre of (375, 75) becomes a touch at (365, 75).
        DovHelperBtn& button = DovHelperBtn::shared();
        std::vector<Point> full{button.center()};
        // Just inside the button's visible half, so the finger lands on it.
        full[0].x = std::min(full[0].x, driver.kit().screenSize().width - 10);
        full[0].x = std::max(full[0].x, 10.0);
        full[0].y = std::max(full[0].y, 10.0);
        full.insert(full.end(), path.begin(), path.end());
        driver.drag(full);
        driver.advance(2.0);
    }
};

TEST_F(DovHelperBtnTest, CreatedAtTheRightEdgeOfTheTopWindow) {
    testsupport::ViewKitDriver driver(DeviceProfile::portraitPhone());
    DovHelperBtn& button = DovHelperBtn::shared();
    EXPECT_EQ(&DovHelperBtn::shared(), &button);
    EXPECT_EQ(button.superview(), &driver.kit().gameWindow());
    // Half of the 60-wide button hangs over the edge, putting its centre at (375, 75); the right
    // inset of 30 checked below equals the hidden half.
    EXPECT_EQ(text(button.frame()), text(host::Rect(375 - 30, 30, 60, 90)));
    EXPECT_EQ(button.alpha(), 0.5);
    EXPECT_EQ(button.imageEdgeInsets().right, 30);
    EXPECT_EQ(button.screenFlag(), 1);
    DovHelperBtn::hide();
    EXPECT_TRUE(button.isHidden());
    DovHelperBtn::show();
    EXPECT_FALSE(button.isHidden());
}

TEST_F(DovHelperBtnTest, SnapsToTheEdgeTheRulesChoose) {
    // drop is where the finger lifts and center where the button comes to rest. In the table,
    // status 0 goes with a centre on the screen's edge, half of the button out of sight, and 1
    // with the whole button in view. An alpha of 0.5 goes with rest on the left or right edge,
    // 0.51 with the other places.
    struct Case {
        const char* what;
        DeviceProfile profile;
        Point drop;
        Point center;
        double alpha;
        int status;
        const char* image;
    };
    const DeviceProfile portrait = DeviceProfile::portraitPhone();
    const DeviceProfile landscape = DeviceProfile::landscapePhoneWithHomeIndicator();
    // dR and dB in the notes are the distances of the drop c from the right and the bottom edge.
    // On the 375 x 667 screen a drop at (335, 640) has dR = 40 and dB = 27, so the bottom wins;
    // (325, 40) has dR = 50 but is 40 from the top, so the top does.
    const Case cases[] = {
        {"left, portrait: half hidden", portrait, {40, 300}, {0, 300}, 0.5, 0, "pyx_suIcon_left.png"},
        {"left, landscape with a home indicator: inset",
         landscape,
         {40, 200},
         {60, 200},
         0.51,
         1,
         "pyx_suIcon_center.png"},
        {"top, portrait: free at 60", portrait, {200, 40}, {200, 60}, 0.51, 1, "pyx_suIcon_center.png"},
        {"top, landscape: half hidden", landscape, {400, 40}, {400, 0}, 0.51, 0, "pyx_suIcon_center.png"},
        {"right", portrait, {340, 300}, {375, 300}, 0.5, 0, "pyx_suIcon_right.png"},
        {"bottom", portrait, {200, 630}, {200, 667}, 0.51, 0, "pyx_suIcon_center.png"},
        // dR <= 60 and dB < dR: bottom.
        {"bottom right corner", portrait, {335, 640}, {335, 667}, 0.51, 0, "pyx_suIcon_center.png"},
        // dR <= 60 and c.y < dR: top.
        {"top right corner", portrait, {325, 40}, {325, 60}, 0.51, 1, "pyx_suIcon_center.png"},
        // c.x <= 60 and c.y < c.x: top.
        {"top left corner", portrait, {50, 30}, {50, 60}, 0.51, 1, "pyx_suIcon_center.png"},
        // c.x <= 60 and c.x > dB: bottom.
        {"bottom left corner", portrait, {50, 630}, {50, 667}, 0.51, 0, "pyx_suIcon_center.png"},
        {"far from every edge", portrait, {200, 300}, {200, 300}, 0.51, 1, "pyx_suIcon_center.png"},
        {"far from every edge, landscape",
         landscape,
         {400, 180},
         {400, 180},
         0.51,
         1,
         "pyx_suIcon_center.png"},
    };
    for (const Case& c : cases) {
        // A new driver brings a new window, so the button has to be made after it and destroyed at
        // the end of the pass; one kept from the last case would sit in that case's window.
        testsupport::ViewKitDriver driver(c.profile);
        DovHelperBtn& button = DovHelperBtn::shared();
        // The centre goes to the finger itself and not by the distance moved: the drag starts at x
        // = 365 with the centre at 375, yet a drop at 200 leaves the centre at 200.
        dragTo(driver, {{c.drop.x, c.drop.y - 20}, c.drop});
        EXPECT_EQ(text(button.center()), text(c.center)) << c.what;
        EXPECT_DOUBLE_EQ(button.alpha(), c.alpha) << c.what;
        EXPECT_EQ(button.status(), c.status) << c.what;
        // Both sides are pointers, so this asks for the very image object and relies on
        // sdkImageNamed giving the same one for the same name.
        EXPECT_EQ(button.imageView().image(), sdk::ImagePyxColor::sdkImageNamed(c.image)) << c.what;
        EXPECT_FALSE(button.isMoving()) << c.what;
        EXPECT_FALSE(button.isHidden()) << c.what;
        DovHelperBtn::destroyShared();
    }
}

TEST_F(DovHelperBtnTest, AShortMoveThenALiftIsATapAndTheGameHearsNoneOfIt) {
    struct Sink : host::TouchSink {
        int touches = 0;
        void handleTouches(host::TouchPhase, const host::TouchPoint*, std::size_t) override { ++touches; }
    } game;
    testsupport::ViewKitDriver driver(DeviceProfile::portraitPhone(), &game);
    DovHelperBtn& button = DovHelperBtn::shared();
    dragTo(driver, {{300, 200}, {200, 300}});
    EXPECT_EQ(text(button.center()), text(Point{200, 300}));
    EXPECT_EQ(game.touches, 0) << "a finger that begins on the button stays the button's";

    // The finger ends 15 right and 15 down, about 21.2 points away, below the 30 at which a drag
    // begins.
    driver.drag({{200, 300}, {205, 305}, {210, 310}, {215, 315}});
    driver.advance(1.0);
    EXPECT_EQ(text(button.center()), text(Point{200, 300})) << "a move below 30 points does not drag";
    EXPECT_TRUE(button.isHidden()) << "the tap opens the user centre, hiding the button";
    EXPECT_EQ(game.touches, 0);
}

TEST_F(DovHelperBtnTest, RestingAndDraggedOverAGameFrame) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    paintGameFrame(driver);
    DovHelperBtn& button = DovHelperBtn::shared();
    driver.advance(0.5);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "sdk/helper-button-right", {8, 40}));

    // The visible half spans x 345 to 375 and y 30 to 120, so (360, 75) lands on it. The first
    // move is about 11 points and stays under the drag limit; the jump to (200, 300) passes it.
    driver.touch(host::TouchPhase::Began, {360, 75});
    driver.touch(host::TouchPhase::Moved, {350, 80});
    driver.touch(host::TouchPhase::Moved, {200, 300});
    // The finger is still down, so a full second passes with the button in the dragged state and
    // no snap.
    driver.advance(1.0);
    EXPECT_TRUE(button.isMoving());
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "sdk/helper-button-dragged", {8, 40}));
    driver.touch(host::TouchPhase::Moved, {30, 300});
    driver.touch(host::TouchPhase::Ended, {30, 300});
    driver.advance(1.0);
    EXPECT_EQ(text(button.center()), text(Point{0, 300}));
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "sdk/helper-button-left", {8, 40}));
}

class HeartbeatTest : public DovHelperBtnTest {
protected:
    sdktest::FakeAccountServer server;

    void SetUp() override {
        DovHelperBtnTest::SetUp();
        ASSERT_TRUE(server.start());
        server.useFromSdk(sdktest::certificates().caFile);
        sdk::ShareVale::sharedInstance().setUserName(std::string("player"));
    }

    std::vector<sdk::JsonValue> reports() const {
        // Reads the whole log afresh, so the result holds every report logged so far, in log
        // order; counts in the tests are therefore running totals.
        std::vector<sdk::JsonValue> found;
        for (const sdk::JsonValue& entry : server.log())
            if (entry["path"].text() == "login/setTime")
                found.push_back(entry["request"]);
        return found;
    }

    // Moves the virtual clock, then lets the replies of what it sent arrive.
    void advance(testsupport::ViewKitDriver& driver, double seconds, std::size_t expectedReports) {
        // The driver's clock moves timers but not the network, so the replies are waited for
        // separately. The >= catches a missing report; a surplus one is left to the callers' size
        // checks.
        driver.advance(seconds);
        EXPECT_TRUE(sdktest::runUntil([&] { return reports().size() >= expectedReports; }, 10.0))
            << "waiting for report " << expectedReports;
        // Room for a report that should not come, and for the reply of the last one.
        sdktest::runUntil([] { return false; }, 0.3);
    }

    static int notices(host::Window& window) {
        int count = 0;
        for (const auto& view : window.subviews())
            count += dynamic_cast<sdk::PyxGameOverView*>(view.get()) != nullptr;
        return count;
    }
};

TEST_F(HeartbeatTest, ReportsEvery120SecondsWithTheNameOfTheMoment) {
    testsupport::ViewKitDriver driver(DeviceProfile::portraitPhone());
    DovHelperBtn& button = DovHelperBtn::shared();
    button.startTimer();
    advance(driver, 0.0, 0);
    advance(driver, 119.0, 0);
    EXPECT_TRUE(reports().empty()) << "nothing before 120 s";
    advance(driver, 1.0, 1);
    advance(driver, 120.0, 2);
    // The name is read when a report goes out, not when the timer starts, so the third report
    // carries the new one.
    sdk::ShareVale::sharedInstance().setUserName(std::string("renamed"));
    advance(driver, 120.0, 3);
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 3u);
    const std::string gameId = sdk::ShareVale::sharedInstance().gameID().value_or("");
    EXPECT_EQ(sent[0]["n"].text(), "player");
    EXPECT_EQ(sent[1]["n"].text(), "player");
    EXPECT_EQ(sent[2]["n"].text(), "renamed");
    for (const auto& report : sent)
        EXPECT_EQ(report["g"].text(), gameId);

    // A restart replaces the heartbeat: one report per 120 s from the restart on.
    button.startTimer();
    // The restart comes at 360 s. If the old heartbeat ran on beside the new one, the totals would
    // be 5 and 7 instead of 4 and 5.
    advance(driver, 0.0, 3);
    advance(driver, 120.0, 4);
    advance(driver, 120.0, 5);
    EXPECT_EQ(reports().size(), 5u);
}

TEST_F(HeartbeatTest, TheLimitReplyStopsTheHeartbeatAndCoversTheGame) {
    struct Sink : host::TouchSink {
        int touches = 0;
        void handleTouches(host::TouchPhase, const host::TouchPoint*, std::size_t) override { ++touches; }
    } game;
    testsupport::ViewKitDriver driver(DeviceProfile::portraitPhone(), &game);
    DovHelperBtn& button = DovHelperBtn::shared();
    button.startTimer();
    advance(driver, 0.0, 0);
    advance(driver, 120.0, 1);
    advance(driver, 120.0, 2);
    // Scripts the server's answer to the next login/setTime, here the third report: z = -2 is the
    // reply that ends the heartbeat, where the two before it let it go on.
    sdk::JsonValue order{sdk::JsonValue::Object()};
    order.set("path", "login/setTime");
    sdk::JsonValue limit{sdk::JsonValue::Object()};
    limit.set("z", -2);
    limit.set("b", "limit");
    order.set("reply", limit);
    ASSERT_TRUE(server.control("next", order));
    advance(driver, 120.0, 3);
    host::Window& window = driver.kit().gameWindow();
    EXPECT_TRUE(sdktest::runUntil([&] { return notices(window) == 1; }));
    ASSERT_TRUE(button.timer);
    EXPECT_TRUE(button.timer->isCancelled());

    // 600 s would hold five more reports at 120 s each, had the timer gone on.
    advance(driver, 600.0, 3);
    EXPECT_EQ(reports().size(), 3u) << "no report after the limit";
    EXPECT_EQ(notices(window), 1);
    driver.tapAt({187, 333});
    driver.drag({{20, 600}, {200, 500}});
    EXPECT_EQ(game.touches, 0);

    // A logout then cancels the stopped heartbeat without harm.
    DovHelperBtn::hide();
    button.timer->cancel();
    button.timer.reset();
    advance(driver, 240.0, 3);
    EXPECT_EQ(reports().size(), 3u);
}

} // namespace
