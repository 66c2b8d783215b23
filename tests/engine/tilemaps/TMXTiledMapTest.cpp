/*
 * Tests tile map loading, layer building, tile placement, drawing and cell edits. Maps come either
 * from fixture files, found by bare name through the search path set before each test, or from
 * small csv texts assembled in memory. Results are checked through getters, through golden images
 * of a drawn frame, or by comparing two frames. Tests that edit cells also check that a layer's
 * sorted keys, its atlas quads and its sprites still agree, since an edit has to move all three
 * together.
 */
#include "tilemaps/TMXTiledMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "engine/2d/SpriteTestSupport.h"
#include "engine/tilemaps/TilemapTestSupport.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/GoldenImage.h"
#include "tilemaps/TMXGid.h"
#include "tilemaps/TMXLayer.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXTilesetInfo.h"

using gx::TMXLayer;
using gx::TMXTiledMap;
using gx::Vec2;

namespace {

// A map of width x height 32-pixel tiles over the fixture tileset, one csv layer per entry.
std::string mapText(int width, int height, const std::vector<std::vector<std::uint32_t>>& layers,
                    const std::string& layerProperties = "",
                    const std::string& mapAttributes = " orientation=\"orthogonal\"") {
    // The tileset starts at gid 1, so a cell of 0 is empty. Cells are written as given, row by row
    // from the top, and their number is not checked against width x height, so the caller must
    // pass exactly that many. Every layer gets the same layerProperties.
    std::ostringstream out;
    out << "<map width=\"" << width << "\" height=\"" << height << "\" tilewidth=\"32\" tileheight=\"32\""
        << mapAttributes << ">"
        << "<tileset firstgid=\"1\" source=\"tiles.tsx\"/>";
    int index = 0;
    for (const auto& cells : layers) {
        // Layers are named by position from 0, so the second entry of layers is found as "layer1".
        out << "<layer name=\"layer" << index++ << "\" width=\"" << width << "\" height=\"" << height << "\">"
            << layerProperties << "<data encoding=\"csv\">";
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i ? "," : "") << cells[i];
        out << "</data></layer>";
    }
    out << "</map>";
    return out.str();
}

::testing::AssertionResult consistent(TMXLayer* layer) {
    // Ties three records of one layer together: one key per quad, keys in ascending order, and
    // each sprite pointing at the key of its own cell. With keys {3, 17, 42}, a sprite with atlas
    // index 1 must have tag 17. An edit that inserts or erases a key without shifting the later
    // sprites' indices fails here.
    const std::vector<int>& keys = layer->getAtlasIndexArray();
    if (!std::is_sorted(keys.begin(), keys.end()))
        return ::testing::AssertionFailure() << "the atlas index array is not sorted";
    // Comes before the sprite loop, so an index found to lie within the keys also lies within the
    // quads.
    if (std::int64_t(keys.size()) != layer->getTextureAtlas()->getTotalQuads())
        return ::testing::AssertionFailure()
               << keys.size() << " keys for " << layer->getTextureAtlas()->getTotalQuads() << " quads";
    // The cast is unchecked, so this relies on the layer having only sprites as children.
    for (gx::Node* child : layer->getChildren()) {
        auto* sprite = static_cast<gx::Sprite*>(child);
        if (sprite->getAtlasIndex() < 0 || std::size_t(sprite->getAtlasIndex()) >= keys.size() ||
            keys[std::size_t(sprite->getAtlasIndex())] != sprite->getTag())
            return ::testing::AssertionFailure() << "the sprite of cell " << sprite->getTag()
                                                 << " has atlas index " << sprite->getAtlasIndex();
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Fixture for tests that need a scene, a director and a GL context to draw into; each test makes
// its own maps.
class TMXTiledMapTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before going on.
        if (HasFatalFailure())
            return;
        // Replaces the search paths, so tests can open "ortho.tmx" without a folder.
        gx::FileUtils::getInstance()->setSearchPaths({VOSTEL_TEST_DATA "/tilemaps/"});
    }

    // The second argument is the folder against which the relative "tiles.tsx" in the text is
    // resolved.
    TMXTiledMap* fromText(const std::string& text) {
        return TMXTiledMap::createWithXML(text, VOSTEL_TEST_DATA "/tilemaps");
    }

    // Empties the scene before adding the node, so the frame shows this node alone and a test can
    // draw several maps in turn. The pixels are returned by value and remain usable after the next
    // draw.
    host::Pixels draw(gx::Node* node) {
        scene->removeAllChildren();
        scene->addChild(node);
        director->drawScene();
        return readPixels();
    }
};

// Each orientation at scale 1, from the editor's files; every encoding draws the same.
TEST_F(TMXTiledMapTest, DrawsEachOrientation) {
    testsupport::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    for (const char* name : tilemaps::kMaps) {
        SCOPED_TRACE(name);
        TMXTiledMap* map = TMXTiledMap::create(std::string(name) + ".tmx");
        ASSERT_NE(map, nullptr);
        // The encoded copies below must use the same offset, because all of them are compared with
        // one golden image.
        map->setPosition(16, 16);
        const host::Pixels frame = draw(map);
        EXPECT_TRUE(testsupport::matchesGolden(frame, std::string("tilemaps/") + name));
        // Writes the re-encoded copies into the temporary folder; they must exist before the loop
        // below opens them by full path.
        ASSERT_TRUE(tilemaps::writeEncodings(name, folder.path()));
        for (const char* encoding : {"xml", "zstd"}) {
            TMXTiledMap* encoded =
                TMXTiledMap::create(folder / (std::string(name) + "." + encoding + ".tmx"));
            ASSERT_NE(encoded, nullptr);
            encoded->setPosition(16, 16);
            EXPECT_TRUE(testsupport::matchesGolden(draw(encoded), std::string("tilemaps/") + name))
                << encoding;
        }
    }
}

// The map's model and its layers as built from the orthogonal fixture.
TEST_F(TMXTiledMapTest, BuildsLayersFromTheModel) {
    TMXTiledMap* map = TMXTiledMap::create("ortho.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getLayerNum(), 2); // the hidden layer is left out
    EXPECT_EQ(map->getChildrenCount(), 2);
    EXPECT_EQ(map->getDescription(), "<TMXTiledMap | Tag = -1, Layers = 2");
    EXPECT_TRUE(tilemaps::same(map->getContentSize(), gx::Size(320, 320)));
    EXPECT_EQ(map->getProperty("title").asString(), "meadow");
    EXPECT_EQ(map->getProperty("none").getType(), gx::Value::Type::NONE);
    EXPECT_EQ(map->getPropertiesForGID(3).asValueMap().at("kind").asString(), "water");
    EXPECT_EQ(map->getPropertiesForGID(2).getType(), gx::Value::Type::NONE);
    ASSERT_NE(map->getObjectGroup("objects"), nullptr);
    EXPECT_EQ(map->getObjectGroup("none"), nullptr);
    EXPECT_EQ(map->getResourceFile(), "ortho.tmx");
    TMXLayer* deco = map->getLayer("deco");
    ASSERT_NE(deco, nullptr);
    EXPECT_EQ(deco->getTag(), 1);
    EXPECT_EQ(deco->getLocalZOrder(), 1);
    EXPECT_EQ(map->getLayer("hidden"), nullptr);
    EXPECT_EQ(deco->getDescription(), "<TMXLayer | tag = 1, size = 32,32>");
    EXPECT_EQ(deco->getTextureAtlas()->getTotalQuads(), 7);
    EXPECT_TRUE(consistent(deco));
    EXPECT_TRUE(tilemaps::same(deco->getTileSet()->_imageSize, gx::Size(136, 68)));
    // Opacity 0.5 in the file.
    gx::Sprite* tile = deco->getTileAt(Vec2(1, 1));
    ASSERT_NE(tile, nullptr);
    // Half of 255 is 127.5, which is cut down to 127 rather than rounded up.
    EXPECT_EQ(tile->getOpacity(), 127);
    // A second lookup must return the sprite made by the first, not another one for the same cell.
    EXPECT_EQ(deco->getTileAt(Vec2(1, 1)), tile);
    // Rows count from the top while y grows upwards: in ten rows of 32 pixels, row 1 is at (10 - 1
    // - 1) * 32 = 256.
    EXPECT_TRUE(tilemaps::same(tile->getPosition(), Vec2(32, 256)));
    EXPECT_EQ(deco->getTileAt(Vec2(0, 0)), nullptr);
    std::uint32_t flags = 0;
    // The flag bits are stored in the cell with the gid; the lookup splits them, returning the
    // plain gid and putting the flags in the second argument.
    EXPECT_EQ(deco->getTileGIDAt(Vec2(6, 5), &flags), 3u);
    EXPECT_EQ(flags, gx::kTMXTileHorizontalFlag);
    EXPECT_EQ(deco->getProperty("none").getType(), gx::Value::Type::NONE);

    // A map built from text; an empty text gives a map without layers.
    TMXTiledMap* empty = TMXTiledMap::createWithXML("", "");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getLayerNum(), 0);
    EXPECT_EQ(TMXTiledMap::create("missing.tmx"), nullptr);
}

// The isometric tile (0, 0) of a 10 x 10 map of 64 x 32 tiles is at (288, 288); the
// other orientations place tiles as their editors do.
TEST_F(TMXTiledMapTest, PlacesTilesByOrientation) {
    TMXTiledMap* iso = TMXTiledMap::create("iso.tmx");
    ASSERT_NE(iso, nullptr);
    TMXLayer* ground = iso->getLayer("ground");
    ASSERT_NE(ground, nullptr);
    // x is 32 * (10 + 0 - 0 - 1) = 288 and y is 16 * (20 - 0 - 0 - 2) = 288. For (9, 9) the column
    // and row cancel out in x, which stays 288, while y becomes 16 * (20 - 18 - 2) = 0.
    EXPECT_TRUE(tilemaps::same(ground->getPositionAt(Vec2(0, 0)), Vec2(288, 288)));
    EXPECT_TRUE(tilemaps::same(ground->getPositionAt(Vec2(9, 9)), Vec2(288, 0)));
    EXPECT_TRUE(tilemaps::same(iso->getContentSize(), gx::Size(640, 320)));
    TMXTiledMap* hex = TMXTiledMap::create("hex.tmx");
    ASSERT_NE(hex, nullptr);
    // Stagger index odd: odd rows move right by half a tile; rows are 24 pixels apart.
    EXPECT_TRUE(tilemaps::same(hex->getLayer("ground")->getPositionAt(Vec2(0, 1)), Vec2(16, 6 * 24)));
    EXPECT_TRUE(tilemaps::same(hex->getLayer("ground")->getPositionAt(Vec2(0, 0)), Vec2(0, 7 * 24)));
    // The extra half tile of width makes room for the shifted rows; the height, 192, equals eight
    // rows of 24 pixels.
    EXPECT_TRUE(tilemaps::same(hex->getContentSize(), gx::Size(8.5f * 32, 48 * 4)));
    TMXTiledMap* staggered = TMXTiledMap::create("staggered.tmx");
    ASSERT_NE(staggered, nullptr);
    EXPECT_TRUE(tilemaps::same(staggered->getLayer("ground")->getPositionAt(Vec2(1, 1)), Vec2(96, 160)));
}

// The eight flag combinations: flips, and turns for the diagonal flag.
TEST_F(TMXTiledMapTest, DrawsFlagsAsRotationsAndFlips) {
    const std::uint32_t h = gx::kTMXTileHorizontalFlag, v = gx::kTMXTileVerticalFlag,
                        d = gx::kTMXTileDiagonalFlag;
    std::vector<std::uint32_t> cells;
    // Gid 1 in every cell, so the drawn tiles differ only by their flags. The order from left to
    // right is part of the golden image.
    for (std::uint32_t flags : {0u, h, v, h | v, d, d | h, d | v, d | h | v})
        cells.push_back(1 | flags);
    TMXTiledMap* map = fromText(mapText(8, 1, {cells}));
    ASSERT_NE(map, nullptr);
    map->setPosition(100, 300);
    map->setScale(3);
    // With the anchor at the corner the map grows right and up from its position: eight tiles at
    // 32 * 3 = 96 pixels cover 768 pixels starting at x = 100.
    map->setAnchorPoint(Vec2());
    EXPECT_TRUE(testsupport::matchesGolden(draw(map), "tilemaps/flags"));
}

// "gx_vertexz" "automatic" places tiles in depth and draws with the alpha test.
TEST_F(TMXTiledMapTest, AutomaticVertexZUsesTheAlphaTest) {
    const std::string properties = "<properties><property name=\"gx_vertexz\" value=\"automatic\"/>"
                                   "<property name=\"gx_alpha_func\" value=\"0.5\"/></properties>";
    // The list holds two rows of four, so gid 1 is at (2, 0) and gid 2 is at (0, 1).
    TMXTiledMap* map = fromText(mapText(4, 2, {{8, 8, 1, 8, 2, 8, 8, 3}}, properties));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = map->getLayer("layer0");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getGLProgramState()->getGLProgram(),
              gx::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest"));
    // Orthogonal: -(height - row).
    EXPECT_EQ(layer->getTileAt(Vec2(2, 0))->getPositionZ(), -2);
    // With two rows, row 0 gets -(2 - 0) = -2 and row 1 gets -(2 - 1) = -1, so lower rows have the
    // greater z.
    EXPECT_EQ(layer->getTileAt(Vec2(0, 1))->getPositionZ(), -1);
    map->setPosition(200, 200);
    map->setScale(2);
    map->setAnchorPoint(Vec2());
    EXPECT_TRUE(testsupport::matchesGolden(draw(map), "tilemaps/vertexz"));

    // Any other text is a fixed vertex z.
    TMXTiledMap* fixed = fromText(
        mapText(1, 1, {{1}}, "<properties><property name=\"gx_vertexz\" value=\"-7\"/></properties>"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getLayer("layer0")->getTileAt(Vec2(0, 0))->getPositionZ(), -7);
}

// A layer without tiles gets no node but uses its number, so the next layer's tag is one higher.
TEST_F(TMXTiledMapTest, EmptyLayersTakeATag) {
    TMXTiledMap* map = fromText(mapText(2, 1, {{0, 0}, {1, 2}}));
    ASSERT_NE(map, nullptr);
    // The empty layer is counted here although it has no node, unlike the hidden layer of the
    // orthogonal fixture.
    EXPECT_EQ(map->getLayerNum(), 2);
    EXPECT_EQ(map->getChildrenCount(), 1);
    EXPECT_EQ(map->getLayer("layer1")->getTag(), 1);
    EXPECT_EQ(map->getChildByTag(1), map->getLayer("layer1"));
}

// A seeded series of edits leaves the keys sorted and draws what a map built with the
// final cells draws.
TEST_F(TMXTiledMapTest, EditsMatchAMapBuiltWithTheFinalCells) {
    const int width = 10, height = 10;
    std::vector<std::uint32_t> ground(width * height), sparse(width * height, 0);
    for (int i = 0; i < width * height; ++i)
        ground[std::size_t(i)] = 1 + std::uint32_t(i % 7);
    // Only five cells are filled, so most edits on this layer insert a new quad or hit an empty
    // cell, while the full ground layer mostly replaces existing ones.
    for (int i : {3, 17, 42, 55, 90})
        sparse[std::size_t(i)] = 2;
    TMXTiledMap* edited = fromText(mapText(width, height, {ground, sparse}));
    ASSERT_NE(edited, nullptr);
    // Plain model of both layers, changed alongside each edit; it is the expected result for the
    // cells and the source of the comparison map.
    std::vector<std::vector<std::uint32_t>> final = {ground, sparse};
    // Cells with a sprite of their own are edited without flags, as their sprites keep no flags.
    std::vector<bool> fetched(std::size_t(width * height), false);
    // The standard fixes the output of mt19937 for a given seed, and plain remainders are used
    // instead of library distributions, so the same edits are drawn on every platform.
    std::mt19937 generator(59);
    const std::uint32_t flagChoices[] = {0, gx::kTMXTileHorizontalFlag, gx::kTMXTileVerticalFlag,
                                         gx::kTMXTileDiagonalFlag | gx::kTMXTileHorizontalFlag};
    for (int step = 0; step < 400; ++step) {
        const int which = int(generator() % 2);
        TMXLayer* layer = edited->getLayer("layer" + std::to_string(which));
        ASSERT_NE(layer, nullptr);
        const int x = int(generator() % width), y = int(generator() % height);
        const std::size_t cell = std::size_t(y * width + x);
        const Vec2 pos{float(x), float(y)};
        // Out of ten, 0 and 1 remove, 2 and 3 fetch the sprite, and 4 to 9 set a gid.
        const int action = int(generator() % 10);
        if (action < 2) {
            layer->removeTileAt(pos);
            final[std::size_t(which)][cell] = 0;
        } else if (action < 4) {
            // The flag test comes first, so getTileAt is not called on a flagged cell and no
            // sprite is made for it. An empty cell passes the test but returns null and stays
            // unmarked.
            if ((final[std::size_t(which)][cell] & gx::kTMXTileFlagsMask) == 0 && layer->getTileAt(pos))
                fetched[cell] = true;
        } else {
            const std::uint32_t gid = 1 + generator() % 7;
            const std::uint32_t flags = fetched[cell] ? 0 : flagChoices[generator() % 4];
            layer->setTileGID(gid, pos, flags);
            final[std::size_t(which)][cell] = gid | flags;
        }
        // Checked after each step, so a failure names the first edit that broke the order.
        ASSERT_TRUE(consistent(layer)) << "step " << step;
    }
    for (int which = 0; which < 2; ++which) {
        TMXLayer* layer = edited->getLayer("layer" + std::to_string(which));
        for (int i = 0; i < width * height; ++i) {
            std::uint32_t flags = 0;
            const std::uint32_t gid = layer->getTileGIDAt(Vec2(float(i % width), float(i / width)), &flags);
            // Joining gid and flags again gives the cell in the form the model stores it.
            ASSERT_EQ(gid | flags, final[std::size_t(which)][std::size_t(i)]) << "cell " << i;
        }
    }
    edited->setPosition(40, 40);
    // The frame is read before the second map exists, since drawing that one takes this map out of
    // the scene.
    const host::Pixels actual = draw(edited);
    TMXTiledMap* direct = fromText(mapText(width, height, final));
    ASSERT_NE(direct, nullptr);
    direct->setPosition(40, 40);
    const host::Pixels expected = draw(direct);
    ASSERT_EQ(actual.width, expected.width);
    int differing = 0;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            for (int c = 0; c < 4; ++c)
                differing += std::abs(actual.at(x, y)[c] - expected.at(x, y)[c]) > 2 ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

// Removing a fetched tile through the layer empties its cell; positions outside the layer
// and a released layer answer nothing.
TEST_F(TMXTiledMapTest, RejectsWhatIsNotThere) {
    TMXTiledMap* map = fromText(mapText(3, 2, {{1, 2, 3, 4, 5, 6}}));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = map->getLayer("layer0");
    gx::Sprite* tile = layer->getTileAt(Vec2(1, 0));
    ASSERT_NE(tile, nullptr);
    layer->removeChild(tile, true);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 0)), 0u);
    EXPECT_TRUE(consistent(layer));
    // A layer refuses sprites added from outside, so the count stays at zero now that its one
    // fetched tile is gone.
    layer->addChild(gx::Sprite::create(), 0, 99);
    EXPECT_EQ(layer->getChildrenCount(), 0);
    // Column 3 of a layer 3 wide would fold into index 3, the first cell of the next row, so the
    // column needs its own check. Cutting -0.5 to an integer gives row 0, so the sign must be
    // tested before conversion, and 1e30 does not fit an int at all.
    for (const Vec2& outside : {Vec2(-1, 0), Vec2(3, 0), Vec2(0, 2), Vec2(0, -0.5f), Vec2(1e30f, 0)}) {
        EXPECT_EQ(layer->getTileAt(outside), nullptr);
        EXPECT_EQ(layer->getTileGIDAt(outside), 0u);
        layer->setTileGID(2, outside);
        layer->removeTileAt(outside);
    }
    EXPECT_TRUE(consistent(layer));
    // Two layers made from one record: the first takes the cells, the second has none.
    gx::TMXMapInfo* info =
        gx::TMXMapInfo::createWithXML(mapText(2, 1, {{1, 2}}), VOSTEL_TEST_DATA "/tilemaps");
    ASSERT_NE(info, nullptr);
    TMXLayer* first = TMXLayer::create(info->getTilesets().at(0), info->getLayers().at(0), info);
    TMXLayer* second = TMXLayer::create(info->getTilesets().at(0), info->getLayers().at(0), info);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setupTiles();
    second->setupTiles();
    EXPECT_EQ(first->getTileGIDAt(Vec2(1, 0)), 2u);
    EXPECT_EQ(second->getTileGIDAt(Vec2(1, 0)), 0u);
    // A layer whose tileset a script took away answers nothing.
    first->setTileSet(nullptr);
    EXPECT_EQ(first->getTileAt(Vec2(0, 0)), nullptr);
    // Nothing is read back here; what matters is that the call returns without using the missing
    // tileset. The edits after releaseMap below are meant the same way.
    first->setTileGID(2, Vec2(0, 0));

    layer->releaseMap();
    EXPECT_EQ(layer->getTileAt(Vec2(0, 0)), nullptr);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 0u);
    layer->setTileGID(3, Vec2(0, 0));
    layer->removeTileAt(Vec2(2, 1));
}

// The cells and their quads are laid out by the layer's size: while it holds cells another
// size is refused, so lookups and edits stay inside the cells; a layer without
// cells takes any size, and cells of that size after it.
TEST_F(TMXTiledMapTest, ALayerHoldingCellsKeepsItsSize) {
    const std::string automatic =
        "<properties><property name=\"gx_vertexz\" value=\"automatic\"/></properties>";
    TMXTiledMap* map = fromText(mapText(3, 2, {{1, 2, 3, 4, 5, 6}}, automatic));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = map->getLayer("layer0");
    ASSERT_NE(layer, nullptr);
    // 2 x 3 has the same six cells as 3 x 2, so comparing cell counts would not be enough. NaN
    // makes every ordered comparison false, so a plain range test would let it through.
    const gx::Size refused[] = {{100, 100}, {3, 3}, {2, 3}, {4, 1}, {NAN, 2}, {0, 0}};
    for (const gx::Size& size : refused) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        layer->setLayerSize(size);
        EXPECT_EQ(layer->getLayerSize().width, 3.0f);
        EXPECT_EQ(layer->getLayerSize().height, 2.0f);
        // Had 100 x 100 been accepted, this would read index 50 * 100 + 50 = 5050 of a six-cell
        // array.
        EXPECT_EQ(layer->getTileGIDAt(Vec2(50, 50)), 0u);
        // With a size of 3 x 3 this would be index 6, just past the end; with 2 x 3 it would be
        // index 4 and return gid 5.
        EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 2)), 0u);
        layer->setTileGID(2, Vec2(60, 70));
        layer->removeTileAt(Vec2(2, 2));
        EXPECT_EQ(layer->getTileAt(Vec2(1, 5)), nullptr);
    }
    EXPECT_TRUE(consistent(layer));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 1)), 6u);
    // Automatic depth depends on the layer's height, so -(2 - 0) = -2 also shows that the height
    // in use did not change.
    EXPECT_EQ(layer->getTileAt(Vec2(2, 0))->getPositionZ(), -2);

    // Dropping the cells has to come first, as the layer refuses a new size while it holds any.
    layer->releaseMap();
    layer->setLayerSize(gx::Size(4, 4));
    // Sixteen zeroed cells for the 4 x 4 size set above. The test does not free the array after
    // handing it to setTiles; coming from calloc, it can only be released with free.
    auto* tiles = static_cast<std::uint32_t*>(std::calloc(16, sizeof(std::uint32_t)));
    ASSERT_NE(tiles, nullptr);
    // The last cell: 3 * 4 + 3 = 15, looked up below as (3, 3).
    tiles[15] = 3;
    layer->setTiles(tiles);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(3, 3)), 3u);
    // The layer holds cells again, so its size is fixed once more and stays 4 x 4.
    layer->setLayerSize(gx::Size(8, 8));
    EXPECT_EQ(layer->getLayerSize().width, 4.0f);
}

// On hexagonal maps staggered along x the building keys differ from the edit keys: edits
// never index outside the atlas index array.
TEST_F(TMXTiledMapTest, HexagonalStaggeredAlongXEditsStayInside) {
    for (const char* index : {"odd", "even"}) {
        SCOPED_TRACE(index);
        std::vector<std::uint32_t> cells(5 * 4);
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = 1 + std::uint32_t(i % 6);
        TMXTiledMap* map = fromText(mapText(
            5, 4, {cells}, "",
            std::string(" orientation=\"hexagonal\" hexsidelength=\"16\" staggeraxis=\"x\" staggerindex=\"") +
                index + "\""));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getMapOrientation(), gx::TMXMapInfo::ORIENTATION_HEX);
        TMXLayer* layer = map->getLayer("layer0");
        ASSERT_NE(layer, nullptr);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                layer->getTileAt(Vec2(float(x), float(y)));
                layer->setTileGID(3, Vec2(float(x), float(y)));
                // Removes from the mirrored row: y = 0 clears row 3 and y = 1 clears row 2 before
                // the loop reaches them, so those rows are later filled from empty cells. For y =
                // 2 and 3 it empties rows 1 and 0, which were set earlier. Inserting, replacing
                // and erasing are thus all mixed.
                layer->removeTileAt(Vec2(float(x), float(4 - y - 1)));
                layer->setTileGID(4, Vec2(float(x), float(y)), gx::kTMXTileVerticalFlag);
            }
        // Drawing after the edits also runs the remaining quads through the renderer; no golden
        // image is compared.
        draw(map);
    }
}
