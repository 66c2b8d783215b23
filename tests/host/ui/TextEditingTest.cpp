/*
 * Drives text fields and text views through a test driver and checks which questions and reports
 * their delegate hears, in which order, and what text, ranges and focus remain. An EditingForm
 * holds the driver and a window; typed text goes to whichever editor has the keyboard, which asks
 * the EditingRecorder, changes its text and reports back. The recorder keeps these calls as one
 * list of strings for the tests to compare. ActingDelegate adds an action run inside one such
 * call, for the parameterised test at the end. An editor must become first responder before typing
 * reaches it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/NotificationCenter.h"
#include "host/ui/TextField.h"
#include "host/ui/TextView.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

namespace {

using namespace host;

// Writes down every question and report, answering as told.
class EditingRecorder : public TextEditingDelegate {
public:
    bool shouldBeginEditing(TextEditor&) override { return note("should begin", allowBegin); }
    void didBeginEditing(TextEditor&) override { note("did begin"); }
    // The record reads like should change 1,0 'i': location, length and replacement. A length of 0
    // is an insertion; an empty replacement, as in 1,1 '', is a deletion.
    bool shouldChangeText(TextEditor&, TextRange r, const std::string& s) override {
        return note("should change " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" +
                        s + "'",
                    allowChange);
    }
    void didChange(TextEditor& e) override { note("did change '" + e.text() + "'"); }
    bool shouldReturn(TextEditor&) override { return note("should return", true); }
    bool shouldEndEditing(TextEditor&) override { return note("should end", allowEnd); }
    void didEndEditing(TextEditor&) override { note("did end"); }

    bool allowBegin = true;
    bool allowChange = true;
    bool allowEnd = true;
    std::vector<std::string> calls;

private:
    // Writes the call down before the answer goes back, so a refused question is in the list too
    // and stands ahead of whatever the editor does next.
    bool note(const std::string& call, bool answer = true) {
        calls.push_back(call);
        return answer;
    }
};

struct EditingForm {
    // Declared ahead of the window, so it is built first and destroyed last: the window is made
    // key and later torn down while the driver still exists.
    testsupport::ViewKitDriver driver;
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 960, 640));

    EditingForm() { window->makeKeyAndVisible(); }

    // Leaves the editor with two owners, the window and the returned pointer. A test that lets go
    // of its pointer keeps the editor alive through the window alone, which the callout test at
    // the end relies on.
    template <class T> std::shared_ptr<T> add(Rect frame, TextEditingDelegate* delegate = nullptr) {
        auto editor = std::make_shared<T>(frame);
        editor->setDelegate(delegate);
        window->addSubview(editor);
        return editor;
    }
    // Goes through the driver's text input and not to a named field, so the text lands in the
    // editor that has the keyboard, or nowhere when none has it.
    void type(const std::string& text) { driver.textInput().insertText(text); }
};

// Runs one whole edit and compares the complete call list, so an extra, missing or swapped call
// fails. The return key is first offered as an ordinary change, a line break at 2,0 behind 'hi',
// and only once that is allowed does shouldReturn follow.
TEST(TextEditing, TextFieldAsksAndTellsInThePhonesOrder) {
    EditingForm form;
    EditingRecorder delegate;
    auto field = form.add<TextField>(Rect(20, 20, 200, 40), &delegate);
    int editingChanged = 0;
    field->addTarget(kControlEventEditingChanged, [&](Control&) { ++editingChanged; });

    form.driver.tap(*field);
    ASSERT_TRUE(field->isFirstResponder());
    form.type("h");
    form.type("i");
    form.type("\n");
    form.driver.textInput().deleteBackward();
    EXPECT_TRUE(field->resignFirstResponder());

    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"should begin", "did begin", "should change 0,0 'h'",
                                        "did change 'h'", "should change 1,0 'i'", "did change 'hi'",
                                        "should change 2,0 '\n'", "should return", "should change 1,1 ''",
                                        "did change 'h'", "should end", "did end"}));
    EXPECT_EQ(field->text(), "h") << "the return key enters nothing into one line";
    // Counts 'h', 'i' and the deletion; the return key changed no text and so sends no event.
    EXPECT_EQ(editingChanged, 3);
    EXPECT_EQ(form.driver.textInput().firstResponder(), nullptr);

    // A delegate that refuses the return key's change is not asked about returning; pasted
    // text with a line break in it is an ordinary change.
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate.calls.clear();
    delegate.allowChange = false;
    form.type("\n");
    delegate.allowChange = true;
    // The caret stands at 1, after the 'h' left by the first edit, so both inputs ask for 1,0. A
    // lone line break is taken as the return key, while one inside longer text is inserted as it
    // is.
    form.type("a\nb");
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"should change 1,0 '\n'", "should change 1,0 'a\nb'",
                                                        "did change 'ha\nb'"}));
}

// Ranges count UTF-16 units: an emoji outside the basic plane is two, a CJK character one.
TEST(TextEditing, ChangeRangesCountUtf16Units) {
    EditingForm form;
    EditingRecorder delegate;
    auto field = form.add<TextField>(Rect(20, 20, 300, 40), &delegate);
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate.calls.clear();
    // The units add up to the ranges expected below: 'a' goes in at 0, the emoji at 1 and fills
    // units 1 and 2, so the two ideographs start at 3 and the text ends at 5.
    for (const char* typed : {"a", "\xF0\x9F\x98\x80", "中文"})
        form.type(typed);
    // Each call removes one whole character: units 4 and 3 singly, then the emoji as 1,2. Removing
    // a single unit of the emoji would leave half a surrogate pair.
    for (int i = 0; i < 3; ++i)
        form.driver.textInput().deleteBackward();

    std::vector<std::string> ranges;
    // Keeps the questions and leaves the reports out. The prefix with its blank is 14 characters
    // long, so the range is what stands from there to the next blank, such as 4,1.
    for (const std::string& call : delegate.calls)
        if (call.rfind("should change", 0) == 0)
            ranges.push_back(call.substr(14, call.find(' ', 14) - 14));
    EXPECT_EQ(ranges, (std::vector<std::string>{"0,0", "1,0", "3,0", "4,1", "3,1", "1,2"}));
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(field->selectedRange(), (TextRange{1, 0}));
}

TEST(TextEditing, RefusalsKeepTheTextAndTheEditor) {
    EditingForm form;
    EditingRecorder delegate;
    auto field = form.add<TextField>(Rect(20, 20, 200, 40), &delegate);
    auto other = form.add<TextField>(Rect(20, 80, 200, 40));

    delegate.allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());

    delegate.allowBegin = true;
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate.allowChange = false;
    form.type("x");
    EXPECT_EQ(field->text(), "");

    // Another field cannot take the keyboard while this one refuses to end.
    delegate.allowEnd = false;
    // Moving the focus makes the current editor end first, so the refusal of field decides what
    // happens to the tap on other.
    form.driver.tap(*other);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_FALSE(other->isFirstResponder());
    delegate.allowEnd = true;
    form.driver.tap(*other);
    EXPECT_TRUE(other->isFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());

    // A disabled field does not edit.
    other->resignFirstResponder();
    other->setEnabled(false);
    EXPECT_FALSE(other->becomeFirstResponder());
}

// The tap from the field to the text view hands the keyboard over, so show and hide are posted
// once for two edits. The observer is added before the first tap; later it would miss the show.
TEST(TextEditing, KeyboardShowsOnceWhileEditorsHandOver) {
    EditingForm form;
    std::vector<std::string> posted;
    form.driver.notificationCenter().addObserver("",
                                                 [&](const Notification& n) { posted.push_back(n.name); });
    auto first = form.add<TextField>(Rect(20, 20, 200, 40));
    auto second = form.add<TextView>(Rect(20, 80, 200, 80));
    form.driver.tap(*first);
    form.driver.tap(*second);
    EXPECT_TRUE(TextEditor::endEditing(*form.window));
    EXPECT_EQ(posted,
              (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                                        kKeyboardWillHideNotification, kKeyboardDidHideNotification}));
}

TEST(TextEditing, AnEditorThatGoesAwayLeavesTheKeyboard) {
    EditingForm form;
    auto field = form.add<TextField>(Rect(20, 20, 200, 40));
    ASSERT_TRUE(field->becomeFirstResponder());
    // The window's reference goes here and the test's own on the next line. After that the text
    // input must hold nothing of the field, or the typing below would use freed memory.
    field->removeFromSuperview();
    field.reset();
    EXPECT_EQ(form.driver.textInput().firstResponder(), nullptr);
    form.type("no one to receive this"); // must not reach the freed field
}

TEST(TextEditing, MarkedTextIsShownAtTheCaretAndCommitted) {
    EditingForm form;
    EditingRecorder delegate;
    auto field = form.add<TextField>(Rect(20, 20, 300, 40), &delegate);
    ASSERT_TRUE(field->becomeFirstResponder());
    form.type("你");
    delegate.calls.clear();

    form.driver.textInput().setMarkedText("hao");
    EXPECT_EQ(field->text(), "你") << "composing text is not text yet";
    EXPECT_EQ(field->markedRange(), (TextRange{1, 3}));
    EXPECT_TRUE(delegate.calls.empty());

    // Committing runs as an ordinary change: the delegate is asked about 'hao' at 1,0 and told
    // afterwards, once for the three letters together.
    form.driver.textInput().unmarkText();
    EXPECT_EQ(field->text(), "你hao");
    EXPECT_EQ(field->markedRange().location, TextRange::kNotFound);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"should change 1,0 'hao'", "did change '你hao'"}));

    // Ending the edit keeps what was being composed.
    form.driver.textInput().setMarkedText("ma");
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(field->text(), "你haoma");
}

TEST(TextEditing, SecureTextNeverShowsInTheTreeOrTheLog) {
    EditingForm form;
    auto field = form.add<TextField>(Rect(20, 20, 200, 40));
    field->setSecureTextEntry(true);
    field->setAccessibilityIdentifier("password");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    form.driver.tap(*field);
    for (const char* c : {"h", "u", "n", "t", "e", "r", "2", "2"})
        form.type(c);
    form.driver.textInput().setMarkedText("zz");
    form.driver.render();
    const std::string dump = form.driver.dump();
    field->resignFirstResponder();
    // Both captures are closed before the first expectation, so a failure message below reaches
    // the real output.
    const std::string output =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    EXPECT_EQ(field->text(), "hunter22zz");
    EXPECT_EQ(dump.find("hunter"), std::string::npos) << dump;
    EXPECT_NE(dump.find("••••••••"), std::string::npos) << dump;
    EXPECT_EQ(output.find("hunter"), std::string::npos);
    // Eight typed characters and the two that ending the edit committed make ten bullets.
    EXPECT_EQ(field->displayedText(), "••••••••••");
}

TEST(TextEditing, TextViewTakesLineBreaksAndGrowsByItsText) {
    EditingForm form;
    EditingRecorder delegate;
    auto view = form.add<TextView>(Rect(20, 20, 200, 60), &delegate);
    view->setFont(Font::system(15));
    view->setReturnKeyType(ReturnKeyType::Send);
    view->setEnablesReturnKeyAutomatically(true);
    ASSERT_TRUE(view->becomeFirstResponder());

    form.type("\n");
    // The two calls are should begin and did begin; the return key on empty text did not even ask
    // about a change.
    EXPECT_TRUE(delegate.calls.size() == 2) << "the send key does nothing while there is no text";
    const double oneLine = view->usedTextSize().height;
    form.type("发");
    form.type("\n");
    // Entries 2 and 3 belong to the ideograph, so the line break's question is number 4. With text
    // present, the return key is offered as a change and enters a new line, even though its type
    // is Send.
    EXPECT_EQ(delegate.calls.at(4), "should change 1,0 '\n'");
    form.type("second line");
    const double twoLines = view->usedTextSize().height;
    EXPECT_GT(twoLines, oneLine * 1.8);
    form.type(" that runs on until it has to wrap at the view's width");
    EXPECT_GT(view->usedTextSize().height, twoLines * 1.4);
    EXPECT_GT(view->contentOffset(), 0.0) << "the caret's line scrolls into view";

    view->setEditable(false);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(view->becomeFirstResponder());
}

TEST(TextEditing, FormDrawsPlaceholderTextBulletsAndMarkedText) {
    testsupport::ViewKitDriver driver({420, 300}, 1.0);
    Window& screen = driver.kit().gameWindow();
    screen.setBackgroundColor(Color::rgb(235, 238, 242));
    // Adds the field to the window before returning it, so a field whose pointer is not kept, like
    // the placeholder one, stays alive, and the composing one can take the keyboard.
    auto field = [&](double y) {
        auto f = std::make_shared<TextField>(Rect(20, y, 380, 40));
        f->setBackgroundColor(Color::white());
        f->setTextInset({0, 10, 0, 10});
        f->setFont(Font::system(16));
        f->setPlaceholderFont(Font::system(14));
        f->layer().setCornerRadius(6);
        screen.addSubview(f);
        return f;
    };
    field(20)->setPlaceholder("请输入手机号");
    auto chinese = field(70);
    chinese->setText("欢迎来到游戏世界");
    chinese->setTextAlignment(TextAlign::Center);
    auto secure = field(120);
    secure->setSecureTextEntry(true);
    secure->setText("secret12");
    auto composing = field(170);
    composing->setTextColor(Color::rgb(30, 60, 160));
    ASSERT_TRUE(composing->becomeFirstResponder());
    driver.textInput().insertText("名字");
    driver.textInput().setMarkedText("zhang");
    auto notes = std::make_shared<TextView>(Rect(20, 220, 380, 64));
    notes->setBackgroundColor(Color::white());
    notes->setTextInset({6, 8, 6, 8});
    notes->setFont(Font::system(14));
    notes->setText("多行文字在视图的宽度处换行，Multi-line text wraps at the width of the view.");
    screen.addSubview(notes);

    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "ui/text_form", {8, 40}));
}

// A delegate whose one call, named by the row, acts on the editor it hears from once.
enum class EditorRoute { Drop, BeginOther, Resign };

// call must match the words the recorder writes, letter for letter. With a misspelt one the action
// would not run, which the check of acted catches.
struct EditorCase {
    const char* call;
    EditorRoute route;
};

// The overrides record first and act second. For the questions the base call is an argument of
// act, so it writes its entry and fixes the answer before the action can cause further calls; the
// list then shows the true order even when calls nest.
class ActingDelegate : public EditingRecorder {
public:
    bool shouldBeginEditing(TextEditor& e) override {
        return act("should begin", e, EditingRecorder::shouldBeginEditing(e));
    }
    void didBeginEditing(TextEditor& e) override {
        EditingRecorder::didBeginEditing(e);
        act("did begin", e);
    }
    bool shouldChangeText(TextEditor& e, TextRange r, const std::string& s) override {
        return act("should change", e, EditingRecorder::shouldChangeText(e, r, s));
    }
    void didChange(TextEditor& e) override {
        EditingRecorder::didChange(e);
        act("did change", e);
    }
    bool shouldReturn(TextEditor& e) override {
        return act("should return", e, EditingRecorder::shouldReturn(e));
    }
    bool shouldEndEditing(TextEditor& e) override {
        return act("should end", e, EditingRecorder::shouldEndEditing(e));
    }
    void didEndEditing(TextEditor& e) override {
        EditingRecorder::didEndEditing(e);
        act("did end", e);
    }

    std::string call;
    std::function<void(TextEditor&)> action;
    int acted = 0;

private:
    // acted goes up before the action runs, so the same call arriving again from inside the action
    // does not act a second time. It counts just the calls that match, because the comparison with
    // name comes first.
    bool act(const char* name, TextEditor& editor, bool answer = true) {
        if (call == name && acted++ == 0)
            action(editor);
        return answer;
    }
};

// Test names may hold letters, digits and underscores only, hence the replaced blanks: 'should
// begin' with Drop becomes should_begin_Drop. The routes array is indexed by the enum's value and
// must keep its order.
std::string editorCaseName(const ::testing::TestParamInfo<EditorCase>& info) {
    static const char* const routes[] = {"Drop", "BeginOther", "Resign"};
    std::string name = std::string(info.param.call) + "_" + routes[static_cast<int>(info.param.route)];
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

class TextEditorCalloutTest : public ::testing::TestWithParam<EditorCase> {};

// A delegate acts once, in the call the row names, while the field is opened, typed into, given
// the return key and ended: it drops the field's last owner, opens the next field or ends the
// edit. The field goes on safely, ends at most once per begin, and afterwards the keyboard types
// into at most one editing control.
TEST_P(TextEditorCalloutTest, DelegateActsOnItsEditor) {
    EditingForm form;
    ActingDelegate delegate;
    delegate.call = GetParam().call;
    // The pointer returned by add dies with this statement, leaving the window as the owner to be
    // dropped.
    std::weak_ptr<TextField> weak = form.add<TextField>(Rect(20, 20, 200, 40), &delegate);
    auto next = form.add<TextField>(Rect(20, 80, 200, 40));
    delegate.action = [&](TextEditor&) {
        switch (GetParam().route) {
        case EditorRoute::Drop:
            if (auto field = weak.lock())
                field->removeFromSuperview();
            break;
        case EditorRoute::BeginOther:
            next->becomeFirstResponder();
            break;
        case EditorRoute::Resign:
            if (auto field = weak.lock())
                field->resignFirstResponder();
            break;
        }
    };

    // Opened by the program: nothing but the window holds the field while it begins.
    TextField* opened = weak.lock().get();
    // Called through a plain pointer, because a shared one held across the call would keep the
    // field alive and the Drop rows would test nothing.
    opened->becomeFirstResponder();
    form.type("h");
    form.type("\n");
    if (auto field = weak.lock())
        field->resignFirstResponder();
    form.type("k");
    // Also proves that the named call came exactly once: a second one would raise the count,
    // though it would not act.
    EXPECT_EQ(delegate.acted, 1);

    int begins = 0, ends = 0;
    for (const std::string& c : delegate.calls) {
        begins += c == "did begin";
        ends += c == "did end";
        EXPECT_LE(ends, begins) << "an edit ends once, after it began";
    }
    EXPECT_EQ(std::count(delegate.calls.begin(), delegate.calls.end(), "should end"),
              std::count(delegate.calls.begin(), delegate.calls.end(), "did end"))
        << "every end the delegate heard of was carried out once";
    TextResponder* responder = form.driver.textInput().firstResponder();
    auto field = weak.lock();
    // The text input and the control must agree on who has the keyboard; a pointer left to an
    // editor that no longer counts itself first responder fails here.
    EXPECT_TRUE(responder == nullptr || (responder == next.get() && next->isFirstResponder()) ||
                (field && responder == field.get() && field->isFirstResponder()));
    if (GetParam().route == EditorRoute::Drop) {
        EXPECT_EQ(field, nullptr);
    }
}

// The calls after which the editor goes on with itself or with the edit the delegate ended.
const EditorCase kEditorCases[] = {
    {"should begin", EditorRoute::Drop},     {"did begin", EditorRoute::Drop},
    {"should change", EditorRoute::Drop},    {"did change", EditorRoute::Drop},
    {"should end", EditorRoute::BeginOther}, {"should end", EditorRoute::Resign},
};

INSTANTIATE_TEST_SUITE_P(EveryCallEveryRoute, TextEditorCalloutTest, ::testing::ValuesIn(kEditorCases),
                         editorCaseName);

} // namespace
