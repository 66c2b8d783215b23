/*
 * Builds packets and decides whether a call is written now, held or failed. perpareInvoke
 * registers the call and writes its header, the caller adds the arguments, and invoke sends it
 * with or without a reply to wait for. A client session without a connection keeps the finished
 * packet, and sendHeld writes it when the connection comes up. The client's event lock joins the
 * connection check and the holding into one step. Replies take a shorter path: writeReplyHeader,
 * then the results, then dispatch.
 */
#include "nxe/outgoing/COutgoing.h"

#include "nxe/adapter/CObjectAdapter.h"
#include "nxe/base/CAssert.h"
#include "nxe/communicator/CCommunicator.h"
#include "nxe/communicator/CContext.h"
#include "nxe/communicator/ICallInterceptor.h"
#include "nxe/config/CRMIConfig.h"
#include "nxe/incoming/CIncomming.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/rmiobject/CRMIObject.h"
#include "nxe/rmiobject/CRMIObjectBind.h"
#include "nxe/rmiobject/SRMICallHeader.h"
#include "nxe/rmiobject/SRMIReplyHeader.h"
#include "nxe/session/CClientSession.h"
#include "nxf/base/CException.h"
#include "nxf/base/ExceptionCodes.h"
#include "nxf/memory/CObjectPool.h"
#include "nxf/serialize/CSerializeStream.h"

#include <mutex>

namespace nxe {

namespace {

nxf::CObjectPool<nxf::CSerializeStream>& streamPool() {
    return nxf::CObjectPool<nxf::CSerializeStream>::instance();
}

// Whether a client session's communicator may start a connect for a held call: not when
// one is already under way. The result of the connect, or 0 when none was started.
int connectFor(CClientSession& session) {
    nxf::CHandle<CCommunicator> communicator = session.getCommunicator();
    if (!communicator || communicator->isConnecting())
        return 0;
    return communicator->connect();
}

} // namespace

// Appends to the packet, so bytes already in it would stay in front. With 2 mask bytes and 10 data
// bytes it writes the size 2, the 2 mask bytes and then the 10 data bytes.
void COutgoing::encodePacket(nxf::CSerializeStream& source, nxf::CSerializeStream& packet) {
    // Has to come before maskSize, or the last mark bits would be missing from both the size and
    // the mask.
    source.flushMarkBits();
    const bool mark = packet.useBitMark();
    // The size is written without the bit mark, and the packet's own setting is put back
    // afterwards.
    packet.setUseBitMark(false);
    packet.writeSize(uint32_t(source.maskSize()));
    packet.setUseBitMark(mark);
    packet.append(source.maskData(), source.maskSize());
    packet.append(source.data(), source.size());
}

// context.session must be set before this, since the callback is registered there. Arguments may
// be written to the stream only afterwards, because the kind and header come first.
void COutgoing::perpareInvoke(CContext& context, nxf::CSerializeStream& call, SRMICallHeader& header,
                              const nxf::CHandle<CRMIObject>& callback, nxf::CHandle<CRMIObjectBind>& bindOut,
                              int kind) {
    header.flag = 1;
    if (callback) {
        nxf::CHandle<CRMIObjectBind> bind = CRMIObjectBind::create();
        bind->setKind(CRMIObjectBind::kKindCallback);
        bind->setObject(callback);
        bind->setSession(context.session);
        // Done before the header is written, as it sets the request id that goes to the wire and
        // by which the reply is matched.
        CIncomming().prepare(context.session, header.requestId, bind);
        bindOut = bind;
    } else {
        header.requestId = 0;
    }
    call.write(nxf::byte(kind));
    if (kind != kMarkPushed)
        header.write(call);
    call.setUseBitMark(true);
}

// The bind chooses the path: with one, a failure can be reported to its callback; without one, the
// call is sent and forgotten.
void COutgoing::invoke(CContext& context, const SRMICallHeader& header, nxf::CSerializeStream& call,
                       const nxf::CHandle<CRMIObjectBind>& bind) {
    if (auto* client = dynamic_cast<CClientSession*>(context.session.get())) {
        nxf::CHandle<CCommunicator> communicator = client->getCommunicator();
        nxf::CHandle<ICallInterceptor> interceptor =
            communicator ? communicator->getInterceptor() : nxf::CHandle<ICallInterceptor>();
        // A refused call is not encoded or held. If it has a bind, that was registered by
        // perpareInvoke and its time-out is still running.
        if (interceptor &&
            !interceptor->intercept(header, context, bind ? bind->getObject() : nxf::CHandle<CRMIObject>()))
            return;
    }
    if (bind)
        invokeAsyncBack(context, header, call, bind);
    else
        sendOneWay(context.session, header, call, kMarkCall);
}

// Failures found after the session check go through deliverException, which needs the call to be
// pending still. Without a session there is no entry to look up, so the callback is told directly.
void COutgoing::invokeAsyncBack(CContext& context, const SRMICallHeader& header, nxf::CSerializeStream& call,
                                const nxf::CHandle<CRMIObjectBind>& bind) {
    if (!NXE_ASSERT(bind, "objectBind"))
        return;
    nxf::CHandle<CRMIObject> object = bind->getObject();
    if (!NXE_ASSERT(object, "objectBind->getRMIObject()"))
        return;
    CIncomming incomming;
    nxf::CHandle<CSession> session = context.session;
    if (!session) {
        incomming.backException(object, nxf::CException(nxf::kTextObjectNotBindSession, nxf::kCodeUser));
        return;
    }
    const int32_t requestId = header.requestId;
    // Owned here until it is handed to the bind or given back to the pool; each way out below has
    // to do one of the two.
    nxf::CSerializeStream* packet = streamPool().take();
    try {
        encodePacket(call, *packet);
    } catch (...) {
        streamPool().giveBack(packet);
        throw;
    }
    nxf::CHandle<CRMIConnection> connection;
    if (auto* client = dynamic_cast<CClientSession*>(session.get())) {
        bool held = false;
        int connected = 0;
        {
            // onConnected and onConnectError take the same lock. Without it, a connect could
            // finish between the check and the hold, and the call would miss sendHeld and wait
            // until its time-out.
            std::lock_guard<nxf::CLightLock> guard(client->eventLock());
            connection = session->getConnection();
            if (!connection) {
                // The bind owns the packet from here on; sendHeld takes it back out when the
                // connection is up.
                bind->setPacket(packet);
                packet = nullptr;
                held = session->hold(bind);
                if (held)
                    connected = connectFor(*client);
            }
        }
        // The event lock is free again here, so a callback does not run under it. A held call
        // whose connect went under way, or already was, simply waits for the connection report.
        if (!connection) {
            if (!held)
                incomming.deliverException(session, requestId,
                                           nxf::CException(nxf::kTextPushWaitToSend, nxf::kCodeUser));
            else if (connected == -1)
                incomming.deliverException(session, requestId, nxf::CConnectionNotConnectException());
            return;
        }
    } else {
        // A session that is not a client's prefers the connection given in the context. It cannot
        // hold calls, so without a connection the call fails at once.
        connection = context.connection ? context.connection : session->getConnection();
        if (!connection) {
            streamPool().giveBack(packet);
            incomming.deliverException(session, requestId,
                                       nxf::CException(nxf::kTextServerSessionNoConnection, nxf::kCodeUser));
            return;
        }
    }
    // An exception from the write counts as a failed write, so the packet still returns to the
    // pool and the callback gets one kind of error for both.
    int written = -1;
    try {
        written = connection->writePacket(packet->data(), packet->size(), requestId);
    } catch (...) {
        written = -1;
    }
    streamPool().giveBack(packet);
    if (written == -1)
        incomming.deliverException(session, requestId, nxf::CConnectionWriteException());
}

// Nothing is registered, so a lost call is not reported. Sessions that are not a client's drop it
// when they have no connection; client sessions hold it.
void COutgoing::sendOneWay(const nxf::CHandle<CSession>& session, const SRMICallHeader& header,
                           nxf::CSerializeStream& call, int kindMarker) {
    if (!session)
        return;
    nxf::CPoolHolder<nxf::CSerializeStream> packet;
    encodePacket(call, *packet);
    nxf::CHandle<CRMIConnection> connection;
    auto* client = dynamic_cast<CClientSession*>(session.get());
    if (!client) {
        connection = session->getConnection();
        if (connection)
            connection->writePacket(packet->data(), packet->size(), 0);
        return;
    }
    // Also held during the write: a call that arrives while onConnected is sending held calls
    // waits here and goes out after them.
    std::lock_guard<nxf::CLightLock> guard(client->eventLock());
    connection = session->getConnection();
    if (connection) {
        connection->writePacket(packet->data(), packet->size(), 0);
        return;
    }
    nxf::CHandle<CRMIObjectBind> bind = CRMIObjectBind::create();
    bind->setKind(CRMIObjectBind::kKindCallback);
    // The marker matters for held calls alone. An ordinary call keeps the bind's initial mark and
    // id, and just the one-way kind carries over the header's request id.
    if (kindMarker == kMarkOneWay) {
        bind->setSendMark(CRMIObjectBind::kSendOneWay);
        bind->setRequestId(header.requestId);
    } else if (kindMarker == kMarkPushed) {
        bind->setSendMark(CRMIObjectBind::kSendPushed);
    }
    // The bind needs a packet that outlives this method, so the bytes are copied into a stream of
    // its own.
    nxf::CSerializeStream* kept = streamPool().take();
    kept->append(packet->data(), packet->size());
    bind->setPacket(kept);
    session->hold(bind);
    connectFor(*client);
}

// Expects the caller to hold the client's event lock, as onConnected does, so no call can be added
// between collecting and writing. It only gathers failures, leaving their delivery to the caller
// after the unlock.
void COutgoing::sendHeld(const nxf::CHandle<CSession>& session,
                         const nxf::CHandle<CRMIConnection>& connection,
                         std::vector<nxf::CHandle<CRMIObjectBind>>& failed) {
    CSession::CallbackList held;
    session->collectHeld(held);
    for (const nxf::CHandle<CRMIObjectBind>& bind : held) {
        // Taking the packet out of the bind moves its ownership here, so it must go back to the
        // pool whether or not the write succeeds.
        nxf::CSerializeStream* packet = bind->takePacket();
        if (!packet)
            continue;
        int written = -1;
        try {
            written = connection->writePacket(packet->data(), packet->size(), bind->getRequestId());
        } catch (...) {
            written = -1;
        }
        streamPool().giveBack(packet);
        // Request id 0 means that nobody waits for a reply, so such a failure is dropped.
        if (written == -1 && bind->getRequestId() != 0)
            failed.push_back(bind);
    }
}

// The caller's request id is copied into the reply, as that is how the caller finds the pending
// call. Results have to be written to the stream after this.
void COutgoing::writeReplyHeader(nxf::CSerializeStream& stream, const SRMICallHeader& call,
                                 SRMIReplyHeader& reply, int status) {
    reply.requestId = call.requestId;
    reply.status = status;
    stream.write(nxf::byte(CRMIConnection::kKindReply));
    reply.write(stream);
    stream.setUseBitMark(true);
}

void COutgoing::dispatch(CContext& context, nxf::CSerializeStream& reply, const SRMICallHeader& header) {
    // context.time has to hold the start of the call. The limit itself counts as slow: with 200, a
    // call of 200 ms is checked and one of 199 ms is not. With the default of 0, a call that took
    // 0 ms is checked too.
    if ((nxf::CDateTime::current() - context.time).msec() >= CRMIConfig::instance()->getSlowCallThreshold()) {
        MethodNames names;
        (void)NXE_ASSERT(CObjectAdapter::instance()->findMethodNames(header.methodId, names), "false");
    }
    // One-way calls arrive with id 0 and get no reply; a negative id, such as the -1 of a failed
    // prepare, gets none either.
    if (header.requestId <= 0 || !context.connection)
        return;
    nxf::CPoolHolder<nxf::CSerializeStream> packet;
    encodePacket(reply, *packet);
    // Written with id 0, since a reply is not itself a call that waits for an answer.
    context.connection->writePacket(packet->data(), packet->size(), 0);
}

} // namespace nxe
