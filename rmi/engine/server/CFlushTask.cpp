/*
 * Until stopped, waits kIntervalMsec and then updates channels before sessions, both with the same
 * time; a stop during the wait still gets one last update.
 */
#include "engine/server/CFlushTask.h"

#include "engine/outgoing/CChannelManager.h"
#include "engine/session/CSessionManager.h"
#include "framework/util/CDateTime.h"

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
