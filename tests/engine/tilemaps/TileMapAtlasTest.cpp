/*
 * Builds small TGA images in memory, writes them to a temporary folder and loads them as tile
 * maps, so each test spells out its cells in code. The red channel of a pixel is the tile number
 * and an all-black pixel is an empty cell. Most tests go through fromCells and then read the
 * quads, the tiles or the size back; the failure cases write damaged or unsupported files and call
 * create themselves. Cells are listed top row first, while map coordinates count from the bottom
 * row, so the two run in opposite vertical directions.
 */
#include "tilemaps/TileMapAtlas.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/2d/SpriteTestSupport.h"
#include "engine/tilemaps/TilemapTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/GoldenImage.h"

using gx::Color3B;
using gx::TileMapAtlas;
using gx::Vec2;

namespace {

// One way of storing the same picture: packed in runs or plain, first stored row at the top or at
// the bottom. The name goes into the file name and the failure trace.
struct TgaForm {
    const char* name;
    bool runLength;
    bool topDown;
};

// A TGA of the given cells, rows listed top row first, each pixel (red, green, blue);
// `bits` other than 24 writes a grey or 32-bit image.
std::string tgaBytes(int width, int height, const std::vector<Color3B>& topFirst, const TgaForm& form,
                     int bits = 24) {
    std::string out(18, '\0');
    // TGA image types: 3 is plain grey, 2 plain true colour, 10 run-length true colour. A grey
    // image ignores runLength here, so grey maps need a form without it.
    out[2] = char(bits == 8 ? 3 : form.runLength ? 10 : 2);
    out[12] = char(width & 0xFF);
    out[13] = char(width >> 8);
    out[14] = char(height & 0xFF);
    out[15] = char(height >> 8);
    out[16] = char(bits);
    // Bit 5 of the descriptor byte says that the first stored row is the top one; without it the
    // rows run from the bottom up.
    out[17] = char(form.topDown ? 0x20 : 0);
    auto pixel = [&](const Color3B& c) {
        std::string p;
        if (bits == 8)
            return std::string(1, char(c.r));
        // TGA stores colour as blue, green, red.
        p += char(c.b);
        p += char(c.g);
        p += char(c.r);
        if (bits == 32)
            p += char(255);
        return p;
    };
    for (int row = 0; row < height; ++row) {
        // The cells are listed top first, so a bottom-up file takes them in reverse: with height
        // 2, stored row 0 is listed row 1.
        const int source = form.topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const std::string p = pixel(topFirst[std::size_t(source * width + x)]);
            // One run-length packet per pixel: a run of one.
            if (form.runLength)
                out += char(0x80);
            out += p;
        }
    }
    return out;
}

const Color3B kEmpty(0, 0, 0);

} // namespace

class TileMapAtlasTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so it has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(folder.path().empty());
        // With both folders on the search path, the tile sheet and the map just written are each
        // found by bare name.
        gx::FileUtils::getInstance()->setSearchPaths({VOSTEL_TEST_DATA "/tilemaps/", folder.slashed()});
    }

    TileMapAtlas* fromCells(int width, int height, const std::vector<Color3B>& topFirst,
                            const TgaForm& form = {"raw", false, false}) {
        // A second map of the same form in one test overwrites the first one's file.
        const std::string name = std::string("map-") + form.name + ".tga";
        tilemaps::writeFile(folder / name, tgaBytes(width, height, topFirst, form));
        return TileMapAtlas::create("tiles.png", name, 32, 32);
    }

    testsupport::TempFolder folder;
};

// Each TGA form gives the same quads, column by column from the bottom row; red 7 on a
// sheet of four tiles a row is column 3 of row 1.
TEST_F(TileMapAtlasTest, LaysOutQuadsFromEachForm) {
    // Top row first: (0,1) holds 7 and (2,0) holds 1 in map coordinates, bottom row 0.
    const std::vector<Color3B> cells = {Color3B(7, 10, 20), kEmpty, kEmpty, kEmpty, kEmpty, Color3B(1, 0, 0)};
    for (const TgaForm& form : {TgaForm{"raw", false, false}, TgaForm{"rle", true, false},
                                TgaForm{"raw-top", false, true}, TgaForm{"rle-top", true, true}}) {
        SCOPED_TRACE(form.name);
        TileMapAtlas* map = fromCells(3, 2, cells, form);
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(tilemaps::same(map->getContentSize(), gx::Size(96, 64)));
        gx::TextureAtlas* atlas = map->getTextureAtlas();
        ASSERT_EQ(atlas->getTotalQuads(), 2);
        // Columns are walked before rows, so cell (0,1) comes ahead of (2,0) although it lies
        // higher.
        const gx::V3F_C4B_T2F_Quad& first = atlas->getQuads()[0];
        EXPECT_FLOAT_EQ(first.bl.vertices.x, 0);
        EXPECT_FLOAT_EQ(first.bl.vertices.y, 32);
        EXPECT_FLOAT_EQ(first.tr.vertices.x, 32);
        EXPECT_FLOAT_EQ(first.tr.vertices.y, 64);
        // The sheet is 136 x 68 and its tiles are 32 wide: tile 7 is 1 * 4 + 3, so its left edge
        // is 3 * 32 = 96 and its top 1 * 32 = 32.
        EXPECT_FLOAT_EQ(first.tl.texCoords.u, 96.0f / 136);
        EXPECT_FLOAT_EQ(first.tl.texCoords.v, 32.0f / 68);
        EXPECT_FLOAT_EQ(first.br.texCoords.u, 128.0f / 136);
        EXPECT_FLOAT_EQ(first.br.texCoords.v, 64.0f / 68);
        const gx::V3F_C4B_T2F_Quad& second = atlas->getQuads()[1];
        EXPECT_FLOAT_EQ(second.bl.vertices.x, 64);
        EXPECT_FLOAT_EQ(second.bl.vertices.y, 0);
        EXPECT_FLOAT_EQ(second.tl.texCoords.u, 32.0f / 136);
        // Green and blue do not choose the tile but must come back unchanged; three different
        // values also show up swapped channels.
        const Color3B tile = map->getTileAt(Vec2(0, 1));
        EXPECT_EQ(tile.r, 7);
        EXPECT_EQ(tile.g, 10);
        EXPECT_EQ(tile.b, 20);
    }
}

// An all-black map has no quads and the full size; an empty cell keeps its colour and
// changes no quad; a filled cell takes the new tile.
TEST_F(TileMapAtlasTest, ChangesOnlyFilledCells) {
    TileMapAtlas* black = fromCells(5, 4, std::vector<Color3B>(20, kEmpty));
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_TRUE(tilemaps::same(black->getContentSize(), gx::Size(160, 128)));

    TileMapAtlas* map = fromCells(2, 1, {Color3B(2, 0, 0), kEmpty});
    ASSERT_NE(map, nullptr);
    map->setTile(Color3B(5, 1, 1), Vec2(1, 0));
    EXPECT_EQ(map->getTileAt(Vec2(1, 0)).r, 0);
    EXPECT_EQ(map->getTileAt(Vec2(1, 0)).g, 0);
    EXPECT_EQ(map->getTextureAtlas()->getTotalQuads(), 1);
    map->setTile(Color3B(5, 1, 1), Vec2(0, 0));
    EXPECT_EQ(map->getTileAt(Vec2(0, 0)).r, 5);
    // Tile 5: column 1 of row 1.
    EXPECT_FLOAT_EQ(map->getTextureAtlas()->getQuads()[0].tl.texCoords.u, 32.0f / 136);
    EXPECT_FLOAT_EQ(map->getTextureAtlas()->getQuads()[0].tl.texCoords.v, 32.0f / 68);
}

// Unreadable and other than 24-bit maps fail; positions outside the image and a released
// map answer nothing.
TEST_F(TileMapAtlasTest, RejectsWhatIsNotThere) {
    EXPECT_EQ(TileMapAtlas::create("tiles.png", "missing.tga", 32, 32), nullptr);
    // The 18 header bytes and 12 bytes of pixels remain: 4 pixels of the 16 that the header
    // promises.
    tilemaps::writeFile(folder / "short.tga",
                        tgaBytes(4, 4, std::vector<Color3B>(16, kEmpty), {"", false, false}).substr(0, 30));
    EXPECT_EQ(TileMapAtlas::create("tiles.png", "short.tga", 32, 32), nullptr);
    for (int bits : {8, 32}) {
        tilemaps::writeFile(folder / "deep.tga", tgaBytes(2, 2, std::vector<Color3B>(4, Color3B(1, 0, 0)),
                                                          {"", false, false}, bits));
        EXPECT_EQ(TileMapAtlas::create("tiles.png", "deep.tga", 32, 32), nullptr) << bits;
    }
    TileMapAtlas* map = fromCells(2, 2, std::vector<Color3B>(4, Color3B(3, 0, 0)));
    ASSERT_NE(map, nullptr);
    // The positions just past each edge come first. -0.5 would become 0 if it were merely cut to
    // an integer, and 1e30 does not fit an int at all.
    for (const Vec2& outside : {Vec2(-1, 0), Vec2(2, 0), Vec2(0, 2), Vec2(0, -0.5f), Vec2(1e30f, 0)}) {
        EXPECT_EQ(map->getTileAt(outside).r, 0);
        map->setTile(Color3B(4, 0, 0), outside);
    }
    map->releaseMap();
    EXPECT_EQ(map->getTileAt(Vec2(0, 0)).r, 0);
    map->setTile(Color3B(4, 0, 0), Vec2(0, 0));
    // Releasing the map drops the cell colours, while the four quads built from them stay.
    EXPECT_EQ(map->getTextureAtlas()->getTotalQuads(), 4);
}

TEST_F(TileMapAtlasTest, Draws) {
    std::vector<Color3B> cells;
    // Tiles run 0 to 7 and then one more 0, so every tile of the sheet's first two rows but tile 0
    // appears, with gaps between: cells 0, 8, 9, 17 and 18 are empty.
    for (int i = 0; i < 6 * 4; ++i)
        cells.push_back(Color3B(std::uint8_t(i % 9 == 8 ? 0 : i % 9), 0, 0));
    TileMapAtlas* map = fromCells(6, 4, cells, {"rle", true, false});
    ASSERT_NE(map, nullptr);
    map->setPosition(100, 100);
    map->setScale(2);
    // With the anchor at the corner, position and scale both work from the bottom left: the map
    // covers 384 x 256 from (100, 100).
    map->setAnchorPoint(Vec2());
    scene->addChild(map);
    director->drawScene();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "tilemaps/tga-map"));
}
