#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "host/ui/AttributedText.h"
#include "host/ui/TextLayout.h"
#include "host/ui/View.h"

namespace host {

// A label: plain or attributed text, a font, a colour, an alignment and a line limit
// (0: none; the last line kept ends in an ellipsis). Text is centred vertically in the
// bounds, as the phone's labels do. The text is laid out once per change of text, style or
// width, and only as much of it as the bounds can show (a measure without a height, as much
// as `TextLayout::kMaxLaidOutUnits`); a text cut so shows from the top.
class Label : public View {
public:
    using View::View;

    const std::string& text() const;
    void setText(std::string text);
    const std::optional<AttributedText>& attributedText() const { return _attributed; }
    void setAttributedText(AttributedText text);
    Font font() const { return _style.font; }
    void setFont(Font font);
    Color textColor() const { return _style.color; }
    void setTextColor(Color color);
    TextAlign textAlignment() const { return _style.alignment; }
    void setTextAlignment(TextAlign alignment);
    int numberOfLines() const { return _style.numberOfLines; }
    void setNumberOfLines(int lines);
    // With a preferred width above 0 the intrinsic size wraps at it.
    void setPreferredMaxLayoutWidth(double width) { _preferredWidth = width; }
    // The layout the last draw used (null before one, or after a change).
    const TextLayout* drawnLayout() const { return _drawn.layout.get(); }

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    const char* className() const override { return "Label"; }
    std::string displayedText() const override { return content().text(); }

protected:
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    struct Laid {
        std::unique_ptr<TextLayout> layout;
        double width = 0.0;
        std::size_t units = 0;
    };

    AttributedText content() const;
    // The layout of the text at a width, for a height (below 0: none), kept in `laid`.
    const TextLayout& laidOut(Laid& laid, double width, double height) const;
    void changed();

    std::string _text;
    std::optional<AttributedText> _attributed;
    TextStyle _style;
    double _preferredWidth = 0.0;
    // One for drawing, one for measuring: a cell measures at other sizes than it draws at.
    mutable Laid _drawn;
    mutable Laid _measured;
};

} // namespace host
