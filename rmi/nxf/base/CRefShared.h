#pragma once

#include "nxf/base/CAtomic.h"

#include <cstdint>

namespace nxf {

// Intrusive reference count shared by every long-lived RMI object (used as a virtual base).
// The count starts at 0: the first handle brings it to 1, the last decRef deletes the object.
class CRefShared {
public:
    CRefShared();
    CRefShared(const CRefShared&) = delete;
    CRefShared& operator=(const CRefShared&) = delete;
    virtual ~CRefShared();

    void incRef();
    // True when the count reached zero; the object is then deleted unless pooled.
    bool decRef();
    CRefShared* self() { return this; }

    void setPooled(bool pooled) { _pooled = pooled ? 1 : 0; }
    bool isPooled() const { return _pooled != 0; }
    int32_t refCount() const { return _refCount.get(); }

private:
    CAtomic _refCount;
    uint8_t _pooled = 0;
};

} // namespace nxf
