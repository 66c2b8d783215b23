// Edit box text rules on any bytes: a sequence of texts set, replacements of a range (taken
// only when the length guard allows them), cuts to the maximum length, backspaces, limit
// changes and secret masks. Valid UTF-8 stays valid, and a guarded text stays in its limit.

#include "ui/EditBoxText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/ui/Utf16.h"

using gx::ui::EditBoxText;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Strict check, not just a look at the bit patterns: cut-off sequences, stray continuation bytes,
// overlong forms, surrogates and values above 0x10FFFF all fail. Empty text is valid.
bool validUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte, so a three-byte lead at 0 in a
        // two-byte text gives 2 >= 2 and fails before any read past the end.
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Indexed by extra, the smallest value that needs that many continuation bytes. C0 80
        // decodes to 0, below 0x80, and is refused as overlong. Entry 0 is not reached, since
        // single bytes continue above.
        const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    int maxLength = -1;
    size_t at = 0;
    // Each step is four header bytes (operation, location, range length, payload length) and then
    // the payload. The condition also keeps size - at - 4 from wrapping below zero; a tail shorter
    // than a header is ignored.
    while (at + 4 <= size) {
        const int op = data[at] % 6;
        const std::size_t location = data[at + 1];
        const std::size_t rangeLength = data[at + 2];
        const size_t length = std::min<size_t>(data[at + 3], size - at - 4);
        const std::string bytes(reinterpret_cast<const char*>(data) + at + 4, length);
        at += 4 + length;
        // Both facts are taken before the operation changes the text. Payloads may be any bytes,
        // so the later checks ask only that validity and the limit are preserved, not that they
        // hold from nothing.
        const bool wasValid = validUtf8(text);
        const bool withinLimit = maxLength < 0 || host::Utf16::length(text) <= static_cast<size_t>(maxLength);
        switch (op) {
        case 0:
            text = bytes;
            break;
        case 1: {
            if (!EditBoxText::allowsChange(text, location, rangeLength, bytes, maxLength))
                break;
            // Both offsets must come from the text before the replacement, as they index its
            // bytes.
            const std::size_t from = host::Utf16::byteOffset(text, location);
            const std::size_t to = host::Utf16::byteOffset(text, location + rangeLength);
            check(from <= to && to <= text.size());
            // A range that starts or ends inside a pair replaces fewer units than it counts;
            // the control never offers one, so only exact ranges are held to the limit.
            const bool exact = host::Utf16::length(text.substr(from, to - from)) == rangeLength;
            text.replace(from, to - from, bytes);
            if (withinLimit && exact && maxLength >= 0)
                check(host::Utf16::length(text) <= static_cast<size_t>(maxLength));
            break;
        }
        case 2: {
            const std::string cut = EditBoxText::cutToMaxLength(text, maxLength);
            check(cut.size() <= text.size() && text.compare(0, cut.size(), cut) == 0);
            if (maxLength >= 0)
                check(host::Utf16::length(cut) <= static_cast<size_t>(maxLength));
            check(!wasValid || validUtf8(cut));
            text = cut;
            break;
        }
        case 3: {
            const std::string shorter = EditBoxText::withoutLastCharacter(text);
            // Every backspace must shorten the text, unless it was already empty.
            check(shorter.size() < text.size() || text.empty());
            check(!wasValid || validUtf8(shorter));
            text = shorter;
            break;
        }
        case 4:
            // Gives -16 to 239: location 0 means no limit, 16 a limit of 0. The text is not cut
            // here, so it may exceed a new limit until a later step.
            maxLength = static_cast<int>(location) - 16;
            break;
        default: {
            const std::string mask = EditBoxText::secretMask(text);
            // The mask takes three bytes for each byte of text, not each character: a two-byte
            // character gives six.
            check(mask.size() == text.size() * 3 && validUtf8(mask));
            check(EditBoxText::withoutObjectReplacement(text).size() <= text.size());
            break;
        }
        }
    }
    return 0;
}
