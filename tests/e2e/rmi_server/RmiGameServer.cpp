// A game server built on our own RMI engine, for the script e2e test. It listens on
// 127.0.0.1, prints its port on the first line, and serves until its standard input closes:
//   7   reads an int and a text; answers 42 and "forty-two", then pushes message 77 (5, "gold")
//   8   fails with the server's exception ("no such player", 7)
//   9   never answers
//   10  closes the connection
// Every connection is served alike; the test's script drives which methods are called.

#include "nxe/adapter/CObjectAdapter.h"
#include "nxe/communicator/CContext.h"
#include "nxe/outgoing/COutgoing.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/rmiobject/CRMIObject.h"
#include "nxe/rmiobject/SRMICallHeader.h"
#include "nxe/rmiobject/SRMIReplyHeader.h"
#include "nxe/server/CRMIServer.h"
#include "server/RmiListener.h"
#include "nxf/base/CException.h"
#include "nxf/mq/CMessageBlock.h"
#include "nxf/net/CASIONetConnectionImpl.h"
#include "nxf/net/CAsioService.h"
#include "nxf/protocol/CNxfGroupProtocol.h"
#include "nxf/protocol/CNxfProtocol.h"
#include "nxf/reactor/CReactor.h"
#include "nxf/serialize/CSerializeStream.h"
#include "nxf/util/CDateTime.h"

#include <asio/ip/tcp.hpp>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The servant is registered under this identity and the listener is given the same one, so both
// must use this constant.
const char* const kIdentity = "game";
constexpr int kPushedMessage = 77;
// Upper bound on the main loop, so a server whose standard input is never closed still ends after
// 200 seconds.
constexpr auto kLongestRun = std::chrono::seconds(200);

// Wraps a finished message in the packet encoding and writes it straight to the connection. The
// message must be complete before the call, because its bytes are encoded here.
void sendPacket(const nxf::CHandle<nxe::CRMIConnection>& connection, nxf::CSerializeStream& message) {
    nxf::CSerializeStream packet;
    nxe::COutgoing::encodePacket(message, packet);
    connection->writePacket(packet.data(), packet.size(), 0);
}

class GameServant : public nxe::CRMIObject {
public:
    // The name table has to cover the same four ids that main registers; id 7, for example,
    // becomes "method7" of "IGame".
    GameServant() {
        for (uint16_t method : {7, 8, 9, 10})
            _methodNames[method] = nxe::MethodNames("IGame", "method" + std::to_string(method));
    }

    // Method 7 sends its own reply and returns kStatusNoReply, the same status that 9 and 10
    // return without having sent anything. Method 8 leaves by exception, and an unlisted id goes
    // to the base class.
    int dispatch(nxe::CContext& context, const nxe::SRMICallHeader& header, nxf::CSerializeStream& arguments,
                 nxf::CSerializeStream& reply) override {
        switch (header.methodId) {
        case 7: {
            int32_t number = 0;
            std::string text;
            // Arguments are read in the order the caller wrote them, the int before the text; the
            // values do not affect the answer.
            arguments.read(number);
            arguments.read(text);
            // The reply first, then the pushed message: both leave in the next frame.
            nxe::SRMIReplyHeader replyHeader;
            // The reply header must be in the stream before the results, which follow in the order
            // the caller reads them.
            nxe::COutgoing::writeReplyHeader(reply, header, replyHeader, nxe::SRMIReplyHeader::kStatusResult);
            reply.write(int32_t(42));
            reply.write(std::string("forty-two"));
            // Dispatched by hand rather than by returning a result status, because the push below
            // has to come after the reply.
            nxe::COutgoing().dispatch(context, reply, header);
            pushMessage(context.connection);
            return nxe::SRMIReplyHeader::kStatusNoReply;
        }
        case 8:
            throw nxf::CException("no such player", 7);
        case 9:
            return nxe::SRMIReplyHeader::kStatusNoReply;
        case 10:
            context.connection->closeAfter(0);
            return nxe::SRMIReplyHeader::kStatusNoReply;
        default:
            return CRMIObject::dispatch(context, header, arguments, reply);
        }
    }

private:
    static void pushMessage(const nxf::CHandle<nxe::CRMIConnection>& connection) {
        nxf::CSerializeStream message;
        message.write(nxf::byte(nxe::CRMIConnection::kKindMessage));
        nxf::CHandle<nxf::CMessageBlock> block(new nxf::CMessageBlock);
        block->messageId = kPushedMessage;
        block->writeHeader(message);
        // The kind byte and the block header are already written without the bit mark; it is
        // turned on just for the two body values.
        message.setUseBitMark(true);
        message.write(int32_t(5));
        message.write(std::string("gold"));
        sendPacket(connection, message);
    }
};

// Polls with a zero timeout so the main loop never blocks here. No input, or a failed poll, counts
// as still open. Once input is ready, a read of 0 (end of file) or -1 means closed, while a real
// byte is swallowed and the server goes on.
bool inputClosed() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0)
        return false;
    char byte;
    return ::read(STDIN_FILENO, &byte, 1) <= 0;
}

} // namespace

int main() {
    nxe::CRMIServer* server = nxe::CRMIServer::instance();
    server->init();
    server->start();
    nxf::CHandle<GameServant> servant(new GameServant);
    for (uint16_t method : {7, 8, 9, 10})
        nxe::CObjectAdapter::instance()->addObject(kIdentity, method, servant);

    // Port 0 lets the system pick a free port, which is why the real one is read back from the
    // acceptor and printed.
    RmiListener listener(0, kIdentity);
    listener.accept();
    std::printf("%u\n", unsigned(listener.acceptor.local_endpoint().port()));
    // Standard output is usually fully buffered when it is a pipe; without the flush a parent
    // waiting for the port line could wait forever.
    std::fflush(stdout);

    // The steady clock keeps the limit unaffected by changes to the system time.
    const auto end = std::chrono::steady_clock::now() + kLongestRun;
    while (!inputClosed() && std::chrono::steady_clock::now() < end) {
        nxf::CDateTime::refresh();
        nxf::CReactor::instance()->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The overload taking an error code reports a failed close there instead of throwing, so the
    // connections below still get closed.
    std::error_code ignored;
    listener.acceptor.close(ignored);
    for (auto& connection : listener.connections)
        connection->close();
    listener.connections.clear();
    return 0;
}
