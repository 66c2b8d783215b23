#pragma once

#include "nxf/mq/IMessageHandler.h"

// A script handler for the pushed server messages of one message id. The handler id goes with
// the object: a handler replaced for its message id lets go of its function (the queue drops
// it on the main thread, where it dispatches).
class NXELuaMessageHandler : public nxf::IMessageHandler {
public:
    // Replaces the handler registered before for the id.
    static void registerHandler(int handler, int messageId);

    explicit NXELuaMessageHandler(int handler) : _handler(handler) {}
    ~NXELuaMessageHandler() override;
    NXELuaMessageHandler(const NXELuaMessageHandler&) = delete;
    NXELuaMessageHandler& operator=(const NXELuaMessageHandler&) = delete;

    // Points the shared script stream at the message and calls the handler with the
    // script session id of the session that received it.
    void onMessage(const nxf::CHandle<nxf::CMessageBlock>& block, nxf::CSerializeStream* stream) override;

    int getHandler() const { return _handler; }

private:
    int _handler;
};
