#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sdk/kits/StickerKeyboard.h"
#include "sdk/kits/StickerText.h"

#include "host/app/NotificationCenter.h"
#include "host/ui/TextEditingDelegate.h"
#include "host/ui/View.h"

namespace host {
class Button;
class TextView;
} // namespace host

namespace sdk {

class EnlargedButton;
class PyxInputView;

// What the comment bar tells its page. Every operation is optional.
class PyxInputViewDelegate {
public:
    virtual ~PyxInputViewDelegate() = default;
    virtual bool inputViewShouldBeginEditing(PyxInputView& bar) {
        (void)bar;
        return true;
    }
    virtual void inputViewDidChange(PyxInputView& bar) { (void)bar; }
    virtual void inputViewDidEndEditing(PyxInputView& bar) { (void)bar; }
    // The send button, the return key or the sticker keyboard's send key.
    virtual void inputViewDidClickSendButton(PyxInputView& bar) { (void)bar; }
};

// The comment bar at the bottom of the comments and replies pages: a text view with its
// placeholder, the emoji button that switches between the system keyboard and the sticker
// keyboard, and the send button. At rest it is 44 high; while edited it grows with the
// text from one line to four, follows the keyboard and fills the gap below it with white.
// Text positions and lengths are UTF-16 code units.
class PyxInputView : public host::View, public host::TextEditingDelegate, public StickerKeyboardDelegate {
public:
    static constexpr const char* kPlaceholder = "请输入评论内容";
    static constexpr double kRestHeight = 44.0;
    static constexpr double kTabBarHeight = 49.0;
    static constexpr double kTabBarHeightWithHomeIndicator = 83.0;

    // The keyboard in use.
    enum KeyboardType : unsigned { kKeyboardNone = 0, kKeyboardSystem = 1, kKeyboardSticker = 2 };

private:
    struct Made {
        explicit Made() = default;
    };

public:
    // A bar whose buttons and keyboard observers hold it weakly: a button the kit still
    // tracks under a finger may outlive it.
    static std::shared_ptr<PyxInputView> create(host::Rect frame = {});
    PyxInputView(Made, host::Rect frame);
    ~PyxInputView() override;

    // Not owned; must outlive its time as the delegate.
    PyxInputViewDelegate* delegate() const { return _delegate; }
    void setDelegate(PyxInputViewDelegate* delegate) { _delegate = delegate; }

    unsigned keyboardType() const { return _keyboardType; }
    bool keepsPreModeTextViewWillEdited() const { return _keepsPreModeTextViewWillEdited; }

    double heightThatFits();
    double heightWithLine(int lines);
    // The text with each sticker run given back as the text it stands for.
    std::string plainText();
    void clearText();
    void changeKeyboardTo(unsigned type);

    bool isFirstResponder();
    bool resignFirstResponder();

    // Also moves the white filler below the bar.
    void setFrame(host::Rect frame);
    void setFrame(host::Rect frame, bool animated);

    host::Rect frameSendBtn();
    host::Rect frameEmojiBtn();
    host::Rect frameTextView();
    host::Rect frameBgView();
    void refreshTextUI();

    void toggleKeyboardDidClick();
    void doSendBtnClick();
    void keyboardWillShow(const host::Notification& note);
    void keyboardWillHide(const host::Notification& note);

    // The parts, built on first use.
    host::TextView& textView();
    host::View& bgView();
    EnlargedButton& emojiBtn();
    host::Button& sendBtn();
    StickerKeyboard& stickerKeyboard();
    host::View& bottomBGView();

    // The UTF-16 units the delete key removes before `caret`: a flag, an emoji with a skin
    // tone or U+FE0F, or an emoji of the emoji blocks as one piece, else one unit.
    static std::size_t deleteLengthBefore(const std::string& text, std::size_t caret);

    // Text view delegate.
    bool shouldBeginEditing(host::TextEditor& editor) override;
    bool shouldChangeText(host::TextEditor& editor, host::TextRange range,
                          const std::string& replacement) override;
    void didChange(host::TextEditor& editor) override;
    void didEndEditing(host::TextEditor& editor) override;

    // Sticker keyboard.
    void stickerKeyboardDidChoose(StickerKeyboard& keyboard, const std::string& emoji) override;
    void stickerKeyboardDidDelete(StickerKeyboard& keyboard) override;
    void stickerKeyboardDidSend(StickerKeyboard& keyboard) override;

    host::View* hitTest(host::Point p) override;
    void touchesBegan(const std::vector<host::Touch>& touches) override;
    void layoutSubviews() override;

    const char* className() const override { return "PyxInputView"; }

private:
    void textViewDidChange();
    double restingY(double height) const;
    void showStickerPanel(bool show);

    PyxInputViewDelegate* _delegate = nullptr;
    unsigned _keyboardType = kKeyboardSystem;
    bool _keepsPreModeTextViewWillEdited = true;
    std::shared_ptr<host::TextView> _textView;
    std::shared_ptr<host::View> _topLine;
    std::shared_ptr<host::View> _bgView;
    std::shared_ptr<EnlargedButton> _emojiBtn;
    std::shared_ptr<host::Button> _sendBtn;
    std::shared_ptr<StickerKeyboard> _stickerKeyboard;
    std::shared_ptr<host::View> _bottomBGView;
    std::vector<StickerText::Mark> _marks;
};

} // namespace sdk
