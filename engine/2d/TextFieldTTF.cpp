/*
 * Runs an editable label: keyboard input arrives through the IME callbacks, changes _inputText and
 * is shown through the base Label. Edits end in setString, which rebuilds the shown text from
 * _inputText, masking it and adding the cursor as needed, or falls back to the placeholder. The
 * cursor position counts characters while the strings hold UTF-8 bytes, so byteOffset converts
 * between them. An edit that must keep the cursor in place updates _charCount before setString,
 * since a differing count sends the cursor to the end. Between edits, update blinks the cursor by
 * changing one letter's opacity.
 */
#include "2d/TextFieldTTF.h"

#include "2d/Sprite.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "platform/GLView.h"

#include <new>

namespace gx {

namespace {

// A blink period: the cursor shows for one half and hides for the other; an edit or a
// move shows it for a whole period first.
constexpr float kCursorHalfPeriod = 0.5f;
// This is 1 second: after an edit the cursor stays lit that long, then update hides it for 0.5 s
// and shows it for 0.5 s in turn.
constexpr float kCursorShowAfterEdit = 2.0f * kCursorHalfPeriod;

// Tells the label to draw the next character without advancing the pen.
constexpr char kNoAdvance = '\b';

// A UTF-8 continuation byte has the form 10xxxxxx, so the top two bits decide: in E2 82 AC, 82 and
// AC match and E2 does not.
bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Counts the bytes that start a character: "a€" is 4 bytes but 2 characters.
std::size_t countCharacters(const std::string& text) {
    std::size_t count = 0;
    for (char byte : text)
        count += isContinuation(byte) ? 0 : 1;
    return count;
}

// Where the character at position starts; the text's end past the last one.
std::size_t byteOffset(const std::string& text, std::size_t position) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuation(text[i]))
            continue;
        // For "a€b", position 1 gives byte 1 and position 2 gives byte 4; position 3 finds no
        // further character and ends at the size, 5.
        if (seen == position)
            return i;
        ++seen;
    }
    return text.size();
}

void setKeyboardShown(bool shown) {
    // Without a view there is nothing to show a keyboard on, so the call does nothing.
    if (GLView* view = Director::getInstance()->getOpenGLView())
        view->setIMEKeyboardState(shown);
}

} // namespace

// This default and the four below answer false, so a delegate overrides only the steps it wants to
// stop.
bool TextFieldDelegate::onTextFieldAttachWithIME(TextFieldTTF*) {
    return false;
}

bool TextFieldDelegate::onTextFieldDetachWithIME(TextFieldTTF*) {
    return false;
}

bool TextFieldDelegate::onTextFieldInsertText(TextFieldTTF*, const char*, std::size_t) {
    return false;
}

bool TextFieldDelegate::onTextFieldDeleteBackward(TextFieldTTF*, const char*, std::size_t) {
    return false;
}

bool TextFieldDelegate::onVisit(TextFieldTTF*, Renderer*, const Mat4&, std::uint32_t) {
    return false;
}

TextFieldTTF* TextFieldTTF::create(const std::string& placeholder, const std::string& fontName,
                                   float fontSize) {
    auto* field = new (std::nothrow) TextFieldTTF();
    if (!field)
        return nullptr;
    if (!field->initWithPlaceHolder(placeholder, fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    return field;
}

TextFieldTTF::TextFieldTTF() = default;

TextFieldTTF::~TextFieldTTF() = default;

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                       float fontSize) {
    _placeHolder = placeholder;
    bool trueType = false;
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        TTFConfig config;
        config.fontFilePath = fontName;
        config.fontSize = fontSize;
        trueType = setTTFConfig(config);
    }
    // A missing file and a font that setTTFConfig refuses both end here, with fontName taken as a
    // system font's name. setCursorEnabled has no effect on a field that is not TrueType.
    if (!trueType) {
        setSystemFontName(fontName);
        setSystemFontSize(fontSize);
    }
    // The base versions are needed here: this class's setString would store the placeholder as
    // typed text, and its setTextColor would overwrite _colorText.
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
    return true;
}

// Attaching and detaching

bool TextFieldTTF::attachWithIME() {
    const bool attached = IMEDelegate::attachWithIME();
    if (attached)
        setKeyboardShown(true);
    return attached;
}

bool TextFieldTTF::detachWithIME() {
    const bool detached = IMEDelegate::detachWithIME();
    if (detached)
        setKeyboardShown(false);
    return detached;
}

// With no delegate the field agrees. A delegate's true is a veto, hence the negation.
bool TextFieldTTF::canAttachWithIME() {
    return !_delegate || !_delegate->onTextFieldAttachWithIME(this);
}

bool TextFieldTTF::canDetachWithIME() {
    return !_delegate || !_delegate->onTextFieldDetachWithIME(this);
}

void TextFieldTTF::didAttachWithIME() {
    setAttachWithIME(true);
}

void TextFieldTTF::didDetachWithIME() {
    setAttachWithIME(false);
}

// Both IME notifications end here. setString runs although the text is the same, because the
// cursor is part of the shown text only while attached.
void TextFieldTTF::setAttachWithIME(bool attached) {
    if (attached == _isAttachWithIME)
        return;
    _isAttachWithIME = attached;
    if (attached && _cursorEnabled) {
        // Each new attachment starts with the cursor behind the last character.
        _cursorPosition = _charCount;
        _cursorShowingTime = kCursorShowAfterEdit;
    }
    setString(_inputText);
}

// Typing

void TextFieldTTF::insertText(const char* text, std::size_t length) {
    // Takes exactly length bytes, so text needs no terminating zero. For "ab\ncd" the field
    // inserts "ab", offers the delegate "\n" by itself and drops "cd".
    std::string inserted(text, length);
    // Typing ends at a line feed: what follows it is dropped.
    const std::size_t lineFeed = inserted.find('\n');
    if (lineFeed != std::string::npos)
        inserted.resize(lineFeed);

    if (!inserted.empty()) {
        if (_delegate && _delegate->onTextFieldInsertText(this, inserted.c_str(), inserted.size()))
            return;
        const std::size_t added = countCharacters(inserted);
        // Raised before setString so that the count found there matches and the cursor stays where
        // it is put. With "abc" and the cursor at 1, inserting "XY" makes _charCount 5, the text
        // "aXYbc" and the cursor 3.
        _charCount += added;
        if (_cursorEnabled) {
            std::string updated = _inputText;
            updated.insert(byteOffset(updated, _cursorPosition), inserted);
            if (_cursorPosition + added <= _charCount)
                _cursorPosition += added;
            _cursorShowingTime = kCursorShowAfterEdit;
            setString(updated);
        } else {
            setString(_inputText + inserted);
        }
    }

    if (lineFeed == std::string::npos)
        return;
    // A veto on the line feed leaves the field attached; otherwise the line feed asks to detach.
    if (_delegate && _delegate->onTextFieldInsertText(this, "\n", 1))
        return;
    detachWithIME();
}

void TextFieldTTF::deleteBackward() {
    if (_inputText.empty())
        return;
    // The character that goes: the one before the cursor, or the last one. The delegate
    // is offered that same character.
    std::size_t begin = 0;
    std::size_t end = _inputText.size();
    if (_cursorEnabled) {
        // Nothing stands before the cursor, so the delegate is not asked.
        if (_cursorPosition == 0)
            return;
        begin = byteOffset(_inputText, _cursorPosition - 1);
        end = byteOffset(_inputText, _cursorPosition);
    } else {
        // Steps back over continuation bytes to the one that starts the character: "aé" is 61 C3
        // A9, so length grows to 2 and begin becomes 1.
        std::size_t length = 1;
        while (length < end && isContinuation(_inputText[end - length]))
            ++length;
        begin = end - length;
    }
    if (_delegate && _delegate->onTextFieldDeleteBackward(this, _inputText.data() + begin, end - begin))
        return;

    // The only character is going, so text, count and cursor are reset together. setString then
    // shows the placeholder, or the bare cursor while attached.
    if (end - begin >= _inputText.size()) {
        _inputText.clear();
        _charCount = 0;
        _cursorPosition = 0;
        if (_cursorEnabled)
            _cursorShowingTime = kCursorShowAfterEdit;
        setString(std::string());
        return;
    }
    std::string remaining = _inputText;
    remaining.erase(begin, end - begin);
    if (_cursorEnabled) {
        --_cursorPosition;
        _cursorShowingTime = kCursorShowAfterEdit;
        // As in insertText, the count is set first so that setString leaves the cursor alone.
        _charCount = countCharacters(remaining);
    }
    setString(remaining);
}

void TextFieldTTF::controlKey(EventKeyboard::KeyCode keyCode) {
    // Without a cursor no key is handled here, Escape included.
    if (!_cursorEnabled)
        return;
    switch (keyCode) {
    case EventKeyboard::KeyCode::KEY_ESCAPE:
        detachWithIME();
        break;
    case EventKeyboard::KeyCode::KEY_HOME:
    case EventKeyboard::KeyCode::KEY_KP_HOME:
        setCursorPosition(0);
        break;
    case EventKeyboard::KeyCode::KEY_END:
        setCursorPosition(_charCount);
        break;
    case EventKeyboard::KeyCode::KEY_LEFT_ARROW:
        if (_cursorPosition > 0)
            setCursorPosition(_cursorPosition - 1);
        break;
    case EventKeyboard::KeyCode::KEY_RIGHT_ARROW:
        if (_cursorPosition < _charCount)
            setCursorPosition(_cursorPosition + 1);
        break;
    case EventKeyboard::KeyCode::KEY_DELETE:
    case EventKeyboard::KeyCode::KEY_KP_DELETE:
        // Removes the character behind the cursor, whose position therefore stays: "abc" at 1
        // becomes "ac", still at 1. At the end of the text there is nothing to remove.
        if (_cursorPosition < _charCount) {
            std::string remaining = _inputText;
            const std::size_t begin = byteOffset(remaining, _cursorPosition);
            remaining.erase(begin, byteOffset(remaining, _cursorPosition + 1) - begin);
            _charCount = countCharacters(remaining);
            _cursorShowingTime = kCursorShowAfterEdit;
            setString(remaining);
        }
        break;
    default:
        break;
    }
}

void TextFieldTTF::appendString(const std::string& text) {
    insertText(text.c_str(), text.size());
}

// Display

void TextFieldTTF::setString(const std::string& text) {
    // The argument may be _inputText itself, which callers pass to redraw after a change of mode
    // or cursor; assigning the string to itself leaves it intact.
    std::string display;
    std::size_t count = 0;
    if (!text.empty()) {
        _inputText = text;
        display = _inputText;
        count = countCharacters(_inputText);
        // The mask goes only into display, one copy of the style per character, so getString still
        // returns the real text.
        if (_secureTextEntry) {
            display.clear();
            for (std::size_t i = 0; i < count; ++i)
                display += _passwordStyleText;
        }
    } else {
        _inputText.clear();
    }

    if (_cursorEnabled) {
        // A count that differs from _charCount means the text did not come from an edit that
        // placed the cursor, so the old position may not fit it.
        if (count != _charCount)
            _cursorPosition = count;
        // The letters are made again, with the cursor where it now is.
        removeAllChildrenWithCleanup(false);
    }

    // An attached field with a cursor shows that cursor even when empty; in other cases an empty
    // field shows the placeholder.
    if (!_inputText.empty() || (_cursorEnabled && _isAttachWithIME)) {
        makeStringSupportCursor(display);
        Label::setTextColor(_colorText);
        Label::setString(display);
    } else {
        showPlaceHolder();
    }
    _charCount = count;
}

// Works on the text as displayed, masked or not, so the position is held to that text's length
// before it becomes a byte offset. "abc" at 1 becomes "a", the marker, the cursor character, "bc".
void TextFieldTTF::makeStringSupportCursor(std::string& displayText) {
    if (!_cursorEnabled || !_isAttachWithIME)
        return;
    const std::string cursor{kNoAdvance, _cursorChar};
    if (displayText.empty()) {
        displayText = cursor;
        return;
    }
    const std::size_t count = countCharacters(displayText);
    if (_cursorPosition > count)
        _cursorPosition = count;
    displayText.insert(byteOffset(displayText, _cursorPosition), cursor);
}

void TextFieldTTF::showPlaceHolder() {
    // Goes past this class's overrides, so _inputText stays empty and _colorText is kept.
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
}

void TextFieldTTF::setTextColor(const Color4B& color) {
    // Stored in either case: while the field is empty the label keeps its present colour, and
    // setString applies this one when text arrives.
    _colorText = color;
    if (!_inputText.empty())
        Label::setTextColor(_colorText);
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color) {
    setColorSpaceHolder(Color4B(color.r, color.g, color.b, 255));
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color) {
    _colorSpaceHolder = color;
    if (_inputText.empty())
        Label::setTextColor(_colorSpaceHolder);
}

void TextFieldTTF::setPlaceHolder(const std::string& text) {
    _placeHolder = text;
    // Only while it is what the field shows: an attached field with the cursor shows the
    // cursor instead.
    if (_inputText.empty() && !(_cursorEnabled && _isAttachWithIME))
        showPlaceHolder();
}

void TextFieldTTF::setSecureTextEntry(bool value) {
    if (value == _secureTextEntry)
        return;
    _secureTextEntry = value;
    // Builds the shown text again in the new mode; _inputText does not change.
    setString(_inputText);
}

void TextFieldTTF::setPasswordTextStyle(const std::string& text) {
    if (text.empty() || text == _passwordStyleText)
        return;
    _passwordStyleText = text;
    setString(_inputText);
}

// The cursor

void TextFieldTTF::setCursorEnabled(bool enabled) {
    if (getLabelKind() != LabelKind::TRUE_TYPE || enabled == _cursorEnabled)
        return;
    _cursorEnabled = enabled;
    if (enabled) {
        // The cursor starts behind the last character. The scheduled update drives the blink, so
        // it is needed only while the cursor is enabled.
        _cursorPosition = _charCount;
        scheduleUpdate();
    } else {
        _cursorPosition = 0;
        unscheduleUpdate();
    }
}

void TextFieldTTF::setCursorChar(char cursor) {
    if (cursor == _cursorChar)
        return;
    _cursorChar = cursor;
    setString(_inputText);
}

void TextFieldTTF::setCursorPosition(std::size_t position) {
    // A position equal to _charCount is allowed and puts the cursor behind the last character.
    if (!_cursorEnabled || position > _charCount)
        return;
    _cursorPosition = position;
    _cursorShowingTime = kCursorShowAfterEdit;
    // Redrawn at once: the blink would otherwise dim the letter now at the old place.
    setString(_inputText);
}

void TextFieldTTF::setCursorFromPoint(const Vec2& point, const Camera* camera) {
    if (!_cursorEnabled)
        return;
    // The letters are hit-tested without the cursor among them.
    const bool attached = _isAttachWithIME;
    // With the flag down, setString leaves out the marker and the cursor character, so they do not
    // shift the letter indexes. The flag must be restored at the end, so a return added in between
    // would leave the field marked as detached.
    _isAttachWithIME = false;
    setString(_inputText);

    if (isScreenPointInRect(point, camera, getWorldToNodeTransform(), Rect(Vec2(), getContentSize()),
                            nullptr)) {
        // Letters without a valid record or an atlas entry cannot be hit. If no letter is hit,
        // index ends at _lengthOfString, which stands for the end of the text.
        int index = 0;
        for (; index < _lengthOfString; ++index) {
            const LetterRecord& record = _lettersInfo[std::size_t(index)];
            if (!record.valid || record.atlasIndex < 0)
                continue;
            Sprite* letter = getLetter(index);
            if (!letter)
                continue;
            const Rect bounds(Vec2(), letter->getContentSize());
            if (isScreenPointInRect(point, camera, letter->getWorldToNodeTransform(), bounds, nullptr)) {
                setCursorPosition(std::size_t(index));
                break;
            }
        }
        // While a non-empty placeholder shows, this index is above _charCount, which is 0, and
        // setCursorPosition ignores it.
        if (index == _lengthOfString)
            setCursorPosition(std::size_t(index));
    }

    _isAttachWithIME = attached;
    setString(_inputText);
}

void TextFieldTTF::update(float delta) {
    if (!_cursorEnabled || !_isAttachWithIME)
        return;
    // The time falls from 0.5 to -0.5 and wraps, which gives the visible and the hidden half.
    // After an edit it starts from 1.
    _cursorShowingTime -= delta;
    if (_cursorShowingTime < -kCursorHalfPeriod)
        _cursorShowingTime = kCursorHalfPeriod;
    // The cursor character sits behind its marker.
    if (Sprite* cursor = getLetter(int(_cursorPosition) + 1)) {
        // With "abc" and the cursor at 1, the letters begin "a", marker, cursor character, so
        // index 2 is the one that blinks. Changing its opacity avoids building the text again on
        // each blink.
        cursor->setOpacity(_cursorShowingTime >= 0.0f ? 255 : 0);
        cursor->setDirty(true);
    }
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (_delegate && _delegate->onVisit(this, renderer, parentTransform, parentFlags))
        return;
    Label::visit(renderer, parentTransform, parentFlags);
}

} // namespace gx
