/*
 * Supplies the defaults of a called-back object: outcomes are ignored, and a call is refused by
 * status with nothing written, which makes dispatchCall send a bare header.
 */
#include "nxe/rmiobject/CRMIObject.h"

#include "nxf/memory/CCountHandler.h"

namespace nxe {

namespace {
nxf::CCountHandler liveObjects("CRMIObject");
} // namespace

CRMIObject::CRMIObject() {
    liveObjects.increment();
}

CRMIObject::~CRMIObject() {
    liveObjects.decrement();
}

int CRMIObject::dispatch(CContext&, const SRMICallHeader&, nxf::CSerializeStream&, nxf::CSerializeStream&) {
    return kNoSuchMethod;
}

void CRMIObject::onResponse(nxf::CSerializeStream&) {}

void CRMIObject::onException(const nxf::CException&) {}

} // namespace nxe
