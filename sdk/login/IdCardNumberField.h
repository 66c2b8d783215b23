#pragma once

#include <string>

#include "host/ui/TextField.h"

namespace sdk {

// A text field for an identity-card number: shown to the player as typed, but what it
// tells outside the screen (the window tree dump, finding by text) is masked.
class IdCardNumberField : public host::TextField {
public:
    using host::TextField::TextField;

    std::string displayedText() const override;
    const char* className() const override { return "IdCardNumberField"; }
};

} // namespace sdk
