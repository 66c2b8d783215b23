/*
 * Drives text fields from the host's keyboard and checks the stored text, what the label draws,
 * the questions put to the delegate and whether the keyboard is up. An attach or detach travels
 * from the field through the GL view and the bridge to the host's text input; typed characters
 * come back the other way to the attached field, which asks its delegate before it changes. Typed
 * text reaches a field only after it has attached, while direct calls such as appendString work
 * without that. The recording delegate writes to a journal that the fixture shares with it, so
 * tests clear the journal before the part they compare. The last test makes the same calls from a
 * Lua script.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "2d/TextFieldTTF.h"
#include "engine/2d/LabelTestSupport.h"
#include "event/IMEDispatcher.h"
#include "host/app/NotificationCenter.h"
#include "host/text/TextInput.h"
#include "platform/TextInputBridge.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "support/GoldenImage.h"

using gx::TextFieldTTF;
using Key = gx::EventKeyboard::KeyCode;
using labeltest::kDejaVu;

namespace {

using Journal = std::vector<std::string>;

// The GL view's keyboard request goes to the platform view's text input, as on the device.
class KeyboardView : public SurfacelessView {
public:
    // Keeps a reference only, so the bridge has to outlive every keyboard request made to this
    // view.
    explicit KeyboardView(gx::TextInputBridge& bridge) : _bridge(bridge) {}
    void setIMEKeyboardState(bool open) override { _bridge.setIMEKeyboardState(open); }

private:
    gx::TextInputBridge& _bridge;
};

// Writes every question to the journal; each veto flag answers true to its question.
class RecordingFieldDelegate : public gx::TextFieldDelegate {
public:
    // The journal belongs to the caller and has to outlive the delegate.
    explicit RecordingFieldDelegate(Journal& journal) : _journal(journal) {}

    // All false to begin with, which lets everything through: true means the field must not do
    // what it asked about.
    bool vetoAttach = false;
    bool vetoDetach = false;
    bool vetoInsert = false;
    // Kept apart from vetoInsert because a line feed comes through the same insert question as
    // text, yet refusing it has another effect: the field stays attached.
    bool vetoNewline = false;
    bool vetoDelete = false;

    // Clears the answers only; the journal keeps its entries.
    void reset() { vetoAttach = vetoDetach = vetoInsert = vetoNewline = vetoDelete = false; }

    bool onTextFieldAttachWithIME(TextFieldTTF*) override { return note("attach", vetoAttach); }
    bool onTextFieldDetachWithIME(TextFieldTTF*) override { return note("detach", vetoDetach); }
    bool onTextFieldInsertText(TextFieldTTF*, const char* text, std::size_t length) override {
        // Built from the length given, so the entry holds exactly the bytes offered.
        const std::string inserted(text, length);
        // Only a lone line feed counts as a newline. For "ab\ncd" the field asks about "ab" first,
        // answered by vetoInsert, and then about "\n", answered by vetoNewline.
        return note("insert " + inserted, inserted == "\n" ? vetoNewline : vetoInsert);
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, std::size_t length) override {
        // The text is the character about to go, with all its bytes: two for é.
        return note("delete " + std::string(text, length), vetoDelete);
    }

private:
    // Records before answering, so a refused question is in the journal as well.
    bool note(const std::string& call, bool answer) {
        _journal.push_back(call);
        return answer;
    }
    Journal& _journal;
};

} // namespace

// Puts a view with a working keyboard path under the director and gives each test its own
// keyboard, bridge, journal and delegate.
class TextFieldTest : public LabelGLTest {
protected:
    void SetUp() override {
        LabelGLTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // looked for here before the director is used.
        if (HasFatalFailure())
            return;
        auto* view = new KeyboardView(bridge);
        // The same 960 x 640 as the bridge's rectangle, so field positions and the pixels of a
        // drawn frame can be worked out from each other.
        view->setDesignResolutionSize(960, 640, gx::ResolutionPolicy::EXACT_FIT);
        director->setOpenGLView(view);
        // Gives up the reference that came with new; from here the view is the director's to keep.
        view->release();
    }

    // A TrueType field with a placeholder and the recording delegate.
    TextFieldTTF* makeField(const std::string& placeholder = "Name") {
        // May give null, which is passed on for the tests to assert on.
        TextFieldTTF* field = TextFieldTTF::create(placeholder, kDejaVu, 32);
        if (field)
            field->setDelegate(&recorder);
        return field;
    }

    // The colour the label draws its text in.
    static std::vector<int> colourOf(TextFieldTTF* field) {
        // Widened to int, so that it compares with plain lists such as {127, 127, 127, 255} and
        // prints as numbers.
        const gx::Color4B c = field->getTextColor();
        return {c.r, c.g, c.b, c.a};
    }

    // What the label draws, cursor marker and mask included.
    static const std::string& shown(TextFieldTTF* field) { return field->gx::Label::getString(); }

    // The order of these members matters: the keyboard takes the center, the bridge takes both,
    // and the recorder takes the journal. Members are constructed from top to bottom and destroyed
    // in reverse, so each one is there for as long as its users are.
    host::NotificationCenter center;
    host::TextInput keyboard{center};
    gx::TextInputBridge bridge{keyboard, center, gx::Rect(0, 0, 960, 640)};
    Journal journal;
    RecordingFieldDelegate recorder{journal};
};

// Every case gets a new field, is typed through the host keyboard alone, and is then compared on
// text, drawn string, journal and attachment.
TEST_F(TextFieldTest, TypingThroughTheKeyboardReachesTheFieldAndItsDelegate) {
    const std::string e = "\xC3\xA9"; // é
    const std::string bullet = "\xE2\x80\xA2";
    struct Case {
        const char* name;
        // Runs after the vetoes are reset and before the field attaches, so its settings hold for
        // all of the typing and for this case only.
        std::function<void(TextFieldTTF*, RecordingFieldDelegate&)> prepare;
        // Is handed the keyboard and not the field, so the text has to come through the bridge.
        std::function<void(host::TextInput&)> type;
        std::string text;  // the input text afterwards
        std::string shown; // what the label shows
        Journal journal;   // the delegate's questions while typing
        // One flag serves for both, since the keyboard is expected to be up exactly while the
        // field is attached.
        bool attached;     // still the attached delegate, keyboard up
    };
    auto none = [](TextFieldTTF*, RecordingFieldDelegate&) {};
    const Case cases[] = {
        // A two-byte letter counts as one character and goes in one deletion.
        {"letters",
         none,
         [](host::TextInput& k) {
             k.typeCharacter('a');
             // The code point of é, which reaches the field as the two UTF-8 bytes C3 A9.
             k.typeCharacter(0xE9);
             // Has to take both bytes; taking one would leave half a character behind the "a".
             k.deleteBackward();
             k.typeCharacter(0xE9);
         },
         "a" + e,
         "a" + e,
         {"insert a", "insert " + e, "delete " + e, "insert " + e},
         true},
        // A line feed ends the typing: what follows it is dropped and the field detaches.
        {"line feed",
         none,
         [](host::TextInput& k) { k.insertText("ab\ncd"); },
         "ab",
         "ab",
         {"insert ab", "insert \n", "detach"},
         false},
        {"line feed kept by the delegate",
         [](TextFieldTTF*, RecordingFieldDelegate& d) { d.vetoNewline = true; },
         [](host::TextInput& k) { k.insertText("ab\ncd"); },
         "ab",
         "ab",
         {"insert ab", "insert \n"},
         true},
        {"insertion refused",
         [](TextFieldTTF*, RecordingFieldDelegate& d) { d.vetoInsert = true; },
         [](host::TextInput& k) { k.insertText("ab"); },
         "",
         "Name",
         {"insert ab"},
         true},
        {"deletion refused",
         [](TextFieldTTF*, RecordingFieldDelegate& d) { d.vetoDelete = true; },
         [](host::TextInput& k) {
             // Inserted as one piece, yet deletion offers just its last character, "b". As that is
             // refused, the text stays "ab".
             k.insertText("ab");
             k.deleteBackward();
         },
         "ab",
         "ab",
         {"insert ab", "delete b"},
         true},
        // Nothing to delete: the delegate is not asked.
        {"deleting from an empty field",
         none,
         [](host::TextInput& k) { k.deleteBackward(); },
         "",
         "Name",
         {},
         true},
        // Composed text reaches the field only when committed; typing over it drops it.
        {"marked text",
         none,
         [](host::TextInput& k) {
             // "ni" is committed by unmarkText and gives the first insert. "hao" is still
             // uncommitted when "!" arrives, so it never becomes text and the delegate hears
             // nothing of it.
             k.setMarkedText("ni");
             k.unmarkText();
             k.setMarkedText("hao");
             k.insertText("!");
         },
         "ni!",
         "ni!",
         {"insert ni", "insert !"},
         true},
        {"secure entry",
         [](TextFieldTTF* f, RecordingFieldDelegate&) { f->setSecureTextEntry(true); },
         [](host::TextInput& k) {
             // The mask counts characters, not bytes: "ab" and é make four bytes but three
             // bullets. The delegate still sees the plain text.
             k.insertText("ab");
             k.typeCharacter(0xE9);
         },
         "ab" + e,
         bullet + bullet + bullet,
         {"insert ab", "insert " + e},
         true},
        {"own password style",
         [](TextFieldTTF* f, RecordingFieldDelegate&) {
             f->setSecureTextEntry(true);
             // The empty style that follows has no effect: the label goes on showing "*" for each
             // character.
             f->setPasswordTextStyle("*");
             f->setPasswordTextStyle("");
         },
         [](host::TextInput& k) { k.insertText("abc"); },
         "abc",
         "***",
         {"insert abc"},
         true},
        // With the cursor the deleted character is the one before it, and the delegate is
        // offered that one, not the last.
        {"cursor",
         [](TextFieldTTF* f, RecordingFieldDelegate&) { f->setCursorEnabled(true); },
         [](host::TextInput& k) {
             // The cursor follows each edit at the end: "abc", "ab", "abd". Its marker, \b and a
             // bar, is in the drawn string only and never in the text.
             k.insertText("abc");
             k.deleteBackward();
             k.insertText("d");
         },
         "abd",
         "abd\b|",
         {"insert abc", "delete c", "insert d"},
         true},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        // Without this a veto set by one case would carry over into the next.
        recorder.reset();
        TextFieldTTF* field = makeField();
        ASSERT_NE(field, nullptr);
        c.prepare(field, recorder);
        ASSERT_TRUE(field->attachWithIME());
        ASSERT_TRUE(keyboard.isKeyboardShown()) << "attaching raises the keyboard";
        // Drops the "attach" question, so the expected journals need to list only what the typing
        // causes.
        journal.clear();

        c.type(keyboard);
        EXPECT_EQ(field->getString(), c.text);
        // Both getters give the plain text, even where the label draws a mask.
        EXPECT_EQ(field->getContentText(), c.text);
        EXPECT_EQ(shown(field), c.shown);
        EXPECT_EQ(journal, c.journal);
        EXPECT_EQ(field->isAttachWithIME(), c.attached);
        EXPECT_EQ(keyboard.isKeyboardShown(), c.attached);
        // The line feed case has detached already, and a second detach would return false. The
        // others have to let go here, or the next field would need to take the keyboard from this
        // one.
        if (field->isAttachWithIME()) {
            EXPECT_TRUE(field->detachWithIME());
        }
        EXPECT_FALSE(keyboard.isKeyboardShown());
    }
}

// The placeholder and the text each keep a colour of their own. Setting the one that is not on
// show changes nothing until the field fills or empties.
TEST_F(TextFieldTest, PlaceholderShowsInItsColourWhileTheFieldIsEmpty) {
    TextFieldTTF* field = makeField("Your name");
    ASSERT_NE(field, nullptr);
    const std::vector<int> grey{127, 127, 127, 255};
    const std::vector<int> orange{255, 160, 0, 255};
    const std::vector<int> blue{60, 120, 255, 255};
    EXPECT_EQ(shown(field), "Your name");
    EXPECT_EQ(colourOf(field), grey);
    EXPECT_TRUE(field->getString().empty()) << "the placeholder is not the text";

    field->setTextColor(gx::Color4B(255, 160, 0, 255));
    EXPECT_EQ(colourOf(field), grey) << "the text colour waits for text";
    // The three-component overload gives an opaque colour, hence the 255 in the expected list.
    field->setColorSpaceHolder(gx::Color3B(0, 200, 0));
    EXPECT_EQ(colourOf(field), (std::vector<int>{0, 200, 0, 255}));

    // Works without attaching, and switches the label from the placeholder and its colour to the
    // text and the orange set earlier.
    field->appendString("Ann");
    EXPECT_EQ(shown(field), "Ann");
    EXPECT_EQ(colourOf(field), orange);
    field->setColorSpaceHolder(gx::Color4B(60, 120, 255, 255));
    EXPECT_EQ(colourOf(field), orange) << "the placeholder colour waits for an empty field";
    // Stored for later: the label goes on showing the text that is there.
    field->setPlaceHolder("Nickname");
    EXPECT_EQ(shown(field), "Ann");

    // Emptying the field brings out both values set while it had text, the new placeholder and its
    // blue.
    field->setString("");
    EXPECT_EQ(shown(field), "Nickname");
    EXPECT_EQ(colourOf(field), blue);
    EXPECT_EQ(field->getCharCount(), 0);

    // Attached with the cursor, an empty field shows only the cursor.
    field->setCursorEnabled(true);
    ASSERT_TRUE(field->attachWithIME());
    // The marker takes the place of the placeholder as well, which comes back with the detach
    // below.
    EXPECT_EQ(shown(field), "\b|");
    ASSERT_TRUE(field->detachWithIME());
    EXPECT_EQ(shown(field), "Nickname");
}

// Both fields share one delegate, so a veto flag answers for whichever field is asking.
TEST_F(TextFieldTest, AttachingAndDetachingFollowTheDelegatesAnswers) {
    TextFieldTTF* first = makeField();
    TextFieldTTF* second = makeField();
    ASSERT_TRUE(first && second);

    recorder.vetoAttach = true;
    EXPECT_FALSE(first->attachWithIME());
    EXPECT_FALSE(keyboard.isKeyboardShown()) << "a refused attach leaves the keyboard down";
    recorder.vetoAttach = false;
    ASSERT_TRUE(first->attachWithIME());
    EXPECT_TRUE(first->attachWithIME()) << "already attached";

    recorder.vetoDetach = true;
    // Attaching one field first needs the other to detach. The refusal comes from the first
    // field's detach question, although it is the second that attaches.
    EXPECT_FALSE(second->attachWithIME()) << "the attached field will not let go";
    EXPECT_FALSE(first->detachWithIME());
    EXPECT_TRUE(first->isAttachWithIME());
    // After the failed takeover the typing must still go to the first field.
    keyboard.insertText("x");
    EXPECT_EQ(first->getString(), "x");
    EXPECT_EQ(second->getString(), "");

    recorder.vetoDetach = false;
    // With the veto gone the attach itself detaches the first field, and the keyboard ends up
    // raised for the second.
    ASSERT_TRUE(second->attachWithIME());
    EXPECT_FALSE(first->isAttachWithIME());
    EXPECT_TRUE(keyboard.isKeyboardShown());
    keyboard.insertText("y");
    EXPECT_EQ(second->getString(), "y");
    // This must not disturb the second field, whose own detach still succeeds on the next line.
    EXPECT_FALSE(first->detachWithIME()) << "no longer attached";
    EXPECT_TRUE(second->detachWithIME());
    EXPECT_FALSE(keyboard.isKeyboardShown());
}

// Positions count characters from 0 to the length, and each step goes on from the state that the
// one before left.
TEST_F(TextFieldTest, CursorMovesByCharacterAndBlinks) {
    TextFieldTTF* field = makeField();
    ASSERT_NE(field, nullptr);
    field->setCursorEnabled(true);
    ASSERT_TRUE(field->attachWithIME());
    // The literal is split because a hex escape takes in every hex digit after it: written in one
    // piece, \xA9c would be read as a single number.
    field->appendString("a\xC3\xA9"
                        "c");
    // Four bytes but three characters, with the cursor after the last.
    EXPECT_EQ(field->getCursorPosition(), 3u);

    struct Step {
        Key key;
        const char* text;
        std::size_t cursor;
    };
    // The order matters, as text and cursor carry over. The arrows and home take the cursor 3, 3,
    // 2, 0, 0, 1; deleting at 1 then removes é and next "c", with the cursor staying at 1.
    const Step steps[] = {
        {Key::KEY_RIGHT_ARROW,
         "a\xC3\xA9"
         "c",
         3}, // at the end: nothing
        {Key::KEY_LEFT_ARROW,
         "a\xC3\xA9"
         "c",
         2},
        {Key::KEY_HOME,
         "a\xC3\xA9"
         "c",
         0},
        {Key::KEY_LEFT_ARROW,
         "a\xC3\xA9"
         "c",
         0}, // at the start: nothing
        {Key::KEY_RIGHT_ARROW,
         "a\xC3\xA9"
         "c",
         1},
        {Key::KEY_DELETE, "ac", 1}, // the character at the cursor, both bytes
        {Key::KEY_KP_DELETE, "a", 1},
        {Key::KEY_KP_DELETE, "a", 1}, // nothing after the cursor
        {Key::KEY_KP_HOME, "a", 0},
        {Key::KEY_END, "a", 1},
        {Key::KEY_F1, "a", 1},
    };
    for (const Step& s : steps) {
        field->controlKey(s.key);
        EXPECT_EQ(field->getString(), s.text) << int(s.key);
        EXPECT_EQ(field->getCursorPosition(), s.cursor) << int(s.key);
    }

    // Typing goes in at the cursor; deleting takes the character before it.
    field->setCursorPosition(0);
    // Going in at 0 puts "xy" before the "a" and moves the cursor on by two characters, as the
    // marker's place shows.
    field->appendString("xy");
    EXPECT_EQ(field->getString(), "xya");
    EXPECT_EQ(shown(field), "xy\b|a");
    field->setCursorPosition(1);
    EXPECT_EQ(shown(field), "x\b|ya");
    // Leaves only the deletions below to compare, without the questions from earlier edits.
    journal.clear();
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "ya");
    EXPECT_EQ(journal, Journal{"delete x"});
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "ya") << "nothing before the cursor";
    EXPECT_EQ(journal, Journal{"delete x"}) << "nothing offered";
    field->setCursorPosition(5);
    EXPECT_EQ(field->getCursorPosition(), 0u) << "past the end: ignored";

    // Shown for a whole second after an edit, then half a second off and on.
    field->controlKey(Key::KEY_END);
    // The marker is two characters, \b and then the bar, so the bar is the letter one past the
    // cursor position: in "ya" with the cursor at 2 it is letter 3. Gives -1 if there is no such
    // letter, which no opacity can equal.
    auto cursorOpacity = [&] {
        gx::Sprite* cursor = field->getLetter(int(field->getCursorPosition()) + 1);
        return cursor ? int(cursor->getOpacity()) : -1;
    };
    // The running totals are 0.6, 1.1, 1.6 and 2.2 seconds. The cursor is hidden from 1.0 to 1.5,
    // shown up to 2.0 and hidden again after that, so each check falls well inside a phase.
    field->update(0.6f);
    EXPECT_EQ(cursorOpacity(), 255);
    field->update(0.5f);
    EXPECT_EQ(cursorOpacity(), 0);
    field->update(0.5f);
    EXPECT_EQ(cursorOpacity(), 255);
    field->update(0.6f);
    EXPECT_EQ(cursorOpacity(), 0);

    // Escape detaches; the keyboard goes down.
    field->controlKey(Key::KEY_ESCAPE);
    EXPECT_FALSE(field->isAttachWithIME());
    EXPECT_FALSE(keyboard.isKeyboardShown());
    // The text stays and the marker goes with the attachment.
    EXPECT_EQ(shown(field), "ya");
}

TEST_F(TextFieldTest, SystemFontFieldsHaveNoCursor) {
    // No font is found under this name, so the label falls back to the system font.
    TextFieldTTF* field = TextFieldTTF::create("Name", "No Such Font", 20);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getLabelKind(), gx::LabelKind::SYSTEM_FONT);
    // Ignored without an error; typing still works, and the label shows no marker.
    field->setCursorEnabled(true);
    EXPECT_FALSE(field->isCursorEnabled());
    ASSERT_TRUE(field->attachWithIME());
    keyboard.insertText("hi");
    EXPECT_EQ(shown(field), "hi");
    EXPECT_TRUE(field->detachWithIME());
}

TEST_F(TextFieldTest, CursorGoesToTheLetterUnderAPoint) {
    gx::Scene* scene = gx::Scene::create();
    TextFieldTTF* field = makeField();
    ASSERT_NE(field, nullptr);
    // With the anchor in the corner, the position below is the field's bottom left, which the
    // offsets in at() are measured from.
    field->setAnchorPoint(gx::Vec2(0, 0));
    field->setPosition(100, 300);
    scene->addChild(field);
    field->setCursorEnabled(true);
    field->setString("WWWW");
    draw(scene);
    ASSERT_TRUE(field->attachWithIME());
    const gx::Camera* camera = scene->getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    // Taken before attaching, while the label holds the four letters without a cursor marker.
    const float width = field->getContentSize().width;

    // GL points, origin bottom left, relative to the field's corner.
    auto at = [](float x, float y) { return gx::Vec2(100 + x, 300 + y); };
    // Each W takes a quarter of the width, so 0.6 falls in the third letter, from 0.5 to 0.75,
    // which has index 2. Two units from the left edge is in the first letter, index 0.
    field->setCursorFromPoint(at(width * 0.6f, 12), camera);
    EXPECT_EQ(field->getCursorPosition(), 2u);
    field->setCursorFromPoint(at(2, 12), camera);
    EXPECT_EQ(field->getCursorPosition(), 0u);
    field->setCursorFromPoint(at(width * 2, 12), camera);
    EXPECT_EQ(field->getCursorPosition(), 0u) << "off the field: unchanged";
    EXPECT_TRUE(field->isAttachWithIME());
    EXPECT_EQ(shown(field), "\b|WWWW");
    EXPECT_TRUE(field->detachWithIME());
}

TEST_F(TextFieldTest, DrawsThePlaceholderOrTheTextWithItsCursor) {
    gx::Scene* scene = gx::Scene::create();
    TextFieldTTF* empty = makeField("Type your name");
    TextFieldTTF* typed = makeField("Type your name");
    ASSERT_TRUE(empty && typed);
    for (TextFieldTTF* field : {empty, typed}) {
        // Anchored at the middle of the left edge, so the y set below is the height of the text's
        // centre.
        field->setAnchorPoint(gx::Vec2(0, 0.5f));
        scene->addChild(field);
    }
    empty->setPosition(40, 420);
    typed->setPosition(40, 220);
    typed->setTextColor(gx::Color4B(255, 200, 0, 255));
    typed->setCursorEnabled(true);
    ASSERT_TRUE(typed->attachWithIME());
    // Typed in three pieces, with the two-byte letter in the middle, to make "Hello, wörld".
    keyboard.insertText("Hello, w");
    keyboard.typeCharacter(0xF6); // ö
    keyboard.insertText("rld");

    // Crops count rows from the top, positions from the bottom. The empty field at y 420 is
    // centred on row 220, inside rows 180 to 260; the typed one at 220 is centred on row 420,
    // inside 380 to 460.
    const host::Pixels frame = draw(scene);
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(frame, 0, 180, 480, 80),
                                           "2d/textfield_placeholder", {2, 30}));
    EXPECT_TRUE(
        testsupport::matchesGolden(testsupport::crop(frame, 0, 380, 480, 80), "2d/textfield_text", {2, 30}));
    EXPECT_TRUE(typed->detachWithIME());
}

class TextFieldLuaTest : public TextFieldTest {
protected:
    void TearDown() override {
        // The engine goes first, while the director and the view that the script's field was using
        // are still set up.
        delete gx::LuaEngine::getInstance();
        TextFieldTest::TearDown();
    }
};

// A script makes a field, attaches it and types into it as the keyboard would.
TEST_F(TextFieldLuaTest, ScriptsMakeAndTypeIntoAField) {
    // The first getInstance call in the test brings up the engine that TearDown deletes.
    lua_State* L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    // "pw" and then the three bytes "d!\n" leave "pwd!", four characters, as the line feed ends
    // the typing and is not stored. The text comes back plain in spite of secure entry.
    const std::string script = std::string("field = gx.TextFieldTTF:create('Name', '") + kDejaVu + R"(', 24)
        assert(tolua.type(field) == "gx.TextFieldTTF", tolua.type(field))
        assert(field:getPlaceHolder() == "Name")
        assert(field:attachWithIME())
        field:setSecureTextEntry(true)
        field:appendString("pw")
        field:insertText("d!\n", 3)
        return field:getString(), field:getCharCount(), field:isAttachWithIME()
    )";
    // Nonzero for a script that does not compile as well as for a failed assert inside it; either
    // way the message is on top of the stack.
    ASSERT_EQ(luaL_dostring(L, script.c_str()), 0) << lua_tostring(L, -1);
    // The three results lie in the order returned: text at -3, count at -2, attached at -1.
    EXPECT_STREQ(lua_tostring(L, -3), "pwd!");
    EXPECT_EQ(lua_tointeger(L, -2), 4);
    EXPECT_FALSE(lua_toboolean(L, -1)) << "the line feed detached it";
    EXPECT_FALSE(keyboard.isKeyboardShown());
    // Only after the checks, since the string from lua_tostring is valid just while its value is
    // on the stack.
    lua_settop(L, 0);
}
