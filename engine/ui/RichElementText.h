/*
 * Declares the element for a run of text together with its font, link and effects. The values are
 * plain storage: init or create fills them, the enable methods change some of them, and the
 * getters hand them out. Flags and effect values are separate, so an outline size or glow colour
 * can be stored while its flag is off.
 */
#pragma once

#include <cstdint>
#include <string>

#include "base/BindingAnnotations.h"
#include "base/SizeCaps.h"
#include "math/Size.h"
#include "ui/RichElement.h"

namespace gx {
namespace ui {

// A run of styled UTF-8 text; line feeds in it break rows while the rich text wraps.
class RichElementText : public RichElement {
public:
    // Style flags; several may be set.
    enum {
        // Each flag is one bit, so they combine with OR and are tested with AND: bold and
        // underlined is 2 | 4 = 6.
        ITALICS_FLAG = 1,
        BOLD_FLAG = 2,
        UNDERLINE_FLAG = 4,
        STRIKETHROUGH_FLAG = 8,
        URL_FLAG = 16,
        OUTLINE_FLAG = 32,
        SHADOW_FLAG = 64,
        GLOW_FLAG = 128
    };

    // Leaves the text empty and the font size 0; init supplies the real values.
    RichElementText() : RichElement(Type::TEXT) {}

    // Autoreleased; null on failure. The font name is a font file, or a system font when
    // no file of that name exists.
    static RichElementText* create(int tag, const Color3B& color, std::uint8_t opacity,
                                   const std::string& text, const std::string& fontName, float fontSize,
                                   std::uint32_t flags = 0, const std::string& url = "",
                                   const Color3B& outlineColor = Color3B(255, 255, 255),
                                   GX_AT_MOST(gx::SizeCaps::kOutlineSize) int outlineSize = -1,
                                   const Color3B& shadowColor = Color3B(0, 0, 0),
                                   const Size& shadowOffset = Size(2.0f, -2.0f), int shadowBlurRadius = 0,
                                   const Color3B& glowColor = Color3B(255, 255, 255));
    // Takes no default arguments, unlike create, so a caller passes each value. It overwrites the
    // whole style.
    GX_SCRIPT_SAFE("sets the element's values; a rich text reads them when it lays out")
    bool init(int tag, const Color3B& color, std::uint8_t opacity, const std::string& text,
              const std::string& fontName, float fontSize, std::uint32_t flags, const std::string& url,
              const Color3B& outlineColor, GX_AT_MOST(gx::SizeCaps::kOutlineSize) int outlineSize,
              const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius,
              const Color3B& glowColor);

    // Sets OUTLINE_FLAG too. GX_AT_MOST names the upper limit for the size; the body stores the
    // size as given.
    void enableOutline(const Color3B& color, GX_AT_MOST(gx::SizeCaps::kOutlineSize) int size);
    // The blur radius keeps its value.
    void enableShadow(const Color3B& color, const Size& offset);

    // The string and colour getters return references into the element, so they must not outlive
    // it, and a later init changes what they show.
    const std::string& getText() const { return _text; }
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }
    std::uint32_t getFlags() const { return _flags; }
    const std::string& getUrl() const { return _url; }
    const Color3B& getOutlineColor() const { return _outlineColor; }
    int getOutlineSize() const { return _outlineSize; }
    const Color3B& getShadowColor() const { return _shadowColor; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    int getShadowBlurRadius() const { return _shadowBlurRadius; }
    const Color3B& getGlowColor() const { return _glowColor; }

private:
    std::string _text;
    std::string _fontName;
    float _fontSize = 0.0f;
    // A combination of the style flags above.
    std::uint32_t _flags = 0;
    std::string _url;
    Color3B _outlineColor;
    // -1 until a size is given, the same value create uses by default.
    int _outlineSize = -1;
    Color3B _shadowColor;
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    Color3B _glowColor;
};

} // namespace ui
} // namespace gx
