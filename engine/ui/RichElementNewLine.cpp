/*
 * Builds line break elements; the height overload goes through the general one.
 */
#include "ui/RichElementNewLine.h"

namespace gx {
namespace ui {

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, std::uint8_t opacity) {
    auto* element = new RichElementNewLine();
    element->init(tag, color, opacity);
    element->autorelease();
    return element;
}

RichElementNewLine* RichElementNewLine::create(int height) {
    // The general overload leaves the height at 0, so it is set afterwards.
    RichElementNewLine* element = create(-1, Color3B(0, 0, 0), 255);
    element->_height = height;
    return element;
}

} // namespace ui
} // namespace gx
