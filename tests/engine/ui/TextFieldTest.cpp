/*
 * Drives a text field with injected taps and typed bytes, and checks which events come out, in
 * what order, and what text stays. A field made by the fixture feeds two recorders: named phases
 * such as "a attached" go to the inherited list, bare integer codes to widgetEvents. The tests run
 * a frame before they read either, and take() empties the phase list, so each check sees only what
 * came since the last one. The remaining tests cover focus, touch area, defaults, cloning and a
 * field whose renderer is absent.
 */
#include <string>
#include <vector>

#include "event/IMEDispatcher.h"
#include "ui/TextField.h"
#include "ui/UIGXTextField.h"
#include "WidgetTestSupport.h"

using gx::ui::TextField;
using uitest::Phases;

namespace {

// A type without a case of its own is recorded as "deleted", so a value added to the enum would
// show up under that word.
const char* eventName(TextField::EventType type) {
    switch (type) {
    case TextField::EventType::IME_ATTACHED:
        return "attached";
    case TextField::EventType::IME_DETACHED:
        return "detached";
    case TextField::EventType::TEXT_INSERTED:
        return "inserted";
    default:
        return "deleted";
    }
}

class TextFieldTest : public uitest::HostedSceneTest {
protected:
    // A 100 x 40 field of the given size centred at (x, y) whose events go to `phases`,
    // and whose widget events to `widgetEvents`.
    TextField* field(const std::string& name, float x = 480, float y = 320) {
        TextField* made = TextField::create();
        made->setName(name);
        // Adapting goes off before the size is set, so that the field keeps 100 x 40 whatever its
        // label measures. At the default position it then covers 430 to 530 in x and 300 to 340 in
        // y.
        made->ignoreContentAdaptWithSize(false);
        made->setContentSize(gx::Size(100, 40));
        made->setPosition(gx::Vec2(x, y));
        // The name is read from the sender when the event fires, not when the listener is added. A
        // clone that carries this listener and is renamed therefore reports under its new name.
        made->addEventListener([this](gx::Ref* sender, TextField::EventType type) {
            phases.push_back(static_cast<TextField*>(sender)->getName() + " " + eventName(type));
        });
        // In these tests code 0 goes with attached, 1 with detached, 2 with inserted and 3 with
        // deleted.
        made->addWidgetEventCallback([this](gx::Ref*, int code) { widgetEvents.push_back(code); });
        scene->addChild(made);
        return made;
    }
    // The text goes to the shared dispatcher and not to a given field, so a field has to be
    // attached first, by a tap for instance. The length passed on is in bytes, not characters.
    void type(const std::string& text) {
        gx::IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
    void frame() { director->mainLoop(1.0f / 60); }
    // What the field's label shows.
    static std::string shown(TextField* field) { return field->getRenderer()->gx::Label::getString(); }

    // take() does not empty this list, so the codes pile up over a whole test.
    std::vector<int> widgetEvents;
};

} // namespace

TEST_F(TextFieldTest, KeysAtTheLimitAreDroppedBeforeAnyEventAndPastesAreCutInCharacters) {
    TextField* a = field("a");
    frame();
    a->setMaxLengthEnabled(true);
    a->setMaxLength(2);
    tap(480, 320);
    type("a");
    frame();
    EXPECT_EQ(take(), (Phases{"a attached", "a inserted"}));
    EXPECT_EQ(widgetEvents, (std::vector<int>{0, 2}));
    type("b");
    frame();
    EXPECT_EQ(take(), Phases{"a inserted"});
    type("c");
    frame();
    EXPECT_EQ(take(), Phases{});
    EXPECT_EQ(a->getString(), "ab");

    // Room for three characters of six bytes.
    a->setString("");
    a->setMaxLength(4);
    type("\xC3\xA9");
    // One of the four places is taken, so of these six characters the first three fit and xyz is
    // cut off. Counting in bytes would have left 4 - 2 = 2 and kept only one of them.
    type("\xC3\xB1\xC3\xBC\xC3\xB6xyz");
    EXPECT_EQ(a->getString(), "\xC3\xA9\xC3\xB1\xC3\xBC\xC3\xB6");
}

TEST_F(TextFieldTest, ALowerLimitCutsTheTextOnlyWhileTheLimitIsOn) {
    TextField* a = field("a");
    a->setString("abcdef");
    a->setMaxLength(3);
    EXPECT_EQ(a->getString(), "abcdef");
    a->setMaxLengthEnabled(true);
    // The limit is set again after it is turned on, so the cut is checked on this call and not on
    // the enabling.
    a->setMaxLength(3);
    EXPECT_EQ(a->getString(), "abc");
}

TEST_F(TextFieldTest, APasswordShowsOneMaskPerCharacterAndItsSetStringIsReportedAsAnInsert) {
    TextField* a = field("a");
    frame();
    a->setString("plain");
    frame();
    EXPECT_EQ(take(), Phases{});

    a->setPasswordEnabled(true);
    // The literal is split because a hex escape takes in every hex digit after it: without the
    // break, the c of "cret" would become part of the escape.
    a->setString("s\xC3\xA9"
                 "cret");
    EXPECT_EQ(a->getString(), "s\xC3\xA9"
                              "cret");
    std::string masks;
    // The text has six characters in seven bytes, so a mask per byte would give one too many.
    for (int i = 0; i < 6; ++i)
        masks += "\xE2\x80\xA2";
    EXPECT_EQ(shown(a), masks);
    frame();
    EXPECT_EQ(take(), Phases{"a inserted"});

    a->setPasswordStyleText("*");
    // The new mask shows at once, without setting the text again or running a frame.
    EXPECT_EQ(shown(a), "******");
}

TEST_F(TextFieldTest, EventsOfOneFrameAreReportedDetachAttachDeleteInsert) {
    TextField* a = field("a");
    frame();
    // The four flags are set in the reverse of the expected order, which shows that the report
    // goes by kind of event and not by order of calls.
    a->setInsertText(true);
    a->setDeleteBackward(true);
    a->setAttachWithIME(true);
    a->setDetachWithIME(true);
    frame();
    EXPECT_EQ(take(), (Phases{"a detached", "a attached", "a deleted", "a inserted"}));
    EXPECT_EQ(widgetEvents, (std::vector<int>{1, 0, 3, 2}));

    // A line feed ends the typing: nothing goes in and the keyboard goes.
    tap(480, 320);
    type("hi");
    frame();
    EXPECT_EQ(take(), (Phases{"a attached", "a inserted"}));
    type("\n");
    frame();
    EXPECT_EQ(take(), Phases{"a detached"});
    EXPECT_EQ(a->getString(), "hi");
    EXPECT_FALSE(a->getRenderer()->isAttachWithIME());
}

TEST_F(TextFieldTest, TapsAttachOnceDetachBesideAndSwitchBetweenFields) {
    field("a", 300, 320);
    field("b", 600, 320);
    frame();
    tap(100, 100); // beside both, nothing attached: nothing to report
    frame();
    EXPECT_EQ(take(), Phases{});
    tap(300, 320);
    frame();
    EXPECT_EQ(take(), Phases{"a attached"});
    tap(300, 320);
    frame();
    EXPECT_EQ(take(), Phases{});
    tap(600, 320);
    frame();
    // Both fields report in the same frame, and the one that loses the keyboard comes first.
    EXPECT_EQ(take(), (Phases{"a detached", "b attached"}));
}

TEST_F(TextFieldTest, ATapTakesTheFocusBeforeTheKeyboardWhenFocusIsOn) {
    TextField* a = field("a", 300, 320);
    TextField* b = field("b", 600, 320);
    b->setFocusEnabled(false);
    std::vector<std::string> focus;
    // Notes whether the keyboard was already attached at the moment the field gains focus, then
    // hands the change to onFocusChange so that the field's own handling runs as well.
    a->focusChangedCallback = [&focus, a](gx::ui::Widget* lost, gx::ui::Widget* gained) {
        if (gained == a)
            focus.push_back(a->getRenderer()->isAttachWithIME() ? "after the keyboard"
                                                                : "before the keyboard");
        a->onFocusChange(lost, gained);
    };
    frame();
    tap(300, 320);
    EXPECT_TRUE(a->isFocused());
    EXPECT_EQ(focus, std::vector<std::string>{"before the keyboard"});
    EXPECT_TRUE(a->getRenderer()->isAttachWithIME());
    // With focus off, a tap only attaches.
    tap(600, 320);
    EXPECT_FALSE(b->isFocused());
    EXPECT_TRUE(b->getRenderer()->isAttachWithIME());
    // Focus stays on a while the keyboard is on b, so the two can sit on different fields.
    EXPECT_TRUE(a->isFocused());
}

// A field whose renderer could not be made.
class RendererlessTextField : public TextField {
protected:
    void createRenderers() override {}
};

TEST_F(TextFieldTest, AFieldWithoutItsRendererFailsToInit) {
    // Made directly instead of through create(), because the result of init() itself is what is
    // checked.
    RendererlessTextField broken;
    EXPECT_FALSE(broken.init());
}

// A 100 x 40 field with a 200 x 80 touch area, anchor (0.5, 0.5): hit from -50 to 150
// in x and -20 to 60 in y in node space, that is 380 to 580 and 280 to 360 in the scene.
TEST_F(TextFieldTest, TheTouchAreaIsCentredLikeTheContent) {
    TextField* a = field("a");
    a->setTouchSize(gx::Size(200, 80));
    a->setTouchAreaEnabled(true);
    frame();
    // Each edge is probed 2 units inside and 3 units outside. The hits all lie beyond the 100 x 40
    // content, so only the larger touch area can account for them.
    const struct {
        float x, y;
        bool hit;
    } cases[] = {{382, 320, true},  {578, 320, true},  {480, 282, true},  {480, 358, true},
                 {377, 320, false}, {583, 320, false}, {480, 277, false}, {480, 363, false}};
    for (const auto& c : cases) {
        tap(c.x, c.y);
        frame();
        const bool attached = a->getRenderer()->isAttachWithIME();
        EXPECT_EQ(attached, c.hit) << c.x << ", " << c.y;
        // Lets the keyboard go, so that a hit in one case is not taken for a hit in the next.
        a->didNotSelectSelf();
        frame();
    }
}

TEST_F(TextFieldTest, DefaultsAndTheLengthOfAnEmptyField) {
    TextField* a = TextField::create();
    EXPECT_EQ(a->getDescription(), "TextField");
    EXPECT_TRUE(a->isTouchEnabled());
    EXPECT_EQ(a->getFontSize(), 10);
    EXPECT_EQ(a->getRenderer()->getSystemFontSize(), 20.0f);
    EXPECT_EQ(a->getPlaceHolder(), "input words here");
    // The text's length, not the placeholder's that the empty field shows.
    EXPECT_EQ(a->getStringLength(), 0);
    a->setString("h\xC3\xA9");
    EXPECT_EQ(a->getStringLength(), 2);
}

TEST_F(TextFieldTest, ACloneKeepsTextPlaceholderAndCallbacks) {
    TextField* a = field("a");
    a->setPlaceHolder("name");
    a->setString("Ada");
    auto* copy = dynamic_cast<TextField*>(a->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "Ada");
    EXPECT_EQ(copy->getPlaceHolder(), "name");
    copy->setName("copy");
    scene->addChild(copy);
    frame();
    copy->setInsertText(true);
    frame();
    EXPECT_EQ(take(), Phases{"copy inserted"});
    // The field's clone carries the widget event callback too, unlike the clone of the probe
    // widget in WidgetTest.cpp.
    EXPECT_EQ(widgetEvents, std::vector<int>{2});
}
