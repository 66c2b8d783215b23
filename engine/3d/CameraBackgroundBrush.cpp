#include "3d/CameraBackgroundBrush.h"

#include "base/RefPtr.h"

namespace gx {

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush() {
    return createAutoreleased<CameraBackgroundBrush>();
}

} // namespace gx
