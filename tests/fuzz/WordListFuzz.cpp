// The forbidden-word list and filter: [zip length n, 2 bytes little-endian][n zip bytes][text].
// The zip's first entry becomes the word table; the text is filtered with it. A filtered
// text keeps its length in UTF-16 units.

#include "base/StringUtils.h"
#include "io/CompressedDataUtils.h"
#include "game/services/TamEngineUtil.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzscratch::folder();
    gx::CompressedDataUtils::setInflateLimit(size_t(16) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const size_t zipLength = std::min<size_t>(data[0] | (size_t(data[1]) << 8), size - 2);
    const std::string path = fuzzscratch::write("words.zip", data + 2, zipLength);
    const std::string text(reinterpret_cast<const char*>(data) + 2 + zipLength, size - 2 - zipLength);
    TamEngineUtil* util = TamEngineUtil::getInstance();
    util->loadWordFilter(path, "fuzz");
    const std::string filtered = util->filterText(text);
    TamEngineUtil::destroyInstance();
    std::u16string before;
    std::u16string after;
    if (!filtered.empty() &&
        (!gx::StringUtils::UTF8ToUTF16(text, before) || !gx::StringUtils::UTF8ToUTF16(filtered, after) ||
         before.size() != after.size()))
        std::abort();
    return 0;
}
