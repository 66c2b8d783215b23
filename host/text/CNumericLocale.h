#pragma once

#include <locale.h>

namespace host {

// The C locale, made once, for reading and writing decimals with a dot whatever locale the
// process has set. Null when it could not be made: then no decimal can be read with it, and
// passing it to a *_l function would be undefined.
locale_t cNumericLocale();

} // namespace host
