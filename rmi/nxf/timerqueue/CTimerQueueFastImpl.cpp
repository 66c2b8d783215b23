#include "nxf/timerqueue/CTimerQueueFastImpl.h"

#include "nxf/logger/CLogger.h"
#include "nxf/memory/CCountHandler.h"

#include <algorithm>
#include <cassert>
#include <exception>

namespace nxf {

namespace {

CCountHandler s_liveTimers("FastEventHandler");
CCountHandler s_timerCalls("CountTimerEvent");

constexpr int64_t kMillisPerHour = 3600000;

int64_t keyOf(const CDateTime& time) {
    return time.msec() + int64_t(time.zone()) * kMillisPerHour;
}

// Heap order: the earliest time on top, and within one time the earliest to enter it.
struct Later {
    template <typename Entry> bool operator()(const Entry& a, const Entry& b) const {
        return a.key != b.key ? a.key > b.key : a.sequence > b.sequence;
    }
};

} // namespace

// ---- node references ----

CTimerQueueFastImpl::NodeRef::NodeRef(CTimeNode* node) : _node(node) {
    if (_node)
        _node->incRef();
}

CTimerQueueFastImpl::NodeRef::NodeRef(const NodeRef& other) : _node(other._node) {
    if (_node)
        _node->incRef();
}

void CTimerQueueFastImpl::NodeRef::reset() {
    CTimeNode* node = _node;
    _node = nullptr;
    if (node)
        release(node);
}

void CTimerQueueFastImpl::release(CTimeNode* node) {
    // Read before the release: a node that is not pool-owned is gone once its count falls.
    const bool pooled = node->isPooled();
    if (node->decRef() && pooled)
        node->owner->giveBack(node);
}

// ---- queue ----

CTimerQueueFastImpl::CTimerQueueFastImpl(Clock clock) : _clock(std::move(clock)), _pool(kPoolLimit) {}

CTimerQueueFastImpl::~CTimerQueueFastImpl() {
    try {
        CLightLockGuard guard(_queueLock);
        // Queued nodes are freed with their last reference, not recycled into the dying pool.
        for (HeapEntry& entry : _heap) {
            entry.node->setPooled(false);
            entry.node->owner = nullptr;
        }
        for (HeapEntry& entry : _heap)
            release(entry.node);
        _heap.clear();
        for (auto& entry : _handlers) {
            for (CTimeNode* node = entry.second.first; node;) {
                CTimeNode* next = node->nextOfHandler;
                release(node);
                node = next;
            }
        }
        _handlers.clear();
        CLightLockGuard poolGuard(_poolLock);
        _pool.clear();
        _poolCount = 0;
    } catch (...) {
    }
}

CDateTime CTimerQueueFastImpl::now() {
    return _clock ? _clock() : CDateTime::current();
}

int CTimerQueueFastImpl::schedule(const CHandle<IEventHandler>& handler, int64_t id, const CInterval& delay,
                                  const CInterval& interval) {
    if (interval.msec() < 0)
        return -1;
    return insert(handler, id, now() + delay, interval.msec());
}

int CTimerQueueFastImpl::scheduleAt(const CHandle<IEventHandler>& handler, int64_t id, const CDateTime& time,
                                    const CInterval& interval) {
    if (interval.msec() < 0)
        return -1;
    return insert(handler, id, time, interval.msec());
}

int CTimerQueueFastImpl::insert(const CHandle<IEventHandler>& handler, int64_t id, const CDateTime& time,
                                int64_t interval) {
    handler.checked();
    NodeRef node = takeNode();
    node->expiry = time;
    node->id = id;
    node->interval = interval;
    node->handler = handler;

    CLightLockGuard guard(_queueLock);
    s_liveTimers.increment();
    linkToHandler(node.get());
    pushTime(node);
    return 1;
}

void CTimerQueueFastImpl::pushTime(const NodeRef& node) {
    node->incRef();
    _heap.push_back(HeapEntry{keyOf(node->expiry), _sequence++, node.get()});
    std::push_heap(_heap.begin(), _heap.end(), Later());
}

void CTimerQueueFastImpl::linkToHandler(CTimeNode* node) {
    node->incRef(); // the handler's list holds the node
    HandlerTimers& timers = _handlers[node->handler.get()];
    node->previousOfHandler = timers.last;
    node->nextOfHandler = nullptr;
    if (timers.last)
        timers.last->nextOfHandler = node;
    else
        timers.first = node;
    timers.last = node;
}

void CTimerQueueFastImpl::unlinkFromHandler(CTimeNode* node) {
    auto it = _handlers.find(node->handler.get());
    assert(it != _handlers.end());
    HandlerTimers& timers = it->second;
    if (node->previousOfHandler)
        node->previousOfHandler->nextOfHandler = node->nextOfHandler;
    else
        timers.first = node->nextOfHandler;
    if (node->nextOfHandler)
        node->nextOfHandler->previousOfHandler = node->previousOfHandler;
    else
        timers.last = node->previousOfHandler;
    node->previousOfHandler = node->nextOfHandler = nullptr;
    if (!timers.first)
        _handlers.erase(it);
    release(node);
}

int CTimerQueueFastImpl::cancel(const CHandle<IEventHandler>& handler, int64_t id) {
    return cancelWhere(handler, false, id);
}

int CTimerQueueFastImpl::cancelAll(const CHandle<IEventHandler>& handler) {
    return cancelWhere(handler, true, 0);
}

int CTimerQueueFastImpl::cancelWhere(const CHandle<IEventHandler>& handler, bool all, int64_t id) {
    int cancelled = 0;
    {
        CLightLockGuard guard(_queueLock);
        auto it = _handlers.find(handler.get());
        CTimeNode* node = it != _handlers.end() ? it->second.first : nullptr;
        while (node) {
            CTimeNode* next = node->nextOfHandler;
            if (all || node->id == id) {
                assert(!node->_isDelete);
                node->_isDelete = true;
                // Unlinked first: its list is found by handler. The caller holds the handler
                // too, so dropping the node's reference never destroys it under the lock.
                unlinkFromHandler(node);
                node->handler.reset();
                ++_pendingCancels;
                s_liveTimers.decrement();
                ++cancelled;
            }
            node = next;
        }
    }
    sweepCheck();
    return cancelled;
}

bool CTimerQueueFastImpl::popDue(int64_t passKey, std::vector<NodeRef>& slot) {
    // Strictly earlier: a timer due "now" waits for a pass at least 1 ms later.
    if (_heap.empty() || _heap.front().key >= passKey)
        return false;
    const int64_t key = _heap.front().key;
    while (!_heap.empty() && _heap.front().key == key) {
        std::pop_heap(_heap.begin(), _heap.end(), Later());
        slot.push_back(NodeRef::adopt(_heap.back().node));
        _heap.pop_back();
    }
    for (NodeRef& node : slot) {
        if (node->_isDelete) {
            // A cancelled timer leaves for good with its time.
            node.reset();
            --_pendingCancels;
            continue;
        }
        if (node->interval > 0) {
            // Next expiry strictly after the pass, on the timer's own phase: a late pass
            // fires a periodic timer once, however many periods it missed. It goes in now,
            // behind the timers already waiting at its new time.
            const int64_t periods = (passKey - key) / node->interval + 1;
            node->expiry += CInterval(periods * node->interval);
            pushTime(node);
        }
    }
    return true;
}

int CTimerQueueFastImpl::expire() {
    const CDateTime pass = now();
    const int64_t passKey = keyOf(pass);
    int slots = 0;
    std::vector<NodeRef> slot;
    for (;;) {
        slot.clear();
        {
            CLightLockGuard guard(_queueLock);
            if (!popDue(passKey, slot))
                break;
        }
        for (NodeRef& node : slot) {
            CHandle<IEventHandler> handler;
            int64_t id;
            {
                CLightLockGuard guard(_queueLock);
                // Cancelled by an earlier handler of this pass.
                if (!node || node->_isDelete)
                    continue;
                id = node->id;
                if (node->interval == 0) {
                    unlinkFromHandler(node.get());
                    s_liveTimers.decrement();
                    // The one-shot's hold on its handler ends with this call.
                    handler = std::move(node->handler);
                } else {
                    handler = node->handler;
                }
            }
            s_timerCalls.increment();
            // No lock is held here, so the handler may schedule and cancel, its own timers too.
            try {
                handler->handleTimeout(pass, id);
            } catch (const CException& e) {
                CLogger::instance()->log("timer handler failed: %s (%d)", e.text.c_str(), e.code);
            } catch (const std::exception& e) {
                CLogger::instance()->log("timer handler failed: %s", e.what());
            } catch (...) {
                CLogger::instance()->log("timer handler failed with an unknown exception");
            }
        }
        {
            CLightLockGuard guard(_queueLock);
            // One-shots cancelled while this time ran have left the heap already.
            for (NodeRef& node : slot) {
                if (node && node->_isDelete && node->interval == 0)
                    --_pendingCancels;
            }
        }
        ++slots;
    }
    slot.clear();
    sweepCheck();
    return slots;
}

void CTimerQueueFastImpl::sweepCheck() {
    CLightLockGuard guard(_queueLock);
    if (_pendingCancels < kSweepThreshold)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < _heap.size(); ++i) {
        if (_heap[i].node->_isDelete) {
            release(_heap[i].node);
            --_pendingCancels;
        } else {
            _heap[kept++] = _heap[i];
        }
    }
    _heap.resize(kept);
    std::make_heap(_heap.begin(), _heap.end(), Later());
}

int32_t CTimerQueueFastImpl::timeUntilNext(int32_t max) {
    if (max == 0)
        return 0;
    const int64_t nowKey = keyOf(now());
    CLightLockGuard guard(_queueLock);
    if (_heap.empty())
        return max;
    // Clamped in 64 bits: a far-off timer must not wrap to a short or negative wait.
    const int64_t wait = _heap.front().key - nowKey;
    if (wait < 0)
        return 0;
    return wait < max ? static_cast<int32_t>(wait) : max;
}

int32_t CTimerQueueFastImpl::pooledNodes() {
    CLightLockGuard guard(_poolLock);
    return _poolCount;
}

int32_t CTimerQueueFastImpl::pendingCancellations() {
    CLightLockGuard guard(_queueLock);
    return _pendingCancels;
}

CTimerQueueFastImpl::NodeRef CTimerQueueFastImpl::takeNode() {
    {
        CLightLockGuard guard(_poolLock);
        if (_poolCount > 0) {
            NodeRef node = std::move(_pool[--_poolCount]);
            node->_isDelete = false;
            node->setPooled(true);
            node->owner = this;
            return node;
        }
    }
    NodeRef node(new CTimeNode);
    node->setPooled(true);
    node->owner = this;
    return node;
}

void CTimerQueueFastImpl::giveBack(CTimeNode* node) {
    node->setPooled(false);
    node->handler.reset();
    node->owner = nullptr;
    {
        CLightLockGuard guard(_poolLock);
        if (_poolCount < kPoolLimit) {
            _pool[_poolCount++] = NodeRef(node);
            return;
        }
    }
    delete node;
}

} // namespace nxf
