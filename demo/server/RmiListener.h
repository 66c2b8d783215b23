#pragma once

// Accepts RMI connections on 127.0.0.1 for a small game server on our own RMI engine:
// each one becomes a server-side connection whose calls reach the servants registered
// under the identity. Port 0 lets the system choose.

#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxf/net/CASIONetConnectionImpl.h"
#include "nxf/net/CAsioService.h"
#include "nxf/protocol/CNxfGroupProtocol.h"
#include "nxf/protocol/CNxfProtocol.h"

#include <asio/ip/tcp.hpp>

#include <memory>
#include <string>
#include <system_error>
#include <vector>

struct RmiListener {
    RmiListener(unsigned short port, std::string identity)
        : acceptor(nxf::CAsioService::instance(),
                   asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port)),
          prototype(new nxf::CNxfGroupProtocol(
              0x40000, new nxf::CNxfProtocol(0x80000, 0x80000, false, 4096, false), 0, 0)),
          identity(std::move(identity)) {}

    void accept() {
        nxf::CHandle<nxf::CASIONetConnectionImpl> socket(
            new nxf::CASIONetConnectionImpl(nxf::CAsioService::instance()));
        acceptor.async_accept(socket->socket(), [this, socket](const std::error_code& error) {
            if (error)
                return;
            nxf::CHandle<nxe::CRMIConnection> connection(
                new nxe::CRMIConnection(prototype->clone(), nullptr, nxe::CRMIConnection::kClientFlags));
            connection->setClient(false);
            connection->setEndpoint(identity);
            connection->setImpl(socket);
            socket->setHandler(connection);
            connections.push_back(connection);
            socket->open();
            accept();
        });
    }

    asio::ip::tcp::acceptor acceptor;
    std::unique_ptr<nxf::CProtocol> prototype;
    std::string identity;
    std::vector<nxf::CHandle<nxe::CRMIConnection>> connections;
};
