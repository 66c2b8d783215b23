/*
 * Checks the bridge between the host's text input and keyboard notifications on one side and the
 * engine's IME delegates on the other. Typed text passes through the bridge only while it is first
 * responder, and then reaches the attached delegate. Keyboard notifications take another path: the
 * bridge observes them on the notification center once it has moved to a window, converts their
 * rectangles from top-left points to bottom-left design units and tells every delegate. The
 * delegates in a test write to one shared journal, so the order of calls can be compared as a
 * list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/event/IMETestSupport.h"
#include "host/app/NotificationCenter.h"
#include "host/device/Screen.h"
#include "host/text/TextInput.h"
#include "platform/TextInputBridge.h"

using Journal = std::vector<std::string>;

namespace {

// Compares within a few float steps rather than a fixed tolerance, so the expected numbers must be
// the true results and not rounded ones.
void expectRect(const gx::Rect& actual, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(actual.origin.x, x);
    EXPECT_FLOAT_EQ(actual.origin.y, y);
    EXPECT_FLOAT_EQ(actual.size.width, w);
    EXPECT_FLOAT_EQ(actual.size.height, h);
}

// A 480 x 320 point view at content scale 2 (960 x 640 pixels) showing a 480 x 400
// design: 2 pixels per design unit across, 1.6 up.
class TextInputBridgeTest : public ::testing::Test {
protected:
    TextInputBridgeTest()
        : input(center), bridge(std::make_unique<gx::TextInputBridge>(input, center, viewFrame)) {
        // The simulated keyboard is laid out against this size, so it has to match the view's
        // frame.
        input.setViewSize(480, 320);
        // The source reads the member on each call, so a test changes the geometry by assigning to
        // metrics, with no need to tell the bridge.
        bridge->setMetricsSource([this] { return metrics; });
        // Starts the listening for keyboard notifications, which the tests that post to the center
        // depend on.
        bridge->didMoveToWindow();
    }

    // The declaration order counts: the bridge is built from the center, the input and the frame,
    // so it stands after them and is destroyed before them.
    host::NotificationCenter center;
    host::TextInput input;
    const gx::Rect viewFrame{0, 0, 480, 320};
    gx::TextInputViewMetrics metrics{gx::Size(480, 320), 2.0f, 0.0f, 2.0f, 1.6f};
    std::unique_ptr<gx::TextInputBridge> bridge;
    Journal journal;
};

// The rectangles are in points with the origin at the top left, as the host reports them. The
// duration of 0.3 differs from the simulated keyboard's 0.25, so a check can tell which one it
// got.
host::Notification keyboardNotification(const char* name, host::Rect begin, host::Rect end) {
    host::Notification n;
    n.name = name;
    n.userInfo[host::kKeyboardFrameBeginKey] = begin;
    n.userInfo[host::kKeyboardFrameEndKey] = end;
    n.userInfo[host::kKeyboardDurationKey] = 0.3;
    return n;
}

} // namespace

TEST_F(TextInputBridgeTest, AttachedDelegateGetsTypedInjectedAndComposedText) {
    RecordingDelegate field("field", journal);
    RecordingDelegate other("other", journal);
    ASSERT_TRUE(field.attachWithIME());
    // Attaching a delegate does not make the bridge a responder; that takes the keyboard state set
    // below.
    EXPECT_TRUE(bridge->isUseUITextField());
    EXPECT_FALSE(bridge->canBecomeFirstResponder());

    bridge->setIMEKeyboardState(true);
    EXPECT_EQ(input.firstResponder(), bridge.get());
    EXPECT_FALSE(bridge->isUseUITextField());
    EXPECT_TRUE(bridge->canBecomeFirstResponder());
    // Forgets the entries from attaching and from the keyboard coming up, so the list below holds
    // text calls only.
    journal.clear();

    input.typeCharacter('h');
    input.typeCharacter(0x00E9); // é, two UTF-8 bytes
    input.insertText("llo");
    input.deleteBackward();
    // A composition committed by unmarkText arrives once.
    input.setMarkedText("ni");
    input.unmarkText();
    input.unmarkText();
    // One dropped by the next insert never arrives.
    input.setMarkedText("xx");
    input.insertText("!");
    // canBecomeFirstResponder drops the composition too.
    input.setMarkedText("zz");
    // Asking has a side effect: it discards the pending composition, so the unmarkText that
    // follows has nothing to commit.
    EXPECT_TRUE(bridge->canBecomeFirstResponder());
    input.unmarkText();

    // "llo" loses its o to the one delete, then the committed "ni" and the "!" follow; neither
    // "xx" nor "zz" shows up.
    EXPECT_EQ(field.text, "h\xC3\xA9llni!");
    EXPECT_TRUE(other.text.empty());
    EXPECT_EQ(journal, (Journal{"field:insert h", "field:insert \xC3\xA9", "field:insert llo", "field:delete",
                                "field:insert ni", "field:insert !"}));

    bridge->setIMEKeyboardState(false);
    EXPECT_EQ(input.firstResponder(), nullptr);
    EXPECT_TRUE(bridge->isUseUITextField());
    // With no first responder the text has nowhere to go, even though the field is still attached.
    input.insertText("late");
    EXPECT_EQ(field.text, "h\xC3\xA9llni!");
    EXPECT_TRUE(field.detachWithIME());
}

TEST_F(TextInputBridgeTest, KeyboardReportsReachEveryDelegateInDesignUnits) {
    RecordingDelegate field("field", journal);
    RecordingDelegate other("other", journal);
    ASSERT_TRUE(field.attachWithIME());
    journal.clear();
    bridge->didMoveToWindow(); // moving to a window again must not double the reports
    EXPECT_FALSE(bridge->isKeyboardShown());
    EXPECT_EQ(bridge->keyboardShowNotification(), nullptr);

    // The simulated keyboard: 128 points over the bottom of the 320 point view.
    bridge->setIMEKeyboardState(true);
    // The unattached delegate is told as well, and all delegates hear the will-show before any
    // hears the did-show.
    EXPECT_EQ(journal, (Journal{"other:willShow", "field:willShow", "other:didShow", "field:didShow"}));
    ASSERT_EQ(field.reports.size(), 2u);
    for (const gx::IMEKeyboardNotificationInfo& info : field.reports) {
        // (0, 320, 480, 128) and (0, 192, 480, 128) points, origin top left, become
        // bottom-left pixels (0, -256, 960, 256) and (0, 0, 960, 256), then design units.
        expectRect(info.begin, 0, -160, 480, 160);
        // 256 pixels of keyboard at 1.6 pixels per design unit make 160 units, and 960 pixels at 2
        // across make 480.
        expectRect(info.end, 0, 0, 480, 160);
        EXPECT_FLOAT_EQ(info.duration, 0.25f);
    }
    EXPECT_TRUE(bridge->isKeyboardShown());
    ASSERT_NE(bridge->keyboardShowNotification(), nullptr);
    EXPECT_EQ(bridge->keyboardShowNotification()->name, host::kKeyboardWillShowNotification);
    // The caret sits a small system font size above the keyboard, measured from the top.
    expectRect(bridge->caretRect(), 0, 320 - (0 + 160 + 12), 480, 0);

    journal.clear();
    bridge->setIMEKeyboardState(false);
    EXPECT_EQ(journal, (Journal{"other:willHide", "field:willHide", "other:didHide", "field:didHide"}));
    // Hiding runs the show backwards: it begins at the resting place and ends 160 units below the
    // view.
    expectRect(other.reports.back().begin, 0, 0, 480, 160);
    expectRect(other.reports.back().end, 0, -160, 480, 160);
    EXPECT_FALSE(bridge->isKeyboardShown());
    expectRect(bridge->caretRect(), 0, 0, 0, 0);
    // The will-show is kept until the view goes.
    EXPECT_NE(bridge->keyboardShowNotification(), nullptr);
    EXPECT_TRUE(field.detachWithIME());
}

TEST_F(TextInputBridgeTest, ViewportBelowTheSurfaceLengthensTheKeyboard) {
    RecordingDelegate field("field", journal);
    // The viewport starts 20 pixels below the surface. With all scales at 1, this first case shows
    // the offset on its own.
    metrics = gx::TextInputViewMetrics{gx::Size(480, 320), 1.0f, -20.0f, 1.0f, 1.0f};
    center.post(
        keyboardNotification(host::kKeyboardWillShowNotification, {0, 320, 480, 100}, {0, 220, 480, 100}));
    ASSERT_EQ(field.reports.size(), 1u);
    // begin (0, -100) moves down by 20 and grows by 20; end only grows.
    expectRect(field.reports[0].begin, 0, -120, 480, 120);
    expectRect(field.reports[0].end, 0, 0, 480, 120);
    EXPECT_FLOAT_EQ(field.reports[0].duration, 0.3f);

    // The offset is in pixels: applied before the design scaling.
    metrics = gx::TextInputViewMetrics{gx::Size(480, 320), 2.0f, -20.0f, 2.0f, 2.0f};
    center.post(
        keyboardNotification(host::kKeyboardWillShowNotification, {0, 320, 480, 100}, {0, 220, 480, 100}));
    ASSERT_EQ(field.reports.size(), 2u);
    // 100 points are 200 pixels; the offset makes that 220, and dividing by 2 gives 110. Applied
    // after the scaling, it would have given 120.
    expectRect(field.reports[1].begin, 0, -110, 480, 110);
    expectRect(field.reports[1].end, 0, 0, 480, 110);
}

TEST(TextInputBridgeOrientation, KeyboardRectanglesTurnToBottomLeft) {
    const gx::Size view(300, 500);
    const gx::Rect rect(10, 20, 30, 40);
    // The view size is expected alongside the rectangle because the landscape cases swap its width
    // and height.
    struct Case {
        int orientation;
        gx::Rect expected;
        gx::Size viewSize;
    };
    const Case cases[] = {
        {host::kOrientationPortrait, gx::Rect(10, 500 - 20 - 40, 30, 40), gx::Size(300, 500)},
        {host::kOrientationPortraitUpsideDown, gx::Rect(300 - (10 + 30), 20, 30, 40), gx::Size(300, 500)},
        {host::kOrientationLandscapeLeft, gx::Rect(20, 300 - 10 - 30, 40, 30), gx::Size(500, 300)},
        {host::kOrientationLandscapeRight, gx::Rect(20, 10, 40, 30), gx::Size(500, 300)},
        {0, rect, gx::Size(300, 500)},
    };
    // The rectangle is deliberately off centre and not square, so that a mixed-up axis or a
    // missing flip gives a different result. The row with orientation 0 fits none of the others
    // and returns the rectangle unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const gx::Rect turned = gx::TextInputBridge::keyboardRectToBottomLeft(rect, view, c.orientation);
        expectRect(turned, c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
                   c.expected.size.height);
        const gx::Size size = gx::TextInputBridge::orientedViewSize(view, c.orientation);
        EXPECT_FLOAT_EQ(size.width, c.viewSize.width);
        EXPECT_FLOAT_EQ(size.height, c.viewSize.height);
    }
}

TEST_F(TextInputBridgeTest, ShiftMovesTheViewUpFromItsOriginalFrame) {
    std::vector<std::pair<gx::Rect, float>> moves;
    bridge->setFrameSetter(
        [&](const gx::Rect& frame, float duration) { moves.emplace_back(frame, duration); });

    // 50 design units at 1.6 pixels each, 2 pixels per point: 40 points.
    bridge->doAnimationWhenKeyboardMoveWithDuration(0.25f, 50.0f);
    // 25 * 1.6 / 2 = 20 points up from the original frame; counted from the previous position it
    // would have ended at -60.
    bridge->doAnimationWhenKeyboardMoveWithDuration(0.25f, 25.0f); // from the original, not the last
    // A negative distance does not push the view down; it goes back to its original frame, with
    // the duration still passed on.
    bridge->doAnimationWhenKeyboardMoveWithDuration(0.1f, -5.0f);
    bridge->doAnimationWhenKeyboardMoveWithDuration(0.1f, 0.0f);
    // The setter is called for every request, including the last one, which leaves the frame where
    // it already was.
    ASSERT_EQ(moves.size(), 4u);
    expectRect(moves[0].first, 0, -40, 480, 320);
    EXPECT_FLOAT_EQ(moves[0].second, 0.25f);
    expectRect(moves[1].first, 0, -20, 480, 320);
    expectRect(moves[2].first, 0, 0, 480, 320);
    EXPECT_FLOAT_EQ(moves[2].second, 0.1f);
    expectRect(moves[3].first, 0, 0, 480, 320);
    expectRect(bridge->originalRect(), 0, 0, 480, 320);
}

TEST_F(TextInputBridgeTest, AnotherEditPostsTheStoredWillShowAgain) {
    RecordingDelegate field("field", journal);
    int willShows = 0;
    // Counts posts on the center itself, so the test's own post is included: one, plus the two
    // repeats, makes 3.
    center.addObserver(host::kKeyboardWillShowNotification, [&](const host::Notification&) { ++willShows; });

    bridge->doAnimationWhenAnotherEditBeClicked(); // nothing stored: nothing posted
    EXPECT_EQ(willShows, 0);

    center.post(
        keyboardNotification(host::kKeyboardWillShowNotification, {0, 320, 480, 100}, {0, 220, 480, 100}));
    bridge->doAnimationWhenAnotherEditBeClicked();
    bridge->doAnimationWhenAnotherEditBeClicked();
    EXPECT_EQ(willShows, 3);
    ASSERT_EQ(field.reports.size(), 3u);
    // A repeated notification is converted like the first: 100 points are 200 pixels, and 200 /
    // 1.6 = 125 design units.
    expectRect(field.reports[2].end, 0, 0, 480, 125);
    ASSERT_NE(bridge->keyboardShowNotification(), nullptr);
    // What is stored is the host's notification as posted, still in top-left points, so posting it
    // again does not convert it twice.
    EXPECT_EQ(bridge->keyboardShowNotification()->info<host::Rect>(host::kKeyboardFrameEndKey)->y, 220.0);

    // Clearing the stored notification puts the bridge back to the state at the start, where a
    // repeat posts nothing.
    bridge->setKeyboardShowNotification(nullptr);
    bridge->doAnimationWhenAnotherEditBeClicked();
    EXPECT_EQ(willShows, 3);
}

TEST_F(TextInputBridgeTest, GoingAwayGivesUpTheKeyboardAndStopsListening) {
    RecordingDelegate field("field", journal);
    ASSERT_TRUE(field.attachWithIME());
    bridge->setIMEKeyboardState(true);
    journal.clear();

    // Destroys the bridge while it is first responder with the keyboard up, the case where it has
    // the most to undo.
    bridge.reset();
    EXPECT_EQ(input.firstResponder(), nullptr);
    input.insertText("gone");
    center.post(
        keyboardNotification(host::kKeyboardDidShowNotification, {0, 320, 480, 100}, {0, 220, 480, 100}));
    // Even the hide reports that normally follow a resignation are absent, so the bridge must have
    // stopped listening before it gave up the keyboard.
    EXPECT_TRUE(journal.empty());
    // The attachment belongs to the delegate, not to the bridge, and is still there to be undone.
    EXPECT_TRUE(field.detachWithIME());
}

TEST_F(TextInputBridgeTest, AnotherResponderKeepsTheKeyboardFromTheEngine) {
    // A native text field holding the keyboard: the view cannot resign for it, and its
    // text never reaches the IME delegates; the keyboard reports still do.
    struct NativeField : host::TextResponder {
        std::string text;
        void insertText(const char* utf8, std::size_t length) override { text.append(utf8, length); }
        void deleteBackward() override {}
    } native;
    RecordingDelegate field("field", journal);
    ASSERT_TRUE(field.attachWithIME());
    ASSERT_TRUE(input.becomeFirstResponder(&native));
    // The will-show and the did-show arrive although the bridge is not the responder, because
    // reports depend on listening only.
    EXPECT_EQ(field.reports.size(), 2u);
    EXPECT_FALSE(bridge->resignFirstResponder());
    input.insertText("abc");
    EXPECT_EQ(native.text, "abc");
    EXPECT_TRUE(field.text.empty());
    // The field is a local object, so it has to give the keyboard back before it goes out of scope
    // and leaves the input with a dangling responder.
    EXPECT_TRUE(input.resignFirstResponder(&native));
    EXPECT_TRUE(field.detachWithIME());
}
