/*
 * Stores the values common to each rich text element; init cannot fail.
 */
#include "ui/RichElement.h"

namespace gx {
namespace ui {

bool RichElement::init(int tag, const Color3B& color, std::uint8_t opacity) {
    _tag = tag;
    _color = color;
    _opacity = opacity;
    return true;
}

} // namespace ui
} // namespace gx
