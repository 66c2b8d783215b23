#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"
#include "nxf/mq/IMessageBody.h"

#include <cstdint>
#include <unordered_map>

namespace nxf {

// The process-wide registry of message body prototypes by type.
class CMessageManager {
public:
    static CMessageManager* instance();

    CMessageManager();
    CMessageManager(const CMessageManager&) = delete;
    CMessageManager& operator=(const CMessageManager&) = delete;

    // A new body of the registered type, or an empty handle.
    CHandle<IMessageBody> create(int32_t type);
    // Replaces the prototype registered for its type; an empty handle removes it.
    void registerPrototype(int32_t type, const CHandle<IMessageBody>& prototype);

private:
    CLightLock _lock;
    std::unordered_map<int32_t, CHandle<IMessageBody>> _prototypes;
};

} // namespace nxf
