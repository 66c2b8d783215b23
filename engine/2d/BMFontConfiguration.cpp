/*
 * Turns the bytes of a bitmap-font control file into tables of characters and kerning pairs, plus
 * line height, padding, font size and the path of the page image. create reads the file and passes
 * its bytes to createWithContents, whose init picks the binary or the text parser by the leading
 * bytes. Both parsers fill the same public members, so lookups do not depend on the form that was
 * read. Parsing fails on a leading zero byte or a refused page image; other damage leaves entries
 * out or fields at their defaults.
 */
#include "2d/BMFontConfiguration.h"

#include "base/Log.h"
#include "io/FileUtils.h"
#include "io/PathNames.h"
#include "io/MissingFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gx {

namespace {

// Longest line and image name the format's own readers take.
constexpr size_t kMaxLine = 511;
constexpr size_t kMaxImageName = 254;

// Builds the number from its highest byte down, so p[0] ends up lowest whatever the host's byte
// order: 0x34 0x12 read as two bytes gives 0x1234. The caller must know that many bytes are there,
// and four are the most the result can hold.
std::uint32_t readLE(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

// Where the value of key starts in line, searching from `from`; npos when absent.
size_t valueOf(const std::string& line, const char* key, size_t from) {
    const size_t at = line.find(key, from);
    return at == std::string::npos ? at : at + std::strlen(key);
}

// A line shorter than the prefix compares unequal, so callers need no length check.
bool beginsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    const std::string contents = FileUtils::getInstance()->getStringFromFile(fntFile);
    // Empty contents are not an error: init accepts them and the tables stay empty, so the note is
    // the only trace an absent file leaves here.
    if (contents.empty())
        MissingFile::noteIfAbsent(fntFile, "bitmap font", "Label");
    return createWithContents(contents, fntFile);
}

BMFontConfiguration* BMFontConfiguration::createWithContents(const std::string& contents,
                                                             const std::string& fntFile) {
    auto* configuration = new BMFontConfiguration();
    if (!configuration->init(contents, fntFile)) {
        // Deleted directly, because the object joins the autorelease pool only after init has
        // succeeded.
        delete configuration;
        return nullptr;
    }
    configuration->autorelease();
    return configuration;
}

// The order of the pair matters: first fills the upper 32 bits of the key, so (65, 86) and (86,
// 65) are separate entries.
int BMFontConfiguration::getKerningAmount(std::uint32_t first, std::uint32_t second) const {
    auto found = _kerningDictionary.find(kerningKey(first, second));
    return found == _kerningDictionary.end() ? 0 : found->second;
}

bool BMFontConfiguration::init(const std::string& contents, const std::string& fntFile) {
    if (contents.empty())
        return true;
    if (contents.size() >= 3 && contents.compare(0, 3, "BMF") == 0)
        return parseBinary(contents, fntFile);
    if (contents[0] == '\0') {
        log("BMFont: %s is no control file", fntFile.c_str());
        return false;
    }
    return parseText(contents, fntFile);
}

bool BMFontConfiguration::setPageImage(const std::string& imageName, const std::string& fntFile) {
    // Cut before the check, so that the name checked is exactly the name resolved below.
    const std::string name = imageName.substr(0, kMaxImageName);
    // A page image must stay beside the control file: no absolute name, no way up.
    if (!PathNames::staysInside(name, "/\\")) {
        log("BMFont: %s names the page image \"%s\" outside its folder", fntFile.c_str(), name.c_str());
        return false;
    }
    _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile);
    return true;
}

// Tells each line's kind by its first words, then finds values by their keys. The order of the
// tests matters: "chars c" must come before "char", which it also begins with, or the count line
// would be tried as a character.
bool BMFontConfiguration::parseText(const std::string& contents, const std::string& fntFile) {
    size_t start = 0;
    // The last line counts too when no line feed ends it.
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos)
            end = contents.size();
        // Lines are read through their first zero byte, like any C string.
        std::string line = contents.substr(start, std::min(end - start, kMaxLine));
        line.resize(std::strlen(line.c_str()));
        // Continues after the line feed, not after the cut text, so whatever a line has beyond
        // kMaxLine is dropped instead of being read as a new line.
        start = end + 1;

        if (beginsWith(line, "info face")) {
            size_t at = valueOf(line, "size=", 0);
            if (at != std::string::npos)
                std::sscanf(line.c_str() + at, "%d", &_fontSize);
            // The four numbers come as top, right, bottom, left, which is not the order of the
            // fields in BMFontPadding.
            at = valueOf(line, "padding=", 0);
            if (at != std::string::npos)
                std::sscanf(line.c_str() + at, "%d,%d,%d,%d", &_padding.top, &_padding.right,
                            &_padding.bottom, &_padding.left);
        } else if (beginsWith(line, "common lineHeight")) {
            const size_t at = valueOf(line, "lineHeight=", 0);
            if (at != std::string::npos)
                std::sscanf(line.c_str() + at, "%d", &_commonHeight);
        } else if (beginsWith(line, "page id")) {
            const size_t open = line.find('"');
            // Without an opening quote close becomes npos too, so one test below skips lines
            // lacking either quote.
            const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close != std::string::npos && !setPageImage(line.substr(open + 1, close - open - 1), fntFile))
                return false;
        } else if (beginsWith(line, "chars c")) {
            // The character count: the definitions themselves tell.
        } else if (beginsWith(line, "char")) {
            BMFontDef def;
            // A character without a readable id is dropped whole; any other value that is missing
            // stays 0.
            size_t at = valueOf(line, "id=", 0);
            if (at == std::string::npos || std::sscanf(line.c_str() + at, "%u", &def.charID) != 1)
                continue;
            const char* floats[] = {"x=", "y=", "width=", "height="};
            float* floatValues[] = {&def.rect.origin.x, &def.rect.origin.y, &def.rect.size.width,
                                    &def.rect.size.height};
            // Each search starts at the last value found, so the keys must come in this order. In
            // "id=65 x=10 y=4", at moves from the 65 to the 10 and then to the 4. A missing key
            // leaves at where it was, and the next key is still found.
            for (int i = 0; i < 4; ++i) {
                const size_t found = valueOf(line, floats[i], at);
                if (found != std::string::npos) {
                    std::sscanf(line.c_str() + found, "%f", floatValues[i]);
                    at = found;
                }
            }
            const char* shorts[] = {"xoffset=", "yoffset=", "xadvance="};
            std::int16_t* shortValues[] = {&def.xOffset, &def.yOffset, &def.xAdvance};
            for (int i = 0; i < 3; ++i) {
                const size_t found = valueOf(line, shorts[i], at);
                if (found != std::string::npos) {
                    std::sscanf(line.c_str() + found, "%hd", shortValues[i]);
                    at = found;
                }
            }
            // A repeated id replaces the earlier definition, while the set keeps it once.
            _fontDefDictionary[def.charID] = def;
            _characterSet.insert(def.charID);
        } else if (beginsWith(line, "kerning first")) {
            int values[3] = {0, 0, 0};
            const char* keys[] = {"first=", "second=", "amount="};
            for (int i = 0; i < 3; ++i) {
                const size_t found = valueOf(line, keys[i], 0);
                if (found != std::string::npos)
                    std::sscanf(line.c_str() + found, "%d", &values[i]);
            }
            _kerningDictionary[kerningKey(std::uint32_t(values[0]), std::uint32_t(values[1]))] = values[2];
        }
    }
    return true;
}

// Walks blocks made of a type byte, a four-byte size and that many data bytes. It starts at offset
// 4, past the three letters init matched and one byte that is skipped unread. A 20-byte block
// there has its type at 4, its size at 5 to 8 and its data at 9 to 28, so the next block starts at
// 29.
bool BMFontConfiguration::parseBinary(const std::string& contents, const std::string& fntFile) {
    const auto* data = reinterpret_cast<const unsigned char*>(contents.data());
    const size_t size = contents.size();
    size_t at = 4;
    while (at + 5 <= size) {
        const unsigned type = data[at];
        const size_t blockSize = readLE(data + at + 1, 4);
        at += 5;
        // Compared with the bytes left, so a huge size cannot wrap an addition. A block running
        // past the end stops the walk, and what was read before it is kept.
        if (blockSize > size - at)
            break;
        const unsigned char* block = data + at;
        at += blockSize;
        switch (type) {
        case 1: // info
            // Each field is read only when the block is long enough to hold it; a shorter block
            // leaves the default.
            if (blockSize >= 2)
                _fontSize = int(readLE(block, 2));
            if (blockSize >= 11) {
                _padding.top = block[7];
                _padding.right = block[8];
                _padding.bottom = block[9];
                _padding.left = block[10];
            }
            break;
        case 2: // common
            if (blockSize >= 2)
                _commonHeight = int(readLE(block, 2));
            break;
        case 3: { // pages: the first zero-terminated name
            // The search is bounded by the block, so a name without its zero byte takes the whole
            // block.
            const auto* end = static_cast<const unsigned char*>(std::memchr(block, 0, blockSize));
            const size_t length = end ? size_t(end - block) : blockSize;
            if (!setPageImage(std::string(reinterpret_cast<const char*>(block), length), fntFile))
                return false;
            break;
        }
        case 4: // chars
            // Only whole 20-byte records are read: a block of 45 bytes gives two, and the last 5
            // bytes are ignored.
            for (size_t i = 0; i + 20 <= blockSize; i += 20) {
                const unsigned char* r = block + i;
                BMFontDef def;
                def.charID = readLE(r, 4);
                def.rect = Rect(float(readLE(r + 4, 2)), float(readLE(r + 6, 2)), float(readLE(r + 8, 2)),
                                float(readLE(r + 10, 2)));
                // readLE returns unsigned values; the cast brings back the sign, so 0xFFFE becomes
                // -2.
                def.xOffset = std::int16_t(readLE(r + 12, 2));
                def.yOffset = std::int16_t(readLE(r + 14, 2));
                def.xAdvance = std::int16_t(readLE(r + 16, 2));
                _fontDefDictionary[def.charID] = def;
                _characterSet.insert(def.charID);
            }
            break;
        case 5: // kerning pairs
            for (size_t i = 0; i + 10 <= blockSize; i += 10) {
                const unsigned char* r = block + i;
                _kerningDictionary[kerningKey(readLE(r, 4), readLE(r + 4, 4))] =
                    std::int16_t(readLE(r + 8, 2));
            }
            break;
        // Other block types are passed over, as at already points behind the block.
        default:
            break;
        }
    }
    return true;
}

} // namespace gx
