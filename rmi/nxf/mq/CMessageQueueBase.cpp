/*
 * Routes message blocks to handlers found by target key and by message id, either at once through
 * sendMessage or later through post and dispatchPending. Posted blocks gather in a write list,
 * which a drain swaps into the read list after emptying that one. The two handler maps have
 * separate locks, held for a lookup or a replacement but not during delivery.
 */
#include "nxf/mq/CMessageQueueBase.h"

#include "nxf/logger/CLogger.h"
#include "nxf/mq/CMessageBlock.h"
#include "nxf/mq/IWakeMessageLoopHandler.h"

#include <exception>
#include <mutex>

namespace nxf {

// The pointer is only stored here: the derived queues pass themselves before their own
// construction has finished, so it must not be called yet.
CMessageQueueBase::CMessageQueueBase(IWakeMessageLoopHandler* wakeHandler)
    : _keyHandlers(193), _idHandlers(193), _wakeHandler(wakeHandler) {
    _keyHandlers.max_load_factor(1.0f);
    _idHandlers.max_load_factor(1.0f);
}

CMessageQueueBase::~CMessageQueueBase() = default;

int CMessageQueueBase::registerHandler(int32_t messageId, const CHandle<IMessageHandler>& handler) {
    // The replaced handler is released after the lock, in case its destructor registers.
    CHandle<IMessageHandler> old;
    {
        CLightLockGuard guard(_idLock);
        CHandle<IMessageHandler>& slot = _idHandlers[messageId];
        old.swap(slot);
        slot = handler;
    }
    return 0;
}

void CMessageQueueBase::registerKeyHandler(const SMessageKey& key, const CHandle<IMessageHandler>& handler) {
    CHandle<IMessageHandler> old;
    {
        CLightLockGuard guard(_keyLock);
        CHandle<IMessageHandler>& slot = _keyHandlers[key];
        old.swap(slot);
        slot = handler;
    }
}

void CMessageQueueBase::sendMessage(const CHandle<CMessageBlock>& block, CSerializeStream* stream) {
    // Copied because handlers receive the block itself and could change its targets during the
    // loop.
    const std::vector<SMessageKey> targets = block->targets;
    for (const SMessageKey& key : targets) {
        // This handle of its own keeps the handler alive through delivery, even if another thread
        // replaces the registration meanwhile.
        CHandle<IMessageHandler> handler;
        {
            CLightLockGuard guard(_keyLock);
            auto it = _keyHandlers.find(key);
            if (it != _keyHandlers.end())
                handler = it->second;
        }
        // Empty for an unknown key and also for a key registered with an empty handle. A key
        // listed twice is delivered twice.
        if (handler)
            deliver(handler, block, stream);
    }
    CHandle<IMessageHandler> handler;
    {
        CLightLockGuard guard(_idLock);
        auto it = _idHandlers.find(block->messageId);
        if (it != _idHandlers.end())
            handler = it->second;
    }
    if (handler)
        deliver(handler, block, stream);
}

void CMessageQueueBase::deliver(const CHandle<IMessageHandler>& handler, const CHandle<CMessageBlock>& block,
                                CSerializeStream* stream) {
    try {
        handler->onMessage(block, stream);
    } catch (const CException& e) {
        CLogger::instance()->log("message handler failed for message %d: %s (%d)", block->messageId,
                                 e.text.c_str(), e.code);
    } catch (const std::exception& e) {
        CLogger::instance()->log("message handler failed for message %d: %s", block->messageId, e.what());
    } catch (...) {
        CLogger::instance()->log("message handler failed for message %d with an unknown exception",
                                 block->messageId);
    }
}

void CMessageQueueBase::post(const CHandle<CMessageBlock>& block) {
    {
        CLightLockGuard guard(_postLock);
        _writeList.push_back(block);
    }
    if (_wakeHandler)
        _wakeHandler->wake();
}

void CMessageQueueBase::dispatchPending() {
    std::unique_lock<CLightLock> drain(_drainLock);
    while (!_readList.empty()) {
        // Taken off the list before unlocking, so a second thread draining at the same time goes
        // on with the next block.
        CHandle<CMessageBlock> block = std::move(_readList.front());
        _readList.pop_front();
        drain.unlock();
        sendMessage(block, nullptr);
        // Dropped before locking again, so a block whose last handle this is gets destroyed
        // outside the drain lock.
        block.reset();
        drain.lock();
    }
    // Blocks posted from here on wait for the next drain.
    CLightLockGuard guard(_postLock);
    // The read list is empty here, so the swap also leaves an empty write list: a block posted
    // before drain 1 is taken in by it and delivered by drain 2.
    _readList.swap(_writeList);
}

} // namespace nxf
