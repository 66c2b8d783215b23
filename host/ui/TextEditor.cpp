#include "host/ui/TextEditor.h"

#include "host/ui/AttributedText.h"
#include "host/ui/Utf16.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

#include <cairo.h>

#include <algorithm>

namespace host {
namespace {

// One bullet per character: the shown length follows the text, the text itself never shows.
std::string bullets(const std::string& utf8) {
    std::string out;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            out += "\xE2\x80\xA2";
    return out;
}

// UTF-16 units of the character that ends before the byte offset.
std::size_t unitsBefore(const std::string& utf8, std::size_t byte) {
    std::size_t start = byte;
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(utf8[start]) & 0xC0) != 0x80)
            break;
    }
    return Utf16::length(utf8.substr(start, byte - start));
}

TextEditor* editingUnder(View& view) {
    if (auto* editor = dynamic_cast<TextEditor*>(&view))
        if (editor->isFirstResponder())
            return editor;
    for (const auto& sub : view.subviews())
        if (TextEditor* found = editingUnder(*sub))
            return found;
    return nullptr;
}

// Marks a phase of the edit flow for as long as the delegate's calls in it run.
class EditingPhase {
public:
    explicit EditingPhase(bool& flag) : _flag(flag) { _flag = true; }
    ~EditingPhase() { _flag = false; }
    EditingPhase(const EditingPhase&) = delete;
    EditingPhase& operator=(const EditingPhase&) = delete;

private:
    bool& _flag;
};

} // namespace

TextEditor::TextEditor() = default;

TextEditor::TextEditor(Rect frame) : Control(frame) {}

void TextEditor::changed() {
    ++_revision;
    setNeedsDisplay();
}

TextEditor::~TextEditor() {
    if (isFirstResponder())
        _editingInput->resignFirstResponder(this);
}

void TextEditor::setText(std::string text) {
    _text = std::move(text);
    _selection = {Utf16::length(_text), 0};
    changed();
    textDidChange();
}

void TextEditor::setPlaceholder(std::string placeholder) {
    _placeholder = std::move(placeholder);
    changed();
}

void TextEditor::setFont(Font font) {
    _font = std::move(font);
    changed();
}

void TextEditor::setTextColor(Color color) {
    _textColor = color;
    changed();
}

void TextEditor::setPlaceholderFont(Font font) {
    _placeholderFont = std::move(font);
    changed();
}

void TextEditor::setPlaceholderColor(Color color) {
    _placeholderColor = color;
    changed();
}

void TextEditor::setTextAlignment(TextAlign alignment) {
    _alignment = alignment;
    changed();
}

void TextEditor::setTintColor(Color color) {
    _tint = color;
    changed();
}

void TextEditor::setTextInset(EdgeInsets inset) {
    _inset = inset;
    changed();
}

void TextEditor::setSecureTextEntry(bool secure) {
    _secure = secure;
    changed();
}

void TextEditor::setSelectedRange(TextRange range) {
    const std::size_t length = Utf16::length(_text);
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    _selection = range;
    changed();
}

TextRange TextEditor::markedRange() const {
    if (_marked.empty())
        return {TextRange::kNotFound, 0};
    return {_selection.location, Utf16::length(_secure ? bullets(_marked) : _marked)};
}

TextInput* TextEditor::input() const {
    Window* w = window();
    ViewKit* kit = w && w->kit() ? w->kit() : ViewKit::current();
    return kit ? kit->textInput() : nullptr;
}

bool TextEditor::isFirstResponder() const {
    return _editingInput && _editingInput->firstResponder() == this;
}

bool TextEditor::becomeFirstResponder() {
    if (isFirstResponder())
        return true;
    // Asked again from its own should-begin (a handler opening this control again): the
    // begin under way decides.
    if (_beginning)
        return true;
    TextInput* in = input();
    if (!in || !canBecomeFirstResponder())
        return false;
    // The delegates' calls may drop the last owner of this control, take it out of its window
    // or hand its place to another (its delegate is then cleared or replaced): hold it, and
    // stop when that happened.
    std::shared_ptr<View> hold = weak_from_this().lock();
    TextEditingDelegate* const delegate = _delegate;
    const Window* const home = window();
    const auto movedOn = [&] { return _delegate != delegate || window() != home; };
    {
        EditingPhase beginning(_beginning);
        if (delegate && !delegate->shouldBeginEditing(*this))
            return false;
        if (movedOn())
            return false;
        // The keyboard stays up while one control hands it to the next.
        auto* other = dynamic_cast<TextEditor*>(in->firstResponder());
        if (other && other != this) {
            std::shared_ptr<View> holdOther = other->weak_from_this().lock();
            if (!other->finishEditing(false))
                return false;
            // That end's handlers may have dropped this control or opened another one: theirs
            // wins, and a keyboard left to no editor goes down.
            if (movedOn() || in->firstResponder() != other) {
                if (in->firstResponder() == other)
                    in->resignFirstResponder(other);
                return isFirstResponder();
            }
        }
    }
    if (!in->becomeFirstResponder(this))
        return false;
    _editingInput = in;
    _marked.clear();
    _selection = {Utf16::length(_text), 0};
    changed();
    if (_delegate)
        _delegate->didBeginEditing(*this);
    sendActions(kControlEventEditingDidBegin);
    return true;
}

bool TextEditor::resignFirstResponder() {
    return finishEditing(true);
}

bool TextEditor::finishEditing(bool hideKeyboard) {
    if (!isFirstResponder())
        return true;
    // Asked again while the end is under way (a handler ending this edit, or opening the next
    // control, which ends this one): the end under way carries it out, whatever the delegate
    // answers, so that nesting stops here.
    if (_ending) {
        _endAskedAgain = true;
        _endHidesKeyboard = _endHidesKeyboard || hideKeyboard;
        return true;
    }
    std::shared_ptr<View> hold = weak_from_this().lock();
    {
        EditingPhase ending(_ending);
        _endAskedAgain = false;
        _endHidesKeyboard = hideKeyboard;
        if (_delegate && !_delegate->shouldEndEditing(*this) && !_endAskedAgain && isFirstResponder())
            return false;
        // Leaving keeps what was being composed, as the phone's keyboard does: committing it
        // is a change the delegate hears.
        if (isFirstResponder())
            _editingInput->unmarkText();
    }
    // A handler may have opened another control meanwhile, which has the keyboard now.
    if (isFirstResponder() && _endHidesKeyboard)
        _editingInput->resignFirstResponder(this);
    _editingInput = nullptr;
    _marked.clear();
    changed();
    if (_delegate)
        _delegate->didEndEditing(*this);
    sendActions(kControlEventEditingDidEnd);
    return true;
}

bool TextEditor::endEditing(View& root) {
    TextEditor* editor = editingUnder(root);
    return !editor || editor->resignFirstResponder();
}

bool TextEditor::replace(TextRange range, const std::string& replacement) {
    const std::size_t length = Utf16::length(_text);
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    std::shared_ptr<View> hold = weak_from_this().lock();
    if (_delegate && !_delegate->shouldChangeText(*this, range, replacement))
        return false;
    const std::size_t from = Utf16::byteOffset(_text, range.location);
    const std::size_t to = Utf16::byteOffset(_text, range.end());
    _text.replace(from, to - from, replacement);
    _selection = {range.location + Utf16::length(replacement), 0};
    changed();
    textDidChange();
    if (_delegate)
        _delegate->didChange(*this);
    sendActions(kControlEventEditingChanged);
    return true;
}

void TextEditor::insertText(const char* utf8, std::size_t length) {
    std::string text(utf8, length);
    const bool returnKey = text == "\n" || text == "\r";
    if (returnKey) {
        if (!isReturnKeyEnabled())
            return;
        text = "\n";
    }
    if (!returnKey || takesLineBreaks()) {
        replace(_selection, text);
        return;
    }
    // One line: the return key is offered as a change first (a delegate may act on it and
    // refuse), then asked about; it never enters the text.
    std::shared_ptr<View> hold = weak_from_this().lock();
    if (_delegate && _delegate->shouldChangeText(*this, _selection, text) && _delegate)
        _delegate->shouldReturn(*this);
}

void TextEditor::deleteBackward() {
    if (_selection.length > 0) {
        replace(_selection, "");
        return;
    }
    if (_selection.location == 0)
        return;
    const std::size_t units = unitsBefore(_text, Utf16::byteOffset(_text, _selection.location));
    replace({_selection.location - units, units}, "");
}

void TextEditor::markedTextChanged(const std::string& utf8) {
    _marked = utf8;
    changed();
}

void TextEditor::touchesEnded(const std::vector<Touch>& touches) {
    const bool inside = isHighlighted();
    std::shared_ptr<View> hold = weak_from_this().lock(); // the actions may drop the control
    Control::touchesEnded(touches);
    if (inside)
        becomeFirstResponder();
}

std::string TextEditor::displayedText() const {
    return _secure ? bullets(_text) : _text;
}

AttributedText TextEditor::shownText(std::size_t* caret) const {
    const std::size_t split = Utf16::byteOffset(_text, _selection.location);
    std::string before = _text.substr(0, split), after = _text.substr(split), marked = _marked;
    if (_secure) {
        before = bullets(before);
        after = bullets(after);
        marked = bullets(marked);
    }
    AttributedText shown(before + marked + after);
    const std::size_t start = Utf16::length(before), markedLength = Utf16::length(marked);
    shown.setUnderline(start, markedLength);
    if (caret)
        *caret = start + markedLength;
    return shown;
}

Rect TextEditor::textRect(const Rect& bounds) const {
    return Rect(bounds.x + _inset.left, bounds.y + _inset.top,
                std::max(0.0, bounds.width - _inset.left - _inset.right),
                std::max(0.0, bounds.height - _inset.top - _inset.bottom));
}

void TextEditor::drawCaret(cairo_t* cr, const Rect& caret) const {
    cairo_save(cr);
    cairo_set_source_rgba(cr, _tint.r, _tint.g, _tint.b, _tint.a);
    cairo_rectangle(cr, caret.x, caret.y, 2.0, caret.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace host
