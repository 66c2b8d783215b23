/*
 * Masks the number with one bullet per UTF-16 unit, so its length still shows.
 */
#include "sdk/login/IdCardNumberField.h"

#include "host/ui/Utf16.h"

namespace sdk {

std::string IdCardNumberField::displayedText() const {
    std::string masked;
    for (std::size_t i = host::Utf16::length(text()); i > 0; --i)
        masked += "\u2022";
    return masked;
}

} // namespace sdk
