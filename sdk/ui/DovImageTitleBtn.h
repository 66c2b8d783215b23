#pragma once

#include "host/ui/Button.h"

namespace sdk {

// A button from its nib that shows its image 10 points above its title.
class DovImageTitleBtn : public host::Button {
public:
    using host::Button::Button;
    // Places image and title; the nib calls it once both are set.
    void awakeFromNib();
    const char* className() const override { return "DovImageTitleBtn"; }
};

} // namespace sdk
