/*
 * Supplies the default behaviour: every request makes a plain server session, and removals are
 * ignored.
 */
#include "nxe/session/CSessionEvent.h"

#include "nxe/session/CSession.h"

namespace nxe {

bool CSessionEvent::createSession(nxf::CHandle<CSession>& out) {
    out = new CSession(false);
    return true;
}

void CSessionEvent::onSessionRemoved(const nxf::CHandle<CSession>&) {}

} // namespace nxe
