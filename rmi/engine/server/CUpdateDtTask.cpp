/*
 * Refreshes CDateTime at once and again after each kIntervalMsec wait, until stopped.
 */
#include "engine/server/CUpdateDtTask.h"

#include "framework/util/CDateTime.h"

namespace nxe {

int CUpdateDtTask::run() {
    while (!isStopped()) {
        nxf::CDateTime::refresh();
        waitFor(kIntervalMsec);
    }
    return 0;
}

} // namespace nxe
