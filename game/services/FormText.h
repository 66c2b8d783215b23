#pragma once

#include <string>

// The form encoding of texts that scripts exchange with the game's web services: letters,
// digits and "*-._" stay, a space becomes "+", every other byte "%" and two upper-case hex
// digits.
class FormText {
public:
    static std::string encode(const std::string& bytes);
    // "+" gives a space and "%" with two hex digits their byte, unless that byte is one that
    // encoding keeps as it is (or the space): then the "%" and the digits stay as written. A
    // "%" without two hex digits stays too.
    static std::string decode(const std::string& text);

private:
    static bool isKept(unsigned char byte);
};
