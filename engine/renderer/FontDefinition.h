#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"
#include "math/Size.h"

namespace gx {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct FontShadow {
    bool _shadowEnabled = false;
    Size _shadowOffset;
    float _shadowBlur = 0.0f;
    float _shadowOpacity = 0.0f;
};

struct FontStroke {
    bool _strokeEnabled = false;
    Color3B _strokeColor{0, 0, 0};
    std::uint8_t _strokeAlpha = 255;
    float _strokeSize = 0.0f;
};

// The description of a text that the platform renders in a system font.
struct FontDefinition {
    std::string _fontName;
    int _fontSize = 0;
    TextHAlignment _alignment = TextHAlignment::CENTER;
    TextVAlignment _vertAlignment = TextVAlignment::TOP;
    // 0 follows the text.
    Size _dimensions;
    Color3B _fontFillColor{255, 255, 255};
    std::uint8_t _fontAlpha = 255;
    FontShadow _shadow;
    FontStroke _stroke;
    bool _enableWrap = true;
    // The label's overflow setting, 0 to 3; 2 shrinks the text into the box.
    int _overflow = 0;
};

} // namespace gx
