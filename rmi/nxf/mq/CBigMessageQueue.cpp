/*
 * Builds the process-wide queue on first use and passes its wake-ups to the proactor.
 */
#include "nxf/mq/CBigMessageQueue.h"

#include "nxf/reactor/CProactor.h"

namespace nxe {

CBigMessageQueue* CBigMessageQueue::instance() {
    static CBigMessageQueue queue;
    return &queue;
}

void CBigMessageQueue::wake() {
    nxf::CProactor::instance()->wake();
}

} // namespace nxe
