#pragma once

#include <vector>

#include "base/RefPtr.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"

// A 256 x 384 character map of 16 x 24 cells, 16 to a row: the digits 0 to 9 in cells 0
// to 9 as green 3 x 5 glyphs at four times their size, a magenta block in the last cell
// (255), transparent elsewhere.
inline gx::Image* makeCharMapImage() {
    static const char* const glyphs[10] = {
        "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
        "111100111001111", "111100111101111", "111001010010010", "111101111101111", "111101111001111"};
    const int wide = 256, high = 384;
    std::vector<unsigned char> texels(static_cast<std::size_t>(wide * high * 4), 0);
    const auto paint = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        unsigned char* t = &texels[static_cast<std::size_t>((y * wide + x) * 4)];
        t[0] = r, t[1] = g, t[2] = b, t[3] = 255;
    };
    for (int digit = 0; digit < 10; ++digit)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 12; ++x)
                if (glyphs[digit][(y / 4) * 3 + x / 4] == '1')
                    paint(digit * 16 + 2 + x, 2 + y, 80, 200, 120);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 12; ++x)
            paint(15 * 16 + 2 + x, 15 * 24 + 2 + y, 255, 0, 255);
    auto* image = new gx::Image();
    image->initWithRawData(texels.data(), static_cast<ssize_t>(texels.size()), wide, high, 8);
    return image;
}

inline gx::RefPtr<gx::Texture2D> makeCharMapTexture() {
    gx::Image* image = makeCharMapImage();
    auto texture = gx::RefPtr<gx::Texture2D>::adopt(new gx::Texture2D());
    texture->initWithImage(image);
    texture->setAliasTexParameters();
    image->release();
    return texture;
}
