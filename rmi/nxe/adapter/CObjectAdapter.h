#pragma once

#include "nxe/rmiobject/CRMIObject.h"
#include "nxe/session/CSession.h"
#include "nxf/base/CLightLock.h"

#include <cstdint>
#include <map>
#include <string>

namespace nxe {

// The local objects of server-side connections by identity, and the names of the methods
// that incoming calls may name. Nothing on the client registers anything here.
class CObjectAdapter {
public:
    static constexpr uint16_t kKeepAliveObjectId = 1;

    // Made on first use under the object manager's creation lock.
    static CObjectAdapter* instance();
    static void release();

    CObjectAdapter() = default;
    virtual ~CObjectAdapter();
    CObjectAdapter(const CObjectAdapter&) = delete;
    CObjectAdapter& operator=(const CObjectAdapter&) = delete;

    // A copy of the identity's table and true; for an unknown identity a table holding only
    // a keep-alive servant under id 1, and false.
    bool getObjects(const std::string& identity, ObjectTable& out);
    // False, with `out` unchanged, for an unknown method id.
    bool findMethodNames(int32_t methodId, MethodNames& out);
    // Registers a server's object under the identity and id, and the names of its methods.
    void addObject(const std::string& identity, uint16_t objectId, const nxf::CHandle<CRMIObject>& object);

private:
    nxf::CLightLock _lock;
    std::map<std::string, ObjectTable> _objects;
    MethodNameTable _methods;
};

} // namespace nxe
