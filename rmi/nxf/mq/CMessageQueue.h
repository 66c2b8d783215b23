#pragma once

#include "nxf/mq/CMessageQueueBase.h"
#include "nxf/mq/IWakeMessageLoopHandler.h"
#include "nxf/reactor/CTask.h"

#include <condition_variable>
#include <mutex>

namespace nxf {

// A message queue drained by a thread of its own (server side; the client never runs it).
class CMessageQueue : public CMessageQueueBase, public CTask, public IWakeMessageLoopHandler {
public:
    CMessageQueue();
    // Stops the loop and joins its threads.
    ~CMessageQueue() override;

    // The process-wide threaded queue, built on first use.
    static CMessageQueue* instance();

    // Drains at least every 100 ms until stopped, then twice more.
    int run() override;
    void stop();

    void wake() override;
    void wait(int32_t milliseconds) override;
    using CTask::wait;

private:
    std::mutex _mutex;
    std::condition_variable _condition;
    bool _signalled = false;
    bool _stop = false;
};

} // namespace nxf
