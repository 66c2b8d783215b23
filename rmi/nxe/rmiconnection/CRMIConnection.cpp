/*
 * Carries one connection's traffic both ways: bytes enter at onRecv, pass through the protocol and
 * come back as whole messages in handlePacket, which picks call, reply or pushed message by the
 * first byte. Outgoing packets go from writePacket into the protocol, which writes them through
 * write and send to the transport. A client needs its session and event set before onConnected,
 * while a server makes its session there. Timers share handleTimeout and are told apart by id. One
 * lock guards the session, endpoint, event and two time stamps; handles are copied out under it
 * and used after it is released.
 */
#include "nxe/rmiconnection/CRMIConnection.h"

#include "nxe/adapter/CObjectAdapter.h"
#include "nxe/base/CAssert.h"
#include "nxe/communicator/CCommunicator.h"
#include "nxe/communicator/CContext.h"
#include "nxe/config/CRMIConfig.h"
#include "nxe/connectionevent/IRMIConnectionEvent.h"
#include "nxe/incoming/CIncomming.h"
#include "nxe/outgoing/COutgoing.h"
#include "nxe/rmiobject/CRMIObject.h"
#include "nxe/rmiobject/CRMIObjectBind.h"
#include "nxe/rmiobject/SRMICallHeader.h"
#include "nxe/rmiobject/SRMIReplyHeader.h"
#include "nxe/session/CClientSession.h"
#include "nxe/session/CSessionManager.h"
#include "nxf/base/CException.h"
#include "nxf/base/ExceptionCodes.h"
#include "nxf/logger/CLogger.h"
#include "nxf/memory/CCountHandler.h"
#include "nxf/memory/CObjectPool.h"
#include "nxf/mq/CBigMessageQueue.h"
#include "nxf/mq/CMessageBlock.h"
#include "nxf/protocol/CProtocol.h"
#include "nxf/reactor/CReactor.h"
#include "nxf/serialize/CSerializeStream.h"

#include <exception>

namespace nxe {

namespace {
nxf::CCountHandler liveConnections("CRMIConnection");
} // namespace

CRMIConnection::CRMIConnection(nxf::CProtocol* protocol, nxf::CProtocol* firstPacket, int32_t flags)
    : _firstPacket(firstPacket), _protocol(protocol), _flags(flags) {
    liveConnections.increment();
}

CRMIConnection::~CRMIConnection() {
    delete _firstPacket;
    delete _protocol;
    liveConnections.decrement();
}

nxf::CDateTime CRMIConnection::currentTime() const {
    return nxf::CDateTime::current();
}

nxf::CHandle<nxf::IEventHandler> CRMIConnection::timerHandle() {
    return nxf::CHandle<nxf::IEventHandler>(static_cast<nxf::IEventHandler*>(this));
}

std::string CRMIConnection::getEndpoint() {
    nxf::CLightLockGuard guard(_fieldLock);
    return _endpoint;
}

void CRMIConnection::setEndpoint(const std::string& endpoint) {
    nxf::CLightLockGuard guard(_fieldLock);
    _endpoint = endpoint;
}

nxf::CHandle<CSession> CRMIConnection::getSession() {
    nxf::CLightLockGuard guard(_fieldLock);
    return _session;
}

void CRMIConnection::setSession(const nxf::CHandle<CSession>& session) {
    // Declared before the guard, so it is destroyed after the lock is released: if this was the
    // last handle, the old session's destructor runs unlocked. setConnectionEvent relies on the
    // same order.
    nxf::CHandle<CSession> old;
    nxf::CLightLockGuard guard(_fieldLock);
    old = _session;
    _session = session;
}

nxf::CHandle<IRMIConnectionEvent> CRMIConnection::getConnectionEvent() {
    nxf::CLightLockGuard guard(_fieldLock);
    return _event;
}

void CRMIConnection::setConnectionEvent(const nxf::CHandle<IRMIConnectionEvent>& event) {
    nxf::CHandle<IRMIConnectionEvent> old;
    nxf::CLightLockGuard guard(_fieldLock);
    old = _event;
    _event = event;
}

nxf::CDateTime CRMIConnection::getLastSendTime() {
    nxf::CLightLockGuard guard(_fieldLock);
    return _lastSend;
}

nxf::CDateTime CRMIConnection::getLastRecvTime() {
    nxf::CLightLockGuard guard(_fieldLock);
    return _lastRecv;
}

nxf::CHandle<CCommunicator> CRMIConnection::communicator() {
    nxf::CHandle<CSession> session = getSession();
    auto* client = dynamic_cast<CClientSession*>(session.get());
    return client ? client->getCommunicator() : nxf::CHandle<CCommunicator>();
}

int CRMIConnection::closeAfter(int32_t delayMsec) {
    const int scheduled = nxf::CReactor::instance()->schedule(timerHandle(), kTimerClose,
                                                              nxf::CInterval(delayMsec), nxf::CInterval(0));
    return scheduled == -1 ? -1 : 0;
}

bool CRMIConnection::onConnected() {
    return isClient() ? onClientConnected() : onServerConnected();
}

bool CRMIConnection::onClientConnected() {
    nxf::CHandle<IRMIConnectionEvent> event = getConnectionEvent();
    // Both checks come before any state changes, so a false answer leaves the session without this
    // connection and no timer armed.
    if (!NXE_ASSERT(event, "connectionEvent"))
        return false;
    nxf::CHandle<CSession> session = getSession();
    if (!session)
        return false;
    nxf::CHandle<CRMIConnection> self(this);
    session->setConnection(self);
    nxf::CHandle<CCommunicator> owner = communicator();
    if (owner) {
        // The flags change before the event runs, so a handler that asks the communicator already
        // finds it connected.
        owner->setConnecting(false);
        owner->setConnected(true);
    }
    try {
        event->onConnected(self, session);
    } catch (...) {
        // The connection is already the session's: it must keep reading so that its end
        // is reported and the session lets it go.
        nxf::CLogger::instance()->log("connection event failed in onConnected for %s", getEndpoint().c_str());
    }
    const int32_t interval = CRMIConfig::instance()->getKeepAliveInterval();
    nxf::CReactor::instance()->schedule(timerHandle(), kTimerKeepAlive, nxf::CInterval(interval),
                                        nxf::CInterval(interval));
    return true;
}

bool CRMIConnection::onServerConnected() {
    nxf::CHandle<CSession> session;
    if (!CSessionManager::instance()->createSession(session, 0))
        return false;
    // The object table is filled before the session is joined to the connection, because
    // dispatchCall finds servants through that session.
    ObjectTable objects;
    CObjectAdapter::instance()->getObjects(getEndpoint(), objects);
    session->setObjects(objects);
    setSession(session);
    session->setConnection(nxf::CHandle<CRMIConnection>(this));
    // Closes a peer that stays silent: handlePacket cancels this timer on the first whole message,
    // otherwise handleTimeout closes the connection.
    nxf::CReactor::instance()->schedule(timerHandle(), kTimerFirstPacket,
                                        nxf::CInterval(CRMIConfig::instance()->getFirstPacketWait()),
                                        nxf::CInterval(0));
    return true;
}

// Ends the connection in two steps. A failed send merely arms the close timer with no delay and
// returns; the teardown below runs on a call with 0, so the session and the event hear of the end
// through one path.
void CRMIConnection::onDisconnect(int sendFailed) {
    if (sendFailed) {
        // The failing receive that follows reports the end.
        closeAfter(0);
        return;
    }
    // Keeps this object alive to the last line, since the session, the event and the timer queue
    // may each drop a handle to it on the way.
    nxf::CHandle<CRMIConnection> self(this);
    nxf::CHandle<CSession> session = getSession();
    nxf::CHandle<CCommunicator> owner = communicator();
    if (owner) {
        owner->setConnecting(false);
        owner->setConnected(false);
    }
    if (session)
        session->onConnectionLost();
    // The base version is called directly; the timers are cancelled after onClose, which also
    // removes any that the handler armed.
    INetConnection::close();
    nxf::CHandle<IRMIConnectionEvent> event = getConnectionEvent();
    if (event) {
        try {
            event->onClose(self);
        } catch (...) {
        }
    }
    nxf::CReactor::instance()->cancelAll(timerHandle());
    if (session)
        CIncomming().proccessCloseException(session);
    setImpl(nxf::CHandle<nxf::INetConnectionImpl>());
}

// The event hears of a failed connection on the client side alone; a server connection is just
// closed. The communicator's flags are cleared first, so a handler that starts a new attempt does
// not find the old one still marked as connecting.
void CRMIConnection::onError(int code) {
    nxf::CHandle<CRMIConnection> self(this);
    if (isClient()) {
        nxf::CHandle<IRMIConnectionEvent> event = getConnectionEvent();
        if (NXE_ASSERT(event, "connectionEvent")) {
            nxf::CHandle<CCommunicator> owner = communicator();
            if (owner) {
                owner->setConnecting(false);
                owner->setConnected(false);
            }
            event->onConnectError(getEndpoint(), getSession(), code);
        }
    }
    close();
    setImpl(nxf::CHandle<nxf::INetConnectionImpl>());
}

void CRMIConnection::onSendResult(bool ok, int32_t requestId) {
    // Id 0 marks a packet no call waits for, so its failure has nobody to go to; a successful send
    // leaves the call pending for onCallBack.
    if (ok || requestId == 0)
        return;
    nxf::CHandle<CSession> session = getSession();
    if (session)
        CIncomming().deliverException(session, requestId, nxf::CConnectionWriteException());
}

// False reports failure, and the catch-all turns an exception from the steps below, such as an
// unknown kind in handlePacket, into that same answer.
bool CRMIConnection::onRecv(const char* bytes, int32_t length) {
    try {
        if (_firstPacket && !_firstDataSeen) {
            // Set before the bytes are handled, so the first-packet protocol sees one read at
            // most. Its answer picks the path: -1 fails the read, 0 lets the same bytes go on to
            // the main protocol, and any other value, say 1, stops them here and closes the
            // connection after the configured delay.
            _firstDataSeen = 1;
            const int result = _firstPacket->handleData(bytes, length, this, this, nullptr);
            if (result == -1)
                return false;
            if (result != 0)
                return closeAfter(CRMIConfig::instance()->getCloseDelay()) != -1;
        }
        return _protocol && _protocol->handleData(bytes, length, this, this, nullptr) > 0;
    } catch (...) {
        return false;
    }
}

int CRMIConnection::writePacket(const char* bytes, int32_t length, int32_t) {
    return _protocol && _protocol->sendData(bytes, length, this, nullptr) ? 0 : -1;
}

int CRMIConnection::close() {
    nxf::CReactor::instance()->cancelAll(timerHandle());
    return INetConnection::close();
}

int CRMIConnection::send(const char* bytes, int32_t length, int32_t) {
    {
        nxf::CLightLockGuard guard(_fieldLock);
        // Stamped before the write and whatever its result, so a failed send also puts off the
        // keep-alive. The lock covers the stamp, not the transport write.
        _lastSend = currentTime();
    }
    return INetConnection::send(bytes, length);
}

int CRMIConnection::write(const char* bytes, int32_t length, void*) {
    return send(bytes, length, 0);
}

bool CRMIConnection::handlePacket(const char* bytes, int32_t length, void*) {
    if (!NXE_ASSERT(_protocol, "_protocol"))
        return false;
    {
        nxf::CLightLockGuard guard(_fieldLock);
        _lastRecv = currentTime();
    }
    // Tells the first message apart: it makes the counter 1, and 1 - 1 gives 0. The unsigned
    // subtraction keeps the wrap defined: a counter that wrapped to -2147483648 gives 2147483647.
    // One message later the result is -2147483648, below -1, and the counter restarts at 2 rather
    // than 0, because another 0 would arm the idle timer again.
    const int32_t previous = int32_t(uint32_t(_received.increment()) - 1u);
    if (previous < -1)
        _received.set(2);
    if (previous == 0 && !isClient()) {
        // The peer has spoken: the first-packet wait gives way to the idle check.
        nxf::CReactor* reactor = nxf::CReactor::instance();
        reactor->cancel(timerHandle(), kTimerFirstPacket);
        const int32_t interval = CRMIConfig::instance()->getKeepAliveInterval();
        reactor->schedule(timerHandle(), kTimerIdle, nxf::CInterval(interval), nxf::CInterval(interval));
    }
    nxf::CPoolHolder<nxf::CSerializeStream> stream;
    // The stream must be switched to reading between the append and the first read. The holder
    // gives it back on a throw from the readers below as well.
    stream->append(bytes, length);
    stream->parpareToRead();
    nxf::byte kind = 0;
    stream->read(kind);
    switch (kind) {
    case kKindCall:
    case kKindCallSecond:
        return onCall(*stream);
    case kKindReply:
    case kKindRedirectedReply: {
        SRMIReplyHeader header;
        header.read(*stream);
        return kind == kKindReply ? onCallBack(header, *stream) : onCallBackRedirect(header, *stream);
    }
    case kKindMessage:
        return handleMessage(*stream);
    default:
        throw nxf::CException(nxf::kTextCodeSerialize, nxf::kCodeSerialize);
    }
}

bool CRMIConnection::onCall(nxf::CSerializeStream& stream) {
    SRMICallHeader header;
    header.read(stream);
    nxf::CHandle<CSession> session = getSession();
    if (!session)
        return false;
    // A call for a closed session is dropped without a reply and the read counts as good; a
    // missing session fails the read instead.
    if (session->isClosed())
        return true;
    MethodNames names;
    // The names themselves are not used; the lookup just proves that the method id is known. An
    // unknown id throws instead of answering the caller.
    if (!CObjectAdapter::instance()->findMethodNames(header.methodId, names))
        throw nxf::CException(nxf::objectNotExistText(getEndpoint(), header.methodId),
                              nxf::kCodeObjectNotExist);
    return dispatchCall(header, stream, session);
}

namespace {

// Replaces whatever the servant wrote with a reply carrying the exception.
int replyWithException(nxf::CSerializeStream& reply, const SRMICallHeader& call,
                       const nxf::CException& exception) {
    reply.clear();
    SRMIReplyHeader header;
    COutgoing::writeReplyHeader(reply, call, header, SRMIReplyHeader::kStatusException);
    reply.write(exception);
    return SRMIReplyHeader::kStatusException;
}

} // namespace

bool CRMIConnection::dispatchCall(const SRMICallHeader& header, nxf::CSerializeStream& arguments,
                                  const nxf::CHandle<CSession>& session) {
    CContext context;
    context.connection = nxf::CHandle<CRMIConnection>(this);
    context.session = session;
    context.requestId = header.requestId;
    context.time = currentTime();
    // Objects are kept under the ids of the methods they serve.
    nxf::CHandle<CRMIObject> servant = session->findObject(header.methodId);
    if (!servant)
        return false;
    nxf::CPoolHolder<nxf::CSerializeStream> reply;
    arguments.setUseBitMark(true);
    int status;
    // The order of the handlers matters: a CException keeps its own text and code, other standard
    // exceptions keep their text under a general code, and the rest get a fixed text. Each
    // replaces the reply, so a servant that failed halfway leaves no partial result.
    try {
        status = servant->dispatch(context, header, arguments, *reply);
    } catch (const nxf::CException& exception) {
        status = replyWithException(*reply, header, exception);
    } catch (const std::exception& exception) {
        status =
            replyWithException(*reply, header, nxf::CException(exception.what(), nxf::kCodeStdException));
    } catch (...) {
        status =
            replyWithException(*reply, header, nxf::CException(nxf::kTextUnknownDispatch, nxf::kCodeUnknown));
    }
    // Id 0 means the caller waits for nothing, so even an exception reply is discarded.
    // kStatusNoReply lets a servant answer later, as with replyException in CRMIObjectBind.
    if (status == SRMIReplyHeader::kStatusNoReply || header.requestId == 0)
        return true;
    if (reply->size() == 0) {
        // A servant that wrote no reply (the base answer 4 among them) would send an empty
        // message, which ends the caller's connection: the caller gets the status instead.
        SRMIReplyHeader written;
        COutgoing::writeReplyHeader(*reply, header, written, status);
    }
    try {
        COutgoing().dispatch(context, *reply, header);
    } catch (...) {
        return false;
    }
    return true;
}

bool CRMIConnection::onCallBack(const SRMIReplyHeader& header, nxf::CSerializeStream& stream) {
    // Id 0 is never given to a call that waits; no negative id ever stays pending.
    if (header.requestId < 1)
        return true;
    nxf::CHandle<CSession> session = getSession();
    if (!session)
        return false;
    CContext context;
    context.connection = nxf::CHandle<CRMIConnection>(this);
    context.session = session;
    context.status = header.status;
    context.requestId = header.requestId;
    nxf::CHandle<CRMIObjectBind> bind;
    // Found only while the call's time-out is armed: a call that already timed out, was
    // answered or failed is not answered twice.
    if (!CIncomming().prepareIncomming(session, header.requestId, bind))
        return true;
    if (bind->getKind() != CRMIObjectBind::kKindCallback)
        return true;
    try {
        bind->__back(context, stream);
    } catch (...) {
        // The callback's own failure is its business; the connection goes on.
    }
    return true;
}

bool CRMIConnection::onCallBackRedirect(const SRMIReplyHeader& header, nxf::CSerializeStream&) {
    // No call of this client is ever redirected: the reply is dropped, the connection stays.
    nxf::CLogger::instance()->log("redirected reply %d on %s dropped", header.requestId,
                                  getEndpoint().c_str());
    return true;
}

bool CRMIConnection::handleMessage(nxf::CSerializeStream& stream) {
    // A bit test: flags 7 & 4 gives 4 and admits the message, while flags 3 & 4 gives 0 and fails
    // the read.
    if (!(_flags & kFlagPushedMessages))
        return false;
    nxf::CHandle<nxf::CMessageBlock> block(new nxf::CMessageBlock);
    try {
        block->readHeader(stream);
    } catch (...) {
        nxf::CLogger::instance()->log("pushed message on %s dropped: unreadable header",
                                      getEndpoint().c_str());
        return true;
    }
    // As for a call: a session that went (a push handler abandoned it) hears no more of this
    // read's pushes.
    nxf::CHandle<CSession> session = getSession();
    if (!session || session->isClosed())
        return true;
    // Set after the header is read, so the queue gets the local session's script id whatever the
    // header brought.
    block->sessionId = session->getScriptId();
    stream.setUseBitMark(true);
    try {
        CBigMessageQueue::instance()->sendMessage(block, &stream);
    } catch (...) {
    }
    return true;
}

int CRMIConnection::handleTimeout(const nxf::CDateTime& now, int64_t id) {
    // Closing may release the last other handle, so this one holds the object until the switch is
    // done.
    nxf::CHandle<CRMIConnection> self(this);
    switch (id) {
    case kTimerKeepAlive: {
        // Strictly more than the interval: a connection that wrote anything within it is alive.
        if ((now - getLastSendTime()).msec() <= CRMIConfig::instance()->getKeepAliveInterval())
            break;
        nxf::CHandle<CSession> session = getSession();
        auto* client = dynamic_cast<CClientSession*>(session.get());
        if (NXE_ASSERT(client, "clientSession"))
            client->keepActive();
        break;
    }
    case kTimerFirstPacket:
    case kTimerClose:
        close();
        break;
    case kTimerIdle:
        // Idle is judged by received messages, not by sends. The check runs once per keep-alive
        // interval, so the close can come up to one interval late: with an interval of 10 and a
        // timeout of 25, silence since 0 is noticed at 30. A true answer from needFlush closes the
        // connection too, however recent the last message.
        if ((now - getLastRecvTime()).msec() > CRMIConfig::instance()->getIdleTimeout() ||
            (_protocol && _protocol->needFlush(getPendingOutput())))
            close();
        break;
    default:
        break;
    }
    return 0;
}

void CRMIConnection::flushIfDue(const nxf::CDateTime& time) {
    // The interval stays 0 in this class, so one millisecond is enough: a last send at 1000 and a
    // time of 1000 give 0 > 0 and wait, while 1001 gives 1 > 0 and flushes.
    if ((time - getLastSendTime()).msec() > _flushInterval)
        flush();
}

bool CRMIConnection::flush() {
    return _protocol && _protocol->flush(this, nullptr);
}

int32_t CRMIConnection::getFrameCount() const {
    return _protocol ? _protocol->getFrameCount() : 0;
}

void CRMIConnection::consumeFrameCount(int32_t n) {
    if (_protocol)
        _protocol->consumeFrameCount(n);
}

} // namespace nxe
