/*
 * Keeps one call's record up to its outcome: __back turns a reply's status into onResponse or
 * onException on the bound object, handleTimeout passes the bind to CIncomming when the time runs
 * out, and replyException answers an incoming call from the serving side. The lock guards the
 * object, the session and the packet; the kind, send mark and creation time are outside it. The
 * bind owns its packet until takePacket hands it over.
 */
#include "nxe/rmiobject/CRMIObjectBind.h"

#include "nxe/base/CAssert.h"
#include "nxe/communicator/CContext.h"
#include "nxe/incoming/CIncomming.h"
#include "nxe/outgoing/COutgoing.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/rmiobject/SRMICallHeader.h"
#include "nxe/rmiobject/SRMIReplyHeader.h"
#include "nxe/session/CSession.h"
#include "nxf/base/CException.h"
#include "nxf/base/ExceptionCodes.h"
#include "nxf/memory/CCountHandler.h"
#include "nxf/memory/CObjectPool.h"
#include "nxf/serialize/CSerializeStream.h"

namespace nxe {

namespace {
nxf::CCountHandler liveBinds("CRMIObjectBind");
} // namespace

nxf::CHandle<CRMIObjectBind> CRMIObjectBind::create() {
    // Made fresh each time: a handle's last release deletes its object, so a pooled bind
    // could not find its way back to a pool.
    return nxf::CHandle<CRMIObjectBind>(new CRMIObjectBind);
}

CRMIObjectBind::CRMIObjectBind() : _created(nxf::CDateTime::current()) {
    liveBinds.increment();
}

CRMIObjectBind::~CRMIObjectBind() {
    // An exception leaving a destructor would end the process, so a stream the pool fails to take
    // is deleted instead.
    try {
        nxf::CObjectPool<nxf::CSerializeStream>::instance().giveBack(_packet);
    } catch (...) {
        delete _packet;
    }
    liveBinds.decrement();
}

int CRMIObjectBind::handleTimeout(const nxf::CDateTime&, int64_t) {
    CIncomming().proccessTimeoutException(nxf::CHandle<CRMIObjectBind>(this));
    return 0;
}

void CRMIObjectBind::__back(CContext& context, nxf::CSerializeStream& reply) {
    reply.setUseBitMark(true);
    nxf::CHandle<CRMIObject> object = getObject();
    if (!NXE_ASSERT(object, "objectBind->getRMIObject()"))
        return;
    if (context.status == SRMIReplyHeader::kStatusResult) {
        object->onResponse(reply);
        return;
    }
    if (context.status == SRMIReplyHeader::kStatusTimeOut) {
        object->onException(nxf::CTimeOutException());
        return;
    }
    // The server's message and code replace these once the body is read.
    nxf::CException exception = context.status == SRMIReplyHeader::kStatusException
                                    ? nxf::CException(nxf::kTextReplyException, nxf::kCodeNullHandle)
                                    : nxf::CException(nxf::kTextUnknownReply, nxf::kCodeUnknown);
    // The callback runs outside the handler: a script error raised while a C++ exception is
    // being handled would end the process.
    try {
        // Overwrites the placeholder text and code above. If this throws a CException, the read
        // error takes its place, so the object still hears that its call failed.
        reply.read(exception);
    } catch (const nxf::CException& readError) {
        exception = readError;
    }
    object->onException(exception);
}

void CRMIObjectBind::replyException(const nxf::CException& exception) {
    nxf::CHandle<CSession> session = getSession();
    // Without a session there is no connection to answer through, so the exception is dropped
    // silently.
    if (!session)
        return;
    CContext context;
    context.session = session;
    context.connection = session->getConnection();
    // Stamped now: the slow-call check belongs to the dispatch that already ran.
    context.time = nxf::CDateTime::current();
    // The incoming header is not kept in the bind; the request id is the one field restored, and
    // the caller matches the reply by it.
    SRMICallHeader call;
    call.requestId = getRequestId();
    nxf::CPoolHolder<nxf::CSerializeStream> reply;
    SRMIReplyHeader header;
    COutgoing::writeReplyHeader(*reply, call, header, SRMIReplyHeader::kStatusException);
    reply->write(exception);
    COutgoing().dispatch(context, *reply, call);
}

nxf::CHandle<CRMIObject> CRMIObjectBind::getObject() {
    nxf::CLightLockGuard guard(_lock);
    return _object;
}

void CRMIObjectBind::setObject(const nxf::CHandle<CRMIObject>& object) {
    nxf::CHandle<CRMIObject> old;
    nxf::CLightLockGuard guard(_lock);
    old = _object;
    _object = object;
}

nxf::CHandle<CSession> CRMIObjectBind::getSession() {
    nxf::CLightLockGuard guard(_lock);
    return _session;
}

void CRMIObjectBind::setSession(const nxf::CHandle<CSession>& session) {
    // Lives outside the guarded block, so a last release of the old session runs after the lock is
    // free; setObject gets the same by declaring its old handle before the guard.
    nxf::CHandle<CSession> old;
    {
        nxf::CLightLockGuard guard(_lock);
        old = _session;
        _session = session;
    }
}

void CRMIObjectBind::setPacket(nxf::CSerializeStream* packet) {
    nxf::CSerializeStream* old;
    {
        nxf::CLightLockGuard guard(_lock);
        old = _packet;
        _packet = packet;
    }
    // Setting the same stream again must not return it to the pool while the bind still holds it.
    if (old != packet)
        nxf::CObjectPool<nxf::CSerializeStream>::instance().giveBack(old);
}

nxf::CSerializeStream* CRMIObjectBind::takePacket() {
    nxf::CLightLockGuard guard(_lock);
    // Read and cleared under one lock, so of two callers one gets the stream and the other null,
    // and the destructor has nothing left to give back.
    nxf::CSerializeStream* packet = _packet;
    _packet = nullptr;
    return packet;
}

} // namespace nxe
