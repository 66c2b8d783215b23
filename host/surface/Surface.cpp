#include "host/surface/Surface.h"

#include "host/app/Failure.h"
#include "host/surface/PngImage.h"

namespace host {

bool Surface::writePng(const std::string& path, std::string* reason) {
    Pixels pixels;
    if (!readPixels(pixels))
        return fail(reason, "cannot read the frame buffer");
    return PngImage::write(path, pixels, reason);
}

} // namespace host
