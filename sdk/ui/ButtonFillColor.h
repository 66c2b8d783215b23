#pragma once

#include <memory>

#include "host/ui/Color.h"

namespace host {
class Button;
class Image;
} // namespace host

namespace sdk {

// A button's background per state from a colour.
class ButtonFillColor {
public:
    // The background image of the state becomes a 1 x 1 image of the colour, stretched.
    static void setBackgroundColor(host::Button& button, host::Color color, unsigned state);
    static std::shared_ptr<host::Image> imageWithColor(host::Color color);
};

} // namespace sdk
