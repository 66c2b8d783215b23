/*
 * Moves a reply's request id and a single status byte in a fixed order; a status above 5 throws
 * with the request id already overwritten but the old status kept.
 */
#include "nxe/rmiobject/SRMIReplyHeader.h"

#include "nxf/base/CException.h"
#include "nxf/base/ExceptionCodes.h"
#include "nxf/serialize/CSerializeStream.h"

namespace nxe {

void SRMIReplyHeader::write(nxf::CSerializeStream& stream) const {
    stream.write(requestId);
    stream.write(nxf::byte(status));
}

void SRMIReplyHeader::read(nxf::CSerializeStream& stream) {
    nxf::byte statusByte = 0;
    stream.read(requestId);
    stream.read(statusByte);
    if (statusByte >= 6)
        throw nxf::CException(nxf::kTextCodeSerialize, nxf::kCodeSerialize);
    status = statusByte;
}

} // namespace nxe
