/*
 * Creates one shared locale on first use, thread-safely, never freed.
 */
#include "host/text/CNumericLocale.h"

namespace host {

locale_t cNumericLocale() {
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace host
