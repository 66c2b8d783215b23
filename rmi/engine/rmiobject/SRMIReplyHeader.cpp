/*
 * Writes and reads a reply's header: the request id, then the status as one byte, in the same
 * order both ways.
 */
#include "engine/rmiobject/SRMIReplyHeader.h"

#include "framework/base/CException.h"
#include "framework/base/ExceptionCodes.h"
#include "framework/serialize/CSerializeStream.h"

namespace nxe {

void SRMIReplyHeader::write(nxf::CSerializeStream& stream) const {
    stream.write(requestId);
    stream.write(nxf::byte(status));
}

void SRMIReplyHeader::read(nxf::CSerializeStream& stream) {
    nxf::byte statusByte = 0;
    stream.read(requestId);
    stream.read(statusByte);
    // Statuses 0 to 5 pass; 6 and above throw, leaving status unchanged though requestId is
    // already overwritten.
    if (statusByte >= 6)
        throw nxf::CException(nxf::kTextCodeSerialize, nxf::kCodeSerialize);
    status = statusByte;
}

} // namespace nxe
