#include "engine/communicator/CContext.h"

#include "engine/rmiconnection/CRMIConnection.h"
#include "engine/session/CSession.h"

namespace nxe {

// Out of line: the handles' types are complete here.
CContext::CContext() = default;
CContext::~CContext() = default;

} // namespace nxe
