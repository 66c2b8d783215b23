/*
 * Builds styled text by appending runs rather than editing them: each successful set call goes
 * through addRun, which clips the range and stores a new run carrying one attribute. Runs are
 * neither merged nor sorted, so their order in the vector is the order of the calls. The cached
 * _length must change together with _text, because addRun clips against it.
 */
#include "host/ui/AttributedText.h"

#include <algorithm>

#include "host/ui/Utf16.h"

namespace host {

AttributedText::AttributedText(std::string text) : _text(std::move(text)), _length(Utf16::length(_text)) {}

AttributedText::Run* AttributedText::addRun(std::size_t location, std::size_t length) {
    std::size_t total = this->length();
    if (location >= total || length == 0)
        return nullptr;
    Run run;
    run.location = location;
    // Clipping by subtraction cannot wrap, since location < total here: with 5 units, location 3
    // and length 10 give a run of 2.
    run.length = std::min(length, total - location);
    _runs.push_back(run);
    // The pointer holds only until the next push_back, so callers fill the run at once.
    return &_runs.back();
}

void AttributedText::setFont(std::size_t location, std::size_t length, const Font& font) {
    if (Run* run = addRun(location, length))
        run->font = font;
}

void AttributedText::setColor(std::size_t location, std::size_t length, Color color) {
    if (Run* run = addRun(location, length))
        run->color = color;
}

void AttributedText::setStrikethrough(std::size_t location, std::size_t length) {
    if (Run* run = addRun(location, length))
        run->strikethrough = true;
}

void AttributedText::setUnderline(std::size_t location, std::size_t length) {
    if (Run* run = addRun(location, length))
        run->underline = true;
}

void AttributedText::append(const std::string& text, std::optional<Font> font, std::optional<Color> color) {
    const std::size_t start = _length;
    _text += text;
    // A continuation byte may complete a sequence the text ended in: counted whole then.
    const bool joins = !text.empty() && (static_cast<unsigned char>(text[0]) & 0xC0) == 0x80;
    _length = joins ? Utf16::length(_text) : _length + Utf16::length(text);
    // A recount may come out no larger than start; the guard keeps the unsigned difference from
    // wrapping, and 0 adds no run.
    const std::size_t added = _length > start ? _length - start : 0;
    if (font)
        setFont(start, added, *font);
    if (color)
        setColor(start, added, *color);
}

bool AttributedText::operator==(const AttributedText& o) const {
    // Runs are compared in order, so the same attributes set in another sequence make unequal
    // texts.
    if (_text != o._text || _lineSpacing != o._lineSpacing || _runs.size() != o._runs.size())
        return false;
    for (std::size_t i = 0; i < _runs.size(); ++i) {
        const Run &a = _runs[i], &b = o._runs[i];
        if (a.location != b.location || a.length != b.length || a.font != b.font || a.color != b.color ||
            a.strikethrough != b.strikethrough || a.underline != b.underline)
            return false;
    }
    return true;
}

} // namespace host
