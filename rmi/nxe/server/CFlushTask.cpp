/*
 * Flushes channels, then sessions, with one shared time per round; a stop during the wait still
 * gets a last flush before the loop ends.
 */
#include "nxe/server/CFlushTask.h"

#include "nxe/outgoing/CChannelManager.h"
#include "nxe/session/CSessionManager.h"
#include "nxf/util/CDateTime.h"

namespace nxe {

int CFlushTask::run() {
    while (!isStopped()) {
        waitFor(kIntervalMsec);
        const nxf::CDateTime time = nxf::CDateTime::current();
        CChannelManager::instance()->update(time);
        CSessionManager::instance()->update(time);
    }
    return 0;
}

} // namespace nxe
