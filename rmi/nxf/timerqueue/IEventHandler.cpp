/*
 * Gives timer owners a default callback that ignores the timer and returns 0.
 */
#include "nxf/timerqueue/IEventHandler.h"

namespace nxf {

int IEventHandler::handleTimeout(const CDateTime&, int64_t) {
    return 0;
}

} // namespace nxf
