#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sdk {

// The marker the sticker keyboard puts on the runs it inserts: a range of the text (UTF-16
// units) and the plain text it stands for. Marks follow the edits of the text around them;
// an edit that touches a marked run drops its mark.
class StickerText {
public:
    struct Mark {
        std::size_t location = 0;
        std::size_t length = 0;
        std::string plain;
    };

    // The text with every marked run replaced by the plain text it stands for.
    static std::string plainText(const std::string& text, const std::vector<Mark>& marks);
    // After [location, location + replaced) became `inserted` units of new text.
    static void replaced(std::vector<Mark>& marks, std::size_t location, std::size_t replaced,
                         std::size_t inserted);
};

} // namespace sdk
