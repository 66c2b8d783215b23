#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/BindingAnnotations.h"
#include "base/SizeCaps.h"
#include "base/Types.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Size.h"
#include "ui/RichElement.h"
#include "ui/Widget.h"

namespace gx {

class Node;

namespace ui {

class RichElementImage;
class RichElementText;
class TextMeasurer;

// Rich elements flowed into rows. With a fixed width (ignore-size off and a content size)
// text wraps per word or per character and the height follows; in ignore-size mode only
// line breaks end rows. Texts and images may carry a link. Formatting is lazy: changes set
// a dirty flag and the next renderer adaptation rebuilds every renderer.
//
// RichText.cpp: elements, settings and colour strings; RichTextFormat.cpp: formatting,
// the wrap search and the row layout; RichTextMarkup.cpp: filling from markup.
class RichText : public Widget {
public:
    typedef std::function<void(const std::string&)> OpenUrlHandler;

    enum WrapMode { WRAP_PER_WORD = 0, WRAP_PER_CHAR = 1 };
    enum HorizontalAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };

    // The keys of the defaults map, and the values of the line and style keys.
    static const std::string KEY_VERTICAL_SPACE;
    static const std::string KEY_WRAP_MODE;
    static const std::string KEY_HORIZONTAL_ALIGNMENT;
    static const std::string KEY_FONT_COLOR_STRING;
    static const std::string KEY_FONT_SIZE;
    static const std::string KEY_FONT_SMALL;
    static const std::string KEY_FONT_BIG;
    static const std::string KEY_FONT_FACE;
    static const std::string KEY_TEXT_BOLD;
    static const std::string KEY_TEXT_ITALIC;
    static const std::string KEY_TEXT_LINE;
    static const std::string VALUE_TEXT_LINE_NONE;
    static const std::string VALUE_TEXT_LINE_DEL;
    static const std::string VALUE_TEXT_LINE_UNDER;
    static const std::string KEY_TEXT_STYLE;
    static const std::string VALUE_TEXT_STYLE_NONE;
    static const std::string VALUE_TEXT_STYLE_OUTLINE;
    static const std::string VALUE_TEXT_STYLE_SHADOW;
    static const std::string VALUE_TEXT_STYLE_GLOW;
    static const std::string KEY_TEXT_OUTLINE_COLOR;
    static const std::string KEY_TEXT_OUTLINE_SIZE;
    static const std::string KEY_TEXT_SHADOW_COLOR;
    static const std::string KEY_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_TEXT_GLOW_COLOR;
    static const std::string KEY_URL;
    static const std::string KEY_ANCHOR_FONT_COLOR_STRING;
    static const std::string KEY_ANCHOR_TEXT_BOLD;
    static const std::string KEY_ANCHOR_TEXT_ITALIC;
    static const std::string KEY_ANCHOR_TEXT_LINE;
    static const std::string KEY_ANCHOR_TEXT_STYLE;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_COLOR;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_SIZE;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_COLOR;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_ANCHOR_TEXT_GLOW_COLOR;

    // Autoreleased; null when initialisation fails.
    static RichText* create();
    // Autoreleased; null when the markup does not parse.
    static RichText* createWithXML(const std::string& xml, const ValueMap& defaults = ValueMap(),
                                   const OpenUrlHandler& handleOpenUrl = nullptr);

    RichText();
    ~RichText() override;

    bool init() override;
    // Appends to the elements already there; false when the markup does not parse (the
    // elements read before the error stay).
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithXML(const std::string& xml, const ValueMap& defaults = ValueMap(),
                     const OpenUrlHandler& handleOpenUrl = nullptr);
    std::string getDescription() const override;

    // Elements. An index outside the list, or an element that holds this rich text (a custom
    // node above it, say), which would never be freed, is refused with a log line, and false.
    bool insertElement(GX_NOT_NULL RichElement* element, int index);
    bool pushBackElement(GX_NOT_NULL RichElement* element);
    void removeElement(int index);
    void removeElement(RichElement* element);
    void removeAllElements();
    const Vector<RichElement*>& getElements() const { return _richElements; }

    // Layout settings: a changed wrap mode or alignment reformats; the vertical space
    // takes effect at the next formatting.
    void setWrapMode(int wrapMode);
    int getWrapMode() const;
    void setHorizontalAlignment(int alignment);
    int getHorizontalAlignment() const;
    void setVerticalSpace(float space);

    // Settings of markup read later; none of them reformats.
    void setFontColor(const std::string& color);
    std::string getFontColor() const;
    Color3B getFontColor3B() const;
    void setFontSize(float size);
    float getFontSize() const;
    void setFontFace(const std::string& face);
    std::string getFontFace() const;
    void setAnchorFontColor(const std::string& color);
    std::string getAnchorFontColor() const;
    Color3B getAnchorFontColor3B() const;
    void setAnchorTextBold(bool enable);
    bool isAnchorTextBoldEnabled() const;
    void setAnchorTextItalic(bool enable);
    bool isAnchorTextItalicEnabled() const;
    void setAnchorTextDel(bool enable);
    bool isAnchorTextDelEnabled() const;
    void setAnchorTextUnderline(bool enable);
    bool isAnchorTextUnderlineEnabled() const;
    void setAnchorTextOutline(bool enable, const Color3B& outlineColor = Color3B(255, 255, 255),
                              GX_AT_MOST(gx::SizeCaps::kOutlineSize) int outlineSize = -1);
    bool isAnchorTextOutlineEnabled() const;
    Color3B getAnchorTextOutlineColor3B() const;
    int getAnchorTextOutlineSize() const;
    void setAnchorTextShadow(bool enable, const Color3B& shadowColor = Color3B(0, 0, 0),
                             const Size& offset = Size(2.0f, -2.0f), int blurRadius = 0);
    bool isAnchorTextShadowEnabled() const;
    Color3B getAnchorTextShadowColor3B() const;
    Size getAnchorTextShadowOffset() const;
    int getAnchorTextShadowBlurRadius() const;
    void setAnchorTextGlow(bool enable, const Color3B& glowColor = Color3B(255, 255, 255));
    bool isAnchorTextGlowEnabled() const;
    Color3B getAnchorTextGlowColor3B() const;
    // Stores the known keys, each converted to its kind; other keys are ignored.
    void setDefaults(const ValueMap& defaults);
    // A copy of the stored settings.
    ValueMap getDefaults() const;

    // "#rgb", "#rrggbb" or "#rrggbbaa" (the first character is not read, the alpha is
    // dropped); white for any other length, 0 for a component that is not hexadecimal.
    static Color3B color3BWithString(const std::string& color);
    static std::string stringWithColor3B(const Color3B& color);
    static std::string stringWithColor4B(const Color4B& color);

    // The handler given with the markup, or else the application's URL opener, which
    // takes only http and https links.
    void openUrl(const std::string& url);

    // Rebuilds the renderers when something changed.
    void formatText();

    void setContentSize(const Size& contentSize) override;
    void ignoreContentAdaptWithSize(bool ignore) override;

protected:
    // Also the elements.
    void listHolds(std::vector<const Ref*>& holds) const override;
    void listNodesHeldThrough(std::vector<const Ref*>& nodes) const override;

    void adaptRenderers() override;
    // The measurer of one text piece in the element's style: a label, of the font file
    // when one of the font name exists, else of the system font.
    virtual std::unique_ptr<TextMeasurer> createTextMeasurer(RichElementText* element, bool fileExists);
    // The opening font tag of the markup, made from the current defaults.
    std::string openingFontTag() const;

private:
    // Null, and an element holding this rich text, are refused with a log line.
    bool mayHoldElement(const RichElement* element) const;
    void startNewLine();
    void placeText(RichElementText* element);
    void placeImage(RichElementImage* element);
    void placeNode(Node* node);
    void appendNode(Node* node);
    void appendTextPiece(Node* node, RichElementText* element);
    void layoutRows();
    // Whether the font file exists, asked of the file system once per font in a format.
    bool fontFileExists(const std::string& font);
    // How many of the `count` characters from `chars` on the current row keeps.
    std::size_t keptCount(const std::string* chars, std::size_t count, std::size_t estimate,
                          TextMeasurer& measurer, int wrapMode) const;

    bool _formatTextDirty = true;
    Vector<RichElement*> _richElements;
    std::vector<Vector<Node*>> _elementRenders;
    float _leftSpaceWidth = 0.0f;
    ValueMap _defaults;
    OpenUrlHandler _handleOpenUrl;
    std::unordered_map<std::string, bool> _fontFilesFound;
};

} // namespace ui
} // namespace gx
