#pragma once

#include "network/WebSocket.h"

struct lua_State;

namespace gx {

// The object behind the script class "gx.WebSocket": a socket that is its own delegate and
// calls the script handlers registered on it (types 16 open, 17 message, 18 close, 19
// error). The script state owns it; collecting the script object deletes it.
class LuaWebSocket : public network::WebSocket, public network::WebSocket::Delegate {
public:
    ~LuaWebSocket() override;

    void onSocketOpen(network::WebSocket* socket) override;
    void onSocketMessage(network::WebSocket* socket, const network::WebSocketData& data) override;
    void onSocketClose(network::WebSocket* socket) override;
    void onSocketError(network::WebSocket* socket, const network::WebSocket::ErrorCode& error) override;

    // Registers the class into the module "gx" of the script state, with its handler functions.
    static void registerClass(lua_State* L);
};

// The network script module: "gx.WebSocket" and "gx.XMLHttpRequest"; 1.
int registerNetworkModule(lua_State* L);

} // namespace gx
