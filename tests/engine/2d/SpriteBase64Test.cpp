/*
 * Checks that sprites made from base64 text are cached by key. A PNG from the test data is read as
 * raw bytes, encoded by the local base64() and passed to the engine, whose texture cache then
 * shows what was kept.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "2d/Sprite.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "TestPaths.h"

namespace {

// Packs three bytes into 24 bits and emits four 6-bit digits. With n bytes left, n + 1 digits
// carry data and the rest become '=': the single byte "M" (77) gives 19 and 16, hence "TQ==".
std::string base64(const std::string& bytes) {
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The unsigned cast keeps bytes above 127 from being sign-extended over their neighbours'
        // bits.
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 2]);
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? alphabet[(value >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

} // namespace

class SpriteBase64Test : public SpriteGLTest {};

// The first call with a key decodes and caches; later calls with that key take the cached
// texture whatever text they bring. Bytes that are no image give null and cache nothing.
TEST_F(SpriteBase64Test, KeyDecidesTheTexture) {
    std::ifstream file(VOSTEL_TEST_DATA "/sprites/sheet.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty());

    gx::Sprite* first = gx::utils::createSpriteFromBase64Cached(base64(png).c_str(), "avatar:1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getContentSize().width, 64);
    gx::Sprite* again = gx::utils::createSpriteFromBase64Cached("not an image", "avatar:1");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTexture(), first->getTexture());

    // Valid base64 this time, so the failure comes from the decoded bytes not being an image.
    EXPECT_EQ(gx::utils::createSpriteFromBase64Cached(base64("no image at all").c_str(), "avatar:2"),
              nullptr);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("avatar:2"), nullptr);
}
