/*
 * Gives a button a plain colour for one state by handing it a one-colour image from ImagePyxColor
 * as that state's background.
 */
#include "sdk/ui/ButtonFillColor.h"

#include "sdk/ui/ImagePyxColor.h"

#include "host/ui/Button.h"
#include "host/ui/Image.h"

namespace sdk {

void ButtonFillColor::setBackgroundColor(host::Button& button, host::Color color, unsigned state) {
    button.setBackgroundImage(imageWithColor(color), state);
}

std::shared_ptr<host::Image> ButtonFillColor::imageWithColor(host::Color color) {
    return ImagePyxColor::imageWithColor(color);
}

} // namespace sdk
