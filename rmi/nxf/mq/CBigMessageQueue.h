#pragma once

#include "nxf/mq/CMessageQueueBase.h"
#include "nxf/mq/IWakeMessageLoopHandler.h"

namespace nxe {

// The process-wide queue of pushed server messages; the script registers its handlers
// here and the connection delivers each block at once.
class CBigMessageQueue : public nxf::CMessageQueueBase, public nxf::IWakeMessageLoopHandler {
public:
    CBigMessageQueue() : nxf::CMessageQueueBase(this) {}

    static CBigMessageQueue* instance();

    // Asks the proactor to wake up.
    void wake() override;
    void wait(int32_t) override {}
};

} // namespace nxe
