/*
 * Assembles and takes down the RMI runtime around one process-wide object. init() writes the
 * settings, builds a reactor back end with its poll steps and installs a front over it. stop()
 * halts the queue and the reactor and closes connectors and communicators. release() stops nothing
 * itself but waits for the threads before it frees things, so stop() belongs before it.
 */
#include "nxe/server/CRMIServer.h"

#include "nxe/adapter/CObjectAdapter.h"
#include "nxe/communicator/CCommunicatorManager.h"
#include "nxe/communicator/CEndPointManager.h"
#include "nxe/config/CRMIConfig.h"
#include "nxe/outgoing/CChannelManager.h"
#include "nxe/session/CSessionManager.h"
#include "nxf/base/CObjectManager.h"
#include "nxf/memory/CBytesBuffer.h"
#include "nxf/memory/CObjectPool.h"
#include "nxf/mq/CBigMessageQueue.h"
#include "nxf/mq/CMessageQueue.h"
#include "nxf/net/CAsioService.h"
#include "nxf/reactor/CReactor.h"
#include "nxf/reactor/CThreadManager.h"
#include "nxf/serialize/CSerializeStream.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <semaphore.h>

namespace nxe {

namespace {

constexpr int32_t kReactorArgument = 100;
constexpr int32_t kCallTimeoutSeconds = 10;
constexpr int32_t kFirstPacketWaitSeconds = 10;
constexpr int32_t kKeepAliveSeconds = 10;
constexpr int32_t kIdleTimeoutSeconds = 60;
constexpr int32_t kSlowCallMsec = 200;

// Posting a semaphore is safe inside a signal handler; notifying a condition is not.
sem_t s_signalled;
std::once_flag s_signalledInit;

void onStopSignal(int) {
    sem_post(&s_signalled);
}

} // namespace

CRMIServer* CRMIServer::instance() {
    static CRMIServer server;
    return &server;
}

CRMIServer::CRMIServer() = default;

CRMIServer::~CRMIServer() = default;

nxf::CAsioTimerReactorImpl::SPollSteps CRMIServer::pollSteps() {
    nxf::CAsioTimerReactorImpl::SPollSteps steps;
    // The steps look the managers up on each poll; a captured pointer would dangle once release()
    // has deleted the session manager.
    steps.flushChannels = [](const nxf::CDateTime& time) { CChannelManager::instance()->update(time); };
    steps.flushSessions = [](const nxf::CDateTime& time) { CSessionManager::instance()->update(time); };
    nxf::CAsioService::fillPollSteps(steps);
    return steps;
}

int CRMIServer::init() {
    _numberA = 2;
    _numberB = 4;
    CRMIConfig* config = CRMIConfig::instance();
    config->setCallTimeout(kCallTimeoutSeconds);
    config->setFirstPacketWait(kFirstPacketWaitSeconds);
    config->setKeepAliveInterval(kKeepAliveSeconds);
    config->setIdleTimeout(kIdleTimeoutSeconds);
    config->setFlag(true);
    config->setSlowCallThreshold(kSlowCallMsec);
    _numberC = kReactorArgument;
    auto* impl = new nxf::CAsioTimerReactorImpl(kReactorArgument, nullptr, CBigMessageQueue::instance());
    impl->setPollSteps(pollSteps());
    // Null on the first init, so the delete below then does nothing.
    nxf::CAsioTimerReactorImpl* old = _reactorImpl;
    _reactorImpl = impl;
    // The front over the old back end goes first, then the back end itself.
    nxf::CReactor::setInstance(new nxf::CReactor(impl));
    delete old;
    return 0;
}

int CRMIServer::start() {
    return 0;
}

int CRMIServer::stop() {
    nxf::CMessageQueue::instance()->stop();
    nxf::CReactor::instance()->stop();
    CEndPointManager::instance()->closeAll();
    CCommunicatorManager::instance()->closeAll();
    return 0;
}

// The reactor thread is joined before the front and its back end are freed, and the remaining
// threads before the managers go.
int CRMIServer::release() {
    _reactorTask.wait();
    nxf::CReactor::release();
    delete _reactorImpl;
    _reactorImpl = nullptr;
    // The qualified name calls CTask's own wait, whatever the queue class declares under that
    // name.
    nxf::CMessageQueue::instance()->nxf::CTask::wait();
    nxf::CThreadManager::instance()->waitAll();
    CSessionManager::release();
    CEndPointManager::release();
    CCommunicatorManager::release();
    CObjectAdapter::release();
    CRMIConfig::release();
    nxf::CObjectManager::clearCounters();
    nxf::CObjectPool<nxf::CSerializeStream>::instance().drain();
    nxf::CObjectPool<nxf::CBytesBuffer>::instance().drain();
    return 0;
}

int CRMIServer::waitForSignal() {
    // Done once, because initialising a semaphore that is already in use is undefined. A post left
    // over from an earlier wait makes the next wait return at once.
    std::call_once(s_signalledInit, [] { sem_init(&s_signalled, 0, 0); });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    const int signals[] = {SIGINT, SIGTERM, SIGUSR1};
    struct sigaction previous[3];
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], &action, &previous[i]);
    // A handler that runs during sem_wait can make it fail with EINTR; trying again takes the
    // post, or sleeps on if another signal caused it.
    while (sem_wait(&s_signalled) == -1 && errno == EINTR) {
    }
    // A second signal while the server shuts down does what it did before the wait.
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], &previous[i], nullptr);
    return 0;
}

} // namespace nxe
