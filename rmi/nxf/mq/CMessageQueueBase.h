#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"
#include "nxf/mq/IMessageHandler.h"
#include "nxf/mq/SMessageKey.h"

#include <cstdint>
#include <list>
#include <unordered_map>

namespace nxf {

class CMessageBlock;
class CSerializeStream;
class IWakeMessageLoopHandler;

// Delivers message blocks to the handlers registered for their target keys and message
// id. Handlers are called with no queue lock held, so they may register handlers.
class CMessageQueueBase {
public:
    explicit CMessageQueueBase(IWakeMessageLoopHandler* wakeHandler);
    virtual ~CMessageQueueBase();
    CMessageQueueBase(const CMessageQueueBase&) = delete;
    CMessageQueueBase& operator=(const CMessageQueueBase&) = delete;

    // Replaces (and releases) the handler registered for the id; answers 0.
    int registerHandler(int32_t messageId, const CHandle<IMessageHandler>& handler);
    // Delivers at once: target-key handlers in order, then the id handler. A handler's
    // exception is logged and delivery goes on.
    void sendMessage(const CHandle<CMessageBlock>& block, CSerializeStream* stream);
    // Delivers the blocks posted before the previous drain.
    void dispatchPending();

protected:
    // Nothing in the engine fills the key map or posts blocks; both serve server-side queues.
    void registerKeyHandler(const SMessageKey& key, const CHandle<IMessageHandler>& handler);
    void post(const CHandle<CMessageBlock>& block);

private:
    void deliver(const CHandle<IMessageHandler>& handler, const CHandle<CMessageBlock>& block,
                 CSerializeStream* stream);

    CLightLock _keyLock;
    std::unordered_map<SMessageKey, CHandle<IMessageHandler>, SMessageKeyHash> _keyHandlers;
    CLightLock _idLock;
    std::unordered_map<int32_t, CHandle<IMessageHandler>> _idHandlers;
    CLightLock _drainLock;
    CLightLock _postLock;
    std::list<CHandle<CMessageBlock>> _readList;
    std::list<CHandle<CMessageBlock>> _writeList;
    IWakeMessageLoopHandler* _wakeHandler;
};

} // namespace nxf
