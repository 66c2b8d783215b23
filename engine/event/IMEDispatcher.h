#pragma once

#include <cstddef>
#include <memory>

namespace gx {

class IMEDelegate;
struct IMEKeyboardNotificationInfo;

// Keeps every registered IME delegate (not owned, newest first) and at most one attached
// delegate, the one that receives the keyboard's text. Refusals answer false and log
// nothing. Main thread only; only the creation is thread-safe.
class IMEDispatcher {
public:
    // Made on first use, destroyed at process exit without notifying any delegate.
    static IMEDispatcher* sharedDispatcher();

    ~IMEDispatcher();

    // Nothing for null or a delegate already registered.
    void addDelegate(IMEDelegate* delegate);
    // Also clears the attachment when it is the attached one, without calling it.
    void removeDelegate(IMEDelegate* delegate);
    // True when attached now or already; false when the attached one will not detach or
    // the delegate will not attach (the old attachment then stays).
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

    // To the attached delegate; dropped when none is attached or the text is empty.
    void dispatchInsertText(const char* text, std::size_t length);
    void dispatchDeleteBackward();

    // To every registered delegate, newest first.
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

private:
    struct Impl;

    IMEDispatcher();
    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;
    void dispatchKeyboard(void (IMEDelegate::*slot)(IMEKeyboardNotificationInfo&),
                          IMEKeyboardNotificationInfo& info);

    std::unique_ptr<Impl> _impl;
};

} // namespace gx
