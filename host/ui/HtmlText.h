#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What the web view shows of a page: the first <title>, and the text with its links.
// Block elements break lines, runs of white space become one space, script and style are
// dropped, entities are decoded and bytes that are not UTF-8 become U+FFFD. Scripts,
// style sheets, images and forms are not read.
struct HtmlText {
    struct Link {
        // Byte range of the link's text in `text`.
        std::size_t begin = 0;
        std::size_t end = 0;
        // The href as written (entities decoded), not yet resolved against the page.
        std::string href;
    };
    std::string title;
    std::string text;
    std::vector<Link> links;

    static HtmlText read(std::string_view html);
};

} // namespace host
