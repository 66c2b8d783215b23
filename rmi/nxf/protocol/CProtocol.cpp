/*
 * Lowers the received-frame count, falling back to 0 on impossible amounts.
 */
#include "nxf/protocol/CProtocol.h"

namespace nxf {

void CProtocol::consumeFrameCount(int32_t n) {
    if (n < 0 || n > _frameCount) {
        _frameCount = 0;
        return;
    }
    _frameCount -= n;
}

} // namespace nxf
