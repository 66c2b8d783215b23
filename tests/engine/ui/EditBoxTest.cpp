/*
 * Types into edit boxes through the host's text input and checks the three places where the result
 * shows: the events sent to the script engine, the native control that holds the text during an
 * edit, and the labels the box draws otherwise. A recording script engine writes each event to a
 * log shared with the fixture, and heard() hands out the log and empties it. An edit begins with a
 * tap or a direct touchDownAction(), and ends with a return key, a tap outside or closeKeyboard().
 * The last tests let a handler change, remove or leave its box in the middle of an event and then
 * check who owns the keyboard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ScriptEngineHolder.h"
#include "base/TrackedRef.h"
#include "host/ui/TextEditor.h"
#include "host/ui/TextField.h"
#include "host/ui/TextView.h"
#include "math/Rect.h"
#include "ui/EditBox.h"
#include "ui/EditBoxImplIOS.h"
#include "ui/EditBoxText.h"
#include "ui/Scale9Sprite.h"
#include "ui/UIEditBoxImplIOSBridge.h"
#include "2d/Label.h"
#include "engine/ui/WidgetTestSupport.h"

namespace {

using gx::ui::EditBox;
using gx::ui::EditBoxImplIOS;
using gx::ui::EditBoxText;

// What the script side would have heard: "name text" per event, and released handlers; `act`
// stands for a handler's body, run after each event is written down.
struct ScriptLog {
    // An entry starts with the handler's number, as in "7 changed hi". When the box is empty the
    // entry ends in a space.
    std::vector<std::string> events;
    // Handler numbers in the order in which they were released.
    std::vector<int> released;
    // May be left empty; events are then only recorded.
    std::function<void(const std::string& name, EditBox* box)> act;
};

class RecordingScriptEngine : public gx::ScriptEngineProtocol {
public:
    // The log is shared with the fixture, so it stays readable whatever becomes of the engine.
    explicit RecordingScriptEngine(std::shared_ptr<ScriptLog> log) : _log(std::move(log)) {}
    int sendEvent(gx::ScriptEvent& event) override {
        // Other kinds of event are answered with 0 and not logged; the cast of the data below
        // holds only for a common event.
        if (event.type != gx::kCommonEvent)
            return 0;
        auto* data = static_cast<gx::CommonScriptData*>(event.data);
        auto* box = static_cast<EditBox*>(data->eventSource);
        // The text is copied into the log before `act` runs, because `act` may change the box or
        // remove it. Nothing here touches the box afterwards.
        _log->events.push_back(std::to_string(data->handler) + " " + data->eventName + " " + box->getText());
        if (_log->act)
            _log->act(data->eventName, box);
        return 1;
    }
    void removeScriptHandler(int handler) override { _log->released.push_back(handler); }

private:
    std::shared_ptr<ScriptLog> _log;
};

class EditBoxTest : public uitest::HostedSceneTest {
protected:
    void SetUp() override {
        HostedSceneTest::SetUp();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(new RecordingScriptEngine(log));
    }
    void TearDown() override {
        // `act` may hold references to a test's local variables, which are gone by now. The engine
        // is therefore taken away before the base class tears down the scene, so that no late
        // event can run it.
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        HostedSceneTest::TearDown();
    }

    // A box of 200 x 40 with its bottom left corner at (x, y).
    EditBox* box(EditBox::EntryMode mode, float x = 100, float y = 100) {
        // At the default position the box covers 100 to 300 across and 100 to 140 up, so the
        // tap(200, 120) used in most tests hits its middle.
        EditBox* edit = EditBox::create(gx::Size(200, 40), gx::ui::Scale9Sprite::create());
        edit->setAnchorPoint(gx::Vec2(0, 0));
        edit->setPosition(gx::Vec2(x, y));
        edit->setInputMode(mode);
        scene->addChild(edit);
        frame();
        return edit;
    }
    // The casts here and in common() are unchecked and rely on the box having the iOS
    // implementation.
    static gx::ui::UIEditBoxImplIOSBridge* bridge(EditBox* edit) {
        return static_cast<EditBoxImplIOS*>(edit->getImpl())->getBridge();
    }
    // Ask for the control again after setInputMode(): a change of mode can replace it, and a
    // pointer kept from before would be stale.
    static host::TextEditor* control(EditBox* edit) { return bridge(edit)->getTextInput(); }
    static gx::ui::EditBoxImplCommon* common(EditBox* edit) {
        return static_cast<gx::ui::EditBoxImplCommon*>(edit->getImpl());
    }
    void frame() { director->mainLoop(1.0f / 60); }
    // Names no box: the text goes to whichever control is first responder, as from a keyboard.
    void type(const std::string& text) { app->textInput().insertText(text); }
    // Swaps the list out, so each call returns just the events since the previous one.
    std::vector<std::string> heard() {
        std::vector<std::string> events;
        events.swap(log->events);
        return events;
    }

    std::shared_ptr<ScriptLog> log = std::make_shared<ScriptLog>();
};

TEST_F(EditBoxTest, OneEditSendsBeganChangedEndedAndReturn) {
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    edit->registerScriptEditBoxHandler(7);
    tap(200, 120);
    ASSERT_TRUE(edit->getImpl()->isEditing());
    EXPECT_FALSE(control(edit)->isHidden());
    type("h");
    type("i");
    // In a one-line box the newline is the return key: it ends the edit and does not become part
    // of the text.
    type("\n");
    EXPECT_EQ(heard(), (std::vector<std::string>{"7 began ", "7 changed h", "7 changed hi", "7 ended hi",
                                                 "7 return hi"}));
    EXPECT_FALSE(edit->getImpl()->isEditing());
    EXPECT_TRUE(control(edit)->isHidden());
    EXPECT_EQ(control(edit)->text(), "hi");
    // With the edit over, the control is hidden and the label shows the text in its place.
    EXPECT_TRUE(common(edit)->getTextLabel()->isVisible());
    EXPECT_EQ(common(edit)->getTextLabel()->getString(), "hi");
    EXPECT_FALSE(common(edit)->getPlaceholderLabel()->isVisible());

    // Ended by the program, not the return key: "return" still follows "ended".
    tap(200, 120);
    type("!");
    edit->getImpl()->closeKeyboard();
    EXPECT_EQ(heard(),
              (std::vector<std::string>{"7 began hi", "7 changed hi!", "7 ended hi!", "7 return hi!"}));
}

TEST_F(EditBoxTest, WithoutHandlerNothingIsSentButTheTextFollows) {
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    tap(200, 120);
    type("ok");
    type("\n");
    EXPECT_TRUE(heard().empty());
    // The typed text still has to travel from the control into the box, even though no event is
    // sent.
    EXPECT_STREQ(edit->getText(), "ok");
}

TEST_F(EditBoxTest, MultiLineReturnAddsALineUntilATapOutside) {
    EditBox* edit = box(EditBox::EntryMode::MULTI_LINE);
    edit->registerScriptEditBoxHandler(3);
    tap(200, 120);
    type("a");
    type("\n");
    type("b");
    EXPECT_TRUE(edit->getImpl()->isEditing());
    // Here a return is ordinary text, so the edit lasts until a tap lands outside the box. The
    // edit still closes with "ended" followed by "return", although no return key ended it.
    tap(800, 600);
    EXPECT_FALSE(edit->getImpl()->isEditing());
    EXPECT_EQ(heard(), (std::vector<std::string>{"3 began ", "3 changed a", "3 changed a\n", "3 changed a\nb",
                                                 "3 ended a\nb", "3 return a\nb"}));
}

TEST_F(EditBoxTest, HandlersAreReleasedWhenReplacedOrRemoved) {
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    edit->registerScriptEditBoxHandler(4);
    // A box holds one handler at a time, so registering 5 releases 4. Unregistering releases 5 and
    // leaves 0, meaning none.
    edit->registerScriptEditBoxHandler(5);
    EXPECT_EQ(log->released, std::vector<int>{4});
    EXPECT_EQ(edit->getScriptEditBoxHandler(), 5);
    edit->unregisterScriptEditBoxHandler();
    EXPECT_EQ(log->released, (std::vector<int>{4, 5}));
    EXPECT_EQ(edit->getScriptEditBoxHandler(), 0);
}

TEST_F(EditBoxTest, ATouchListenerReplacesTheTapThatOpensTheKeyboard) {
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    int taps = 0;
    // The box opens its keyboard from a touch listener of its own, and adding another takes that
    // one's place. A program that listens for touches has to open the keyboard itself, for
    // instance through touchDownAction() as the form test below does.
    edit->addTouchEventListener([&taps](gx::Ref*, gx::ui::Widget::TouchEventType type) {
        if (type == gx::ui::Widget::TouchEventType::ENDED)
            ++taps;
    });
    tap(200, 120);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(edit->getImpl()->isEditing());
}

// A clone is a plain widget that copies the box's touch callback: a tap on it opens no
// keyboard, the box's or another's, and reaches nothing once the box is gone.
TEST_F(EditBoxTest, ACloneTappedAfterItsBoxIsGoneOpensNothing) {
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    gx::ui::Widget* copy = edit->clone();
    ASSERT_NE(copy, nullptr);
    // Placed well above the box, so that (200, 320) hits the clone and not the original.
    copy->setPosition(gx::Vec2(100, 300));
    scene->addChild(copy);
    frame();
    tap(200, 320);
    EXPECT_FALSE(edit->getImpl()->isEditing());
    // Removing the box and running a frame lets it be destroyed, since the frame drains the
    // release pool. The first tap after that hits the clone, which still has the copied callback;
    // the second hits the place where the box was.
    edit->removeFromParent();
    frame();
    tap(200, 320);
    tap(200, 120);
    EXPECT_TRUE(heard().empty());
}

TEST_F(EditBoxTest, PaddingIsStoredAndMovesNothing) {
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    // Four different values, so that two sides swapped on the way would be noticed.
    edit->setPadding(1, 2, 3, 4);
    const gx::ui::Margin& padding = edit->getPadding();
    EXPECT_EQ(padding.left, 1);
    EXPECT_EQ(padding.top, 2);
    EXPECT_EQ(padding.right, 3);
    EXPECT_EQ(padding.bottom, 4);
    EXPECT_TRUE(uitest::near(edit->getPosition(), gx::Vec2(100, 100)));
}

TEST_F(EditBoxTest, LabelsSitTopLeftInMultiLineAndCentredInOneLine) {
    EditBox* edit = box(EditBox::EntryMode::MULTI_LINE);
    gx::Label* text = common(edit)->getTextLabel();
    gx::Label* placeholder = common(edit)->getPlaceholderLabel();
    // Five units in from the left and from the top of a box 40 high: 40 - 5 = 35.
    EXPECT_TRUE(uitest::near(text->getPosition(), gx::Vec2(5, 35)));
    EXPECT_TRUE(uitest::near(placeholder->getPosition(), gx::Vec2(5, 35)));
    EXPECT_EQ(text->getVerticalAlignment(), gx::TextVAlignment::TOP);

    // The placeholder needs its text before the change of mode, as its place in a one-line box
    // depends on its label's height.
    edit->setPlaceHolder("name");
    edit->setInputMode(EditBox::EntryMode::ONE_LINE);
    EXPECT_TRUE(uitest::near(text->getPosition(), gx::Vec2(5, 40)));
    // The text label reaches up to the box's top and is centred by its alignment, whereas the
    // placeholder is moved. Its top edge goes to (40 + h) / 2; a label 20 high would get 30 and
    // leave 10 units above and below.
    EXPECT_TRUE(uitest::near(placeholder->getPosition(),
                             gx::Vec2(5, (40 + placeholder->getContentSize().height) / 2)));
    EXPECT_EQ(text->getVerticalAlignment(), gx::TextVAlignment::CENTER);
    EXPECT_EQ(placeholder->getVerticalAlignment(), gx::TextVAlignment::CENTER);
    EXPECT_TRUE(placeholder->isVisible());
}

TEST_F(EditBoxTest, MaximumLengthGuardsEveryChange) {
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    edit->registerScriptEditBoxHandler(1);
    edit->setMaxLength(5);
    edit->setText("abc");
    tap(200, 120);
    // Drops what opening the box sent, so that only changes are compared below.
    heard();
    type("defg"); // a paste of four: 3 + 4 > 5
    // The paste is refused as a whole and not shortened to the two letters that would still fit.
    EXPECT_EQ(control(edit)->text(), "abc");
    type("d");
    type("e");
    type("f");
    EXPECT_EQ(control(edit)->text(), "abcde");
    // Neither the refused paste nor the refused "f" produces an event.
    EXPECT_EQ(heard(), (std::vector<std::string>{"1 changed abcd", "1 changed abcde"}));

    // A character outside the Basic Multilingual Plane takes two units.
    edit->setText("abcd");
    // Four letters leave room for one unit, and 4 + 2 > 5, so the character is refused whole.
    type("\xF0\x9F\x98\x80");
    EXPECT_EQ(control(edit)->text(), "abcd");

    // Composition is neither cut nor reported until it is committed.
    edit->setMaxLength(-1);
    // A maximum of -1 means no limit. The three marked characters are still being composed;
    // unmarkText() commits them, and a single event then carries the entire text.
    app->textInput().setMarkedText("\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x90\x97");
    EXPECT_TRUE(heard().empty());
    app->textInput().unmarkText();
    EXPECT_EQ(heard(), std::vector<std::string>{"1 changed abcd\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x90\x97"});
}

TEST(EditBoxTextRules, GuardCutBackspaceAndMask) {
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct Guard {
        std::string text;
        // The part of the text to be replaced, counted like `max` in UTF-16 units and not in
        // bytes.
        std::size_t location, length;
        std::string replacement;
        int max;
        bool allowed;
    };
    // The length after the change may not exceed the maximum: "abc" plus four letters is 7 and
    // refused, while replacing one letter of "abcde" gives 5 - 1 + 1 = 5 and passes. The range 2 +
    // 5 in "abc" runs past the end of the text and is refused although it would only delete.
    for (const Guard& c : std::vector<Guard>{{"abc", 3, 0, "defg", 5, false},
                                             {"abc", 3, 0, "de", 5, true},
                                             {"abcde", 5, 0, "f", 5, false},
                                             {"abcde", 4, 1, "f", 5, true},
                                             {"abc", 2, 5, "", 5, false},
                                             {"abcd", 4, 0, emoji, 5, false},
                                             {"abc", 3, 0, "defghijk", -1, true}})
        EXPECT_EQ(EditBoxText::allowsChange(c.text, c.location, c.length, c.replacement, c.max), c.allowed)
            << c.text << " + " << c.replacement;

    EXPECT_EQ(EditBoxText::cutToMaxLength("abcdef", 4), "abcd");
    EXPECT_EQ(EditBoxText::cutToMaxLength("abc" + emoji, 4), "abc"); // never half a pair
    EXPECT_EQ(EditBoxText::cutToMaxLength("abc" + emoji, 5), "abc" + emoji);
    EXPECT_EQ(EditBoxText::cutToMaxLength("abcdef", -1), "abcdef");

    // One character goes as a whole, however many bytes it takes: one for "c", four for the emoji,
    // three for the last one. An empty text stays empty.
    EXPECT_EQ(EditBoxText::withoutLastCharacter("abc"), "ab");
    EXPECT_EQ(EditBoxText::withoutLastCharacter("a" + emoji), "a");
    EXPECT_EQ(EditBoxText::withoutLastCharacter("a\xE4\xBD\xA0"), "a");
    EXPECT_EQ(EditBoxText::withoutLastCharacter(""), "");

    // The literal is split in two because the hexadecimal escape would otherwise take the letter b
    // as one more digit.
    EXPECT_EQ(EditBoxText::withoutObjectReplacement("a\xEF\xBF\xBC"
                                                    "b\xEF\xBF\xBC"),
              "ab");

    const std::string dot = "\xE2\x97\x8F";
    EXPECT_EQ(EditBoxText::secretMask("abc"), dot + dot + dot);
    EXPECT_EQ(EditBoxText::secretMask("\xE4\xBD\xA0"), dot + dot + dot); // one dot per byte
}

TEST_F(EditBoxTest, BackSpaceRemovesOneCharacterWithoutAnEvent) {
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    edit->registerScriptEditBoxHandler(2);
    edit->setText("abc");
    // The change comes from the program and not from typing, so handler 2 hears nothing of it,
    // while the text and the label both follow.
    edit->backSpace();
    EXPECT_STREQ(edit->getText(), "ab");
    EXPECT_EQ(common(edit)->getTextLabel()->getString(), "ab");
    edit->setText("a\xF0\x9F\x98\x80");
    edit->backSpace();
    EXPECT_STREQ(edit->getText(), "a");
    edit->setText("");
    edit->backSpace();
    EXPECT_STREQ(edit->getText(), "");
    EXPECT_TRUE(heard().empty());
}

TEST_F(EditBoxTest, SecretLabelsShowOneDotPerByte) {
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    edit->setInputFlag(EditBox::EntryFlag::SECRET);
    edit->setText("\xE4\xBD\xA0");
    const std::string dot = "\xE2\x97\x8F";
    EXPECT_EQ(common(edit)->getTextLabel()->getString(), dot + dot + dot);
    // During an edit the native control hides the text by itself; the dots are for the label shown
    // otherwise.
    EXPECT_TRUE(control(edit)->isSecureTextEntry());
}

TEST_F(EditBoxTest, EntryModeReplacesTheControlKeepingItsContent) {
    EditBox* edit = box(EditBox::EntryMode::MULTI_LINE);
    // The stored flag is 4 while the first control was set up with 5.
    EXPECT_EQ(edit->getInputFlag(), EditBox::EntryFlag::CAPITALIZE_ALL);
    EXPECT_EQ(control(edit)->autocapitalizationType(), host::AutocapitalizationType::None);
    EXPECT_EQ(bridge(edit)->getDataInputMode(), 5);

    // From here on the values are set while a number field is in place. The next change of mode
    // builds a different control, and text, placeholder and colour have to be handed over to it.
    edit->setInputMode(EditBox::EntryMode::NUMBER);
    edit->setText("12");
    edit->setPlaceHolder("amount");
    edit->setFontColor(gx::Color3B(255, 0, 0));
    // One-line modes use a text field, and multi-line mode a text view. The casts prove that the
    // control really was exchanged.
    ASSERT_NE(dynamic_cast<host::TextField*>(control(edit)), nullptr);
    EXPECT_EQ(control(edit)->keyboardType(), host::KeyboardType::DecimalPad);

    edit->setInputMode(EditBox::EntryMode::MULTI_LINE);
    ASSERT_NE(dynamic_cast<host::TextView*>(control(edit)), nullptr);
    EXPECT_EQ(control(edit)->text(), "12");
    EXPECT_EQ(control(edit)->placeholder(), "amount");
    // A channel of 255 in the box is 1.0 in the host's colours.
    EXPECT_EQ(control(edit)->textColor().r, 1.0);
    EXPECT_EQ(control(edit)->keyboardType(), host::KeyboardType::Default);

    struct Key {
        EditBox::ReturnKey key;
        host::ReturnKeyType expected;
    };
    // The last row is a value that matches none of the keys above it, and gives the default key.
    for (const Key& k :
         std::vector<Key>{{EditBox::ReturnKey::DONE_KEY, host::ReturnKeyType::Done},
                          {EditBox::ReturnKey::SEND_KEY, host::ReturnKeyType::Send},
                          {EditBox::ReturnKey::SEARCH_KEY, host::ReturnKeyType::Search},
                          {EditBox::ReturnKey::GO_KEY, host::ReturnKeyType::Go},
                          {EditBox::ReturnKey::NEXT_KEY, host::ReturnKeyType::Next},
                          {static_cast<EditBox::ReturnKey>(9), host::ReturnKeyType::Default}}) {
        edit->setReturnType(k.key);
        EXPECT_EQ(control(edit)->returnKeyType(), k.expected);
    }
}

TEST_F(EditBoxTest, NativeFontFollowsTheWorldScaleInPoints) {
    // The view shows design units one to one on a surface of two pixels per point.
    EXPECT_EQ(EditBoxImplIOS::nativeFontSize(20, 40, 1.0f, 2.0f), 10);
    // A size of -1 asks for the default, two thirds of the height: 40 * 2 / 3 = 26.7, cut to 26.
    // It is not divided by the pixels per point, unlike the given size above, where 20 * 1 / 2 =
    // 10.
    EXPECT_EQ(EditBoxImplIOS::nativeFontSize(-1, 40, 1.0f, 2.0f), 26);
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    edit->setScale(2.0f);
    // The box's scale of 2 and the two pixels per point cancel out, 10 * 2 / 2 = 10, so the
    // control gets the same number that the box reports.
    edit->setFont("no such font at all", 10);
    EXPECT_EQ(edit->getFontSize(), 10);
    EXPECT_EQ(control(edit)->font().size, 10.0);
    EXPECT_EQ(control(edit)->font().family, ""); // unknown names fall back to the system font
}

TEST_F(EditBoxTest, ControlFrameFollowsTheWidget) {
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    tap(200, 120);
    frame();
    // Frame 960 x 640 pixels, design 960 x 640: (100, 640 - 140, 200, 40) pixels, halved to points.
    host::Rect at = control(edit)->frame();
    EXPECT_EQ(at.x, 50);
    EXPECT_EQ(at.y, 250);
    EXPECT_EQ(at.width, 100);
    EXPECT_EQ(at.height, 20);
    edit->setPosition(gx::Vec2(300, 500));
    // The control is at its new place after this frame: x is 300 / 2 = 150 and y is (640 - 540) /
    // 2 = 50.
    frame();
    at = control(edit)->frame();
    EXPECT_EQ(at.x, 150);
    EXPECT_EQ(at.y, 50);
    // The control is among the view's overlays for the length of the edit, and closing the
    // keyboard takes it out. The size is asserted because the next line indexes the list.
    ASSERT_EQ(view->getEAGLView()->overlayViews().size(), 1u);
    EXPECT_EQ(view->getEAGLView()->overlayViews()[0].get(), control(edit));
    edit->getImpl()->closeKeyboard();
    EXPECT_TRUE(view->getEAGLView()->overlayViews().empty());
}

// The same scene on a 960 x 640 point view at one pixel per point.
class EditBoxAtScaleOneTest : public EditBoxTest {
protected:
    // The inherited SetUp() is not called, as the screen's scale has to be set before the view is
    // made. Everything the helpers use, namely the application, director, view, scene and script
    // engine, must therefore be created here, while TearDown() is still the inherited one.
    void SetUp() override {
        host::Screen::main().setScale(1.0);
        host::ApplicationConfig config;
        config.headless = true;
        config.frames = 0;
        app = std::make_unique<host::Application>(config, center);
        director = gx::Director::getInstance();
        auto* eagl =
            gx::EAGLView::viewWithFrame(gx::Rect(0, 0, 960, 640), gx::EAGLView::kColorFormatRGBA8, 0x88F0);
        ASSERT_NE(eagl, nullptr);
        view = gx::GLViewImpl::createWithEAGLView(eagl);
        director->setOpenGLView(view);
        view->setDesignResolutionSize(960, 640, gx::ResolutionPolicy::SHOW_ALL);
        director->getEventDispatcher()->setEnabled(true);
        scene = gx::Scene::create();
        director->runWithScene(scene);
        frame();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(new RecordingScriptEngine(log));
    }
};

TEST_F(EditBoxAtScaleOneTest, ControlFrameIsThePixelRectangle) {
    EditBox* edit = box(EditBox::EntryMode::ONE_LINE);
    EXPECT_EQ(bridge(edit)->getFrameRect().size.width, 200);
    EXPECT_EQ(bridge(edit)->getFrameRect().size.height, 40);
    tap(200, 120);
    frame();
    // With one pixel per point nothing is halved: y is 640 - 140 = 500, and the size is the box's
    // own.
    const host::Rect at = control(edit)->frame();
    EXPECT_EQ(at.x, 100);
    EXPECT_EQ(at.y, 500);
    EXPECT_EQ(at.width, 200);
    EXPECT_EQ(at.height, 40);
    EXPECT_EQ(control(edit)->font().size, 26); // two thirds of the height, in points
}

TEST_F(EditBoxTest, KeyboardMovesTheViewOnlyForTheEditingBox) {
    EditBox* low = box(EditBox::EntryMode::ONE_LINE, 100, 100);
    EditBox* high = box(EditBox::EntryMode::ONE_LINE, 100, 500);
    gx::IMEKeyboardNotificationInfo info;
    // As high as the host's own keyboard further down, 0.4 of 640 design units, so both parts of
    // the test arrive at the same 160.
    info.end = gx::Rect(0, 0, 960, 256);
    info.duration = 0;

    high->keyboardWillShow(info); // 500 - 4 stays above the keyboard
    EXPECT_EQ(high->getAdjustHeight(), 0);
    low->keyboardWillShow(info); // not editing: computed, but the view stays
    EXPECT_EQ(low->getAdjustHeight(), 256 - 96);
    EXPECT_EQ(view->getEAGLView()->getFrame().origin.y, 0);

    // Editing: the keyboard's own will-show moves the view up and will-hide puts it back.
    tap(200, 120);
    // Thirty frames make half a second, time for the view's slide to finish before its position is
    // read.
    for (int i = 0; i < 30; ++i)
        frame();
    // The keyboard takes 0.4 of 320 points: 256 design units over a box whose bottom, less 4,
    // is at 96, so the view rises 160 units, 80 points.
    EXPECT_EQ(low->getAdjustHeight(), 160);
    EXPECT_EQ(view->getEAGLView()->getFrame().origin.y, -80);
    // The native control rides along: its frame stays, its place in the window rises.
    EXPECT_EQ(control(low)->frame().y, 250);
    // The frame is relative to the view, which has moved by -80: 250 - 80 = 170 in the window.
    EXPECT_EQ(control(low)->convertTo(host::Point{0, 0}, nullptr).y, 170);
    low->getImpl()->closeKeyboard();
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(view->getEAGLView()->getFrame().origin.y, 0);
}

// A form whose every return key opens the next field, round the last to the first: each edit
// ends once, as the next one begins inside its "return", however often the keys go round.
TEST_F(EditBoxTest, AFormWhoseReturnOpensTheNextFieldEndsEachEditOnce) {
    std::vector<EditBox*> fields;
    for (int i = 0; i < 3; ++i) {
        fields.push_back(box(EditBox::EntryMode::ONE_LINE, 100, 100 + 100 * i));
        // The handler number is the field's index plus one, so "2 began" comes from fields[1].
        fields.back()->registerScriptEditBoxHandler(i + 1);
    }
    log->act = [&fields](const std::string& name, EditBox* source) {
        if (name != "return")
            return;
        const auto at = std::find(fields.begin(), fields.end(), source);
        // Wraps round at the end: the field at index 2 leads to (2 + 1) % 3 = 0. The source is
        // always found, as only these fields have handlers.
        EditBox* next = fields[(static_cast<std::size_t>(at - fields.begin()) + 1) % fields.size()];
        // Opens the next field while the "return" of the current one is still being sent, so the
        // new edit begins inside the call that finishes the old one.
        next->touchDownAction(next, gx::ui::Widget::TouchEventType::ENDED);
    };
    fields[0]->touchDownAction(fields[0], gx::ui::Widget::TouchEventType::ENDED);
    for (const char* typed : {"a", "\n", "b", "\n", "c", "\n", "d"})
        type(typed);
    // The first field still holds its "a" when the round comes back to it, hence "1 began a" and
    // then "ad". Each field's "ended" stands in the list just once.
    EXPECT_EQ(heard(),
              (std::vector<std::string>{"1 began ", "1 changed a", "1 ended a", "1 return a", "2 began ",
                                        "2 changed b", "2 ended b", "2 return b", "3 began ", "3 changed c",
                                        "3 ended c", "3 return c", "1 began a", "1 changed ad"}));
    EXPECT_TRUE(control(fields[0])->isFirstResponder());
    EXPECT_EQ(app->textInput().firstResponder(), control(fields[0]));
}

// What a handler does in one of its events.
enum class HandlerRoute { ChangeInputMode, RemoveBox, OpenNextBox, EndEdit };

// One row of the test: the event in which the handler acts, and what it does there.
struct HandlerCase {
    const char* event;
    HandlerRoute route;
};

// Gives names such as "began_RemoveBox". The table is indexed by the enumerator's value, so it has
// to keep the order of HandlerRoute and grow with it.
std::string handlerCaseName(const ::testing::TestParamInfo<HandlerCase>& info) {
    static const char* const routes[] = {"ChangeInputMode", "RemoveBox", "OpenNextBox", "EndEdit"};
    return std::string(info.param.event) + "_" + routes[static_cast<int>(info.param.route)];
}

class EditBoxHandlerRouteTest : public EditBoxTest, public ::testing::WithParamInterface<HandlerCase> {};

// A handler acts on its box once, in the event the row names, while the box opens, the player
// types and presses return: the native control whose call runs the handler goes on safely, a
// return that opens the next field ends the first edit once, and afterwards the keyboard types
// into at most one control, of a box that is still there and edits.
TEST_P(EditBoxHandlerRouteTest, HandlerActsOnItsOwnBox) {
    EditBox* first = box(EditBox::EntryMode::ONE_LINE, 100, 100);
    EditBox* next = box(EditBox::EntryMode::ONE_LINE, 100, 300);
    first->registerScriptEditBoxHandler(1);
    next->registerScriptEditBoxHandler(2);
    // Does not keep the box alive and turns null once it is destroyed, which lets the checks at
    // the end tell whether `first` may still be used.
    gx::TrackedRef<EditBox> firstAlive(first);
    int acted = 0;
    log->act = [&](const std::string& name, EditBox* source) {
        // The counter is reached only by the chosen event of the first box. Its first occurrence
        // acts; later ones are counted and do nothing.
        if (source != first || name != GetParam().event || acted++ > 0)
            return;
        switch (GetParam().route) {
        case HandlerRoute::ChangeInputMode:
            // Replaces the very control whose call is running this handler.
            source->setInputMode(EditBox::EntryMode::MULTI_LINE);
            break;
        case HandlerRoute::RemoveBox:
            source->removeFromParent();
            break;
        case HandlerRoute::OpenNextBox:
            next->touchDownAction(next, gx::ui::Widget::TouchEventType::ENDED);
            break;
        case HandlerRoute::EndEdit:
            // Within "ended" this asks for an end while the edit is already ending, which must not
            // lead to a second "ended".
            source->getImpl()->closeKeyboard();
            break;
        }
    };
    // Opened by the script, as a form opens its first field: nothing else holds the control.
    first->touchDownAction(first, gx::ui::Widget::TouchEventType::ENDED);
    type("h");
    type("\n");
    frame(); // the release pool drains: a removed box goes now
    // Typed once things have settled, to show up a control that kept the keyboard although its box
    // has gone or stopped editing.
    type("k");
    frame();
    // Later matches are counted too, so 1 also means that the event came only once in the entire
    // run.
    EXPECT_EQ(acted, 1);

    std::vector<std::string> events = heard();
    // Compares only the start of an entry, since the text at its end differs from route to route.
    const auto count = [&events](const std::string& event) {
        return std::count_if(events.begin(), events.end(),
                             [&event](const std::string& e) { return e.rfind(event, 0) == 0; });
    };
    EXPECT_EQ(count("1 began"), 1);
    // An upper limit, because it depends on the route whether the edit gets to send "ended";
    // sending it twice is the error.
    EXPECT_LE(count("1 ended"), 1);
    EXPECT_LE(count("2 began"), 1);
    EXPECT_EQ(count("2 ended"), count("2 return"));

    host::TextResponder* responder = app->textInput().firstResponder();
    std::vector<host::TextResponder*> editing;
    // A destroyed box gives null here and is skipped before control() would follow its pointer.
    for (EditBox* edit : {firstAlive.get(), next})
        if (edit && control(edit)->isFirstResponder())
            editing.push_back(control(edit));
    ASSERT_LE(editing.size(), 1u);
    // When no box is editing, the host may have no responder either. This catches one that still
    // points at the control of a removed or closed box.
    EXPECT_EQ(responder, editing.empty() ? nullptr : editing.front());
    if (GetParam().route == HandlerRoute::RemoveBox) {
        EXPECT_EQ(firstAlive.get(), nullptr);
    }
}

// Each of the four events is paired with each of the four routes, 16 rows in all. A new route
// needs a row per event here, a case in the test's switch and a name in handlerCaseName().
const HandlerCase kHandlerCases[] = {
    {"began", HandlerRoute::ChangeInputMode},   {"began", HandlerRoute::RemoveBox},
    {"began", HandlerRoute::OpenNextBox},       {"began", HandlerRoute::EndEdit},
    {"changed", HandlerRoute::ChangeInputMode}, {"changed", HandlerRoute::RemoveBox},
    {"changed", HandlerRoute::OpenNextBox},     {"changed", HandlerRoute::EndEdit},
    {"return", HandlerRoute::ChangeInputMode},  {"return", HandlerRoute::RemoveBox},
    {"return", HandlerRoute::OpenNextBox},      {"return", HandlerRoute::EndEdit},
    {"ended", HandlerRoute::ChangeInputMode},   {"ended", HandlerRoute::RemoveBox},
    {"ended", HandlerRoute::OpenNextBox},       {"ended", HandlerRoute::EndEdit},
};

INSTANTIATE_TEST_SUITE_P(EveryEventEveryRoute, EditBoxHandlerRouteTest, ::testing::ValuesIn(kHandlerCases),
                         handlerCaseName);

} // namespace
