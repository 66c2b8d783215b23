#include "nxe/communicator/CContext.h"

#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/session/CSession.h"

namespace nxe {

// Out of line: the handles' types are complete here.
CContext::CContext() = default;
CContext::~CContext() = default;

} // namespace nxe
