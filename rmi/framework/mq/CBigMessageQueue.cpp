/*
 * Provides the one shared queue, built on first use, whose wake() wakes the shared proactor.
 */
#include "framework/mq/CBigMessageQueue.h"

#include "framework/reactor/CProactor.h"

namespace nxe {

CBigMessageQueue* CBigMessageQueue::instance() {
    static CBigMessageQueue queue;
    return &queue;
}

void CBigMessageQueue::wake() {
    nxf::CProactor::instance()->wake();
}

} // namespace nxe
