#include "game/rmi/NXELuaMessageHandler.h"

#include "game/rmi/CLuaNxeSerializestream.h"
#include "game/rmi/LuaRmiScript.h"
#include "nxf/mq/CBigMessageQueue.h"
#include "nxf/mq/CMessageBlock.h"
#include "scripting/LuaStack.h"

void NXELuaMessageHandler::registerHandler(int handler, int messageId) {
    nxe::CBigMessageQueue::instance()->registerHandler(
        messageId, nxf::CHandle<nxf::IMessageHandler>(new NXELuaMessageHandler(handler)));
}

NXELuaMessageHandler::~NXELuaMessageHandler() {
    LuaRmiScript::releaseHandler(_handler);
}

void NXELuaMessageHandler::onMessage(const nxf::CHandle<nxf::CMessageBlock>& block,
                                     nxf::CSerializeStream* stream) {
    CLuaNxeSerializestream* shared = CLuaNxeSerializestream::getInstance(true);
    shared->setSource(stream);
    gx::LuaStack* luaStack = LuaRmiScript::stack();
    if (_handler != 0 && luaStack != nullptr && block) {
        luaStack->clean();
        // The handler is given the session id the message came in on, not the message id
        // it was registered for (which it already knows): one handler can then serve the
        // same message from several servers and tell them apart.
        luaStack->pushInt(block->sessionId);
        LuaRmiScript::call(_handler, 1);
    }
    // The message's stream ends with the packet that carried it.
    if (stream != nullptr && shared->getSource() == stream)
        shared->setSource(nullptr);
}
