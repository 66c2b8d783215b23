#pragma once

#include <optional>

#include "host/ui/Color.h"
#include "host/ui/Font.h"

namespace host {

// The font and colour a bar gives its titles; what is unset keeps the bar's own.
struct TitleTextAttributes {
    std::optional<Font> font;
    std::optional<Color> color;
};

} // namespace host
