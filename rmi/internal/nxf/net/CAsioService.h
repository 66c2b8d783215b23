#pragma once

#include "nxf/timerqueue/CAsioTimerReactorImpl.h"

namespace asio {
class io_context;
} // namespace asio

namespace nxf {

// The one asio service of the process. Nothing runs it in a blocking loop: the reactor's
// poll runs its ready completions, so every socket event arrives on the polling thread.
class CAsioService {
public:
    // Made on first use, destroyed at process exit.
    static asio::io_context& instance();
    // Runs ready completions without blocking, one at a time, until none is ready or the poll
    // has worked kPollBudgetMicroseconds: a peer that never stops sending (a flood of pushes)
    // leaves the rest (ready completions, unread bytes) to the next poll, so the frames that
    // poll go on. Each completion reads at most one read's bytes. A completion that throws is
    // dropped and the rest wait for the next poll. The service is restarted in every case,
    // since a poll that finds no work leaves it stopped.
    static void poll();
    static constexpr long kPollBudgetMicroseconds = 4000;
    static int stop();
    // Points the reactor's service steps at poll() and stop(); the other steps stay as they are.
    static void fillPollSteps(CAsioTimerReactorImpl::SPollSteps& steps);
};

} // namespace nxf
