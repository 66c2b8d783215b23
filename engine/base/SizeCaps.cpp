/*
 * Bounds a value or a product by a cap, logging a refusal under the names the caller passes.
 */
#include "base/SizeCaps.h"

#include "base/Log.h"

namespace gx {

bool withinCap(const char* call, const char* what, double value, double cap) {
    if (value <= cap)
        return true;
    log("%s: %s of %g is past the cap of %g", call, what, value, cap);
    return false;
}

bool cappedProduct(const char* call, const char* what, std::uint64_t a, std::uint64_t b, std::uint64_t cap,
                   std::uint64_t* product) {
    // Dividing the cap avoids overflow: for a 3 and cap 10, b may reach 3; a zero a skips the
    // division.
    if (a != 0 && b > cap / a) {
        log("%s: %s of %llu x %llu is past the cap of %llu", call, what, static_cast<unsigned long long>(a),
            static_cast<unsigned long long>(b), static_cast<unsigned long long>(cap));
        return false;
    }
    *product = a * b;
    return true;
}

} // namespace gx
