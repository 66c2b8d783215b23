#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/timerqueue/IEventHandler.h"
#include "nxf/util/CDateTime.h"

#include <cstdint>

namespace nxf {

class CMessageQueueBase;
class CReactorImpl;

// The process-wide reactor front: every timer of the engine goes through it, and the
// network poll steps it. It forwards to a back end that it does not own.
class CReactor {
public:
    explicit CReactor(CReactorImpl* impl) : _impl(impl) {}
    virtual ~CReactor();
    CReactor(const CReactor&) = delete;
    CReactor& operator=(const CReactor&) = delete;

    // The process-wide reactor; made over a timer-only back end when none was installed.
    static CReactor* instance();
    // Deletes the current process-wide reactor and installs this one.
    static void setInstance(CReactor* reactor);
    // Takes the process-wide reactor out and deletes it.
    static void release();

    virtual int schedule(const CHandle<IEventHandler>& handler, int64_t id, const CInterval& delay,
                         const CInterval& interval);
    virtual int scheduleAt(const CHandle<IEventHandler>& handler, int64_t id, const CDateTime& time,
                           const CInterval& interval);
    virtual int cancel(const CHandle<IEventHandler>& handler, int64_t id);
    virtual int cancelAll(const CHandle<IEventHandler>& handler);
    virtual int run();
    virtual int stop();
    virtual CMessageQueueBase* messageQueue();
    virtual int poll();

    CReactorImpl* impl() const { return _impl; }

private:
    CReactorImpl* _impl;
    // Only the fallback made by instance() owns its back end: nothing else would free it.
    bool _ownsImpl = false;
};

} // namespace nxf
