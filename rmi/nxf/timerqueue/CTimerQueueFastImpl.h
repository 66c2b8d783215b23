#pragma once

#include "nxf/base/CLightLock.h"
#include "nxf/timerqueue/CTimerQueue.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace nxf {

// The timer queue of the reactors. Timers sit in a heap ordered by expiry time, then by
// the order in which they entered that time, and in a per-handler list in scheduling order
// for cancelling. Cancelled timers stay in the heap, flagged, until their time comes due or
// a sweep clears them; nodes are recycled through a pool.
class CTimerQueueFastImpl : public CTimerQueue {
public:
    using Clock = std::function<CDateTime()>;

    static constexpr int32_t kPoolLimit = 4000;
    static constexpr int32_t kSweepThreshold = 1000;

    // Without a clock the queue reads the RMI clock.
    explicit CTimerQueueFastImpl(Clock clock = Clock());
    ~CTimerQueueFastImpl() override;
    CTimerQueueFastImpl(const CTimerQueueFastImpl&) = delete;
    CTimerQueueFastImpl& operator=(const CTimerQueueFastImpl&) = delete;

    int schedule(const CHandle<IEventHandler>& handler, int64_t id, const CInterval& delay,
                 const CInterval& interval) override;
    int scheduleAt(const CHandle<IEventHandler>& handler, int64_t id, const CDateTime& time,
                   const CInterval& interval) override;
    int cancel(const CHandle<IEventHandler>& handler, int64_t id) override;
    int cancelAll(const CHandle<IEventHandler>& handler) override;
    int expire() override;
    int32_t timeUntilNext(int32_t max) override;
    CDateTime now() override;

    // Free nodes kept for reuse.
    int32_t pooledNodes();
    // Cancelled timers still waiting in the heap.
    int32_t pendingCancellations();

private:
    class CTimeNode;

    // A counted reference to a node; the last one hands a pool-owned node back to its queue.
    class NodeRef {
    public:
        NodeRef() = default;
        explicit NodeRef(CTimeNode* node);
        NodeRef(const NodeRef& other);
        NodeRef(NodeRef&& other) noexcept : _node(other._node) { other._node = nullptr; }
        NodeRef& operator=(NodeRef other) noexcept {
            std::swap(_node, other._node);
            return *this;
        }
        ~NodeRef() { reset(); }
        // Takes over a count the caller already holds.
        static NodeRef adopt(CTimeNode* node) {
            NodeRef ref;
            ref._node = node;
            return ref;
        }

        CTimeNode* operator->() const { return _node; }
        CTimeNode* get() const { return _node; }
        explicit operator bool() const { return _node != nullptr; }
        void reset();

    private:
        CTimeNode* _node = nullptr;
    };

    // Plain data so that the heap moves it cheaply; the heap holds one count of its node.
    struct HeapEntry {
        int64_t key; // zone-adjusted milliseconds, the order in which times compare
        uint64_t sequence;
        CTimeNode* node;
    };

    class CTimeNode : public virtual CRefShared {
    public:
        CDateTime expiry{0, 0};
        int64_t id = 0;
        int64_t interval = 0;
        bool _isDelete = false;
        CHandle<IEventHandler> handler;
        CTimerQueueFastImpl* owner = nullptr;
        // Links among the live timers of one handler, in scheduling order.
        CTimeNode* previousOfHandler = nullptr;
        CTimeNode* nextOfHandler = nullptr;
    };

    struct HandlerTimers {
        CTimeNode* first = nullptr;
        CTimeNode* last = nullptr;
    };

    int insert(const CHandle<IEventHandler>& handler, int64_t id, const CDateTime& time, int64_t interval);
    void pushTime(const NodeRef& node);
    void linkToHandler(CTimeNode* node);
    void unlinkFromHandler(CTimeNode* node);
    int cancelWhere(const CHandle<IEventHandler>& handler, bool all, int64_t id);
    bool popDue(int64_t passKey, std::vector<NodeRef>& slot);
    void sweepCheck();
    NodeRef takeNode();
    static void release(CTimeNode* node);
    void giveBack(CTimeNode* node);

    Clock _clock;
    CLightLock _queueLock;
    std::vector<HeapEntry> _heap;
    uint64_t _sequence = 0;
    std::unordered_map<IEventHandler*, HandlerTimers> _handlers;
    std::vector<NodeRef> _pool;
    int32_t _poolCount = 0;
    CLightLock _poolLock;
    int32_t _pendingCancels = 0;
};

} // namespace nxf
