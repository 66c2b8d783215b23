/*
 * Makes write and close fail with -1 unless a derived handler overrides them.
 */
#include "nxf/net/IIOHandler.h"

namespace nxf {

int IIOHandler::write(const char*, int32_t, void*) {
    return -1;
}

int IIOHandler::close() {
    return -1;
}

} // namespace nxf
