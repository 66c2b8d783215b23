/*
 * Ties a delegate's registration with the shared dispatcher to its lifetime, and forwards its
 * attach and detach requests there.
 */
#include "event/IMEDelegate.h"

#include "event/IMEDispatcher.h"

namespace gx {

IMEDelegate::IMEDelegate() {
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::~IMEDelegate() {
    IMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText() {
    // Static, so the returned reference outlives the call.
    static const std::string empty;
    return empty;
}

} // namespace gx
