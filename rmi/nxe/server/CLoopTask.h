#pragma once

#include "nxf/reactor/CTask.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace nxe {

// A task that repeats a step with timed waits in between until it is stopped.
class CLoopTask : public nxf::CTask {
public:
    explicit CLoopTask(nxf::CThreadManager* manager = nullptr) : nxf::CTask(manager) {}
    // Stops the loop and joins its threads before the members go.
    ~CLoopTask() override;

    // Sets the stop flag and wakes every waiter.
    void stop();
    bool isStopped();

protected:
    // Waits up to the given milliseconds or until notified; 0 or less returns at once.
    void waitFor(int32_t milliseconds);
    void notifyAll();

private:
    std::mutex _mutex;
    std::condition_variable _condition;
    bool _signalled = false;
    bool _stop = false;
};

} // namespace nxe
