/*
 * Writes and reads a call header as request id, flag byte and 16-bit method id; both methods must
 * keep the same order.
 */
#include "nxe/rmiobject/SRMICallHeader.h"

#include "nxf/base/CException.h"
#include "nxf/base/ExceptionCodes.h"
#include "nxf/serialize/CSerializeStream.h"

namespace nxe {

void SRMICallHeader::write(nxf::CSerializeStream& stream) const {
    stream.write(requestId);
    stream.write(nxf::byte(flag));
    // Ids above 32767 travel as negatives: 40000 is written as -25536, and read casts it back to
    // 40000.
    stream.write(int16_t(uint16_t(methodId)));
}

void SRMICallHeader::read(nxf::CSerializeStream& stream) {
    nxf::byte flagByte = 0;
    int16_t method = 0;
    stream.read(requestId);
    stream.read(flagByte);
    if (flagByte >= 2)
        throw nxf::CException(nxf::kTextCodeSerialize, nxf::kCodeSerialize);
    stream.read(method);
    flag = flagByte;
    methodId = uint16_t(method);
}

} // namespace nxe
