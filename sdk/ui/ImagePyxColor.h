#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ui/Color.h"
#include "host/ui/Geometry.h"

namespace host {
class Image;
}

namespace sdk {

// One-colour and gradient images, and the images of the SDK's resource bundle.
class ImagePyxColor {
public:
    // A 1 x 1 point image of the colour.
    static std::shared_ptr<host::Image> imageWithColor(host::Color color);
    // An opaque image at scale 1 with the colours evenly spaced along the direction (0 top
    // to bottom, 1 left to right, 2 top left to bottom right, 3 top right to bottom left;
    // any other value top to bottom).
    static std::shared_ptr<host::Image> gradientColorImageFromColors(const std::vector<host::Color>& colors,
                                                                     int gradientType, host::Size imgSize);
    // The image of the main bundle by name, as the platform loads it: the "@2x" file before
    // the plain one, ".png" when the name has no extension; cached; null when missing.
    static std::shared_ptr<host::Image> imageNamed(const std::string& name);
    // imageNamed of getImagePath(name): the SDK bundle's image, or the main bundle's when
    // the SDK bundle is missing.
    static std::shared_ptr<host::Image> sdkImageNamed(const std::string& name);
    // Forgets the cached images (a bundle that changed under a test).
    static void clearImageCache();
};

} // namespace sdk
