/*
 * Builds text elements and switches on outline and shadow after creation. create and init store
 * the style values and the flags independently, while the enable methods set a style's values
 * together with its flag.
 */
#include "ui/RichElementText.h"

namespace gx {
namespace ui {

RichElementText* RichElementText::create(int tag, const Color3B& color, std::uint8_t opacity,
                                         const std::string& text, const std::string& fontName, float fontSize,
                                         std::uint32_t flags, const std::string& url,
                                         const Color3B& outlineColor, int outlineSize,
                                         const Color3B& shadowColor, const Size& shadowOffset,
                                         int shadowBlurRadius, const Color3B& glowColor) {
    auto* element = new RichElementText();
    if (element->init(tag, color, opacity, text, fontName, fontSize, flags, url, outlineColor, outlineSize,
                      shadowColor, shadowOffset, shadowBlurRadius, glowColor)) {
        element->autorelease();
        return element;
    }
    // Deleted directly, since autorelease has not been called yet and no pool knows the element.
    delete element;
    return nullptr;
}

bool RichElementText::init(int tag, const Color3B& color, std::uint8_t opacity, const std::string& text,
                           const std::string& fontName, float fontSize, std::uint32_t flags,
                           const std::string& url, const Color3B& outlineColor, int outlineSize,
                           const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius,
                           const Color3B& glowColor) {
    if (!RichElement::init(tag, color, opacity))
        return false;
    _text = text;
    _fontName = fontName;
    _fontSize = fontSize;
    // Replaces the whole set, so flags added earlier by enableOutline or enableShadow are lost
    // when init runs again.
    _flags = flags;
    _url = url;
    _outlineColor = outlineColor;
    _outlineSize = outlineSize;
    _shadowColor = shadowColor;
    _shadowOffset = shadowOffset;
    _shadowBlurRadius = shadowBlurRadius;
    _glowColor = glowColor;
    return true;
}

void RichElementText::enableOutline(const Color3B& color, int size) {
    _outlineColor = color;
    _outlineSize = size;
    // Added with OR, so the other styles stay on: flags 2 (bold) become 34. A second call changes
    // colour and size only.
    _flags |= OUTLINE_FLAG;
}

void RichElementText::enableShadow(const Color3B& color, const Size& offset) {
    _shadowColor = color;
    _shadowOffset = offset;
    // As with the outline, the flag joins those already set.
    _flags |= SHADOW_FLAG;
}

} // namespace ui
} // namespace gx
