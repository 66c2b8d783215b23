/*
 * Keeps the list of registered delegates and the one attached to the keyboard. Inserted text and
 * backward deletes go to the attached delegate alone, while show and hide reports go to the whole
 * list. A delegate must be registered before it can attach, and its own can methods decide whether
 * it may attach or detach.
 */
#include "event/IMEDispatcher.h"

#include <algorithm>
#include <vector>

#include "event/IMEDelegate.h"

namespace gx {

struct IMEDispatcher::Impl {
    // Newest first.
    std::vector<IMEDelegate*> delegates;
    // Not owned; null while no delegate takes text, and input is then dropped.
    IMEDelegate* attached = nullptr;

    bool contains(IMEDelegate* delegate) const {
        return std::find(delegates.begin(), delegates.end(), delegate) != delegates.end();
    }
};

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    // Every delegate makes the dispatcher in its constructor, so a delegate with static
    // storage is destroyed before it.
    static IMEDispatcher dispatcher;
    return &dispatcher;
}

IMEDispatcher::IMEDispatcher() : _impl(new Impl) {}

IMEDispatcher::~IMEDispatcher() = default;

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (!delegate || _impl->contains(delegate))
        return;
    // Inserting at the front keeps the newest first, which is also the order in which keyboard
    // reports are delivered.
    _impl->delegates.insert(_impl->delegates.begin(), delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (!delegate)
        return;
    auto it = std::find(_impl->delegates.begin(), _impl->delegates.end(), delegate);
    if (it == _impl->delegates.end())
        return;
    // Cleared without didDetachWithIME, since this is called from the base destructor, when the
    // derived part of the delegate is already gone.
    if (_impl->attached == delegate)
        _impl->attached = nullptr;
    _impl->delegates.erase(it);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || !_impl->contains(delegate))
        return false;
    IMEDelegate* old = _impl->attached;
    if (old) {
        // Attaching the attached delegate again succeeds without calling any of its methods.
        if (old == delegate)
            return true;
        // Both are asked before anything changes, so a refusal by either leaves the old delegate
        // attached. If the old one refuses, the new one is not asked.
        if (!old->canDetachWithIME() || !delegate->canAttachWithIME())
            return false;
        // Cleared before the call, so that the old delegate no longer counts as attached while it
        // handles its detaching.
        _impl->attached = nullptr;
        old->didDetachWithIME();
        _impl->attached = delegate;
        delegate->didAttachWithIME();
        return true;
    }
    if (!delegate->canAttachWithIME())
        return false;
    _impl->attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    // The base canDetachWithIME answers false, so a delegate that does not override it cannot be
    // detached this way.
    if (!delegate || delegate != _impl->attached || !delegate->canDetachWithIME())
        return false;
    _impl->attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, std::size_t length) {
    if (!text || length == 0)
        return;
    if (_impl->attached)
        _impl->attached->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_impl->attached)
        _impl->attached->deleteBackward();
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    dispatchKeyboard(&IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    dispatchKeyboard(&IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    dispatchKeyboard(&IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    dispatchKeyboard(&IMEDelegate::keyboardDidHide, info);
}

// The slot is a pointer to a virtual method, so the call through it still reaches the delegate's
// own override.
void IMEDispatcher::dispatchKeyboard(void (IMEDelegate::*slot)(IMEKeyboardNotificationInfo&),
                                     IMEKeyboardNotificationInfo& info) {
    // A delegate may destroy itself or others, or make new ones, from its report: walk a
    // copy and skip those gone meanwhile; new ones hear from the next report.
    const std::vector<IMEDelegate*> delegates = _impl->delegates;
    // With C, B and A in the list, if C's report destroys B, the copy still holds B but contains
    // no longer finds it, and A is called next.
    for (IMEDelegate* delegate : delegates) {
        if (_impl->contains(delegate))
            (delegate->*slot)(info);
    }
}

} // namespace gx
