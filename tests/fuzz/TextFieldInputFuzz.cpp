// Keyboard input to a text field with a maximum length and a password mask: the bytes are
// a sequence of inserts (any bytes), backward deletes, texts set, maximum-length changes
// and switches of the limit and the password, applied as the field applies them.

#include "ui/TextFieldInsertRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

using gx::ui::TextFieldInsertRules;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool isWellFormed(const std::string& text) {
    return TextFieldInsertRules::wellFormed(text.data(), text.size()) == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    bool limitOn = false;
    int maxLength = 0;
    bool password = false;
    const std::string style = "\xE2\x80\xA2";
    size_t at = 0;
    while (at + 2 <= size) {
        const int op = data[at] % 6;
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const std::string bytes(reinterpret_cast<const char*>(data) + at + 2, length);
        at += 2 + length;
        const size_t before = TextFieldInsertRules::countCharacters(text);
        switch (op) {
        case 0: {
            if (bytes.empty())
                break;
            const TextFieldInsertRules::Insertion insertion =
                TextFieldInsertRules::insert(text, bytes.data(), bytes.size(), limitOn, maxLength);
            check(isWellFormed(insertion.text));
            if (insertion.dropped) {
                check(limitOn && before >= static_cast<size_t>(std::max(maxLength, 0)));
                check(insertion.text.empty());
                break;
            }
            // The field takes what comes before a line feed.
            text += insertion.text.substr(0, insertion.text.find('\n'));
            if (limitOn)
                check(TextFieldInsertRules::countCharacters(text) <=
                      std::max(before, static_cast<size_t>(std::max(maxLength, 0))));
            break;
        }
        case 1: // the last character goes
            if (!text.empty()) {
                size_t end = text.size() - 1;
                while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                    --end;
                text.resize(end);
            }
            break;
        case 2:
            text = TextFieldInsertRules::cut(bytes, limitOn, maxLength);
            break;
        case 3:
            maxLength = bytes.empty() ? 0 : static_cast<int8_t>(bytes[0]);
            text = TextFieldInsertRules::cut(text, limitOn, maxLength);
            break;
        case 4:
            limitOn = !limitOn;
            break;
        default:
            password = !password;
            break;
        }
        check(isWellFormed(text));
        if (password) {
            const std::string mask = TextFieldInsertRules::mask(text, style, limitOn, maxLength);
            size_t shown = TextFieldInsertRules::countCharacters(text);
            if (limitOn)
                shown = std::min(shown, static_cast<size_t>(std::max(maxLength, 0)));
            check(mask.size() == shown * style.size());
        }
    }
    return 0;
}
