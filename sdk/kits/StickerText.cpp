/*
 * Expands marked runs into their plain text and keeps the marks in step with edits. Both work in
 * UTF-16 units, while the strings are UTF-8, so plainText converts each position to a byte offset
 * before it copies.
 */
#include "sdk/kits/StickerText.h"

#include "host/ui/Utf16.h"

#include <algorithm>

namespace sdk {

std::string StickerText::plainText(const std::string& text, const std::vector<Mark>& marks) {
    // The copying below goes left to right, but marks may come in any order.
    std::vector<Mark> sorted = marks;
    std::sort(sorted.begin(), sorted.end(),
              [](const Mark& a, const Mark& b) { return a.location < b.location; });
    std::string out;
    std::size_t done = 0; // UTF-16 units of `text` already copied
    for (const Mark& mark : sorted) {
        // A mark that starts inside a run already replaced is skipped, so duplicates expand once.
        if (mark.location < done)
            continue;
        const std::size_t from = host::Utf16::byteOffset(text, done);
        const std::size_t at = host::Utf16::byteOffset(text, mark.location);
        out.append(text, from, at - from);
        out += mark.plain;
        done = mark.location + mark.length;
    }
    const std::size_t from = host::Utf16::byteOffset(text, done);
    if (from < text.size())
        out.append(text, from, std::string::npos);
    return out;
}

void StickerText::replaced(std::vector<Mark>& marks, std::size_t location, std::size_t replaced,
                           std::size_t inserted) {
    const std::size_t end = location + replaced;
    std::vector<Mark> kept;
    for (Mark mark : marks) {
        const std::size_t markEnd = mark.location + mark.length;
        if (markEnd <= location) {
            kept.push_back(mark);
        } else if (mark.location >= end && !(replaced == 0 && mark.location < location)) {
            // The mark lies wholly after the edit, so the subtraction cannot go below zero:
            // replacing 3 units at 2 with 1 moves a mark from 5 to 3.
            mark.location = mark.location - replaced + inserted;
            kept.push_back(mark);
        }
        // Anything else overlaps the edit (or an insertion lands inside it): the mark goes.
    }
    marks = std::move(kept);
}

} // namespace sdk
