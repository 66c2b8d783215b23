/*
 * Refreshes the clock before each wait, so the first update comes immediately.
 */
#include "nxe/server/CUpdateDtTask.h"

#include "nxf/util/CDateTime.h"

namespace nxe {

int CUpdateDtTask::run() {
    while (!isStopped()) {
        nxf::CDateTime::refresh();
        waitFor(kIntervalMsec);
    }
    return 0;
}

} // namespace nxe
