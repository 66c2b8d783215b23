#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/Geometry.h"

namespace host {
class BarButtonItem;
}

namespace sdk {

// A bar button item whose custom view is an image button.
class BarButtonItemExtension {
public:
    // The button's background is the main bundle's image `image` (normal) and `highImage`
    // (highlighted); it is `size` big, or as big as the normal image when the width is 0.
    // A tap runs `action`.
    static std::shared_ptr<host::BarButtonItem> itemWithTarget(std::function<void()> action,
                                                               const std::string& image,
                                                               const std::string& highImage, host::Size size);
};

} // namespace sdk
