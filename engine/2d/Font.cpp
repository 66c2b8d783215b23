/*
 * Gives fonts without kerning an empty list, whatever the text.
 */
#include "2d/Font.h"

namespace gx {

std::vector<int> Font::getHorizontalKerningForText(const std::u32string&) const {
    return {};
}

} // namespace gx
