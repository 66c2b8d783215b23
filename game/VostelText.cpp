#include "game/Vostel.h"

#include "2d/FontAtlas.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/TTFConfig.h"
#include "base/Log.h"
#include "base/StringUtils.h"

#include <algorithm>

std::vector<std::string> Vostel::getTextNewlineInfoByPixel(int startX, int width, const std::string& text,
                                                           const std::string& fontFile,
                                                           float fontSize) const {
    std::vector<std::string> lines;
    gx::TTFConfig config;
    config.fontFilePath = fontFile;
    // A size of NaN or past an int gives no lines rather than convert to no int.
    if (!(fontSize > -2147483648.0f && fontSize < 2147483648.0f)) {
        gx::log("getTextNewlineInfoByPixel: font size %g is not a size", static_cast<double>(fontSize));
        return lines;
    }
    config.fontSize = static_cast<float>(static_cast<int>(fontSize));

    std::u32string utf32;
    if (!gx::StringUtils::UTF8ToUTF32(text, utf32))
        return lines;
    // The atlas stays in the registry's cache for the next call.
    gx::FontAtlas* atlas = gx::FontAtlasRegistry::getFontAtlasTTF(config);
    if (!atlas)
        return lines;
    atlas->prepareLetterDefinitions(utf32);

    auto appendLine = [&](std::size_t from, std::size_t to) {
        std::string utf8;
        if (gx::StringUtils::UTF32ToUTF8(utf32.substr(from, to - from), utf8))
            lines.push_back(utf8);
    };

    // Characters without a glyph, and thin ones, still take some room.
    const float minAdvance = 0.3f * atlas->getLineHeight();
    const std::size_t count = utf32.size();
    float x = static_cast<float>(startX);
    std::size_t lineStart = 0;
    bool retried = false;
    for (std::size_t i = 0; i < count;) {
        gx::LetterDefinition definition;
        float advance = atlas->getLetterDefinitionForChar(utf32[i], definition)
                            ? static_cast<float>(definition.xAdvance)
                            : minAdvance;
        advance = std::max(advance, minAdvance);
        if (x + advance <= static_cast<float>(width)) {
            x += advance - 0.5f;
            retried = false;
            ++i;
        } else if (i == lineStart) {
            // Nothing fits on this line: start an empty one once, then give up.
            if (retried) {
                gx::log("getTextNewlineInfoByPixel error!!!! w is too small!");
                break;
            }
            lines.emplace_back();
            x = 0.0f;
            retried = true;
        } else {
            appendLine(lineStart, i);
            lineStart = i;
            x = advance - 0.5f;
            retried = false;
            ++i;
        }
    }
    appendLine(lineStart, count);
    return lines;
}
