/*
 * Carries the shared layer's hooks over to a native text control held behind a bridge object.
 * Values are converted on the way: pixels to points, color bytes to fractions, and font file paths
 * to bare font names. The bridge exists only once platformCreateControl has run; before that the
 * setters do nothing, and the text and default font name read as empty. Strings handed out as
 * plain pointers are first copied into members, which keeps them alive after the call returns.
 */
#include "ui/EditBoxImplIOS.h"

#include "director/Director.h"
#include "host/text/FontText.h"
#include "host/ui/Color.h"
#include "host/ui/Font.h"
#include "host/ui/TextEditor.h"
#include "platform/EAGLView.h"
#include "platform/GLView.h"
#include "ui/EditBox.h"
#include "ui/EditBoxText.h"
#include "ui/UIEditBoxImplIOSBridge.h"

namespace gx {
namespace ui {

namespace {

// Null when there is no director or no view; the scale helpers below then fall back to 1 and leave
// sizes unscaled.
GLView* editBoxGLView() {
    Director* director = Director::getInstance();
    return director ? director->getOpenGLView() : nullptr;
}

float glScaleX() {
    GLView* view = editBoxGLView();
    return view ? view->getScaleX() : 1.0f;
}

float glScaleY() {
    GLView* view = editBoxGLView();
    return view ? view->getScaleY() : 1.0f;
}

// Pixels per point of the native view.
float nativeContentScale() {
    GLView* view = editBoxGLView();
    EAGLView* native = view ? view->getEAGLView() : nullptr;
    const float scale = native ? native->getContentScaleFactor() : 1.0f;
    // Callers divide by this, so a zero or negative factor is replaced by 1.
    return scale > 0.0f ? scale : 1.0f;
}

// A font file path names the font by its bare file name.
std::string bareFontName(const std::string& name) {
    // Keeps what follows the last slash, or the whole name if there is none: "fonts/Title.ttf"
    // becomes "Title.ttf" here and "Title" below.
    std::string base =
        name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    const std::size_t dot = base.find_last_of('.');
    // A dot in first place is not taken as the start of an extension, since cutting there would
    // leave an empty name.
    if (dot != std::string::npos && dot != 0)
        base.erase(dot);
    return base;
}

// Maps 0 to 255 onto 0 to 1, so 166 becomes about 0.65; the floating-point divisor avoids integer
// division.
host::Color nativeColor(const Color4B& color) {
    return host::Color{color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0};
}

} // namespace

EditBoxImplIOS::EditBoxImplIOS(EditBox* editBox) : EditBoxImplCommon(editBox) {}

// Defined here because destroying the unique_ptr needs the bridge's full type, which the header
// only forward-declares.
EditBoxImplIOS::~EditBoxImplIOS() = default;

// Other sizes go from design units to pixels and then to points, cut to a whole number: size 20
// with a GL scale of 1.5 and a native scale of 2 gives 15. nativeScale must not be zero.
int EditBoxImplIOS::nativeFontSize(int size, float frameHeight, float glScale, float nativeScale) {
    if (size == -1)
        return editBoxFontSize(frameHeight);
    return static_cast<int>(glScale * size / nativeScale);
}

bool EditBoxImplIOS::isEditing() {
    return _systemControl && _systemControl->isEditState();
}

const char* EditBoxImplIOS::getText() {
    // Read afresh from the control on each call, which overwrites the string behind the pointer
    // returned earlier.
    _nativeText =
        _systemControl ? EditBoxText::withoutObjectReplacement(_systemControl->text()) : std::string();
    return _nativeText.c_str();
}

void EditBoxImplIOS::moveViewForKeyboard(float duration, float distance) {
    // A negative distance is passed on whatever the edit state; any other distance moves the view
    // only while this box is being edited.
    if (_systemControl && (distance < 0.0f || _systemControl->isEditState()))
        _systemControl->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

void EditBoxImplIOS::platformCreateControl(const Rect& rect) {
    const float contentScale = Director::getInstance()->getContentScaleFactor();
    const float divisor = contentScale > 0.0f ? contentScale : 1.0f;
    // A width of 200 with a GL scale of 1.5 and a content scale of 2 gives 150. The origin stays
    // at zero until platformUpdateFrame supplies the real place.
    const Rect frame(0.0f, 0.0f, rect.size.width * glScaleX() / divisor,
                     rect.size.height * glScaleY() / divisor);
    _systemControl = std::make_unique<UIEditBoxImplIOSBridge>(frame, this);
}

namespace {

// The named installed font, or the system font of the same size.
host::Font makeNativeFont(const char* fontName, int fontSize, float frameHeight) {
    const int points =
        EditBoxImplIOS::nativeFontSize(fontSize, frameHeight, glScaleX(), nativeContentScale());
    // Null is turned into an empty name, which leads to the system font below.
    const std::string name = bareFontName(fontName != nullptr ? fontName : "");
    if (!name.empty() && host::FontText::findFont(name).valid())
        return host::Font{name, static_cast<double>(points), host::FontWeight::Regular};
    return host::Font::system(points);
}

} // namespace

void EditBoxImplIOS::platformSetFont(const char* fontName, int fontSize) {
    if (_systemControl)
        _systemControl->setFont(
            makeNativeFont(fontName, fontSize, _systemControl->getFrameRect().size.height));
}

void EditBoxImplIOS::platformSetPlaceholderFont(const char* fontName, int fontSize) {
    if (_systemControl)
        _systemControl->setPlaceholderFont(
            makeNativeFont(fontName, fontSize, _systemControl->getFrameRect().size.height));
}

void EditBoxImplIOS::platformSetFontColor(const Color4B& color) {
    if (_systemControl)
        _systemControl->setTextColor(nativeColor(color));
}

void EditBoxImplIOS::platformSetPlaceholderFontColor(const Color4B& color) {
    if (_systemControl)
        _systemControl->setPlaceholderTextColor(nativeColor(color));
}

void EditBoxImplIOS::platformSetInputMode(int inputMode) {
    if (!_systemControl)
        return;
    _systemControl->setInputMode(inputMode);
    // A changed transform makes the next draw place the (possibly new) control.
    EditBox* box = getEditBox();
    const Vec2 position = box->getPosition();
    // Moving away and straight back leaves the box where it was, yet both calls go through
    // setPosition, which is what marks the transform as changed.
    box->setPosition(position + Vec2(10.0f, 10.0f));
    box->setPosition(position);
}

void EditBoxImplIOS::platformSetInputFlag(int inputFlag) {
    if (_systemControl)
        _systemControl->setInputFlag(inputFlag);
}

void EditBoxImplIOS::platformSetReturnType(int returnType) {
    if (_systemControl)
        _systemControl->setReturnType(returnType);
}

void EditBoxImplIOS::platformSetTextHorizontalAlignment(int alignment) {
    if (_systemControl)
        _systemControl->setTextHorizontalAlignment(alignment);
}

void EditBoxImplIOS::platformSetText(const char* text) {
    // Skipped when the control already holds this text, which spares it a redundant update.
    if (_systemControl && _systemControl->text() != text)
        _systemControl->setText(text);
}

void EditBoxImplIOS::platformSetPlaceHolder(const char* placeHolder) {
    if (_systemControl)
        _systemControl->setPlaceHolder(placeHolder);
}

void EditBoxImplIOS::platformSetVisible(bool visible) {
    if (_systemControl)
        _systemControl->setVisible(visible);
}

void EditBoxImplIOS::platformUpdateFrame(const Rect& rect) {
    if (!_systemControl)
        return;
    // The rectangle arrives in pixels and the control takes points: at a scale of 2, an origin of
    // (100, 40) becomes (50, 20) and a width of 300 becomes 150.
    const float scale = nativeContentScale();
    _systemControl->updateFrame(Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale,
                                     rect.size.height / scale));
}

const char* EditBoxImplIOS::platformDefaultFontName() {
    _defaultFontName = _systemControl ? _systemControl->getDefaultFontName() : std::string();
    return _defaultFontName.c_str();
}

void EditBoxImplIOS::platformOpenKeyboard() {
    if (!_systemControl)
        return;
    // Shown before the keyboard is requested, so the hook does not depend on its caller having
    // done so.
    _systemControl->setVisible(true);
    _systemControl->openKeyboard();
}

void EditBoxImplIOS::platformCloseKeyboard() {
    if (_systemControl)
        _systemControl->closeKeyboard();
}

} // namespace ui
} // namespace gx
