#pragma once

#include <cstddef>
#include <string>

namespace gx {
namespace ui {

// The rules by which a text field with a maximum length takes keyboard text and shows a
// password, apart from any node so that they can be driven without a GL context. Lengths
// count UTF-8 characters; bytes that are not well-formed UTF-8 never enter a field.
class TextFieldInsertRules {
public:
    // What a field does with text the keyboard offers.
    struct Insertion {
        // The field is already full: the keystroke is dropped before anyone is asked.
        bool dropped = false;
        // What goes on to the field (well-formed, cut to the room left); a line feed in it
        // ends the typing there.
        std::string text;
    };

    // current is the field's text; a lone "\n" always passes (it ends the typing).
    static Insertion insert(const std::string& current, const char* text, std::size_t length,
                            bool maxLengthEnabled, int maxLength);
    // The text's well-formed characters, at most maxLength of them when the limit is on.
    static std::string cut(const std::string& text, bool maxLengthEnabled, int maxLength);
    // One copy of the style text per character of text (no more than maxLength with the
    // limit on).
    static std::string mask(const std::string& text, const std::string& style, bool maxLengthEnabled,
                            int maxLength);
    // The well-formed UTF-8 sequences of the bytes, in order; the rest is dropped.
    static std::string wellFormed(const char* bytes, std::size_t length);
    static std::size_t countCharacters(const std::string& text);
};

} // namespace ui
} // namespace gx
