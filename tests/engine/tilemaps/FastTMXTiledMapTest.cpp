#include "tilemaps/FastTMXTiledMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "3d/Camera.h"
#include "engine/2d/SpriteTestSupport.h"
#include "engine/tilemaps/TilemapTestSupport.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"
#include "tilemaps/FastTMXLayer.h"
#include "tilemaps/TMXGid.h"
#include "tilemaps/TMXLayer.h"
#include "tilemaps/TMXTiledMap.h"
#include "tilemaps/TMXTilesetInfo.h"

using FastMap = gx::experimental::TMXTiledMap;
using FastLayer = gx::experimental::TMXLayer;
using gx::Vec2;
using testsupport::GLCallCounter;

namespace {

// A map of width x height 32-pixel tiles over the fixture tileset, one csv layer per entry.
std::string fastMapText(int width, int height, const std::vector<std::vector<std::uint32_t>>& layers,
                        const std::string& layerProperties = "", const std::string& tileset = "tiles.tsx") {
    std::ostringstream out;
    out << "<map width=\"" << width << "\" height=\"" << height
        << "\" tilewidth=\"32\" tileheight=\"32\" orientation=\"orthogonal\">"
        << "<tileset firstgid=\"1\" source=\"" << tileset << "\"/>";
    int index = 0;
    for (const auto& cells : layers) {
        out << "<layer name=\"layer" << index++ << "\" width=\"" << width << "\" height=\"" << height << "\">"
            << layerProperties << "<data encoding=\"csv\">";
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i ? "," : "") << cells[i];
        out << "</data></layer>";
    }
    out << "</map>";
    return out.str();
}

// Pixels that differ by more than 2 in a channel.
int differingPixels(const host::Pixels& a, const host::Pixels& b) {
    if (a.width != b.width || a.height != b.height)
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 4; ++c)
                if (std::abs(a.at(x, y)[c] - b.at(x, y)[c]) > 2) {
                    ++differing;
                    break;
                }
    return differing;
}

} // namespace

class FastTMXTiledMapTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->setSearchPaths({VOSTEL_TEST_DATA "/tilemaps/"});
    }
    void TearDown() override {
        if (gx::Camera* camera = gx::Camera::getDefaultCamera())
            camera->setPosition(0, 0);
        SceneGLTest::TearDown();
    }

    FastMap* fromText(const std::string& text) {
        return FastMap::createWithXML(text, VOSTEL_TEST_DATA "/tilemaps");
    }

    // The scene's default camera stays: the layers cull through it.
    host::Pixels draw(gx::Node* node) {
        if (shown)
            shown->removeFromParent();
        shown = node;
        scene->addChild(node);
        director->drawScene();
        return readPixels();
    }
    // Draws the scene as it is; the GL calls of that frame are counted.
    host::Pixels frame() {
        GLCallCounter::reset();
        director->drawScene();
        return readPixels();
    }

    gx::Node* shown = nullptr;
};

// The fast and the classic map draw the orthogonal and isometric fixtures alike, and both
// match the classic map's goldens; the hexagonal layout has its own.
TEST_F(FastTMXTiledMapTest, DrawsTheFixturesAsTheClassicMapDoes) {
    for (const char* name : {"ortho", "iso"}) {
        SCOPED_TRACE(name);
        FastMap* fast = FastMap::create(std::string(name) + ".tmx");
        ASSERT_NE(fast, nullptr);
        fast->setPosition(16, 16);
        const host::Pixels fastFrame = draw(fast);
        gx::TMXTiledMap* classic = gx::TMXTiledMap::create(std::string(name) + ".tmx");
        ASSERT_NE(classic, nullptr);
        classic->setPosition(16, 16);
        EXPECT_EQ(differingPixels(fastFrame, draw(classic)), 0);
        EXPECT_TRUE(testsupport::matchesGolden(fastFrame, std::string("tilemaps/") + name));
    }
    FastMap* hex = FastMap::create("hex.tmx");
    ASSERT_NE(hex, nullptr);
    hex->setPosition(16, 16);
    EXPECT_TRUE(testsupport::matchesGolden(draw(hex), "tilemaps/fast-hex"));
}

// The model of the orthogonal fixture, placement through the tile transforms, descriptions.
TEST_F(FastTMXTiledMapTest, BuildsLayersFromTheModel) {
    FastMap* map = FastMap::create("ortho.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getChildrenCount(), 2); // the hidden layer is left out
    EXPECT_EQ(map->getDescription(), "<FastTMXTiledMap | Tag = -1, Layers = 2");
    EXPECT_TRUE(tilemaps::same(map->getContentSize(), gx::Size(320, 320)));
    EXPECT_EQ(map->getProperty("title").asString(), "meadow");
    EXPECT_EQ(map->getPropertiesForGID(3).asValueMap().at("kind").asString(), "water");
    EXPECT_EQ(map->getPropertiesForGID(2).getType(), gx::Value::Type::NONE);
    ASSERT_NE(map->getObjectGroup("objects"), nullptr);
    EXPECT_EQ(map->getObjectGroup("none"), nullptr);
    FastLayer* ground = map->getLayer("ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(map->getLayer("hidden"), nullptr);
    EXPECT_EQ(ground->getDescription(), "<FastTMXLayer | tag = 0, size = 32,32>");
    EXPECT_EQ(ground->getProperty("name").asString(), "first");
    EXPECT_TRUE(tilemaps::same(ground->getPositionAt(Vec2(0, 0)), Vec2(0, 288)));
    EXPECT_TRUE(tilemaps::same(ground->getPositionAt(Vec2(9, 9)), Vec2(288, 0)));
    EXPECT_TRUE(tilemaps::same(ground->getTileSet()->_imageSize, gx::Size(136, 68)));
    FastLayer* deco = map->getLayer("deco");
    ASSERT_NE(deco, nullptr);
    EXPECT_EQ(deco->getOpacity(), 127);
    std::uint32_t flags = 0;
    EXPECT_EQ(deco->getTileGIDAt(Vec2(6, 5), &flags), 3u);
    EXPECT_EQ(flags, gx::kTMXTileHorizontalFlag);

    FastMap* iso = FastMap::create("iso.tmx");
    ASSERT_NE(iso, nullptr);
    EXPECT_TRUE(tilemaps::same(iso->getLayer("ground")->getPositionAt(Vec2(0, 0)), Vec2(288, 288)));

    // An empty text gives a map without layers; a missing file no map.
    FastMap* empty = FastMap::createWithXML("", "");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0);
    EXPECT_EQ(FastMap::create("missing.tmx"), nullptr);
}

// One draw per frame without automatic vertex z; with it, one per vertex z value.
TEST_F(FastTMXTiledMapTest, DrawsOncePerVertexZ) {
    FastMap* plain = fromText(fastMapText(4, 2, {{1, 2, 3, 4, 5, 6, 7, 8}}));
    ASSERT_NE(plain, nullptr);
    draw(plain);
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 1) << GLCallCounter::describe();
    plain->setPosition(3, 0); // culled again, still one draw
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 1);

    const std::string automatic = "<properties><property name=\"gx_vertexz\" value=\"automatic\"/>"
                                  "<property name=\"gx_alpha_func\" value=\"0.5\"/></properties>";
    FastMap* layered = fromText(fastMapText(4, 3, {{8, 8, 1, 8, 2, 8, 8, 3, 0, 0, 0, 0}}, automatic));
    ASSERT_NE(layered, nullptr);
    draw(layered);
    frame();
    // Rows 0 and 1 have tiles: z -3 and -2.
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 2);
    EXPECT_EQ(layered->getLayer("layer0")->getTileAt(Vec2(2, 0))->getPositionZ(), -3);
}

// A layer of 20,000 cells is drawn in two blocks, every cell of it: the same picture as the
// classic map showing the same cells as two layers of 10,000.
TEST_F(FastTMXTiledMapTest, DrawsEveryCellOfALargeLayer) {
    const int width = 200, height = 100;
    std::vector<std::uint32_t> cells(std::size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cells[std::size_t(y * width + x)] = 1 + std::uint32_t((x / 3 + y / 5) % 8);
    FastMap* fast = fromText(fastMapText(width, height, {cells}));
    ASSERT_NE(fast, nullptr);
    fast->setScale(0.125f);
    fast->setAnchorPoint(Vec2());
    fast->setPosition(80, 120);
    const host::Pixels fastFrame = draw(fast);
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 2);

    const std::vector<std::uint32_t> top(cells.begin(), cells.begin() + width * height / 2);
    std::vector<std::uint32_t> bottom(cells.size(), 0);
    std::copy(cells.begin() + width * height / 2, cells.end(), bottom.begin() + width * height / 2);
    std::vector<std::uint32_t> topOnly(cells.size(), 0);
    std::copy(top.begin(), top.end(), topOnly.begin());
    gx::TMXTiledMap* classic = gx::TMXTiledMap::createWithXML(fastMapText(width, height, {topOnly, bottom}),
                                                              VOSTEL_TEST_DATA "/tilemaps");
    ASSERT_NE(classic, nullptr);
    classic->setScale(0.125f);
    classic->setAnchorPoint(Vec2());
    classic->setPosition(80, 120);
    EXPECT_EQ(differingPixels(fastFrame, draw(classic)), 0);
    EXPECT_TRUE(testsupport::matchesGolden(fastFrame, "tilemaps/fast-large"));
}

// Fetched cells leave the buffers for their sprites; edits that change nothing rebuild
// nothing; flips swap corners, and draw as the classic map's turned and mirrored sprites.
TEST_F(FastTMXTiledMapTest, EditsAndFlips) {
    FastMap* map = fromText(fastMapText(4, 2, {{1, 2, 3, 4, 5, 6, 7, 8}}));
    ASSERT_NE(map, nullptr);
    map->setScale(2);
    map->setAnchorPoint(Vec2());
    map->setPosition(100, 100);
    FastLayer* layer = map->getLayer("layer0");
    ASSERT_NE(layer, nullptr);
    draw(map);
    frame();

    // The same gid and flags: no vertex or index upload in the next frame.
    layer->setTileGID(2, Vec2(1, 0));
    frame();
    EXPECT_EQ(GLCallCounter::count("glBufferSubData"), 0) << GLCallCounter::describe();
    layer->setTileGID(2, Vec2(1, 0), gx::kTMXTileHorizontalFlag);
    frame();
    // Eight quads of four 24-byte vertices.
    EXPECT_EQ(GLCallCounter::bytes("glBufferSubData"), 8 * 96 + 8 * 12);

    gx::Sprite* sprite = layer->getTileAt(Vec2(2, 1));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(layer->getTileAt(Vec2(2, 1)), sprite);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 1)), 7u);
    // Lifted by half a tile: the cell shows only the sprite.
    sprite->setPosition(sprite->getPosition() + Vec2(0, 16));
    sprite->setColor(gx::Color3B(255, 128, 128));
    EXPECT_TRUE(testsupport::matchesGolden(frame(), "tilemaps/fast-edits"));
    // A new gid on a fetched cell goes to its sprite.
    layer->setTileGID(4, Vec2(2, 1));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 1)), 4u);
    EXPECT_EQ(layer->getChildrenCount(), 1);
    layer->removeTileAt(Vec2(2, 1));
    EXPECT_EQ(layer->getChildrenCount(), 0);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 1)), 0u);

    // The eight flag combinations, as the classic map draws them.
    const std::uint32_t h = gx::kTMXTileHorizontalFlag, v = gx::kTMXTileVerticalFlag,
                        d = gx::kTMXTileDiagonalFlag;
    std::vector<std::uint32_t> flagged;
    for (std::uint32_t flags : {0u, h, v, h | v, d, d | h, d | v, d | h | v})
        flagged.push_back(1 | flags);
    FastMap* flips = fromText(fastMapText(8, 1, {flagged}));
    ASSERT_NE(flips, nullptr);
    flips->setPosition(100, 300);
    flips->setScale(3);
    flips->setAnchorPoint(Vec2());
    EXPECT_TRUE(testsupport::matchesGolden(draw(flips), "tilemaps/flags"));
}

// Scrolling the default camera over a 256 x 256 layer writes the indices of the cells in
// view and the overhang only, each frame.
TEST_F(FastTMXTiledMapTest, CullsToTheView) {
    const int side = 256;
    std::vector<std::uint32_t> cells(std::size_t(side * side));
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = 1 + std::uint32_t((i % 7 + i / 256 % 3) % 8);
    FastMap* map = fromText(fastMapText(side, side, {cells}));
    ASSERT_NE(map, nullptr);
    draw(map);
    gx::Camera* camera = gx::Camera::getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        const float x = 1000.0f + 32.0f * float(step) + (step % 2 ? 7.0f : 0.0f);
        const float y = 3000.0f + 16.0f * float(step);
        camera->setPosition(x, y);
        frame();
        // 30 x 20 cells fill the view; a partly shown cell at each side adds a row or column.
        const long long quads = GLCallCounter::bytes("glBufferSubData") / 12;
        const int columns = int(std::ceil((x + 960) / 32) - std::floor(x / 32));
        const int rows = int(std::ceil((y + 640) / 32) - std::floor(y / 32));
        EXPECT_EQ(quads, columns * rows);
        // A view across two blocks of 64 rows draws from each.
        EXPECT_LE(GLCallCounter::count("glDrawElements"), 2);
    }
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "tilemaps/fast-scrolled"));
    // A frame without movement writes nothing.
    frame();
    EXPECT_EQ(GLCallCounter::count("glBufferSubData"), 0);
}

// The cells, their quad table and the index buffers are laid out by the layer's size: while
// it holds cells another size is refused, so lookups, edits and draws (with automatic vertex z
// too) stay inside them.
TEST_F(FastTMXTiledMapTest, ALayerHoldingCellsKeepsItsSize) {
    const std::string automatic =
        "<properties><property name=\"gx_vertexz\" value=\"automatic\"/></properties>";
    FastMap* map = fromText(fastMapText(3, 2, {{1, 2, 3, 4, 5, 6}}, automatic));
    ASSERT_NE(map, nullptr);
    FastLayer* layer = map->getLayer("layer0");
    ASSERT_NE(layer, nullptr);
    draw(map);
    const gx::Size refused[] = {{100, 100}, {3, 3}, {2, 3}, {4, 1}, {NAN, 2}, {0, 0}};
    for (const gx::Size& size : refused) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        layer->setLayerSize(size);
        EXPECT_EQ(layer->getLayerSize().width, 3.0f);
        EXPECT_EQ(layer->getLayerSize().height, 2.0f);
        EXPECT_EQ(layer->getTileGIDAt(Vec2(50, 50)), 0u);
        EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 2)), 0u);
        layer->setTileGID(2, Vec2(60, 70));
        layer->removeTileAt(Vec2(2, 2));
        EXPECT_EQ(layer->getTileAt(Vec2(1, 5)), nullptr);
        map->setPosition(size.width, 0);
        frame();
    }
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 1)), 6u);
    ASSERT_NE(layer->getTileAt(Vec2(2, 0)), nullptr);
    EXPECT_EQ(layer->getTileAt(Vec2(2, 0))->getPositionZ(), -2);
}

// Positions outside the layer are rejected by every tile operation; a layer whose tileset
// image cannot be loaded keeps its cells and draws nothing.
TEST_F(FastTMXTiledMapTest, RejectsWhatIsNotThere) {
    FastMap* map = fromText(fastMapText(3, 2, {{1, 2, 3, 4, 5, 6}}));
    ASSERT_NE(map, nullptr);
    FastLayer* layer = map->getLayer("layer0");
    ASSERT_NE(layer, nullptr);
    for (const Vec2& outside : {Vec2(-1, 0), Vec2(3, 0), Vec2(0, 2), Vec2(0, -0.5f), Vec2(1e30f, 0)}) {
        EXPECT_EQ(layer->getTileAt(outside), nullptr);
        EXPECT_EQ(layer->getTileGIDAt(outside), 0u);
        layer->setTileGID(2, outside);
        layer->removeTileAt(outside);
    }
    EXPECT_EQ(layer->getChildrenCount(), 0);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 1)), 6u);
    // A larger size set by a script never reads past the layer's cells.
    layer->setLayerSize(gx::Size(100, 100));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(50, 50)), 0u);
    draw(map);
    layer->setLayerSize(gx::Size(3, 2));

    testsupport::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    tilemaps::writeFile(folder / "broken.tsx",
                        "<tileset name=\"b\" tilewidth=\"32\" tileheight=\"32\"><image source=\"none.png\" "
                        "width=\"64\" height=\"64\"/></tileset>");
    FastMap* broken = FastMap::createWithXML(fastMapText(2, 1, {{1, 2}}, "", "broken.tsx"), folder.path());
    ASSERT_NE(broken, nullptr);
    FastLayer* kept = broken->getLayer("layer0");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getTileGIDAt(Vec2(1, 0)), 2u);
    EXPECT_EQ(kept->getTileAt(Vec2(1, 0)), nullptr);
    draw(broken);
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 0);
}
