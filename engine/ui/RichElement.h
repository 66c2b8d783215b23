#pragma once

#include <cstdint>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "base/Types.h"

namespace gx {
namespace ui {

// One piece of a rich text's content: a run of text, an image, a node or a line break,
// with the colour and opacity its renderer gets.
class RichElement : public Ref {
public:
    // The numbers reach the scripts.
    enum class Type { TEXT = 0, IMAGE = 1, CUSTOM = 2, NEWLINE = 3 };

    GX_SCRIPT_SAFE("sets the element's values; a rich text reads them when it lays out")
    bool init(int tag, const Color3B& color, std::uint8_t opacity);
    bool equalType(Type type) const { return _type == type; }
    Type getType() const { return _type; }
    int getTag() const { return _tag; }
    void setColor(const Color3B& color) { _color = color; }
    const Color3B& getColor() const { return _color; }
    std::uint8_t getOpacity() const { return _opacity; }

protected:
    explicit RichElement(Type type) : _type(type) {}

    Type _type;
    int _tag = 0;
    Color3B _color;
    std::uint8_t _opacity = 0;
};

} // namespace ui
} // namespace gx
