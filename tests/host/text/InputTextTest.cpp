/*
 * Drives host::TextInput against recording doubles to check which text calls reach the current
 * first responder and which keyboard notifications go out as responders come and go. Field logs
 * what a responder receives, KeyboardWatcher logs what the center posts, and the tests compare
 * those logs with an expected sequence. An observer has to be registered before
 * becomeFirstResponder, because will-show is posted during that call. The last test reaches the
 * same input through host::Application, where the opened surface supplies the view size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/NotificationCenter.h"
#include "host/text/TextInput.h"

namespace {

class Field : public host::TextResponder {
public:
    void insertText(const char* utf8, std::size_t length) override {
        // Built from pointer and length, so the logged text does not depend on a terminating zero.
        log.push_back(std::string(utf8, length));
    }
    // A marker in the same list keeps deletions in order with the insertions around them.
    void deleteBackward() override { log.push_back("<bs>"); }
    std::vector<std::string> log;
};

struct KeyboardEvent {
    std::string name;
    host::Rect begin;
    host::Rect end;
    double duration;
};

class KeyboardWatcher {
public:
    explicit KeyboardWatcher(host::NotificationCenter& center) {
        for (const char* name : {host::kKeyboardWillShowNotification, host::kKeyboardDidShowNotification,
                                 host::kKeyboardWillHideNotification, host::kKeyboardDidHideNotification}) {
            // The observer captures this, so the watcher must stay at one address and live as long
            // as the center may still post to it.
            center.addObserver(name, [this](const host::Notification& n) {
                const host::Rect* begin = n.info<host::Rect>(host::kKeyboardFrameBeginKey);
                const host::Rect* end = n.info<host::Rect>(host::kKeyboardFrameEndKey);
                const double* duration = n.info<double>(host::kKeyboardDurationKey);
                // On failure ASSERT_TRUE returns from the lambda, so a notification with a missing
                // key fails the test instead of dereferencing null, and no event is recorded for
                // it.
                ASSERT_TRUE(begin && end && duration);
                events.push_back(KeyboardEvent{n.name, *begin, *end, *duration});
            });
        }
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const KeyboardEvent& e : events)
            out.push_back(e.name);
        return out;
    }
    std::vector<KeyboardEvent> events;
};

} // namespace

TEST(InputText, TextReachesOnlyTheFirstResponder) {
    host::NotificationCenter center;
    host::TextInput input(center);
    Field a;
    Field b;
    input.insertText("lost"); // no first responder
    input.deleteBackward();
    ASSERT_TRUE(input.becomeFirstResponder(&a));
    input.insertText("ab");
    // An empty insert leaves no entry: the expected log has nothing between "ab" and "<bs>".
    input.insertText("");
    input.deleteBackward();
    // The code point arrives as one insertText call in UTF-8: 0x4E2D as the three bytes E4 B8 AD,
    // and 0x1F600 below as the four bytes F0 9F 98 80.
    input.typeCharacter(0x4E2D); // a CJK character from the keyboard
    input.typeCharacter(0x1F600);
    input.typeCharacter(0xD800);   // a lone surrogate is no character
    input.typeCharacter(0x110000); // beyond Unicode
    // The second responder takes over without a resign in between, and from here on a receives
    // nothing.
    ASSERT_TRUE(input.becomeFirstResponder(&b));
    input.insertText("\n");
    EXPECT_EQ(a.log, (std::vector<std::string>{"ab", "<bs>", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}));
    EXPECT_EQ(b.log, (std::vector<std::string>{"\n"}));
    EXPECT_FALSE(input.resignFirstResponder(&a)) << "only the first responder resigns";
    EXPECT_TRUE(input.resignFirstResponder(&b));
    input.insertText("late");
    EXPECT_EQ(b.log.size(), 1u);
    // Null is refused with false; it is not a way to resign.
    EXPECT_FALSE(input.becomeFirstResponder(nullptr));
}

TEST(InputText, MarkedTextIsCommittedOnceByUnmarkAndDroppedByOtherInput) {
    host::NotificationCenter center;
    host::TextInput input(center);
    Field field;
    input.becomeFirstResponder(&field);
    input.setMarkedText("ni");
    // Marked text replaces the composition as a whole: "ni" followed by "nih" gives "nih", not
    // "ninih", and the field sees neither until unmarkText.
    input.setMarkedText("nih");
    EXPECT_EQ(input.markedText(), "nih");
    input.unmarkText();
    // The first unmark emptied the composition, so this one has nothing to commit and the log
    // holds a single "nih".
    input.unmarkText();
    input.setMarkedText("zh");
    input.insertText("\xE4\xB8\xAD"); // the chosen candidate replaces the composition
    input.unmarkText();
    input.setMarkedText("x");
    // The deletion discards "x" and still reaches the field as one "<bs>"; the unmark after it
    // adds nothing.
    input.deleteBackward();
    input.unmarkText();
    input.setMarkedText("y");
    // Resigning drops "y" without committing it, which is why the log ends at "<bs>".
    input.resignFirstResponder(&field);
    EXPECT_EQ(input.markedText(), "");
    EXPECT_EQ(field.log, (std::vector<std::string>{"nih", "\xE4\xB8\xAD", "<bs>"}));
}

TEST(InputKeyboard, ShowsAndHidesWithNotificationsInOrder) {
    host::NotificationCenter center;
    KeyboardWatcher watcher(center);
    host::TextInput input(center);
    input.setViewSize(480, 320);
    Field a;
    Field b;
    input.becomeFirstResponder(&a);
    input.becomeFirstResponder(&a); // already first: nothing
    input.becomeFirstResponder(&b); // switching while shown: keyboard stays
    EXPECT_TRUE(input.isKeyboardShown());
    input.resignFirstResponder(&b);
    EXPECT_FALSE(input.isKeyboardShown());
    // Exactly four names: the repeated call and the switch to b posted nothing. This also makes
    // events[0] the will-show and events[3] the did-hide used below.
    EXPECT_EQ(watcher.names(), (std::vector<std::string>{
                                   host::kKeyboardWillShowNotification, host::kKeyboardDidShowNotification,
                                   host::kKeyboardWillHideNotification, host::kKeyboardDidHideNotification}));

    // The keyboard rises from below the view's bottom edge, in view points, origin top left.
    const KeyboardEvent& willShow = watcher.events[0];
    const double height = 128.0; // 40 % of 320
    // Will-show moves from y 320 to 320 - 128 = 192, and did-hide carries the way back, from 192
    // to 320.
    EXPECT_DOUBLE_EQ(willShow.begin.y, 320.0);
    EXPECT_DOUBLE_EQ(willShow.end.y, 320.0 - height);
    EXPECT_DOUBLE_EQ(willShow.end.height, height);
    EXPECT_DOUBLE_EQ(willShow.end.width, 480.0);
    EXPECT_DOUBLE_EQ(willShow.duration, host::TextInput::kKeyboardDuration);
    const KeyboardEvent& didHide = watcher.events[3];
    EXPECT_DOUBLE_EQ(didHide.begin.y, 320.0 - height);
    EXPECT_DOUBLE_EQ(didHide.end.y, 320.0);
}

TEST(InputKeyboard, FirstResponderIsSetWhenWillShowArrives) {
    host::NotificationCenter center;
    host::TextInput input(center);
    Field field;
    bool sawResponder = false;
    // The comparison happens inside the callback, since a check after becomeFirstResponder returns
    // would also pass if the responder were set after the notification.
    center.addObserver(host::kKeyboardWillShowNotification,
                       [&](const host::Notification&) { sawResponder = input.firstResponder() == &field; });
    input.becomeFirstResponder(&field);
    EXPECT_TRUE(sawResponder);
}

#include "host/app/Application.h"

TEST(InputKeyboard, ApplicationSizesTheKeyboardToTheSurfaceInPoints) {
    host::NotificationCenter center;
    KeyboardWatcher watcher(center);
    host::ApplicationConfig config;
    config.headless = true;
    host::Application app(config, center);
    host::SurfaceConfig surfaceConfig;
    surfaceConfig.width = 200;
    surfaceConfig.height = 100;
    // With a scale of 2, a keyboard laid out in pixels would be 400 wide and start at 200; the
    // expected 200 and 100 are points.
    surfaceConfig.contentScale = 2.0f;
    ASSERT_TRUE(app.openSurface(surfaceConfig));
    Field field;
    app.textInput().becomeFirstResponder(&field);
    ASSERT_FALSE(watcher.events.empty());
    EXPECT_DOUBLE_EQ(watcher.events[0].end.width, 200.0);
    EXPECT_DOUBLE_EQ(watcher.events[0].begin.y, 100.0);
    app.textInput().resignFirstResponder(&field);
}
