/*
 * Makes the image-title button's nib in code and puts its factory into the shared layout registry.
 * The registry gets the function, not a built button, and each call of it makes a new one.
 */
#include "sdk/ui/layouts/UiLayouts.h"

#include "sdk/ui/DovImageTitleBtn.h"

#include "host/ui/Label.h"
#include "host/ui/LayoutRegistry.h"

#include <memory>
#include <vector>

namespace sdk {

namespace {

std::vector<std::shared_ptr<host::View>> imageTitleButtonNib() {
    auto button = std::make_shared<DovImageTitleBtn>(host::Rect(0, 0, 80, 80));
    button->titleLabel().setFont(host::Font::system(13));
    button->setTitleColor(host::Color::rgb(51, 51, 51));
    button->setAccessibilityIdentifier("DovImageTitleBtn");
    // Comes last, once font, colour and identifier are set.
    button->awakeFromNib();
    return {button};
}

} // namespace

void UiLayouts::registerAll() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    host::LayoutRegistry::shared().registerNib("DovImageTitleBtn", imageTitleButtonNib);
}

} // namespace sdk
