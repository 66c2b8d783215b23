#pragma once

namespace host {

// How the keyboard is asked to look and behave for a text control. The desktop keyboard is
// always the same, so these are kept for the code that reads them back; the values are the
// phone's own numbers, which callers map tables onto.
enum class KeyboardType {
    Default = 0,
    AsciiCapable = 1,
    NumbersAndPunctuation = 2,
    Url = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8,
};

enum class ReturnKeyType {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9,
};

enum class AutocorrectionType { Default = 0, No = 1, Yes = 2 };

enum class AutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };

} // namespace host
