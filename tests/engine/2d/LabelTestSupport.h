#pragma once

// Labels drawn in the shared GL context: the Director with its 960 x 640 view, the font
// caches emptied after each test, DejaVu Sans and WenQuanYi Micro Hei from Debian, and a
// small bitmap font and character map written by the test.

#include <cstdlib>
#include <string>

#include "2d/FontAtlasRegistry.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "renderer/Texture2D.h"
#include "engine/renderer/ImageTestSupport.h"
#include "engine/renderer/RendererTestSupport.h"
#include "engine/renderer/TextureTestSupport.h"
#include "event/EventDispatcher.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"
#include "support/TempFolder.h"

namespace labeltest {

inline const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Glyph cells of the bitmap font and the character map: 16 x 24 blocks, one colour each.
inline const unsigned char kCellColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

// A 64 x 24 image of the four cells, left to right.
inline imgtest::Bytes cellImage() {
    imgtest::Bytes pixels;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x) {
            const unsigned char* c = kCellColours[x / 16];
            pixels.insert(pixels.end(), {c[0], c[1], c[2], 255});
        }
    return imgtest::encodePng(64, 24, PNG_COLOR_TYPE_RGB_ALPHA, 8, pixels);
}

// "A" to "D" are the four cells, advancing 18; space advances 10; "A" then "B" kerns by -6.
inline std::string bitmapFont(int size) {
    std::string t =
        "info face=\"Cells\" size=" + std::to_string(size) + " bold=0 padding=0,0,0,0 spacing=0,0\n";
    t += "common lineHeight=28 base=24 scaleW=64 scaleH=24 pages=1\n";
    t += "page id=0 file=\"cells.png\"\n";
    t += "chars count=5\n";
    for (int i = 0; i < 4; ++i)
        t += "char id=" + std::to_string(65 + i) + " x=" + std::to_string(16 * i) +
             " y=0 width=16 height=24 xoffset=0 yoffset=2 xadvance=18 page=0 chnl=15\n";
    t += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n";
    t += "kernings count=1\nkerning first=65 second=66 amount=-6\n";
    return t;
}

} // namespace labeltest

class LabelGLTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        if (HasFatalFailure())
            return;
        director->getEventDispatcher()->setEnabled(true);
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed()});
        textest::writeFile(folder / "cells.png", labeltest::cellImage());
        writeText("cells.fnt", labeltest::bitmapFont(24));
    }

    void TearDown() override {
        gx::FontAtlasRegistry::purgeCachedData();
        gx::FontFNT::purgeCachedData();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::ResourceManager::destroyInstance();
        RendererGLTest::TearDown();
        gx::FontFreeType::shutdownFreeType();
    }

    void writeText(const std::string& name, const std::string& text) {
        FILE* f = std::fopen((folder / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    host::Pixels draw(gx::Scene* scene) {
        director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1));
        director->runWithScene(scene);
        director->drawScene();
        return readPixels();
    }

    // (x, y) from the bottom-left of the 960 x 640 frame.
    static const std::uint8_t* pixel(const host::Pixels& frame, int x, int y) { return frame.at(x, 639 - y); }
    static bool isBackground(const host::Pixels& frame, int x, int y) {
        const std::uint8_t* p = pixel(frame, x, y);
        return std::abs(p[0] - 51) <= 2 && std::abs(p[1] - 51) <= 2 && std::abs(p[2] - 51) <= 2;
    }
    // How many pixels of the rectangle differ from the background.
    static int inkIn(const host::Pixels& frame, int x, int y, int w, int h) {
        int count = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                count += isBackground(frame, i, j) ? 0 : 1;
        return count;
    }

    testsupport::TempFolder folder;
};
