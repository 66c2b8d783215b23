/*
 * Writes a failed condition and its function to the log, then returns.
 */
#include "nxe/base/CAssert.h"

#include "nxf/logger/CLogger.h"

namespace nxe {

void CAssert::fail(const char* text, const char* function) {
    nxf::CLogger::instance()->log("assertion \"%s\" failed in %s", text, function);
}

} // namespace nxe
