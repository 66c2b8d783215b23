/*
 * Makes message bodies by cloning the prototype registered for a type, with one lock covering
 * lookup, cloning and replacement.
 */
#include "nxf/mq/CMessageManager.h"

namespace nxf {

CMessageManager* CMessageManager::instance() {
    static CMessageManager manager;
    return &manager;
}

CMessageManager::CMessageManager() : _prototypes(193) {
    _prototypes.max_load_factor(1.0f);
}

CHandle<IMessageBody> CMessageManager::create(int32_t type) {
    CLightLockGuard guard(_lock);
    auto it = _prototypes.find(type);
    if (it == _prototypes.end() || !it->second)
        return CHandle<IMessageBody>();
    return CHandle<IMessageBody>(it->second->clone());
}

void CMessageManager::registerPrototype(int32_t type, const CHandle<IMessageBody>& prototype) {
    // Declared before the guard and so destroyed after it: a prototype that goes with this last
    // handle is destroyed with the lock already released.
    CHandle<IMessageBody> old;
    CLightLockGuard guard(_lock);
    CHandle<IMessageBody>& slot = _prototypes[type];
    old.swap(slot);
    slot = prototype;
    if (!prototype)
        _prototypes.erase(type);
}

} // namespace nxf
