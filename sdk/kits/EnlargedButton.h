#pragma once

#include "host/ui/Button.h"

namespace sdk {

// A button whose touch area reaches beyond its bounds by its touch insets (negative insets
// grow it), so a small icon is easy to hit.
class EnlargedButton : public host::Button {
public:
    using host::Button::Button;

    host::EdgeInsets touchInsets() const { return _touchInsets; }
    void setTouchInsets(host::EdgeInsets insets) { _touchInsets = insets; }

    host::View* hitTest(host::Point p) override;
    const char* className() const override { return "EnlargedButton"; }

private:
    host::EdgeInsets _touchInsets;
};

} // namespace sdk
