/*
 * Creates one shared holder on first use and passes run and wake to the back end it owns, if any.
 */
#include "nxf/reactor/CProactor.h"

#include "nxf/base/CObjectManager.h"

#include <atomic>

namespace nxf {

namespace {
std::atomic<CProactor*> s_proactor{nullptr};
} // namespace

CProactor* CProactor::instance() {
    CProactor* proactor = s_proactor.load(std::memory_order_acquire);
    if (proactor)
        return proactor;
    CLightLockGuard guard(CObjectManager::instance());
    // Looked up again under the lock, because another thread may have created it since the first
    // load.
    proactor = s_proactor.load(std::memory_order_relaxed);
    if (!proactor) {
        proactor = new CProactor;
        s_proactor.store(proactor, std::memory_order_release);
    }
    return proactor;
}

CProactor::~CProactor() {
    delete _impl;
}

void CProactor::setImpl(CProactorImpl* impl) {
    // Setting the same back end again must not delete it.
    if (impl == _impl)
        return;
    delete _impl;
    _impl = impl;
}

int CProactor::run() {
    return _impl ? _impl->run() : 0;
}

int CProactor::wake() {
    return _impl ? _impl->wake() : 0;
}

} // namespace nxf
