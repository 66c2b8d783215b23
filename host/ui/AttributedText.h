#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/Color.h"
#include "host/ui/Font.h"

namespace host {

// Text with attributes over ranges in UTF-16 code units: a font, a colour and single
// strikethrough or underline per range, and the paragraph's line spacing. Ranges set later win where
// they overlap.
class AttributedText {
public:
    struct Run {
        std::size_t location = 0;
        std::size_t length = 0;
        std::optional<Font> font;
        std::optional<Color> color;
        bool strikethrough = false;
        bool underline = false;
    };

    AttributedText() = default;
    explicit AttributedText(std::string text);

    const std::string& text() const { return _text; }
    // In UTF-16 units; kept, so that a text of many runs is not counted again for each.
    std::size_t length() const { return _length; }
    const std::vector<Run>& runs() const { return _runs; }

    // Each clipped to the text; an empty range adds nothing.
    void setFont(std::size_t location, std::size_t length, const Font& font);
    void setColor(std::size_t location, std::size_t length, Color color);
    void setStrikethrough(std::size_t location, std::size_t length);
    void setUnderline(std::size_t location, std::size_t length);
    void append(const std::string& text, std::optional<Font> font = {}, std::optional<Color> color = {});

    double lineSpacing() const { return _lineSpacing; }
    void setLineSpacing(double spacing) { _lineSpacing = spacing; }

    bool operator==(const AttributedText& o) const;

private:
    Run* addRun(std::size_t location, std::size_t length);

    std::string _text;
    std::size_t _length = 0;
    std::vector<Run> _runs;
    double _lineSpacing = 0.0;
};

} // namespace host
