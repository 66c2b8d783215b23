// Draws the demo game's images, so that nothing it shows is copied from elsewhere.
//
//   demoassets OUTDIR BOLD.ttf
//
// writes into OUTDIR:
//   hero.png + hero.plist   a sheet of four walking frames "hero_0.png" .. "hero_3.png"
//   hero-walk.plist         the animation "walk" over those frames
//   coin.png                a coin to pick up
//   title.fnt + title.png   a bitmap font (printable ASCII) rendered from BOLD.ttf, gold with a dark rim
//   hero.spx                the hero's SPX actions over hero.png
//   level-tiles.png, level.tmx, level.astar   the level's tile map and its path-finding map
//   sparkle.plist           the coin pickup's particles, their image inside the list
//   option_*.png            the title's options panel (OptionsImages.h)
//   gem.c3b + gem.png       the title's turning gem, a binary model with its texture (GemModel.h)
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Canvas.h"
#include "GemModel.h"
#include "HeroAnimation.h"
#include "LevelAssets.h"

#include "OptionsImages.h"

#include <sstream>

namespace {

using namespace demoassets;

// One walking frame of a round creature: the body bobs and the feet swing in turn.
void drawHero(Canvas& c, int ox, int oy, int frame) {
    const float swing = std::sin(frame * 3.14159265f / 2.0f);
    const float bob = std::fabs(std::cos(frame * 3.14159265f / 2.0f)) * 3.0f;
    const float cx = ox + 32.0f, cy = oy + 28.0f - bob;
    c.ellipse(ox + 22.0f + swing * 7.0f, oy + 54.0f, 9.0f, 5.0f, rgb(0x5a2e0c));
    c.ellipse(ox + 42.0f - swing * 7.0f, oy + 54.0f, 9.0f, 5.0f, rgb(0x5a2e0c));
    c.ellipse(cx, cy, 24.0f, 22.0f, rgb(0x7a3a10));
    c.ellipse(cx, cy, 22.0f, 20.0f, rgb(0xf08a24));
    c.ellipse(cx - 6.0f, cy - 8.0f, 9.0f, 6.0f, rgb(0xffc070, 0.8f));
    c.ellipse(cx + 6.0f, cy - 2.0f, 6.0f, 7.0f, rgb(0xffffff));
    c.ellipse(cx + 16.0f, cy - 2.0f, 5.0f, 6.0f, rgb(0xffffff));
    c.ellipse(cx + 8.0f, cy - 1.0f, 2.5f, 3.5f, rgb(0x101010));
    c.ellipse(cx + 17.0f, cy - 1.0f, 2.5f, 3.5f, rgb(0x101010));
}

bool writeHeroSheet(const std::string& dir) {
    Canvas sheet(128, 128);
    std::ostringstream frames;
    for (int i = 0; i < 4; ++i) {
        const int x = (i % 2) * 64, y = (i / 2) * 64;
        drawHero(sheet, x, y, i);
        frames << "<key>hero_" << i << ".png</key><dict><key>frame</key><string>{{" << x << "," << y
               << "},{64,64}}</string><key>offset</key><string>{0,0}</string><key>sourceSize</key>"
               << "<string>{64,64}</string><key>rotated</key><false/></dict>\n";
    }
    const std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                              "<dict><key>frames</key><dict>\n" +
                              frames.str() +
                              "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                              "<key>textureFileName</key><string>hero.png</string></dict></dict>\n</plist>\n";
    std::ostringstream walk;
    walk << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>"
         << "<key>properties</key><dict><key>format</key><integer>2</integer><key>spritesheets</key>"
         << "<array><string>hero.plist</string></array></dict>\n<key>animations</key><dict><key>walk</"
            "key><dict>"
         << "<key>delayPerUnit</key><real>0.12</real><key>frames</key><array>\n";
    for (int i = 0; i < 4; ++i)
        walk << "<dict><key>spriteframe</key><string>hero_" << i << ".png</string><key>delayUnits</key>"
             << "<real>1</real></dict>\n";
    walk << "</array></dict></dict></dict>\n</plist>\n";
    return writePng(dir + "/hero.png", sheet) && writeText(dir + "/hero.plist", plist) &&
           writeText(dir + "/hero-walk.plist", walk.str());
}

bool writeCoin(const std::string& dir) {
    Canvas coin(32, 32);
    coin.ellipse(16, 16, 15, 15, rgb(0x8a5a00));
    coin.ellipse(16, 16, 13, 13, rgb(0xffcc22));
    coin.ellipse(16, 16, 8, 8, rgb(0xe0a000));
    coin.ellipse(12, 11, 4, 3, rgb(0xfff4c0, 0.9f));
    return writePng(dir + "/coin.png", coin);
}

// Printable ASCII from the font at one pixel size, each glyph with a dark rim of kRim pixels,
// packed in rows into one page.
bool writeBitmapFont(const std::string& dir, const std::string& fontFile) {
    constexpr int kSize = 40, kRim = 2, kPage = 512, kGap = 1;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontFile.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kSize) != 0) {
        std::fprintf(stderr, "demoassets: cannot load the font %s\n", fontFile.c_str());
        if (library)
            FT_Done_FreeType(library);
        return false;
    }
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int(face->size->metrics.height >> 6) + kRim;
    Canvas page(kPage, kPage / 2);
    std::ostringstream chars;
    int penX = 0, penY = 0, rowHeight = 0, count = 0;
    bool fits = true;
    for (unsigned code = 32; code < 127 && fits; ++code) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int w = bitmap.width ? int(bitmap.width) + 2 * kRim : 0;
        const int h = bitmap.rows ? int(bitmap.rows) + 2 * kRim : 0;
        if (penX + w > kPage) {
            penX = 0;
            penY += rowHeight + kGap;
            rowHeight = 0;
        }
        fits = penY + h <= page.height;
        auto coverage = [&](int x, int y) {
            x -= kRim;
            y -= kRim;
            if (x < 0 || y < 0 || x >= int(bitmap.width) || y >= int(bitmap.rows))
                return 0.0f;
            return bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float rim = 0.0f;
                for (int dy = -kRim; dy <= kRim; ++dy)
                    for (int dx = -kRim; dx <= kRim; ++dx)
                        if (dx * dx + dy * dy <= kRim * kRim + 1)
                            rim = std::max(rim, coverage(x + dx, y + dy));
                page.blend(penX + x, penY + y, rgb(0x3a1800), rim);
                // Gold, lighter towards the top of the line.
                const float t = std::clamp(float(y + ascender - face->glyph->bitmap_top) / kSize, 0.0f, 1.0f);
                const Rgba fill{1.0f, 0.95f - 0.35f * t, 0.55f - 0.45f * t, 1.0f};
                page.blend(penX + x, penY + y, fill, coverage(x, y));
            }
        chars << "char id=" << code << " x=" << penX << " y=" << penY << " width=" << w << " height=" << h
              << " xoffset=" << face->glyph->bitmap_left - kRim
              << " yoffset=" << ascender - face->glyph->bitmap_top - kRim
              << " xadvance=" << (face->glyph->advance.x >> 6) << " page=0 chnl=15\n";
        ++count;
        penX += w + kGap;
        rowHeight = std::max(rowHeight, h);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!fits) {
        std::fprintf(stderr, "demoassets: the bitmap font does not fit its page\n");
        return false;
    }
    std::ostringstream fnt;
    fnt << "info face=\"DemoTitle\" size=" << kSize << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100"
        << " smooth=1 aa=1 padding=0,0,0,0 spacing=" << kGap << "," << kGap << "\n"
        << "common lineHeight=" << lineHeight << " base=" << ascender << " scaleW=" << page.width
        << " scaleH=" << page.height << " pages=1 packed=0\n"
        << "page id=0 file=\"title.png\"\n"
        << "chars count=" << count << "\n"
        << chars.str();
    return writePng(dir + "/title.png", page) && writeText(dir + "/title.fnt", fnt.str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demoassets OUTDIR BOLD.ttf\n");
        return 2;
    }
    const std::string dir = argv[1];
    return writeHeroSheet(dir) && writeHeroAnimation(dir) && writeCoin(dir) && writeLevel(dir) &&
                   writeSparkle(dir) && writeBitmapFont(dir, argv[2]) && writeOptionsImages(dir) &&
                   writeGem(dir)
               ? 0
               : 1;
}
