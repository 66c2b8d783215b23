#include "host/surface/Surface.h"

#include "host/surface/PngImage.h"

namespace host {

bool Surface::writePng(const std::string& path, std::string* error) {
    Pixels pixels;
    if (!readPixels(pixels)) {
        if (error)
            *error = "cannot read the frame buffer";
        return false;
    }
    return PngImage::write(path, pixels, error);
}

} // namespace host
