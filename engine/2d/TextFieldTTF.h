#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/Label.h"
#include "base/BindingAnnotations.h"
#include "event/IMEDelegate.h"

namespace gx {

class Camera;
class Renderer;
class TextFieldTTF;

// Vetoes for a text field: an answer of true stops the field doing what it asks about.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender);
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender);
    // The text about to go in; a line feed that ends the typing comes alone as "\n".
    virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, std::size_t length);
    // The character about to go: the one before the cursor, or the last one.
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deletedText, std::size_t length);
    // True draws nothing of the field (the delegate drew it).
    virtual bool onVisit(TextFieldTTF* sender, Renderer* renderer, const Mat4& transform,
                         std::uint32_t flags);
};

// A label that takes text from the keyboard while it is the IME dispatcher's attached
// delegate. Empty, it shows a placeholder in its own colour; it can mask its text for
// passwords and show a blinking cursor that moves by character. A character is a UTF-8
// sequence: every byte that is not a continuation byte starts one.
class TextFieldTTF : public Label, public IMEDelegate {
public:
    // A TrueType field when fontName is a font file that can be used, else a system-font one.
    static TextFieldTTF* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    TextFieldTTF();
    ~TextFieldTTF() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    // The dispatcher's answer; the keyboard shows (hides) when it agreed.
    bool attachWithIME() override;
    bool detachWithIME() override;

    const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
    void setColorSpaceHolder(const Color3B& color);
    void setColorSpaceHolder(const Color4B& color);
    void setTextColor(const Color4B& color) override;

    // Types the text as the keyboard would.
    void appendString(const std::string& text);
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return _placeHolder; }
    void setSecureTextEntry(bool value);
    bool isSecureTextEntry() const { return _secureTextEntry; }
    // What each character shows as in secure mode; an empty text is ignored.
    void setPasswordTextStyle(const std::string& text);
    const std::string& getPasswordTextStyle() const { return _passwordStyleText; }

    // The input text (never the placeholder or the mask).
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }
    int getCharCount() const { return static_cast<int>(_charCount); }

    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return _delegate; }

    // TrueType fields only; others ignore it.
    void setCursorEnabled(bool enabled);
    bool isCursorEnabled() const { return _cursorEnabled; }
    void setCursorChar(char cursor);
    // Ignored past the character count or without the cursor.
    void setCursorPosition(std::size_t position);
    std::size_t getCursorPosition() const { return _cursorPosition; }
    // The cursor goes before the letter under the screen point, or to the end when the
    // point is on the field but on no letter.
    void setCursorFromPoint(const Vec2& point, const Camera* camera);

    // The IME protocol.
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void didAttachWithIME() override;
    void didDetachWithIME() override;
    void insertText(const char* text, GX_AT_MOST(text) std::size_t length) override;
    void deleteBackward() override;
    void controlKey(EventKeyboard::KeyCode keyCode) override;
    const std::string& getContentText() override { return _inputText; }
    bool isAttachWithIME() const { return _isAttachWithIME; }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    // Blinks the cursor while attached.
    void update(float delta) override;

private:
    void setAttachWithIME(bool attached);
    // The cursor marker before the character at the cursor, when the cursor shows.
    void makeStringSupportCursor(std::string& displayText);
    void showPlaceHolder();

    TextFieldDelegate* _delegate = nullptr; // not owned
    std::size_t _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    Color4B _colorSpaceHolder{127, 127, 127, 255};
    Color4B _colorText{255, 255, 255, 255};
    bool _secureTextEntry = false;
    std::string _passwordStyleText{"\xE2\x80\xA2"}; // U+2022
    bool _cursorEnabled = false;
    std::size_t _cursorPosition = 0;
    char _cursorChar = '|';
    // Counts down per frame: shown at 0 or above, hidden below.
    float _cursorShowingTime = 0.0f;
    bool _isAttachWithIME = false;
};

} // namespace gx
