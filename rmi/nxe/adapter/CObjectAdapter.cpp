/*
 * Keeps the local objects of each identity in one table and the method names of all registered
 * objects in another. addObject fills both under one lock, while getObjects and findMethodNames
 * copy entries out under it, so callers go on without holding it.
 */
#include "nxe/adapter/CObjectAdapter.h"

#include "nxe/keepactive/IKeepActiveImpl.h"
#include "nxf/base/CObjectManager.h"

#include <atomic>

namespace nxe {

namespace {
std::atomic<CObjectAdapter*> s_instance{nullptr};
} // namespace

CObjectAdapter* CObjectAdapter::instance() {
    CObjectAdapter* adapter = s_instance.load(std::memory_order_acquire);
    if (adapter)
        return adapter;
    nxf::CLightLockGuard guard(nxf::CObjectManager::instance());
    // Read again under the lock, since another thread may have made the adapter after the first
    // load.
    adapter = s_instance.load(std::memory_order_relaxed);
    if (!adapter) {
        adapter = new CObjectAdapter;
        s_instance.store(adapter, std::memory_order_release);
    }
    return adapter;
}

void CObjectAdapter::release() {
    CObjectAdapter* old;
    {
        nxf::CLightLockGuard guard(nxf::CObjectManager::instance());
        old = s_instance.exchange(nullptr, std::memory_order_acq_rel);
    }
    delete old;
}

CObjectAdapter::~CObjectAdapter() = default;

bool CObjectAdapter::getObjects(const std::string& identity, ObjectTable& out) {
    nxf::CLightLockGuard guard(_lock);
    auto it = _objects.find(identity);
    if (it != _objects.end()) {
        out = it->second;
        return true;
    }
    out.clear();
    // This servant is made anew for each such call and not stored, so the identity stays unknown.
    out[kKeepAliveObjectId] = nxf::CHandle<CRMIObject>(new Engine::RMI::IKeepActiveImpl);
    return false;
}

bool CObjectAdapter::findMethodNames(int32_t methodId, MethodNames& out) {
    // Without this check the cast would wrap: 0x10001 would find method 1.
    if (methodId < 0 || methodId > 0xFFFF)
        return false;
    nxf::CLightLockGuard guard(_lock);
    auto it = _methods.find(uint16_t(methodId));
    if (it == _methods.end())
        return false;
    out = it->second;
    return true;
}

void CObjectAdapter::addObject(const std::string& identity, uint16_t objectId,
                               const nxf::CHandle<CRMIObject>& object) {
    if (!object)
        return;
    nxf::CLightLockGuard guard(_lock);
    _objects[identity][objectId] = object;
    // Method names are not kept per identity: a later object with the same method id replaces
    // them.
    for (const auto& entry : object->getMethodNames())
        _methods[entry.first] = entry.second;
}

} // namespace nxe
