/*
 * Carries out the overlay and PNG work that back ends share, building on their virtual size and
 * read-back calls.
 */
#include "host/surface/Surface.h"

#include "host/surface/OverlayCompositor.h"
#include "host/surface/OverlaySource.h"

#include "host/app/Failure.h"
#include "host/surface/PngImage.h"

namespace host {

// Defined here, where OverlayCompositor is a complete type, as the unique_ptr member needs.
Surface::Surface() = default;
Surface::~Surface() = default;

bool Surface::drawOverlay(unsigned framebuffer) {
    OverlayImage image;
    return takeOverlay(image) && compositeOverlay(framebuffer, image);
}

bool Surface::takeOverlay(OverlayImage& image) {
    return _overlaySource && _overlaySource->prepareOverlay(image);
}

bool Surface::compositeOverlay(unsigned framebuffer, const OverlayImage& image) {
    // Made for the first picture to show, so a surface without overlays has no compositor.
    if (!_compositor)
        _compositor = std::make_unique<OverlayCompositor>();
    return _compositor->composite(framebuffer, pixelWidth(), pixelHeight(), image);
}

void Surface::releaseOverlay() {
    // GL objects go first, while the context is current; a later compositeOverlay() starts with a
    // new compositor.
    if (_compositor)
        _compositor->release();
    _compositor.reset();
}

bool Surface::writePng(const std::string& path, std::string* reason) {
    Pixels pixels;
    if (!readPixels(pixels))
        return fail(reason, "cannot read the frame buffer");
    return PngImage::write(path, pixels, reason);
}

} // namespace host
