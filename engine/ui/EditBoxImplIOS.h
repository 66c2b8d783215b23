#pragma once

#include <memory>
#include <string>

#include "ui/EditBoxImplCommon.h"

namespace gx {
namespace ui {

class UIEditBoxImplIOSBridge;

// The edit box over the kit's native text controls: a single-line text field or a
// multi-line text view, shown over the GL view at the widget's screen rectangle while
// the player edits.
class EditBoxImplIOS : public EditBoxImplCommon {
public:
    explicit EditBoxImplIOS(EditBox* editBox);
    ~EditBoxImplIOS() override;

    bool isEditing() override;
    // The native text, without U+FFFC.
    const char* getText() override;
    void moveViewForKeyboard(float duration, float distance) override;

    UIEditBoxImplIOSBridge* getBridge() const { return _systemControl.get(); }

    // The native point size for a font size: -1 gives two thirds of the control's height.
    static int nativeFontSize(int size, float frameHeight, float glScaleX, float nativeScale);

protected:
    void platformCreateControl(const Rect& rect) override;
    void platformSetFont(const char* fontName, int fontSize) override;
    void platformSetFontColor(const Color4B& color) override;
    void platformSetPlaceholderFont(const char* fontName, int fontSize) override;
    void platformSetPlaceholderFontColor(const Color4B& color) override;
    void platformSetInputMode(int inputMode) override;
    void platformSetInputFlag(int inputFlag) override;
    void platformSetReturnType(int returnType) override;
    void platformSetTextHorizontalAlignment(int alignment) override;
    void platformSetText(const char* text) override;
    void platformSetPlaceHolder(const char* placeHolder) override;
    void platformSetVisible(bool visible) override;
    void platformUpdateFrame(const Rect& rect) override;
    const char* platformDefaultFontName() override;
    void platformOpenKeyboard() override;
    void platformCloseKeyboard() override;

private:
    std::unique_ptr<UIEditBoxImplIOSBridge> _systemControl;
    std::string _nativeText;
    std::string _defaultFontName;
};

} // namespace ui
} // namespace gx
