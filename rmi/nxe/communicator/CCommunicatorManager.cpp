/*
 * Finds or makes the client session for a script id and keeps one communicator per endpoint text.
 * createSession asks the channel manager for the id first and goes by endpoint only when the id is
 * unknown; new sessions are registered there, communicators here. remove and closeAll take entries
 * out under _lock and break their links after releasing it.
 */
#include "nxe/communicator/CCommunicatorManager.h"

#include "nxe/communicator/CCommunicator.h"
#include "nxe/connectionevent/IRMIConnectionEvent.h"
#include "nxe/outgoing/CChannelManager.h"
#include "nxe/session/CClientSession.h"
#include "nxf/base/CObjectManager.h"

#include <atomic>

namespace nxe {

namespace {

std::atomic<CCommunicatorManager*> s_communicatorManager{nullptr};
constexpr size_t kBuckets = 193;

// The communicator and its session hold each other, and so do the communicator and its
// connector back end: both links go here so that neither pair outlives its use.
void letGo(const nxf::CHandle<CCommunicator>& communicator) {
    communicator->setSession(nxf::CHandle<CSession>());
    communicator->close();
}

} // namespace

CCommunicatorManager* CCommunicatorManager::instance() {
    CCommunicatorManager* manager = s_communicatorManager.load(std::memory_order_acquire);
    if (manager)
        return manager;
    nxf::CLightLockGuard guard(nxf::CObjectManager::instance());
    manager = s_communicatorManager.load(std::memory_order_relaxed);
    if (!manager) {
        manager = new CCommunicatorManager;
        s_communicatorManager.store(manager, std::memory_order_release);
    }
    return manager;
}

void CCommunicatorManager::release() {
    CCommunicatorManager* old;
    {
        nxf::CLightLockGuard guard(nxf::CObjectManager::instance());
        old = s_communicatorManager.exchange(nullptr, std::memory_order_acq_rel);
    }
    // Deleted outside the creation lock, because the destructor closes communicators, and code
    // reached from there may need that lock to get a manager's instance.
    delete old;
}

CCommunicatorManager::CCommunicatorManager() : _communicators(kBuckets) {
    _communicators.max_load_factor(1.0f);
}

CCommunicatorManager::~CCommunicatorManager() {
    // An exception leaving a destructor would end the process.
    try {
        closeAll();
    } catch (...) {
    }
}

bool CCommunicatorManager::createSession(int32_t scriptId, const std::string& endpoint,
                                         nxf::CHandle<CSession>& out,
                                         const nxf::CHandle<IRMIConnectionEvent>& event) {
    // Held from the lookup to the registration, so two calls for one new endpoint cannot each make
    // a communicator.
    nxf::CLightLockGuard guard(_lock);
    nxf::CHandle<CSession> known = CChannelManager::instance()->find(scriptId);
    if (known) {
        // For a known id the endpoint and event are ignored; a session of another kind gives an
        // empty handle and false.
        out = dynamic_cast<CClientSession*>(known.get()) ? known : nxf::CHandle<CSession>();
        return bool(out);
    }
    nxf::CHandle<CCommunicator> communicator;
    auto it = _communicators.find(endpoint);
    if (it != _communicators.end()) {
        // An existing communicator keeps its own connection event.
        communicator = it->second;
    } else {
        communicator = new CCommunicator;
        communicator->setEndpoint(endpoint);
        communicator->setConnectionEvent(event);
        communicator->init();
        _communicators.emplace(endpoint, communicator);
    }
    // The endpoint's session is returned under the id it already has. If it was made for id 5, a
    // call with id 7 gets it too, and 7 is not registered.
    out = communicator->getSession();
    if (!out) {
        nxf::CHandle<CClientSession> session(new CClientSession);
        out = session;
        session->setScriptId(scriptId);
        session->setCommunicator(communicator);
        CChannelManager::instance()->add(out);
    }
    return true;
}

bool CCommunicatorManager::remove(const std::string& endpoint, nxf::CHandle<CCommunicator>& out) {
    nxf::CHandle<CCommunicator> communicator;
    {
        nxf::CLightLockGuard guard(_lock);
        auto it = _communicators.find(endpoint);
        if (it == _communicators.end())
            return false;
        communicator = it->second;
        _communicators.erase(it);
    }
    out = communicator;
    nxf::CHandle<CSession> session = communicator->getSession();
    if (session) {
        // Unregistered before closing, so a lookup by id no longer finds a session that is being
        // closed.
        CChannelManager::instance()->remove(session->getScriptId());
        session->close();
    }
    letGo(communicator);
    return true;
}

int CCommunicatorManager::closeAll() {
    std::unordered_map<std::string, nxf::CHandle<CCommunicator>> communicators;
    {
        nxf::CLightLockGuard guard(_lock);
        communicators.swap(_communicators);
        // The swap left this map with the local one's few buckets, so the starting size is
        // restored.
        _communicators.rehash(kBuckets);
    }
    // Unlike remove, this loop does not itself close the sessions or take them out of the channel
    // manager.
    for (auto& entry : communicators)
        letGo(entry.second);
    return 1;
}

} // namespace nxe
