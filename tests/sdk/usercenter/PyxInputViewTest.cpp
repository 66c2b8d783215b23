// The comment bar on a driven phone: its heights, sending, restyling while composing, its
// place over the keyboard, the keyboard switch, and the delete key's table (with a sweep
// over every fully-qualified emoji against an independent Python reading of the rule).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "sdk/SdkTestSupport.h"

#include "TestPaths.h"

#include "sdk/kits/EnlargedButton.h"
#include "sdk/kits/StickerEmoji.h"
#include "sdk/kits/StickerKeyboard.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/PyxInputView.h"

#include "host/app/NotificationCenter.h"
#include "host/text/Utf8.h"
#include "host/ui/TextLayout.h"
#include "host/ui/TextView.h"
#include "host/ui/Utf16.h"
#include "host/ui/ViewController.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

namespace {

using sdk::PyxInputView;

// Counts what the bar reports to its delegate. The counters run through the whole test and are not
// reset, so a check made late in a test compares with a value saved earlier.
class Recorder : public sdk::PyxInputViewDelegate {
public:
    int sends = 0;
    int changes = 0;
    int ends = 0;
    void inputViewDidClickSendButton(PyxInputView&) override { ++sends; }
    void inputViewDidChange(PyxInputView&) override { ++changes; }
    void inputViewDidEndEditing(PyxInputView&) override { ++ends; }
};

// Puts the bar at the bottom of a page inside a driven phone's window and works it with taps and
// typed text. SetUp() builds a 375 by 667 phone; a test that needs another screen or a shorter
// page calls useDevice() again, which replaces the driver, the page and the bar. The recorder
// stays the same through such a change.
class PyxInputViewTest : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::ViewKitDriver> driver;
    std::shared_ptr<host::ViewController> root;
    std::shared_ptr<host::View> page;
    std::shared_ptr<PyxInputView> bar;
    // The bar is given a plain pointer to this member, so TearDown() drops the fixture's hold on
    // the bar before the recorder goes.
    Recorder recorder;

    void SetUp() override {
        sdktest::sandbox();
        ASSERT_TRUE(sdktest::installSdkArtwork());
        // Comes after the artwork is installed, so that images cached before it are not used in
        // the pictures.
        sdk::ImagePyxColor::clearImageCache();
        useDevice({{375, 667}, 1.0, 0.0, "12.0"}, 0.0);
    }

    void TearDown() override {
        bar.reset();
        page.reset();
        root.reset();
        driver.reset();
    }

    // A page `tabBar` points shorter than the screen (a page above a tab bar) holding the bar,
    // starting `above` points above the screen (a page laid out under the bars).
    void useDevice(const testsupport::DeviceProfile& profile, double tabBar, double above = 0) {
        bar.reset();
        // Assigning a new driver without this reset would construct it while the old one is still
        // alive. The order matters when a test calls useDevice() a second time.
        driver.reset();
        driver = std::make_unique<testsupport::ViewKitDriver>(profile);
        driver->textInput().setViewSize(profile.screen.width, profile.screen.height);
        // The bar listens where the application's keyboard posts.
        driver->notificationCenter().addObserver(
            "", [](const host::Notification& note) { host::NotificationCenter::defaultCenter().post(note); });
        root = std::make_shared<host::ViewController>();
        root->view().setBackgroundColor(host::Color::rgb(249, 249, 249));
        driver->kit().gameWindow().setRootViewController(root);
        driver->kit().makeKey(&driver->kit().gameWindow());
        const host::Size screen = profile.screen;
        // The page's bottom edge lies at the screen's height less `tabBar`, whatever `above` is,
        // because `above` is both taken from the top and added to the height. With a 667 screen
        // and `above` 20 the page runs from -20 and is 687 high, so it still ends at 667.
        page =
            std::make_shared<host::View>(host::Rect(0, -above, screen.width, screen.height - tabBar + above));
        page->setBackgroundColor(host::Color::rgb(249, 249, 249));
        root->view().addSubview(page);
        bar = PyxInputView::create();
        bar->setDelegate(&recorder);
        page->addSubview(bar);
        // The bar starts at its own resting height with its lower edge on the page's bottom, as a
        // page using it would place it.
        const double h = bar->heightThatFits();
        bar->setFrame({0, page->bounds().height - h, screen.width, h});
        root->view().layoutIfNeeded();
        driver->advance(0.5);
    }

    // Expected heights are built from the font's line height, so the tests do not depend on its
    // exact value.
    static double line() { return host::TextLayout::lineHeight(host::Font::system(16)); }
    // The text goes to whatever is being edited, so edit() has to come first. The whole string is
    // one insertion, which matters for line breaks: a lone "\n" is the return key, while breaks
    // inside a longer string are pasted text.
    void type(const std::string& text) {
        driver->textInput().insertText(text);
        driver->advance(0.5);
    }
    void edit() {
        driver->tap(bar->textView());
        driver->advance(0.5);
    }
    // The bar's frame is relative to its page, which may start above the screen or end short of
    // it. This gives the place on screen instead.
    host::Rect onScreen() const {
        const host::Point origin = bar->convertTo({0, 0}, nullptr);
        return {origin.x, origin.y, bar->bounds().width, bar->bounds().height};
    }
};

TEST_F(PyxInputViewTest, GrowsFromOneLineToFourAndRestsAt44) {
    EXPECT_EQ(bar->heightThatFits(), 44);
    EXPECT_EQ(bar->heightWithLine(1), line());
    // Four lines have three gaps of 5 between them, hence the 15. heightThatFits() adds a further
    // 25 around the text, which is why one line expects line() + 25.
    EXPECT_EQ(bar->heightWithLine(4), 4 * line() + 15);
    edit();
    ASSERT_TRUE(bar->isFirstResponder());
    type("一行");
    EXPECT_DOUBLE_EQ(bar->heightThatFits(), line() + 25);
    EXPECT_DOUBLE_EQ(bar->frame().height, line() + 25);
    // A pasted text with line breaks is inserted; the bar stops growing at four lines.
    type("\n2\n3\n4\n5\n6");
    // The text has six lines and all of them are kept; just the height stops at four.
    EXPECT_EQ(bar->plainText(), "一行\n2\n3\n4\n5\n6");
    EXPECT_DOUBLE_EQ(bar->heightThatFits(), 4 * line() + 3 * 5 + 25);
    EXPECT_EQ(recorder.sends, 0);
}

TEST_F(PyxInputViewTest, ReturnSendsAndInsertsNothing) {
    edit();
    EXPECT_FALSE(bar->textView().isReturnKeyEnabled()) << "dimmed while empty";
    EXPECT_TRUE(bar->sendBtn().isEnabled()) << "the send button is not";
    type("好评");
    EXPECT_TRUE(bar->textView().isReturnKeyEnabled());
    // A newline on its own is taken as the return key: it is reported as a send and kept out of
    // the text. The bar also leaves the text in place after sending, so clearing it is up to the
    // delegate.
    type("\n");
    EXPECT_EQ(recorder.sends, 1);
    EXPECT_EQ(bar->plainText(), "好评");
    driver->tap(bar->sendBtn());
    EXPECT_EQ(recorder.sends, 2);
}

TEST_F(PyxInputViewTest, ComposingTextIsNotRestyled) {
    edit();
    type("ab");
    ASSERT_TRUE(bar->textView().attributedText().has_value());
    EXPECT_FALSE(bar->textView().attributedText()->runs().empty()) << "typed text is styled";
    // Setting plain text leaves it without style runs, so a restyle during composing would show up
    // as runs in the check below.
    bar->textView().setText("cd");
    // Marked text is what an input method holds before the user picks a word. Replacing the
    // attributed text at this moment could disturb the composition, so the refresh must leave it
    // alone.
    driver->textInput().setMarkedText("zh");
    bar->refreshTextUI();
    EXPECT_TRUE(bar->textView().attributedText()->runs().empty()) << "restyled while composing";
    // Ending the composition commits "zh" behind "cd", and the styling held back so far is then
    // applied.
    driver->textInput().unmarkText();
    driver->advance(0.5);
    EXPECT_EQ(bar->plainText(), "cdzh");
    EXPECT_FALSE(bar->textView().attributedText()->runs().empty());
}

// The keyboard is measured from the screen's bottom but the bar is placed in its page, so the bar
// has to allow for a page that ends higher up. Each case checks both the frame in the page and the
// place on screen.
TEST_F(PyxInputViewTest, SitsOnTheKeyboardWhereverItsPageEnds) {
    struct Case {
        const char* what;
        testsupport::DeviceProfile device;
        double tabBar; // the page's shortfall
        // How much lower the bar sits in its page than the keyboard's height alone would put it;
        // in these cases it equals the page's shortfall.
        double allowance;
        double above = 0; // the page's top above the screen
    };
    const Case cases[] = {
        {"full-screen page", {{375, 667}, 1.0, 0.0, "12.0"}, 0, 0},
        {"full-screen page from above the screen", {{375, 667}, 1.0, 0.0, "12.0"}, 0, 0, 20},
        {"page above a tab bar", {{375, 667}, 1.0, 0.0, "12.0"}, 49, 49},
        {"above a tab bar, home indicator", {{375, 812}, 1.0, 34.0, "12.0"}, 83, 83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useDevice(c.device, c.tabBar, c.above);
        edit();
        const double keyboard = std::round(c.device.screen.height * host::TextInput::kKeyboardHeightShare);
        const double h = bar->heightThatFits();
        // For the page above a tab bar the page is 667 - 49 = 618 high, so the frame's y is 618 -
        // keyboard - h + 49, which is 667 - keyboard - h. That is the screen position checked
        // next, since this page starts at the screen's top.
        EXPECT_DOUBLE_EQ(bar->frame().y, page->bounds().height - keyboard - h + c.allowance);
        EXPECT_DOUBLE_EQ(onScreen().y, c.device.screen.height - keyboard - h) << "the same place on screen";
        // The filler has to reach past the page's end, down to the screen's edge, or the page
        // below would show through under the bar.
        const host::View& filler = bar->bottomBGView();
        EXPECT_DOUBLE_EQ(filler.convertTo({0, filler.bounds().height}, nullptr).y, c.device.screen.height)
            << "white down to the screen's bottom";
        // A touch outside the bar ends editing; the bar drops back to 44 at the bottom.
        driver->tapAt({c.device.screen.width / 2, 40});
        driver->advance(0.5);
        EXPECT_FALSE(bar->isFirstResponder());
        EXPECT_EQ(bar->frame().height, 44);
        // At rest the bar stays clear of the home indicator. On the 812 screen with a shortfall of
        // 83 the page is 729 high, so y is 729 - 44 - 34 = 651.
        const double inset = c.device.bottomInset;
        EXPECT_DOUBLE_EQ(bar->frame().y, page->bounds().height - 44 - inset);
    }
}

// Lengths are in UTF-16 units, as the text view's ranges are. A character above U+FFFF takes two
// units, so a flag of two regional indicators counts 4, and a heart with its variation selector
// counts 2. In the joined sequence just the last person goes, 2 units, and the joiner before it
// stays.
TEST_F(PyxInputViewTest, TheDeleteKeyRemovesWholeEmoji) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t removed;
    };
    const Case cases[] = {
        {"flag of two regional indicators", "a\U0001F1E8\U0001F1F3", 4},
        {"thumbs-up with a skin tone", "a\U0001F44D\U0001F3FD", 4},
        {"heart with U+FE0F", "a\u2764\uFE0F", 2},
        {"a symbol alone", "a\u2600", 1},
        {"a plain letter", "ab", 1},
        {"a joined sequence goes piece by piece", "a\U0001F468\u200D\U0001F469", 2},
    };
    edit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key deletes backwards from the caret, which is at the end after the text is set.
        bar->textView().setText(c.text);
        const std::size_t before = host::Utf16::length(c.text);
        bar->stickerKeyboardDidDelete(bar->stickerKeyboard());
        EXPECT_EQ(host::Utf16::length(bar->plainText()), before - c.removed);
        EXPECT_EQ(bar->textView().selectedRange().location, before - c.removed);
    }
    // A selection goes whole.
    bar->textView().setText("abcdef");
    // The range covers "bcd", so "aef" is left and the caret stands where the selection began.
    bar->textView().setSelectedRange({1, 3});
    bar->stickerKeyboardDidDelete(bar->stickerKeyboard());
    EXPECT_EQ(bar->plainText(), "aef");
    EXPECT_EQ(bar->textView().selectedRange().location, 1u);
    // At the start nothing changes and nobody hears of it.
    bar->textView().setSelectedRange({0, 0});
    // The counter already holds the changes from the deletions above, so it is saved and compared
    // instead of being expected to be zero.
    const int changes = recorder.changes;
    bar->stickerKeyboardDidDelete(bar->stickerKeyboard());
    EXPECT_EQ(bar->plainText(), "aef");
    EXPECT_EQ(recorder.changes, changes);
}

// Needs no phone, because the deletion length is a static function of the text and a position. The
// script prints one line for each emoji, the code points in hex, a semicolon and the expected
// length: "1F1E8 1F1F3;4" would be a flag that goes as 4 units.
TEST(PyxInputViewDeleteSweep, EveryEmojiAgreesWithThePythonReference) {
    const std::string command =
        "/usr/bin/python3 " VOSTEL_SOURCE_DIR
        "/tests/sdk/usercenter/emoji_delete_ref.py /usr/share/unicode/emoji/emoji-test.txt";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // A block may end in the middle of a line, so the output is collected whole and split
    // afterwards.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    // Checked before any line is read, so a script that failed halfway is reported as such and its
    // partial output is not used.
    ASSERT_EQ(pclose(pipe), 0);
    std::istringstream lines(output);
    std::size_t checked = 0;
    for (std::string entry; std::getline(lines, entry);) {
        const auto semicolon = entry.find(';');
        ASSERT_NE(semicolon, std::string::npos) << entry;
        // The letters in front give a rule that reaches too far back something to take, so the
        // mistake shows as a larger length.
        std::string text = "ab";
        std::istringstream codes(entry.substr(0, semicolon));
        for (std::string code; codes >> code;)
            host::appendUtf8(text, static_cast<std::uint32_t>(std::stoul(code, nullptr, 16)));
        const std::size_t expected = std::stoul(entry.substr(semicolon + 1));
        ASSERT_EQ(PyxInputView::deleteLengthBefore(text, host::Utf16::length(text)), expected) << entry;
        ++checked;
    }
    // Without this check an empty or shortened output would pass, since the loop would simply find
    // less to compare.
    EXPECT_EQ(checked, sdk::StickerEmoji::count()) << "the reference read the same file as the table";
}

// The emoji button moves the bar between keyboard types, and the step depends on the type it is
// in: system goes to stickers, but none, the state after a resign, goes to system first. A fresh
// bar counts as system although nothing is being edited, so its first tap already brings the
// stickers.
TEST_F(PyxInputViewTest, AfterAResignTheStickersTakeTwoTaps) {
    EXPECT_EQ(bar->keyboardType(), PyxInputView::kKeyboardSystem);
    driver->tap(bar->emojiBtn());
    driver->advance(0.5);
    EXPECT_TRUE(bar->isFirstResponder());
    EXPECT_EQ(bar->keyboardType(), PyxInputView::kKeyboardSticker);
    EXPECT_TRUE(bar->stickerKeyboard().isInPanel());
    EXPECT_DOUBLE_EQ(onScreen().y + onScreen().height, 667 - sdk::StickerKeyboard::kFittingHeight)
        << "the bar rests on the sticker keyboard";
    bar->resignFirstResponder();
    driver->advance(0.5);
    EXPECT_EQ(bar->keyboardType(), PyxInputView::kKeyboardNone);
    EXPECT_FALSE(bar->stickerKeyboard().isInPanel());
    driver->tap(bar->emojiBtn());
    driver->advance(0.5);
    EXPECT_EQ(bar->keyboardType(), PyxInputView::kKeyboardSystem)
        << "the first tap picks the system keyboard";
    EXPECT_FALSE(bar->stickerKeyboard().isInPanel());
    driver->tap(bar->emojiBtn());
    driver->advance(0.5);
    EXPECT_EQ(bar->keyboardType(), PyxInputView::kKeyboardSticker);
    EXPECT_TRUE(bar->stickerKeyboard().isInPanel());
}

TEST_F(PyxInputViewTest, AChosenEmojiLandsAtTheCaretAndKeepsItsText) {
    edit();
    type("abcd");
    // The caret is put in the middle, because at the end an emoji merely appended would look
    // right. Switching to the stickers must not move it.
    bar->textView().setSelectedRange({2, 0});
    driver->tap(bar->emojiBtn());
    driver->advance(0.5);
    host::Button* key = bar->stickerKeyboard().keyForEmoji(0);
    ASSERT_NE(key, nullptr);
    const std::string emoji = sdk::StickerEmoji::at(0);
    driver->tap(*key);
    driver->advance(0.5);
    EXPECT_EQ(bar->plainText(), "ab" + emoji + "cd");
    // The caret moves by the emoji's UTF-16 length, not by one character: an emoji of two units
    // leaves it at 4.
    EXPECT_EQ(bar->textView().selectedRange().location, 2 + host::Utf16::length(emoji));
    // The sticker keyboard's send key ends in the same delegate call as the return key and the
    // send button.
    driver->tap(bar->stickerKeyboard().sendKey());
    EXPECT_EQ(recorder.sends, 1);
}

// The three pictures are taken in one run, each from the state the last one left: the sticker
// picture still has the three typed lines in it.
TEST_F(PyxInputViewTest, LooksAtRestWithThreeLinesAndWithStickers) {
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(driver->render(), 0, 667 - 60, 375, 60),
                                           "sdk/input-bar-rest", {8, 40}));
    edit();
    type("第一行评论\n第二行\n第三行");
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/input-bar-three-lines", {8, 80}));
    driver->tap(bar->emojiBtn());
    driver->advance(0.5);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/input-bar-stickers", {8, 150}));
}

} // namespace
