#pragma once

#include <memory>
#include <string>

#include "host/ui/Font.h"
#include "host/ui/TextEditingDelegate.h"
#include "math/Rect.h"

namespace host {
struct Color;
class TextEditor;
} // namespace host

namespace gx {
namespace ui {

class EditBoxImplIOS;

// Owns the edit box's native control (a text field or a text view), is its delegate, and
// carries the text, placeholder, colours and fonts over when the entry mode replaces it.
// Frames are in the GL view's points.
class UIEditBoxImplIOSBridge : public host::TextEditingDelegate {
public:
    UIEditBoxImplIOSBridge(const Rect& frame, EditBoxImplIOS* editBox);
    ~UIEditBoxImplIOSBridge() override;
    UIEditBoxImplIOSBridge(const UIEditBoxImplIOSBridge&) = delete;
    UIEditBoxImplIOSBridge& operator=(const UIEditBoxImplIOSBridge&) = delete;

    // Keyboard, flag and return-key values of the entry settings.
    static int keyboardTypeForInputMode(int inputMode);
    static int returnKeyTypeFor(int returnType);

    bool isEditState() const { return _editState; }
    int getDataInputMode() const { return _dataInputMode; }
    int getKeyboardReturnType() const { return _keyboardReturnType; }
    const Rect& getFrameRect() const { return _frameRect; }
    // Null only while the last control is being removed.
    host::TextEditor* getTextInput() const { return _textInput.get(); }
    bool isMultiLine() const;

    void createSingleLineTextField();
    void createMultiLineTextField();
    void setTextInput(std::shared_ptr<host::TextEditor> textInput);

    void setFont(const host::Font& font);
    void setTextColor(const host::Color& color);
    void setPlaceholderFont(const host::Font& font);
    void setPlaceholderTextColor(const host::Color& color);
    void setTextHorizontalAlignment(int alignment);
    void setText(const std::string& text);
    void setPlaceHolder(const std::string& placeHolder);
    std::string text() const;
    void setVisible(bool visible);
    std::string getDefaultFontName() const;
    void setInputMode(int inputMode);
    void setInputFlag(int inputFlag);
    void setReturnType(int returnType);
    // Points, origin top left of the GL view.
    void updateFrame(const Rect& rect);
    void openKeyboard();
    void closeKeyboard();
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);

    bool shouldBeginEditing(host::TextEditor& editor) override;
    bool shouldChangeText(host::TextEditor& editor, host::TextRange range,
                          const std::string& replacement) override;
    void didChange(host::TextEditor& editor) override;
    bool shouldReturn(host::TextEditor& editor) override;
    bool shouldEndEditing(host::TextEditor& editor) override;

private:
    void applyInset(host::TextEditor& control) const;

    bool _editState = false;
    int _dataInputMode = 5;
    int _keyboardReturnType = 0;
    std::shared_ptr<host::TextEditor> _textInput;
    EditBoxImplIOS* _editBox;
    Rect _frameRect;
};

} // namespace ui
} // namespace gx
