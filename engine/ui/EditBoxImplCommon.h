/*
 * Splits the edit box interface into a shared half, which stores values and manages the labels,
 * and protected hooks that a platform class fills in. Public setters call the hook of the matching
 * name, so a platform class mainly overrides hooks; it replaces a public method where the native
 * control holds the real answer, as with getText. isEditing is not implemented here and stays
 * pure. The inline getters return stored fields, so they give the last value stored rather than
 * ask the control.
 */
#pragma once

#include <string>

#include "base/RefPtr.h"
#include "ui/EditBoxImpl.h"

namespace gx {

class Label;

namespace ui {

class EditBox;

// The platform-neutral layer of an edit box's implementation: the two labels shown while
// not editing, the stored settings and the script events. The platform hooks place and
// drive the native control.
class EditBoxImplCommon : public EditBoxImpl {
public:
    // Large, so that the labels are drawn over children added to the box with a lower order.
    static constexpr int kLabelZOrder = 9999;

    explicit EditBoxImplCommon(EditBox* editBox);
    ~EditBoxImplCommon() override;

    bool setup(const Size& size) override;
    void setFont(const char* fontName, int fontSize) override;
    void setFontColor(const Color4B& color) override;
    void setPlaceholderFont(const char* fontName, int fontSize) override;
    void setPlaceholderFontColor(const Color4B& color) override;
    void setInputMode(int inputMode) override;
    void setInputFlag(int inputFlag) override;
    void setMaxLength(int maxLength) override;
    int getMaxLength() override { return _maxLength; }
    void setTextHorizontalAlignment(int alignment) override;
    void setReturnType(int returnType) override;
    void setText(const char* text) override;
    const char* getText() override { return _text.c_str(); }
    void setPlaceHolder(const char* placeHolder) override;
    const char* getPlaceHolder() const override { return _placeHolder.c_str(); }
    const char* getFontName() const override { return _fontName.c_str(); }
    int getFontSize() const override { return _fontSize; }
    const Color4B& getFontColor() const override { return _colText; }
    const char* getPlaceholderFontName() const override { return _placeholderFontName.c_str(); }
    int getPlaceholderFontSize() const override { return _placeholderFontSize; }
    const Color4B& getPlaceholderFontColor() const override { return _colPlaceHolder; }
    int getInputMode() const override { return _editBoxInputMode; }
    int getInputFlag() const override { return _editBoxInputFlag; }
    int getReturnType() const override { return _keyboardReturnType; }
    int getTextHorizontalAlignment() const override { return _alignment; }
    void moveViewForKeyboard(float duration, float distance) override;
    void openKeyboard() override;
    void closeKeyboard() override;
    // Position, anchor and time steps are ignored, because draw works out the control's screen
    // rectangle from the edit box itself.
    void setPosition(const Vec2& position) override { (void)position; }
    void setAnchorPoint(const Vec2& anchorPoint) override { (void)anchorPoint; }
    void updatePosition(float dt) override { (void)dt; }
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void onEnter() override;

    // The native control's reports, in the order of one edit.
    void notifyEditingBegan();
    void notifyEditingChanged(const std::string& text);
    void notifyEditingEnded(const std::string& text);

    void refreshLabels();
    void finishEditing(const std::string& text);

    EditBox* getEditBox() const { return _editBox; }
    Label* getTextLabel() const { return _label.get(); }
    Label* getPlaceholderLabel() const { return _labelPlaceHolder.get(); }
    // This layer's own record of the edit: set by openKeyboard, cleared by closeKeyboard and
    // finishEditing. isEditing asks the platform instead, so the two can differ.
    bool isEditingFlag() const { return _editingMode; }

    // The label text for a text: the text, or one "●" per UTF-8 byte under the secret flag.
    static std::string maskedText(const std::string& text, int inputFlag);

protected:
    // The first hook setup calls. The rectangle has the box's size and its origin at zero; the
    // real place follows through platformUpdateFrame.
    virtual void platformCreateControl(const Rect& rect) = 0;
    // The size arrives already multiplied by the label's world scale: 20 under a scale of 1.5
    // comes in as 30.
    virtual void platformSetFont(const char* fontName, int fontSize) = 0;
    virtual void platformSetFontColor(const Color4B& color) = 0;
    virtual void platformSetPlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void platformSetPlaceholderFontColor(const Color4B& color) = 0;
    virtual void platformSetInputMode(int inputMode) = 0;
    virtual void platformSetInputFlag(int inputFlag) = 0;
    virtual void platformSetReturnType(int returnType) = 0;
    virtual void platformSetTextHorizontalAlignment(int alignment) = 0;
    virtual void platformSetText(const char* text) = 0;
    virtual void platformSetPlaceHolder(const char* placeHolder) = 0;
    virtual void platformSetVisible(bool visible) = 0;
    // The rectangle comes from Helper::convertBoundingBoxToScreen during draw, so a platform that
    // measures in other units must convert it.
    virtual void platformUpdateFrame(const Rect& rect) = 0;
    // Must not return null, since the caller builds a std::string from the result.
    virtual const char* platformDefaultFontName() = 0;
    virtual void platformOpenKeyboard() = 0;
    virtual void platformCloseKeyboard() = 0;
    // Has an empty default, unlike the other hooks, so a platform class need not override it; the
    // limit stays readable through getMaxLength.
    virtual void platformSetMaxLength(int maxLength) { (void)maxLength; }

private:
    void initInactiveLabels(const Size& size);
    void placeInactiveLabels(const Size& size);
    void showInactiveText(const std::string& text);
    void alignLabels();
    void sendEvent(const char* name);

    // A plain pointer used without a null check; the edit box owns this object and must outlive
    // it.
    EditBox* _editBox;
    // Both labels are null until setup creates them. They are held here as well as added to the
    // box as children.
    RefPtr<Label> _label;
    RefPtr<Label> _labelPlaceHolder;
    int _editBoxInputMode = 6;
    int _editBoxInputFlag = 4;
    int _keyboardReturnType = 0;
    int _alignment = 0;
    // The source of what the labels show, written by setText and by the control's change and end
    // reports.
    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    std::string _placeholderFontName;
    // -1 until a size is set; nativeFontSize in the iOS class reads -1 as a request to derive the
    // size from the control's height.
    int _fontSize = -1;
    int _placeholderFontSize = -1;
    Color4B _colText{255, 255, 255, 255};
    Color4B _colPlaceHolder{166, 166, 166, 255};
    // Negative means no limit, the same convention EditBoxText uses.
    int _maxLength = -1;
    Size _contentSize;
    bool _editingMode = false;
};

} // namespace ui
} // namespace gx
