#pragma once

#include <string>
#include <vector>

#include "base/Types.h"
#include "io/SAXParser.h"
#include "math/Size.h"

namespace gx {
namespace ui {

class RichText;

// Turns the parser's events of rich-text markup into elements of one rich text: tags of
// the tag table push style entries or add images and line breaks, and every run of
// character data becomes a text element in the style of the entries above it.
class MyXMLVisitor : public SAXDelegator {
public:
    // Writes the built-in tags into the process-wide tag table.
    explicit MyXMLVisitor(RichText* richText);
    ~MyXMLVisitor() override;

    void onStartElement(void* ctx, const char* name, const char** atts) override;
    void onEndElement(void* ctx, const char* name) override;
    void onText(void* ctx, const char* s, int len) override;

    // One tag's part of the style; unset fields leave the choice to the entries below.
    struct StyleEntry {
        std::string face;
        std::string url;
        float fontSize = -1.0f;
        Color3B color;
        bool hasColor = false;
        bool bold = false;
        bool italics = false;
        int line = 0;   // 0 none, 1 underline, 2 strikethrough
        int effect = 0; // 0 none, 1 outline, 2 shadow, 3 glow
        Color3B outlineColor;
        int outlineSize = -1;
        Color3B shadowColor;
        Size shadowOffset;
        int shadowBlurRadius = 0;
        Color3B glowColor;
    };

private:
    StyleEntry currentStyle() const;

    // Not retained: the visitor lives inside one call on the rich text.
    RichText* _richText;
    std::vector<StyleEntry> _fontElements;
    // Per open element, whether its start pushed a style entry.
    std::vector<bool> _pushed;
};

} // namespace ui
} // namespace gx
