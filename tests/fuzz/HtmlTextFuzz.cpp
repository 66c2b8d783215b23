// Pages from the network through the web view's HTML reader: the text is valid UTF-8 and
// every link lies inside it.

#include "host/ui/HtmlText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const host::HtmlText page =
        host::HtmlText::read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!validUtf8(page.text) || !validUtf8(page.title))
        std::abort();
    for (const host::HtmlText::Link& link : page.links)
        if (link.begin >= link.end || link.end > page.text.size())
            std::abort();
    return 0;
}
