/*
 * Builds an image button that runs a callback on tap and wraps it as the custom view of a bar
 * button item. Both images come through ImagePyxColor, so they are looked up in its cache first.
 */
#include "sdk/ui/BarButtonItemExtension.h"

#include "sdk/ui/ImagePyxColor.h"

#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/Image.h"

namespace sdk {

std::shared_ptr<host::BarButtonItem> BarButtonItemExtension::itemWithTarget(std::function<void()> action,
                                                                            const std::string& image,
                                                                            const std::string& highImage,
                                                                            host::Size size) {
    auto button = std::make_shared<host::Button>();
    // The button's handler holds its own copy of the action, so what the action captures lives as
    // long as the handler does. An empty action makes the tap do nothing.
    button->addTarget(host::kControlEventTouchUpInside, [action](host::Control&) {
        if (action)
            action();
    });
    std::shared_ptr<host::Image> normal = ImagePyxColor::imageNamed(image);
    button->setBackgroundImage(normal);
    button->setBackgroundImage(ImagePyxColor::imageNamed(highImage), host::kControlStateHighlighted);
    host::Size buttonSize = size;
    // Only the width decides: {0, 30} takes the image's size and drops the 30, while {24, 0} is
    // used as it stands.
    if (size.width == 0)
        buttonSize = normal ? normal->size() : host::Size{};
    button->setFrame(host::Rect(0, 0, buttonSize.width, buttonSize.height));
    return std::make_shared<host::BarButtonItem>(button);
}

} // namespace sdk
