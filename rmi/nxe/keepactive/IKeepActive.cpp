/*
 * Both ends of the keep-alive call. The receiving side maps method id 1 to the keepActive
 * override; the proxy builds the same call and sends it through COutgoing like an ordinary one. It
 * therefore passes the interceptor, and on a client session without a connection it is held and
 * may start a connect.
 */
#include "nxe/keepactive/IKeepActive.h"

#include "nxe/communicator/CContext.h"
#include "nxe/keepactive/proxy/IKeepActive.h"
#include "nxe/outgoing/COutgoing.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/rmiobject/CRMIObjectBind.h"
#include "nxe/rmiobject/SRMICallHeader.h"
#include "nxe/session/CSession.h"
#include "nxf/memory/CObjectPool.h"
#include "nxf/serialize/CSerializeStream.h"

namespace {
const char* const kInterfaceName = "IKeepActive";
const char* const kMethodName = "keepActive";
} // namespace

namespace Engine {
namespace RMI {

IKeepActive::IKeepActive() {
    // Entered under the id that dispatch tests and the proxy sends, so the three have to change
    // together.
    _methodNames[kMethodKeepActive] = nxe::MethodNames(kInterfaceName, kMethodName);
}

int IKeepActive::dispatch(nxe::CContext&, const nxe::SRMICallHeader& header, nxf::CSerializeStream&,
                          nxf::CSerializeStream&) {
    // The check comes first, so an unknown id has no effect beyond the returned code.
    if (header.methodId != kMethodKeepActive)
        return kNoSuchMethod;
    keepActive();
    return 0;
}

} // namespace RMI
} // namespace Engine

namespace nxe_proxy {
namespace Engine {
namespace RMI {

void IKeepActive::keepActive(const nxf::CHandle<nxe::CRMIObject>& callback) {
    nxe::CContext context;
    context.session = getSession();
    if (!context.session)
        return;
    // May be empty. That is not checked here, because COutgoing decides whether the call is held,
    // dropped or failed.
    context.connection = context.session->getConnection();
    nxe::SRMICallHeader header;
    header.methodId = ::Engine::RMI::IKeepActive::kMethodKeepActive;
    nxf::CPoolHolder<nxf::CSerializeStream> call;
    nxe::COutgoing outgoing;
    nxf::CHandle<nxe::CRMIObjectBind> bind;
    // Kind 0 marks an ordinary call. With arguments, they would have to be written between this
    // step and invoke.
    outgoing.perpareInvoke(context, *call, header, callback, bind, 0);
    outgoing.invoke(context, header, *call, bind);
}

} // namespace RMI
} // namespace Engine
} // namespace nxe_proxy
