#pragma once

#include "nxe/server/CFlushTask.h"
#include "nxe/server/CProactorThread.h"
#include "nxe/server/CReactorThread.h"
#include "nxe/server/CUpdateDtTask.h"
#include "nxf/timerqueue/CAsioTimerReactorImpl.h"

#include <cstdint>
#include <string>

namespace nxe {

// The RMI runtime root. The client calls init and start only: init fixes the settings and
// installs the polled asio reactor; the tasks exist but no thread is ever started, since
// the main-thread network poll does their work.
class CRMIServer {
public:
    // The one server object, made on first use.
    static CRMIServer* instance();

    CRMIServer();
    // Joins the tasks; the reactor back end stays for whoever still polls.
    virtual ~CRMIServer();
    CRMIServer(const CRMIServer&) = delete;
    CRMIServer& operator=(const CRMIServer&) = delete;

    // Settings for a deployment (call time-out 10 s, keep-alive 10 s, idle 60 s, ...) and
    // a new process-wide reactor over the asio service, with the engine's poll steps; 0.
    virtual int init();
    // Nothing to start: the network poll drives everything; 0.
    virtual int start();
    // Stops the message queue and the reactor and lets every connector and communicator go; 0.
    virtual int stop();
    // Joins the threads and frees the reactor, the managers, the settings and the pools; 0.
    virtual int release();
    // Blocks until SIGINT, SIGTERM or SIGUSR1 arrives; 0.
    virtual int waitForSignal();

    // The reactor poll steps of the engine: the channel and session managers' flushes and
    // the asio service.
    static nxf::CAsioTimerReactorImpl::SPollSteps pollSteps();

private:
    CProactorThread _proactorTask;
    CReactorThread _reactorTask;
    CFlushTask _flushTask;
    CUpdateDtTask _updateDtTask;
    // Stored for deployments; nothing reads them.
    int32_t _numberA = 2;
    int32_t _numberB = 4;
    int32_t _numberC = 0;
    std::string _textA;
    std::string _textB;
    // The reactor front does not own its back end: the server does.
    nxf::CAsioTimerReactorImpl* _reactorImpl = nullptr;
};

} // namespace nxe
