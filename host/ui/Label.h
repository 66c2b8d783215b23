#pragma once

#include <optional>

#include "host/ui/AttributedText.h"
#include "host/ui/TextLayout.h"
#include "host/ui/View.h"

namespace host {

// A label: plain or attributed text, a font, a colour, an alignment and a line limit
// (0: none; the last line kept ends in an ellipsis). Text is centred vertically in the
// bounds, as the phone's labels do.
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

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    const char* className() const override { return "Label"; }
    std::string displayedText() const override { return content().text(); }

protected:
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    AttributedText content() const;

    std::string _text;
    std::optional<AttributedText> _attributed;
    TextStyle _style;
    double _preferredWidth = 0.0;
};

} // namespace host
