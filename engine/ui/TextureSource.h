#pragma once

namespace gx {
namespace ui {

// Where a widget image comes from; any other value loads nothing.
enum class TextureSource { LOCAL = 0, PLIST = 1 };

} // namespace ui
} // namespace gx
