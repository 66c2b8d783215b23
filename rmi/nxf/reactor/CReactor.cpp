/*
 * Keeps the process-wide reactor in an atomic pointer and forwards timer, run and poll calls to
 * its back end. instance() builds a timer-only fallback on demand, while setInstance and release
 * swap the pointer and delete the old reactor, which ends the use of pointers obtained earlier.
 * The forwarding calls do not test _impl, so it must not be null.
 */
#include "nxf/reactor/CReactor.h"

#include "nxf/base/CObjectManager.h"
#include "nxf/timerqueue/CTimerReactorImpl.h"

#include <atomic>

namespace nxf {

namespace {
std::atomic<CReactor*> s_reactor{nullptr};
} // namespace

CReactor::~CReactor() {
    if (_ownsImpl)
        delete _impl;
}

CReactor* CReactor::instance() {
    CReactor* reactor = s_reactor.load(std::memory_order_acquire);
    if (reactor)
        return reactor;
    CLightLockGuard guard(CObjectManager::instance());
    reactor = s_reactor.load(std::memory_order_relaxed);
    if (!reactor) {
        reactor = new CReactor(new CTimerReactorImpl);
        reactor->_ownsImpl = true;
        // Stored last and with release order, so a thread that skips the lock sees a finished
        // reactor, _ownsImpl included.
        s_reactor.store(reactor, std::memory_order_release);
    }
    return reactor;
}

void CReactor::setInstance(CReactor* reactor) {
    CReactor* old = s_reactor.exchange(reactor, std::memory_order_acq_rel);
    // Installing the current reactor again keeps it alive; installing null makes the next
    // instance() build the fallback.
    if (old != reactor)
        delete old;
}

void CReactor::release() {
    CReactor* old;
    {
        CLightLockGuard guard(CObjectManager::instance());
        old = s_reactor.exchange(nullptr, std::memory_order_acq_rel);
    }
    // Deleted after the guard's scope ends, so the destructor does not run under the object
    // manager's lock.
    delete old;
}

int CReactor::schedule(const CHandle<IEventHandler>& handler, int64_t id, const CInterval& delay,
                       const CInterval& interval) {
    return _impl->schedule(handler, id, delay, interval);
}

int CReactor::scheduleAt(const CHandle<IEventHandler>& handler, int64_t id, const CDateTime& time,
                         const CInterval& interval) {
    return _impl->scheduleAt(handler, id, time, interval);
}

int CReactor::cancel(const CHandle<IEventHandler>& handler, int64_t id) {
    return _impl->cancel(handler, id);
}

int CReactor::cancelAll(const CHandle<IEventHandler>& handler) {
    return _impl->cancelAll(handler);
}

int CReactor::run() {
    return _impl->run();
}

int CReactor::stop() {
    return _impl->stop();
}

CMessageQueueBase* CReactor::messageQueue() {
    return _impl->messageQueue();
}

int CReactor::poll() {
    return _impl->poll();
}

} // namespace nxf
