#pragma once

#include <cstdint>

#include "ui/RichElement.h"

namespace gx {
namespace ui {

// Ends the current row. Right after another line break it closes a blank row of its
// height.
class RichElementNewLine : public RichElement {
public:
    RichElementNewLine() : RichElement(Type::NEWLINE) {}

    // Autoreleased; height 0.
    static RichElementNewLine* create(int tag, const Color3B& color, std::uint8_t opacity);
    // Autoreleased; tag -1, black, opaque.
    static RichElementNewLine* create(int height);

    int getHeight() const { return _height; }

private:
    int _height = 0;
};

} // namespace ui
} // namespace gx
