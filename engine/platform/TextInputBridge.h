#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "host/app/NotificationCenter.h"
#include "host/text/TextInput.h"
#include "math/Rect.h"
#include "math/Size.h"

namespace gx {

// What the keyboard conversions need of the platform view and the GL view, read at each
// keyboard notification (the design resolution may change in between).
struct TextInputViewMetrics {
    Size viewSize;                // the platform view's frame size, points
    float contentScale = 1.0f;    // surface pixels per point
    float viewportOriginY = 0.0f; // the GL view's viewport origin y, pixels
    float scaleX = 1.0f;          // the GL view's pixels per design unit
    float scaleY = 1.0f;
};

// The text-input side of the platform view: while an engine text field wants the
// keyboard it is the host keyboard's first responder and passes committed text and
// deletions to the IME dispatcher; it turns the host keyboard notifications into
// keyboard reports in design units for every IME delegate; and it shifts the view for
// a native edit box that the keyboard would cover. Main thread only.
class TextInputBridge : public host::TextResponder {
public:
    using MetricsSource = std::function<TextInputViewMetrics()>;
    // Moves the platform view to frame (points) over duration seconds.
    using FrameSetter = std::function<void(const Rect& frame, float duration)>;

    // originalFrame: the view's frame when it was made, the base of every shift.
    TextInputBridge(host::TextInput& textInput, host::NotificationCenter& center, const Rect& originalFrame);
    // Stops observing, then gives up the keyboard quietly when it has it.
    ~TextInputBridge() override;
    TextInputBridge(const TextInputBridge&) = delete;
    TextInputBridge& operator=(const TextInputBridge&) = delete;

    // Without a source: the original frame's size and unit scales.
    void setMetricsSource(MetricsSource source) { _metrics = std::move(source); }
    void setFrameSetter(FrameSetter setter) { _setFrame = std::move(setter); }

    // The view is on screen: observe the four keyboard notifications.
    void didMoveToWindow();

    // The GL view's keyboard request: open becomes first responder, closed resigns.
    void setIMEKeyboardState(bool open);
    // Drops the composition; true only while the view is the engine's first responder.
    bool canBecomeFirstResponder();
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isUseUITextField() const { return _isUseUITextField; }

    // From the host keyboard, on to the attached IME delegate.
    void insertText(const char* utf8, std::size_t length) override;
    void deleteBackward() override;

    void onKeyboardNotification(const host::Notification& notification);
    // A distance of 0 or below moves the view back to its original frame.
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    // Posts the stored keyboard-will-show again, so every observer handles a fresh one.
    void doAnimationWhenAnotherEditBeClicked();

    bool isKeyboardShown() const { return _isKeyboardShown; }
    // Null until the first will-show.
    const host::Notification* keyboardShowNotification() const { return _keyboardShowNotification.get(); }
    void setKeyboardShowNotification(const host::Notification* notification);
    // The caret reported to the keyboard: set on did-show, zero after did-hide.
    const Rect& caretRect() const { return _caretRect; }
    const Rect& originalRect() const { return _originalRect; }

    // A keyboard rectangle in view points (origin top left) turned to origin bottom left,
    // by the interface orientation (host::InterfaceOrientation; others pass unchanged).
    static Rect keyboardRectToBottomLeft(const Rect& rect, const Size& viewSize, int orientation);
    // The view size as the keyboard sees it: width and height exchanged in landscape.
    static Size orientedViewSize(const Size& viewSize, int orientation);

private:
    TextInputViewMetrics metrics() const;

    host::TextInput& _textInput;
    host::NotificationCenter& _center;
    MetricsSource _metrics;
    FrameSetter _setFrame;
    std::vector<host::NotificationCenter::ObserverId> _observers;
    bool _isUseUITextField = true;
    Rect _caretRect;
    Rect _originalRect;
    std::unique_ptr<host::Notification> _keyboardShowNotification;
    bool _isKeyboardShown = false;
};

} // namespace gx
