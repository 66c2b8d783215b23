#include "nxf/net/CAsioService.h"

#include <asio/io_context.hpp>

#include <chrono>

namespace nxf {

asio::io_context& CAsioService::instance() {
    static asio::io_context service(1);
    return service;
}

void CAsioService::poll() {
    asio::io_context& service = instance();
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(kPollBudgetMicroseconds);
    try {
        while (service.poll_one() != 0 && std::chrono::steady_clock::now() < end) {
        }
    } catch (...) {
        // A completion's own failure must not stop the network poll of the main loop.
    }
    service.restart();
}

int CAsioService::stop() {
    instance().stop();
    return 0;
}

void CAsioService::fillPollSteps(CAsioTimerReactorImpl::SPollSteps& steps) {
    steps.pollService = &CAsioService::poll;
    steps.stopService = [] { CAsioService::stop(); };
}

} // namespace nxf
