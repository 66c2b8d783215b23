/*
 * Runs a chat-style input bar with a growing text view, a send button and a button that switches
 * between the system and sticker keyboards. Typed edits and sticker edits both end in
 * textViewDidChange, which restyles the text, fits the bar's height and tells the delegate.
 * Keyboard notifications move the bar, while _keepsPreModeTextViewWillEdited holds it at its rest
 * height outside editing. _marks records the sticker runs in UTF-16 units and has to be adjusted
 * with each change of the text. Objects are built through create, which needs shared ownership for
 * its weak callbacks.
 */
#include "sdk/usercenter/PyxInputView.h"

#include "sdk/kits/EnlargedButton.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"

#include "host/device/Screen.h"
#include "host/text/TextInput.h"
#include "host/ui/AttributedText.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/TextLayout.h"
#include "host/ui/TextView.h"
#include "host/ui/Utf16.h"
#include "host/ui/Window.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>

namespace sdk {

namespace {

constexpr double kTextFontSize = 16.0;
constexpr double kLineGap = 5.0;
constexpr double kTextMargin = 12.5;

// Reads just the leading integer of the version, so "11.4" gives 11; text with no leading number
// gives 0 and counts as older.
bool atLeastSystem11() {
    return std::atoi(host::Screen::main().systemVersion().c_str()) >= 11;
}

// A code point with its place in UTF-16 units.
struct CodePoint {
    std::uint32_t value;
    std::size_t location;
    std::size_t length;
};

// Decodes UTF-8 and notes where each code point falls in UTF-16, since the text view's ranges and
// caret use those units.
std::vector<CodePoint> codePointsOf(const std::string& text) {
    std::vector<CodePoint> points;
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A stray continuation byte (0x80 to 0xBF) is taken as one byte, so the loop still moves
        // on.
        std::size_t bytes = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text is read as a single byte, which keeps the
        // inner loop inside the string.
        if (i + bytes > text.size())
            bytes = 1;
        // The shift strips the length bits from the lead byte: for four bytes the mask is 0x07. F0
        // 9F 98 80 thus becomes U+1F600.
        std::uint32_t value = bytes == 1 ? lead : lead & (0x7F >> bytes);
        for (std::size_t k = 1; k < bytes; ++k)
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // Values above 0xFFFF take a surrogate pair, so U+1F600 counts as 2 units and "a" as 1.
        const std::size_t length = value > 0xFFFF ? 2 : 1;
        points.push_back({value, units, length});
        units += length;
        i += bytes;
    }
    return points;
}

// A flag is written as two of these code points in a row, so matchAt accepts them only as a pair.
bool isRegionalIndicator(std::uint32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}
// The second range contains the skin tones, so a skin tone standing alone also matches as a
// symbol.
bool isEmojiSymbol(std::uint32_t c) {
    return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F300 && c <= 0x1F77F) || (c >= 0x1F900 && c <= 0x1F9FF);
}
bool isSkinTone(std::uint32_t c) {
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

// The length in code points of the match at `i`, the four alternatives tried in order; 0 for none.
std::size_t matchAt(const std::vector<CodePoint>& points, std::size_t i) {
    const std::size_t n = points.size();
    // A regional indicator lies outside the symbol ranges, so one without a partner falls through
    // to the next test and gives 0.
    if (i + 1 < n && isRegionalIndicator(points[i].value) && isRegionalIndicator(points[i + 1].value))
        return 2;
    if (!isEmojiSymbol(points[i].value))
        return 0;
    // 0xFE0F is the variation selector that asks for emoji style. It must go with the symbol
    // before it: U+2764 U+FE0F is one match of two code points.
    if (i + 1 < n && (isSkinTone(points[i + 1].value) || points[i + 1].value == 0xFE0F))
        return 2;
    return 1;
}

} // namespace

// Wires the callbacks here and not in the constructor, because a weak pointer to the bar exists
// only once a shared pointer owns it. The observers are registered under the bar's address, which
// the destructor uses to remove them.
std::shared_ptr<PyxInputView> PyxInputView::create(host::Rect frame) {
    auto bar = std::make_shared<PyxInputView>(Made{}, frame);
    std::weak_ptr<host::View> weak = bar;
    auto with = [weak](void (PyxInputView::*call)()) {
        if (auto live = std::static_pointer_cast<PyxInputView>(weak.lock()))
            (live.get()->*call)();
    };
    bar->emojiBtn().addTarget(host::kControlEventTouchUpInside,
                              [with](host::Control&) { with(&PyxInputView::toggleKeyboardDidClick); });
    bar->sendBtn().addTarget(host::kControlEventTouchUpInside,
                             [with](host::Control&) { with(&PyxInputView::doSendBtnClick); });
    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    center.addObserver(
        host::kKeyboardWillShowNotification,
        [weak](const host::Notification& note) {
            if (auto live = std::static_pointer_cast<PyxInputView>(weak.lock()))
                live->keyboardWillShow(note);
        },
        bar.get());
    center.addObserver(
        host::kKeyboardWillHideNotification,
        [weak](const host::Notification& note) {
            if (auto live = std::static_pointer_cast<PyxInputView>(weak.lock()))
                live->keyboardWillHide(note);
        },
        bar.get());
    return bar;
}

// The order of adding sets the stacking: the grey background goes in before the text view, so it
// lies behind the text. The getters create the views on first use.
PyxInputView::PyxInputView(Made, host::Rect frame) : host::View(frame) {
    setExclusiveTouch(true);
    setBackgroundColor(host::Color::white());
    _topLine = std::make_shared<host::View>();
    _topLine->setBackgroundColor(ColorXTExtention::colorWithHexString("#D2D2D2"));
    addSubview(_topLine);
    addSubview(std::static_pointer_cast<host::View>(bgView().shared_from_this()));
    addSubview(std::static_pointer_cast<host::View>(textView().shared_from_this()));
    addSubview(std::static_pointer_cast<host::View>(emojiBtn().shared_from_this()));
    addSubview(std::static_pointer_cast<host::View>(sendBtn().shared_from_this()));
}

PyxInputView::~PyxInputView() {
    host::NotificationCenter::defaultCenter().removeObserversOf(this);
    // The delegate is cleared before the text view resigns, so that ending the edit does not call
    // back into a bar being destroyed. The sticker keyboard below is handled in the same order.
    if (_textView) {
        _textView->setDelegate(nullptr);
        _textView->resignFirstResponder();
    }
    if (_stickerKeyboard) {
        _stickerKeyboard->setDelegate(nullptr);
        _stickerKeyboard->hidePanel();
    }
}

host::View& PyxInputView::bgView() {
    if (!_bgView) {
        _bgView = std::make_shared<host::View>();
        _bgView->setBackgroundColor(ColorXTExtention::colorWithHexString("#f0f0f0"));
        _bgView->layer().setCornerRadius(3);
        _bgView->setClipsToBounds(true);
    }
    return *_bgView;
}

host::TextView& PyxInputView::textView() {
    if (!_textView) {
        _textView = std::make_shared<host::TextView>(bounds());
        _textView->setDelegate(this);
        _textView->setBackgroundColor(host::Color::clear());
        _textView->setFont(host::Font::system(kTextFontSize));
        _textView->setReturnKeyType(host::ReturnKeyType::Send);
        _textView->setEnablesReturnKeyAutomatically(true);
        _textView->setPlaceholder(kPlaceholder);
        _textView->setPlaceholderFont(host::Font::system(kTextFontSize));
        _textView->setPlaceholderColor(ColorXTExtention::colorWithHexString("#B4B4B4"));
        _textView->setTextInset({});
        _textView->setAccessibilityIdentifier("input_text");
    }
    return *_textView;
}

EnlargedButton& PyxInputView::emojiBtn() {
    if (!_emojiBtn) {
        _emojiBtn = std::make_shared<EnlargedButton>();
        _emojiBtn->setImage(ImagePyxColor::sdkImageNamed("pyx_tab_emoji0.png"));
        _emojiBtn->setTouchInsets({-12, -20, -12, -20});
        _emojiBtn->setAccessibilityIdentifier("input_emoji");
    }
    return *_emojiBtn;
}

host::Button& PyxInputView::sendBtn() {
    if (!_sendBtn) {
        _sendBtn = std::make_shared<host::Button>();
        _sendBtn->setTitle("发送");
        _sendBtn->setTitleColor(ColorXTExtention::colorWithHexString("#6137E7"));
        _sendBtn->titleLabel().setFont(host::Font::system(17, host::FontWeight::Medium));
        _sendBtn->setAccessibilityIdentifier("input_send");
    }
    return *_sendBtn;
}

StickerKeyboard& PyxInputView::stickerKeyboard() {
    if (!_stickerKeyboard) {
        _stickerKeyboard = std::make_shared<StickerKeyboard>();
        _stickerKeyboard->setFrame({0, 0, bounds().width, _stickerKeyboard->fittingHeight()});
        _stickerKeyboard->setDelegate(this);
    }
    return *_stickerKeyboard;
}

// The white area under the bar. It is a sibling of the bar, not a child: keyboardWillShow puts it
// in the parent and keyboardWillHide takes it out.
host::View& PyxInputView::bottomBGView() {
    if (!_bottomBGView) {
        _bottomBGView = std::make_shared<host::View>();
        _bottomBGView->setBackgroundColor(host::Color::white());
    }
    return *_bottomBGView;
}

// Measured from the bottom edge, so the button stays on the last line as the bar grows. A bar at x
// 0, 375 wide and 50 high, gives {320, 13.5, 50, 24}.
host::Rect PyxInputView::frameSendBtn() {
    const host::Rect f = frame();
    return {f.x + f.width - 5 - 50, f.height - kTextMargin - 24, 50, 24};
}

host::Rect PyxInputView::frameEmojiBtn() {
    const host::Rect send = sendBtn().frame();
    return {send.x - 5 - 24, send.y, 24, 24};
}

// Ends 10 points before the emoji button: with that button at x 291, the width is 271 and the
// right edge 281. A bar lower than its two margins would give a negative height, so the full
// height is used instead.
host::Rect PyxInputView::frameTextView() {
    const double height = frame().height - 2 * kTextMargin;
    return {10, kTextMargin, emojiBtn().frame().x - 20, height < 0 ? frame().height : height};
}

host::Rect PyxInputView::frameBgView() {
    return {10, 5, textView().frame().width, frame().height - 10};
}

// The order of the frames matters: the emoji button is placed from the send button, the text view
// from the emoji button, and the background from the text view.
void PyxInputView::layoutSubviews() {
    host::View::layoutSubviews();
    // A line one device pixel thick along the top edge.
    const double thickness = 1.0 / host::Screen::main().scale().value_or(1.0);
    _topLine->setFrame({0, 0, bounds().width, thickness});
    bringSubviewToFront(_topLine.get());
    sendBtn().setFrame(frameSendBtn());
    emojiBtn().setFrame(frameEmojiBtn());
    textView().setFrame(frameTextView());
    bgView().setFrame(frameBgView());
    refreshTextUI();
}

// Counts gaps only between lines: with a line height of 19, four lines take 4 * 19 + 3 * 5 = 91.
double PyxInputView::heightWithLine(int lines) {
    const double line = host::TextLayout::lineHeight(host::Font::system(kTextFontSize));
    return lines * line + (lines - 1) * kLineGap;
}

// Gives the bar's height: the text's height held between one and four lines, plus both margins.
// With a line height of 19 that is 44 to 116. Outside editing the rest height applies, however
// long the text is.
double PyxInputView::heightThatFits() {
    if (_keepsPreModeTextViewWillEdited)
        return kRestHeight;
    const double used = textView().usedTextSize().height;
    return std::min(heightWithLine(4), std::max(heightWithLine(1), used)) + 2 * kTextMargin;
}

// Rebuilds the text as plain, evenly styled text and keeps the caret at the same distance from the
// end. It leaves marked text alone, since replacing it would break an input method's composition
// in progress.
void PyxInputView::refreshTextUI() {
    host::TextView& text = textView();
    if (text.text().empty() || !text.markedText().empty())
        return;
    const std::size_t s = text.selectedRange().location;
    const std::size_t a = host::Utf16::length(text.text());
    // plainText needs _marks, so this has to run before they are cleared below.
    host::AttributedText styled(plainText());
    const std::size_t b = styled.length();
    styled.setFont(0, b, host::Font::system(kTextFontSize));
    styled.setColor(0, b, ColorXTExtention::colorWithHexString("#3B3B3B"));
    styled.setLineSpacing(kLineGap);
    // The new text is plain: its runs stand for nothing else any more.
    _marks.clear();
    text.setAttributedText(std::move(styled));
    // For s 3, old length 5 and new length 7 the caret goes to 5, still 2 units from the end. The
    // test comes first because the sizes are unsigned: s 1, old 5 and new 2 would wrap below zero,
    // so the caret goes to 0.
    const std::size_t caret = s + b >= a ? s + b - a : 0;
    text.setSelectedRange({caret, 0});
}

std::string PyxInputView::plainText() {
    return StickerText::plainText(textView().text(), _marks);
}

// Text and marks are cleared together, as a mark left behind would point into text that is gone.
// If the bar was being edited, this also ends the edit.
void PyxInputView::clearText() {
    host::TextView& text = textView();
    text.setText("");
    _marks.clear();
    text.setFont(host::Font::system(kTextFontSize));
    if (isFirstResponder())
        resignFirstResponder();
}

// Showing needs a window to hold the panel; with none, the call does nothing. The frame is set
// again each time because the window's width may differ from the one used at creation.
void PyxInputView::showStickerPanel(bool show) {
    StickerKeyboard& keyboard = stickerKeyboard();
    if (!show) {
        keyboard.hidePanel();
        return;
    }
    host::View* root = window();
    if (!root)
        return;
    keyboard.setFrame({0, 0, root->bounds().width, keyboard.fittingHeight()});
    keyboard.showInPanel(*root);
}

// Switches the icon and the panel to the given type; the current type is a no-op. _keyboardType
// changes at the very end, so code called from here, such as the notification's observers, still
// finds the old type.
void PyxInputView::changeKeyboardTo(unsigned type) {
    if (type == _keyboardType)
        return;
    switch (type) {
    case kKeyboardSticker:
        emojiBtn().setImage(ImagePyxColor::sdkImageNamed("pyx_tab_emoji1.png"));
        // The sticker keyboard becomes the text view's input view: reloading shows it.
        if (isFirstResponder())
            showStickerPanel(true);
        break;
    case kKeyboardSystem:
        emojiBtn().setImage(ImagePyxColor::sdkImageNamed("pyx_tab_emoji0.png"));
        if (_stickerKeyboard && _stickerKeyboard->isInPanel()) {
            showStickerPanel(false);
            // The system keyboard comes back in the panel.
            if (host::View* root = window()) {
                const host::Rect area = root->bounds();
                const double height = std::round(area.height * host::TextInput::kKeyboardHeightShare);
                // The text view never lost focus, so this posts the show notification itself, with
                // a frame along the window's bottom edge. keyboardWillShow then moves the bar from
                // the sticker panel's height to the keyboard's.
                host::Notification note;
                note.name = host::kKeyboardWillShowNotification;
                note.userInfo[host::kKeyboardFrameEndKey] =
                    host::Rect{0, area.height - height, area.width, height};
                note.userInfo[host::kKeyboardDurationKey] = host::TextInput::kKeyboardDuration;
                host::NotificationCenter::defaultCenter().post(note);
            }
        }
        break;
    // Tests _stickerKeyboard directly, so a keyboard that was never used is not created just to be
    // hidden.
    case kKeyboardNone:
        emojiBtn().setImage(ImagePyxColor::sdkImageNamed("pyx_tab_emoji0.png"));
        // No reload: the panel goes with the input view, the keyboard hides by itself.
        if (_stickerKeyboard)
            _stickerKeyboard->hidePanel();
        break;
    default:
        break;
    }
    _keyboardType = type;
}

bool PyxInputView::isFirstResponder() {
    return textView().isFirstResponder();
}

bool PyxInputView::resignFirstResponder() {
    // Set before the edit ends, so that any height computed on the way out is already the rest
    // height.
    _keepsPreModeTextViewWillEdited = true;
    changeKeyboardTo(kKeyboardNone);
    setNeedsLayout();
    return textView().resignFirstResponder();
}

// Takes focus first, because changeKeyboardTo shows the sticker panel only while the text view is
// being edited. Stickers follow from the system type; from any other type the system keyboard
// comes next.
void PyxInputView::toggleKeyboardDidClick() {
    if (!isFirstResponder())
        textView().becomeFirstResponder();
    changeKeyboardTo(_keyboardType == kKeyboardSystem ? kKeyboardSticker : kKeyboardSystem);
}

void PyxInputView::doSendBtnClick() {
    if (_delegate)
        _delegate->inputViewDidClickSendButton(*this);
}

bool PyxInputView::shouldBeginEditing(host::TextEditor&) {
    // From here heightThatFits follows the text again, until editing ends.
    _keepsPreModeTextViewWillEdited = false;
    return _delegate ? _delegate->inputViewShouldBeginEditing(*this) : true;
}

bool PyxInputView::shouldChangeText(host::TextEditor&, host::TextRange range,
                                    const std::string& replacement) {
    // The return key acts as send, so the line break is refused. Only a lone "\n" counts; longer
    // text that contains a line break goes in as usual.
    if (replacement == "\n") {
        if (_delegate)
            _delegate->inputViewDidClickSendButton(*this);
        return false;
    }
    // Runs before the text changes, so the range still refers to the old text, and all lengths are
    // in UTF-16 units.
    StickerText::replaced(_marks, range.location, range.length, host::Utf16::length(replacement));
    return true;
}

void PyxInputView::didChange(host::TextEditor&) {
    textViewDidChange();
}

// Restyles first, then measures, since the height depends on the styled text. The bottom edge
// stays in place: a bar at y 600 and 50 high that grows to 70 moves to y 580.
void PyxInputView::textViewDidChange() {
    refreshTextUI();
    const double h = heightThatFits();
    const host::Rect f = frame();
    setFrame({f.x, f.y + f.height - h, f.width, h}, true);
    // The animated setFrame returns early when the bar's frame is unchanged, so the text view is
    // placed here as well.
    if (!_keepsPreModeTextViewWillEdited)
        textView().setFrame(frameTextView());
    if (_delegate)
        _delegate->inputViewDidChange(*this);
}

// Needs a superview; callers check for one first. A parent 812 high, a bar of 50 and an inset of
// 34 give y 728.
double PyxInputView::restingY(double height) const {
    const double inset = atLeastSystem11() ? host::Screen::main().bottomSafeAreaInset() : 0.0;
    return superview()->bounds().height - height - inset;
}

void PyxInputView::didEndEditing(host::TextEditor&) {
    // Has to precede heightThatFits, so that the bar drops to its rest height even with several
    // lines of text.
    _keepsPreModeTextViewWillEdited = true;
    const double h = heightThatFits();
    if (superview()) {
        const host::Rect f = frame();
        setFrame({f.x, restingY(h), f.width, h});
    }
    if (_delegate)
        _delegate->inputViewDidEndEditing(*this);
}

// Moves the bar to sit on top of the keyboard, in step with its animation. If the notification
// lacks the frame or the duration, zero is used for it. Without a parent nothing happens.
void PyxInputView::keyboardWillShow(const host::Notification& note) {
    host::View* parent = superview();
    if (!parent)
        return;
    if (!bottomBGView().superview())
        parent->insertSubviewBelow(std::static_pointer_cast<host::View>(bottomBGView().shared_from_this()),
                                   this);
    const double* duration = note.info<double>(host::kKeyboardDurationKey);
    const host::Rect* end = note.info<host::Rect>(host::kKeyboardFrameEndKey);
    const double k = end ? end->height : 0.0;
    const double h = heightThatFits();
    double allowance = 0.0;
    // A page that reaches the screen's bottom has no tab bar under it for the keyboard to
    // cover.
    const double parentBottom = parent->convertTo({0, parent->bounds().height}, nullptr).y;
    // The keyboard's height counts from the screen's bottom. When the parent ends higher up, the
    // keyboard covers less of it, so the bar moves down by the allowance. A parent 700 high, a
    // keyboard of 300 and a bar of 50 give y 350 plus the allowance.
    if (parentBottom < host::Screen::main().boundsHeight()) {
        allowance = kTabBarHeight;
        if (atLeastSystem11() && host::Screen::main().bottomSafeAreaInset() > 0)
            allowance = kTabBarHeightWithHomeIndicator;
    }
    const host::Rect f = frame();
    const host::Rect target{f.x, parent->bounds().height - k - h + allowance, f.width, h};
    host::View::animate(duration ? *duration : 0.0, [this, target] { setFrame(target); });
}

// Undoes keyboardWillShow: takes the white area out of the parent and brings the bar back to its
// resting place.
void PyxInputView::keyboardWillHide(const host::Notification& note) {
    if (!superview())
        return;
    if (_bottomBGView)
        _bottomBGView->removeFromSuperview();
    const double* duration = note.info<double>(host::kKeyboardDurationKey);
    const double h = heightThatFits();
    const host::Rect f = frame();
    const host::Rect target{f.x, restingY(h), f.width, h};
    host::View::animate(duration ? *duration : 0.0, [this, target] { setFrame(target); });
}

// Moves the white area along with the bar, so that it fills the gap down to the screen's bottom. A
// bar at y 300 and 50 high over a screen bottom of 812 gets an area 462 high.
void PyxInputView::setFrame(host::Rect frame) {
    host::View::setFrame(frame);
    // The screen's bottom edge where the bar lies (a page may start above the screen).
    double screenBottom = host::Screen::main().boundsHeight();
    // The white area lives in the parent, so the screen's bottom is converted to the parent's
    // coordinates.
    if (host::View* parent = superview())
        screenBottom = parent->convertFrom({0, screenBottom}, nullptr).y;
    const double bottom = frame.y + frame.height;
    bottomBGView().setFrame({0, bottom, frame.width, screenBottom - bottom});
}

// Returns at once for an equal frame, which avoids starting an animation on each keystroke that
// leaves the height as it was.
void PyxInputView::setFrame(host::Rect frame, bool animated) {
    const host::Rect now = this->frame();
    if (frame.x == now.x && frame.y == now.y && frame.width == now.width && frame.height == now.height)
        return;
    textView().scrollRangeToVisible(textView().selectedRange());
    // The layout is forced inside the block, so that the subviews move in the same animation as
    // the bar.
    auto change = [this, frame] {
        setFrame(frame);
        setNeedsLayout();
        layoutIfNeeded();
    };
    if (animated)
        host::View::animate(0.25, 0.0, host::kAnimationBeginFromCurrentState, change);
    else
        change();
}

// Returns how many UTF-16 units one backspace removes at the caret. It scans from the start
// because flags pair up from the left. For "a" followed by U+1F600 and caret 3, the match covers
// units 1 to 3, so the result is 2; with caret 1 it is 1.
std::size_t PyxInputView::deleteLengthBefore(const std::string& text, std::size_t caret) {
    const std::vector<CodePoint> points = codePointsOf(text);
    for (std::size_t i = 0; i < points.size();) {
        const std::size_t n = matchAt(points, i);
        if (n == 0) {
            ++i;
            continue;
        }
        const CodePoint& last = points[i + n - 1];
        const std::size_t end = last.location + last.length;
        if (end == caret)
            return end - points[i].location;
        // The caret lies inside this match, so no later match can end at it.
        if (end > caret)
            break;
        i += n;
    }
    return 1;
}

// Puts the emoji in place of the selection, or at the caret if nothing is selected. Ranges are in
// UTF-16 units while the string is UTF-8, so both ends are turned into byte offsets before
// cutting.
void PyxInputView::stickerKeyboardDidChoose(StickerKeyboard&, const std::string& emoji) {
    if (emoji.empty())
        return;
    host::TextView& text = textView();
    const host::TextRange r = text.selectedRange();
    const std::size_t runLength = host::Utf16::length(emoji);
    host::AttributedText edited = text.attributedText().value_or(host::AttributedText(text.text()));
    const std::string& old = edited.text();
    const std::size_t from = host::Utf16::byteOffset(old, r.location);
    const std::size_t to = host::Utf16::byteOffset(old, r.location + r.length);
    host::AttributedText replaced(old.substr(0, from) + emoji + old.substr(to));
    replaced.setLineSpacing(edited.lineSpacing());
    // Existing marks are adjusted first and the new one is added after, so the adjustment for this
    // edit does not touch it.
    StickerText::replaced(_marks, r.location, r.length, runLength);
    _marks.push_back({r.location, runLength, emoji});
    text.setAttributedText(std::move(replaced));
    text.setSelectedRange({r.location + runLength, 0});
    // Gives the insertion the same restyling, height change and delegate call as typed text. The
    // caret is set before it, since refreshTextUI works from the selection.
    textViewDidChange();
}

// Deletes the selection, or the emoji or single unit before the caret. At the start of the text
// with nothing selected there is nothing to delete.
void PyxInputView::stickerKeyboardDidDelete(StickerKeyboard&) {
    host::TextView& text = textView();
    const host::TextRange r = text.selectedRange();
    if (r.location == 0 && r.length == 0)
        return;
    const std::string old = text.text();
    std::size_t location = r.location, length = r.length;
    if (length == 0) {
        // The cap keeps the subtraction below from wrapping under zero.
        length = std::min(deleteLengthBefore(old, r.location), r.location);
        location = r.location - length;
    }
    const std::size_t from = host::Utf16::byteOffset(old, location);
    const std::size_t to = host::Utf16::byteOffset(old, location + length);
    StickerText::replaced(_marks, location, length, 0);
    text.setText(old.substr(0, from) + old.substr(to));
    text.setSelectedRange({location, 0});
    textViewDidChange();
}

void PyxInputView::stickerKeyboardDidSend(StickerKeyboard&) {
    doSendBtnClick();
}

host::View* PyxInputView::hitTest(host::Point p) {
    if (host::View* hit = host::View::hitTest(p))
        return hit;
    // While editing the bar takes every touch that reaches it, to end editing on it.
    if (!isHidden() && isUserInteractionEnabled() && _textView && _textView->isFirstResponder())
        return this;
    return nullptr;
}

void PyxInputView::touchesBegan(const std::vector<host::Touch>& touches) {
    if (touches.empty())
        return;
    // The touch is converted to the bar's own coordinates. hitTest can return the bar for a point
    // outside it during editing, and such a touch ends the edit instead of being passed on.
    const host::Point p = convertFrom(touches.front().location, nullptr);
    if (bounds().contains(p))
        host::View::touchesBegan(touches);
    else if (isFirstResponder())
        resignFirstResponder();
}

} // namespace sdk
