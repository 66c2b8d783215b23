#pragma once

#include <cstddef>
#include <string>

#include "event/EventKeyboard.h"
#include "math/Rect.h"

namespace gx {

// A keyboard report: its frame before and after the animation, in design units with the
// origin at the bottom left of the design area, and the animation's length in seconds.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

// Base of every object that takes keyboard text or follows the keyboard. A delegate is
// registered with the IME dispatcher from construction to destruction; only the attached
// one receives text, every one receives the keyboard reports.
class IMEDelegate {
public:
    // Removes the delegate from the dispatcher (detaching it without a call).
    virtual ~IMEDelegate();

    // Ask the dispatcher to attach (detach) this delegate.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // UTF-8 bytes committed by the keyboard; never empty.
    virtual void insertText(const char* text, std::size_t length) {
        (void)text;
        (void)length;
    }
    virtual void deleteBackward() {}
    virtual void controlKey(EventKeyboard::KeyCode keyCode) { (void)keyCode; }
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) { (void)info; }

protected:
    // Registers the delegate with the dispatcher.
    IMEDelegate();
    // A copy is a delegate of its own: registered, never attached.
    IMEDelegate(const IMEDelegate&) : IMEDelegate() {}
    IMEDelegate& operator=(const IMEDelegate&) { return *this; }
};

} // namespace gx
