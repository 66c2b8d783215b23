/*
 * Builds the engine's exception values. The four connection failures are returned, not thrown, as
 * plain CException objects, so the caller does the throwing and a handler tells them apart by code
 * rather than by type.
 */
#include "nxf/base/CException.h"

#include "nxf/base/ExceptionCodes.h"

namespace nxf {

CNullHandleException::CNullHandleException(const char* file, int line)
    : CException("CException", kCodeNullHandle) {
    // Replaces the text given to the base; an access in a.h at 28 reads "CNullHandleException
    // a.h(28)".
    text = std::string("CNullHandleException ") + file + "(" + std::to_string(line) + ")";
}

CSerializeException::CSerializeException(const std::string& text) : CException(text, kCodeSerialize) {}

CLangException::CLangException(const std::string& text) : CException(text, kCodeLang) {}

CException CTimeOutException() {
    return CException(kTextTimeOut, kCodeTimeOut);
}

CException CConnectionNotConnectException() {
    return CException(kTextConnectionNotConnect, kCodeConnectionNotConnect);
}

CException CConnectionClosedException() {
    return CException(kTextConnectionClosed, kCodeConnectionClosed);
}

CException CConnectionWriteException() {
    return CException(kTextConnectionWrite, kCodeConnectionWrite);
}

CException makeException(const std::string& text, int32_t code) {
    return CException(text, code);
}

} // namespace nxf
