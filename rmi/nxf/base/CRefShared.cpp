/*
 * Counts references and live objects, deleting an unpooled object with its last reference.
 */
#include "nxf/base/CRefShared.h"

#include "nxf/memory/CCountHandler.h"

namespace nxf {

namespace {
CCountHandler liveObjects("CRefShared");
} // namespace

CRefShared::CRefShared() {
    liveObjects.increment();
}

CRefShared::~CRefShared() {
    liveObjects.decrement();
}

void CRefShared::incRef() {
    _refCount.increment();
}

bool CRefShared::decRef() {
    // The value before the subtraction is 1 for the caller that drops the last reference.
    if (_refCount.fetchDecrement() != 1)
        return false;
    if (!_pooled)
        delete this;
    return true;
}

} // namespace nxf
