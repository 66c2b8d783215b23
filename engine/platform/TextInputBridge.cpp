/*
 * Connects the host's text input and keyboard notifications to the engine's IME dispatcher. Typed
 * text and deletions pass straight through, while each keyboard notification has its frames
 * converted from host points to design units with a bottom left origin before it reaches the
 * delegates. didMoveToWindow has to run before any notification arrives. The last will-show
 * notification is kept so that it can be posted again, and the view can be shifted away from the
 * keyboard through the frame setter.
 */
#include "platform/TextInputBridge.h"

#include <utility>

#include "event/IMEDelegate.h"
#include "event/IMEDispatcher.h"
#include "host/device/Screen.h"

namespace gx {

namespace {

// The platform's small system font size, in points: the caret sits that far above the keyboard.
constexpr float kSmallSystemFontSize = 12.0f;

// The host stands for a system of version 8 or later, whose keyboard frames are already
// in the view's own orientation: they are always read as portrait.
int keyboardOrientation() {
    return host::kOrientationPortrait;
}

// A notification without a frame yields an empty rectangle and still reaches the delegates.
Rect fromHost(const host::Rect* rect) {
    if (!rect)
        return Rect();
    return Rect(static_cast<float>(rect->x), static_cast<float>(rect->y), static_cast<float>(rect->width),
                static_cast<float>(rect->height));
}

void scaleRect(Rect& rect, float sx, float sy) {
    rect.origin.x *= sx;
    rect.origin.y *= sy;
    rect.size.width *= sx;
    rect.size.height *= sy;
}

} // namespace

// Keeps references to the text input and the centre, and the destructor uses both, so they must
// outlive the bridge.
TextInputBridge::TextInputBridge(host::TextInput& textInput, host::NotificationCenter& center,
                                 const Rect& originalFrame)
    : _textInput(textInput), _center(center), _originalRect(originalFrame) {}

TextInputBridge::~TextInputBridge() {
    // The observers capture a bare this and must not be called once it is gone.
    _center.removeObserversOf(this);
    // The host keeps a plain pointer to its first responder.
    if (_textInput.firstResponder() == this)
        _textInput.resignFirstResponder(this);
}

TextInputViewMetrics TextInputBridge::metrics() const {
    // Without a metrics source the view has the size of its original frame, and the other values
    // keep their defaults.
    if (_metrics)
        return _metrics();
    TextInputViewMetrics m;
    m.viewSize = _originalRect.size;
    return m;
}

void TextInputBridge::didMoveToWindow() {
    // Observing twice would hand every delegate each report twice.
    for (host::NotificationCenter::ObserverId id : _observers)
        _center.removeObserver(id);
    _observers.clear();
    for (const char* name : {host::kKeyboardWillShowNotification, host::kKeyboardDidShowNotification,
                             host::kKeyboardWillHideNotification, host::kKeyboardDidHideNotification}) {
        // The ids let the next didMoveToWindow remove exactly these observers; the owner argument
        // serves the destructor.
        _observers.push_back(_center.addObserver(
            name, [this](const host::Notification& n) { onKeyboardNotification(n); }, this));
    }
}

void TextInputBridge::setIMEKeyboardState(bool open) {
    if (open)
        becomeFirstResponder();
    else
        resignFirstResponder();
}

bool TextInputBridge::canBecomeFirstResponder() {
    // The composition belongs to the host's current first responder.
    if (_textInput.firstResponder() == this)
        _textInput.setMarkedText(std::string());
    return !_isUseUITextField;
}

bool TextInputBridge::becomeFirstResponder() {
    // Cleared before the host is asked, because canBecomeFirstResponder answers from this flag and
    // refuses while it is set.
    _isUseUITextField = false;
    return _textInput.becomeFirstResponder(this);
}

bool TextInputBridge::resignFirstResponder() {
    // From here on canBecomeFirstResponder refuses, until becomeFirstResponder is called again.
    _isUseUITextField = true;
    return _textInput.resignFirstResponder(this);
}

void TextInputBridge::insertText(const char* utf8, std::size_t length) {
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(utf8, length);
}

void TextInputBridge::deleteBackward() {
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

Size TextInputBridge::orientedViewSize(const Size& viewSize, int orientation) {
    if (orientation == host::kOrientationLandscapeLeft || orientation == host::kOrientationLandscapeRight)
        return Size(viewSize.height, viewSize.width);
    return viewSize;
}

Rect TextInputBridge::keyboardRectToBottomLeft(const Rect& rect, const Size& viewSize, int orientation) {
    const float x = rect.origin.x;
    const float y = rect.origin.y;
    const float w = rect.size.width;
    const float h = rect.size.height;
    switch (orientation) {
    case host::kOrientationPortrait:
        // Flips y, which the host counts downward from the top. In a 320 x 480 view a 216 high
        // keyboard at y = 264 gets 480 - 264 - 216 = 0, the bottom edge; one waiting below the
        // view at y = 480 gets -216.
        return Rect(x, viewSize.height - y - h, w, h);
    case host::kOrientationPortraitUpsideDown:
        return Rect(viewSize.width - (x + w), y, w, h);
    // In a 320 x 480 view the rectangle (158, 0, 162, 480) becomes (0, 0, 480, 162): a keyboard
    // along the bottom of the turned view.
    case host::kOrientationLandscapeLeft:
        // Width and height exchanged: the new view height is the old view width.
        return Rect(y, viewSize.width - x - w, h, w);
    case host::kOrientationLandscapeRight:
        return Rect(y, x, h, w);
    default:
        return rect;
    }
}

void TextInputBridge::onKeyboardNotification(const host::Notification& notification) {
    Rect begin = fromHost(notification.info<host::Rect>(host::kKeyboardFrameBeginKey));
    Rect end = fromHost(notification.info<host::Rect>(host::kKeyboardFrameEndKey));
    const double* duration = notification.info<double>(host::kKeyboardDurationKey);

    const TextInputViewMetrics m = metrics();
    const int orientation = keyboardOrientation();
    const Size viewSize = orientedViewSize(m.viewSize, orientation);
    // Takes the unturned view size, since the conversion's formulas work in the rectangle's
    // original axes.
    begin = keyboardRectToBottomLeft(begin, m.viewSize, orientation);
    end = keyboardRectToBottomLeft(end, m.viewSize, orientation);

    // Points to surface pixels.
    scaleRect(begin, m.contentScale, m.contentScale);
    scaleRect(end, m.contentScale, m.contentScale);

    // A viewport reaching below the surface: the keyboard covers that much more of it.
    const float offsetY = m.viewportOriginY;
    if (offsetY < 0.0f) {
        begin.origin.y += offsetY;
        begin.size.height -= offsetY;
        end.size.height -= offsetY;
    }

    // Surface pixels to design units.
    scaleRect(begin, 1.0f / m.scaleX, 1.0f / m.scaleY);
    // With a content scale of 2 and a scaleY of 1.5, a 216 point keyboard is 432 pixels and then
    // 288 design units high. Neither scale may be zero.
    scaleRect(end, 1.0f / m.scaleX, 1.0f / m.scaleY);

    IMEKeyboardNotificationInfo info;
    info.begin = begin;
    info.end = end;
    info.duration = duration ? static_cast<float>(*duration) : 0.0f;

    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    const std::string& name = notification.name;
    if (name == host::kKeyboardWillShowNotification) {
        setKeyboardShowNotification(&notification);
        dispatcher->dispatchKeyboardWillShow(info);
    } else if (name == host::kKeyboardDidShowNotification) {
        dispatcher->dispatchKeyboardDidShow(info);
        _caretRect = end;
        _caretRect.origin.y = viewSize.height - (_caretRect.origin.y + _caretRect.size.height +
                                                 static_cast<float>(static_cast<int>(kSmallSystemFontSize)));
        _caretRect.size.height = 0.0f;
        // Changed after the dispatch, here and on hiding, so during a delegate's call the flag
        // still holds the earlier state.
        _isKeyboardShown = true;
    } else if (name == host::kKeyboardWillHideNotification) {
        dispatcher->dispatchKeyboardWillHide(info);
    } else if (name == host::kKeyboardDidHideNotification) {
        _caretRect = Rect();
        dispatcher->dispatchKeyboardDidHide(info);
        _isKeyboardShown = false;
    }
}

void TextInputBridge::setKeyboardShowNotification(const host::Notification* notification) {
    // Stores a copy, because the notification belongs to whoever posted it; null clears the stored
    // one.
    _keyboardShowNotification = notification ? std::make_unique<host::Notification>(*notification)
                                             : std::unique_ptr<host::Notification>();
}

void TextInputBridge::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) {
    const TextInputViewMetrics m = metrics();
    // A negative distance means the keyboard does not reach the field: the view goes to its
    // original place, not further down.
    if (distance <= 0.0f)
        distance = 0.0f;
    // Design units to points.
    distance = distance * m.scaleY / m.contentScale;

    // Starts from the original frame and not the current one, so repeated calls do not add up and
    // a distance of 0 puts the view back.
    Rect frame = _originalRect;
    switch (keyboardOrientation()) {
    case host::kOrientationPortrait:
        // The host's y grows downward, so subtracting moves the view up.
        frame.origin.y -= distance;
        break;
    case host::kOrientationPortraitUpsideDown:
        frame.origin.y += distance;
        break;
    case host::kOrientationLandscapeLeft:
        frame.origin.x -= distance;
        break;
    case host::kOrientationLandscapeRight:
        frame.origin.x += distance;
        break;
    default:
        return;
    }
    // Without a frame setter the call has no effect.
    if (_setFrame)
        _setFrame(frame, duration);
}

// Replays the stored will-show notification through the centre, which brings it back to
// onKeyboardNotification and so to the delegates, with frames converted by the metrics of that
// moment. Does nothing until a keyboard has been announced once.
void TextInputBridge::doAnimationWhenAnotherEditBeClicked() {
    if (!_keyboardShowNotification)
        return;
    // Post a copy: handling it replaces the stored one.
    const host::Notification again = *_keyboardShowNotification;
    _center.post(again);
}

} // namespace gx
