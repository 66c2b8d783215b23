/*
 * Compares sizes by an absolute tolerance, so components above 1 must match exactly.
 */
#include "math/Size.h"

#include <cfloat>
#include <cmath>

namespace gx {

bool Size::equals(const Size& other) const {
    return std::fabs(width - other.width) < FLT_EPSILON && std::fabs(height - other.height) < FLT_EPSILON;
}

} // namespace gx
