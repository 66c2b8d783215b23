/*
 * Tests the reading of tile map documents into a TMXMapInfo model, from files and from text. The
 * helpers at the top build input (gids to bytes, bytes to zlib and base64, a layer body to a whole
 * map) and turn results back into values that compare easily. The largest test collects pairs of a
 * loader and a check and then runs them in one loop, so a new map needs one more entry there. The
 * other tests cover tile rectangles, documents that give no model, and maps whose nesting, sizes
 * or data do not fit.
 */
#include "tilemaps/TMXMapInfo.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/tilemaps/TilemapTestSupport.h"
#include "io/FileUtils.h"
#include "tilemaps/TMXGid.h"
#include "tilemaps/TMXLayerInfo.h"
#include "tilemaps/TMXObjectGroup.h"
#include "tilemaps/TMXTilesetInfo.h"

using gx::TMXMapInfo;
using gx::Value;
using gx::ValueMap;

namespace {

// Turns each group of three bytes into four characters of six bits. Bytes missing from the last
// group count as zero and their characters become '=': the four bytes of gid 3 (3, 0, 0, 0) give
// "AwAAAA==".
std::string base64(const std::string& bytes) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to an unsigned byte comes before the widening: where char is signed, a byte of
        // 0x80 or more would otherwise set all the bits above it and spoil the other two bytes of
        // the group.
        const std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16 |
                                (i + 1 < bytes.size() ? std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 : 0) |
                                (i + 2 < bytes.size() ? std::uint32_t(std::uint8_t(bytes[i + 2])) : 0);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? kAlphabet[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Writes each gid as four bytes, the lowest first, whatever the byte order of the machine:
// 0x80000001 becomes 01 00 00 80. This is the layout the base64 layers below hold.
std::string gidBytes(const std::vector<std::uint32_t>& gids) {
    std::string out;
    for (std::uint32_t gid : gids)
        for (int shift = 0; shift < 32; shift += 8)
            out += char(gid >> shift & 0xFF);
    return out;
}

// Gives a zlib stream, header and checksum included, for layers marked compression="zlib".
std::string zlibCompressed(const std::string& bytes) {
    // compressBound gives the largest size the result can take. compress2 reads length as the room
    // in the buffer and overwrites it with the size it used, so the string has to be cut to it
    // afterwards or it would end in stray zero bytes.
    uLongf length = compressBound(uLong(bytes.size()));
    std::string out(length, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(bytes.data()),
              uLong(bytes.size()), 9);
    out.resize(length);
    return out;
}

// Copies a layer's cells row by row, so that cell (x, y) is at y * width + x. A layer without a
// tile block gives an empty vector, which lets the tests compare "no tiles" like any other result.
std::vector<std::uint32_t> cells(gx::TMXLayerInfo* layer) {
    const std::size_t count = gx::tmxCellCount(layer->_layerSize.width, layer->_layerSize.height);
    if (!layer->_tiles)
        return {};
    return std::vector<std::uint32_t>(layer->_tiles, layer->_tiles + count);
}

// A one-layer map of width x height 32-pixel tiles around the given layer body.
std::string oneLayerMap(int width, int height, const std::string& data,
                        const std::string& layerAttributes = "") {
    // The map and its layer get the same size, so a test that passes an odd size tries it on both.
    // The data is put in unchanged and brings its own data element; layerAttributes needs a
    // leading space, as it follows a closing quote.
    return "<map orientation=\"orthogonal\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) +
           "\" tilewidth=\"32\" tileheight=\"32\">"
           "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\">"
           "<image source=\"t.png\"/></tileset>"
           "<layer name=\"l\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"" + layerAttributes + ">" +
           data + "</layer></map>";
}

// The marker keeps a missing key apart from a key whose value is empty, and a failed check then
// shows which it was.
std::string text(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? "<absent>" : it->second.asString();
}

// The model every encoding of the orthogonal fixture gives.
void expectOrtho(TMXMapInfo* info, const std::string& folder) {
    // The ASSERT checks in here guard the at() and index calls after them. They return from this
    // function alone, so the caller goes on after a failure.
    EXPECT_EQ(info->getOrientation(), TMXMapInfo::ORIENTATION_ORTHO);
    EXPECT_EQ(info->getMapSize().width, 10);
    EXPECT_EQ(info->getTileSize().height, 32);
    EXPECT_EQ(text(info->getProperties(), "title"), "meadow");
    EXPECT_EQ(text(info->getProperties(), "level"), "3");
    ASSERT_EQ(info->getTilesets().size(), 1);
    gx::TMXTilesetInfo* tileset = info->getTilesets().at(0);
    EXPECT_EQ(tileset->_name, "tiles");
    EXPECT_EQ(tileset->_firstGid, 1);
    EXPECT_EQ(tileset->_spacing, 2);
    EXPECT_EQ(tileset->_margin, 1);
    // The image name is kept twice: as the tileset wrote it, and joined to the folder for loading.
    EXPECT_EQ(tileset->_writtenSourceImage, "tiles.png");
    EXPECT_EQ(tileset->_sourceImage, folder + "tiles.png");
    EXPECT_EQ(info->getExternalTilesetFileName(), "tiles.tsx");
    // Tile ids 2 and 4 of the tileset are gids 3 and 5.
    EXPECT_EQ(text(info->getTileProperties()[3].asValueMap(), "kind"), "water");
    EXPECT_EQ(text(info->getTileProperties()[3].asValueMap(), "cost"), "3");
    EXPECT_EQ(text(info->getTileProperties()[5].asValueMap(), "kind"), "rock");
    ASSERT_EQ(info->getLayers().size(), 3);
    gx::TMXLayerInfo* ground = info->getLayers().at(0);
    gx::TMXLayerInfo* deco = info->getLayers().at(1);
    gx::TMXLayerInfo* hidden = info->getLayers().at(2);
    EXPECT_EQ(ground->_name, "ground");
    EXPECT_EQ(text(ground->getProperties(), "name"), "first");
    EXPECT_EQ(ground->_opacity, 255);
    EXPECT_EQ(deco->_opacity, 127);
    EXPECT_TRUE(deco->_visible);
    EXPECT_FALSE(hidden->_visible);
    const std::vector<std::uint32_t> groundCells = cells(ground);
    ASSERT_EQ(groundCells.size(), 100u);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(groundCells[std::size_t(y * 10 + x)], std::uint32_t(1 + (x + y) % 4));
    const std::vector<std::uint32_t> decoCells = cells(deco);
    ASSERT_EQ(decoCells.size(), 100u);
    // Index 11 is column 1 of row 1, 56 is column 6 of row 5 and 67 is column 7 of row 6, as a row
    // has 10 cells. Flip flags stay in the cell beside the gid, so a reader of the cells has to
    // mask them off.
    EXPECT_EQ(decoCells[11], 5u);
    EXPECT_EQ(decoCells[56], 3u | gx::kTMXTileHorizontalFlag);
    EXPECT_EQ(decoCells[67], 4u | gx::kTMXTileVerticalFlag);
    EXPECT_EQ(decoCells[0], 0u);

    ASSERT_EQ(info->getObjectGroups().size(), 1);
    gx::TMXObjectGroup* group = info->getObjectGroups().at(0);
    EXPECT_EQ(group->getGroupName(), "objects");
    EXPECT_EQ(group->getProperty("kind").asString(), "markers");
    EXPECT_EQ(group->getProperty("absent").getType(), Value::Type::NONE);
    ASSERT_EQ(group->getObjects().size(), 3u);
    const ValueMap spawn = group->getObject("spawn");
    // 10 rows of 32 pixels, y 0 and height 32: 288 counted from the bottom.
    EXPECT_FLOAT_EQ(spawn.at("y").asFloat(), 288);
    // The object's own properties (speed, label) lie in the same map as its attributes (x, y,
    // width, type), so both are looked up alike.
    EXPECT_FLOAT_EQ(spawn.at("x").asFloat(), 0);
    EXPECT_FLOAT_EQ(spawn.at("width").asFloat(), 32);
    EXPECT_EQ(text(spawn, "type"), "start");
    EXPECT_EQ(text(spawn, "speed"), "3");
    EXPECT_EQ(text(spawn, "label"), "go");
    const ValueMap fence = group->getObject("fence");
    EXPECT_FLOAT_EQ(fence.at("y").asFloat(), 320 - 96);
    const gx::ValueVector& polygon = fence.at("points").asValueVector();
    ASSERT_EQ(polygon.size(), 3u);
    EXPECT_EQ(polygon[2].asValueMap().at("x").asInt(), 32);
    EXPECT_EQ(polygon[2].asValueMap().at("y").asInt(), 48);
    // The type is checked beside the value because asInt could also convert from another type.
    // Point coordinates are integers, while the rotation below is a double.
    EXPECT_EQ(polygon[2].asValueMap().at("y").getType(), Value::Type::INTEGER);
    const ValueMap road = group->getObject("road");
    EXPECT_EQ(road.at("rotation").getType(), Value::Type::DOUBLE);
    EXPECT_DOUBLE_EQ(road.at("rotation").asDouble(), 30);
    const gx::ValueVector& line = road.at("polylinePoints").asValueVector();
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[2].asValueMap().at("y").asInt(), -16);
    // An unknown name gives an empty map, not an error, so callers have to test for empty before
    // they use at().
    EXPECT_TRUE(group->getObject("nobody").empty());
}

// Checks a map with a single layer whose cells follow 1 + (x + yFactor * y) % kinds. With kinds 4
// and yFactor 2, cell (1, 1) is 1 + 3 % 4 = 4. The size is asserted before the loop so that the
// indices stay inside the vector.
void expectGround(TMXMapInfo* info, int orientation, int width, int height, int kinds, int yFactor) {
    EXPECT_EQ(info->getOrientation(), orientation);
    EXPECT_EQ(info->getMapSize().width, width);
    EXPECT_EQ(info->getMapSize().height, height);
    ASSERT_EQ(info->getLayers().size(), 1);
    const std::vector<std::uint32_t> ground = cells(info->getLayers().at(0));
    ASSERT_EQ(ground.size(), std::size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(ground[std::size_t(y * width + x)], std::uint32_t(1 + (x + yFactor * y) % kinds));
}

// One map to read and the check of its model. Loading is put off until the loop runs the case, so
// what load uses has to live until then.
struct ReaderCase {
    std::string name;
    std::function<TMXMapInfo*()> load;
    std::function<void(TMXMapInfo*)> expect;
};

} // namespace

// Every fixture in every encoding, and the reader's own cases, each to its model.
TEST(TMXMapInfoTest, ReadsEachMapToItsModel) {
    // Declared before the cases because some of their lambdas hold it by reference, and the files
    // in it have to exist when the loop at the end loads them.
    testsupport::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::vector<ReaderCase> cases;
    // The layer attributes expected for each encoding, in the order of tilemaps::kEncodings. The
    // two arrays are read with the same index, so a new encoding needs an entry in both and a
    // larger loop bound.
    const int encodingFlags[] = {1, 1 | 16, 1 | 2, 1 | 2 | 8, 1 | 2 | 4, 1 | 2 | 32};
    for (const char* map : tilemaps::kMaps) {
        ASSERT_TRUE(tilemaps::writeEncodings(map, folder.path()));
        for (int e = 0; e < 6; ++e) {
            const std::string name = std::string(map) + "." + tilemaps::kEncodings[e];
            const std::string path = folder / (name + ".tmx");
            const int flags = encodingFlags[e];
            // The expected model depends on the map alone: the six encodings of one map must all
            // give the same cells, and just the layer attributes differ.
            std::function<void(TMXMapInfo*)> model;
            if (std::string(map) == "ortho")
                model = [&folder](TMXMapInfo* info) { expectOrtho(info, folder.slashed()); };
            else if (std::string(map) == "iso")
                model = [](TMXMapInfo* info) {
                    expectGround(info, TMXMapInfo::ORIENTATION_ISO, 10, 10, 4, 2);
                };
            else if (std::string(map) == "hex")
                model = [](TMXMapInfo* info) {
                    // With 6 kinds and a factor of 1, the last cell (7, 7) is 1 + 14 % 6 = 3.
                    expectGround(info, TMXMapInfo::ORIENTATION_HEX, 8, 8, 6, 1);
                    EXPECT_EQ(info->getHexSideLength(), 16);
                    EXPECT_EQ(info->getStaggerAxis(), TMXMapInfo::STAGGERAXIS_Y);
                    EXPECT_EQ(info->getStaggerIndex(), TMXMapInfo::STAGGERINDEX_ODD);
                };
            else
                model = [](TMXMapInfo* info) {
                    expectGround(info, TMXMapInfo::ORIENTATION_STAGGERED, 8, 12, 4, 1);
                    EXPECT_EQ(info->getStaggerIndex(), TMXMapInfo::STAGGERINDEX_ODD);
                };
            // path, model and flags are copied into the lambdas, as these locals of the loop are
            // gone when the case runs.
            cases.push_back({name, [path] { return TMXMapInfo::create(path); },
                             [model, flags](TMXMapInfo* info) {
                                 // A failed ASSERT inside the model returns from the model only,
                                 // so the attributes are checked in any case.
                                 model(info);
                                 EXPECT_EQ(info->getLayerAttribs(), flags);
                             }});
        }
    }

    // An external tileset takes its first gid from the map, not from its own document.
    tilemaps::writeFile(folder / "own.tsx",
                        "<tileset firstgid=\"99\" name=\"own\" tilewidth=\"16\" tileheight=\"16\">"
                        "<tileoffset x=\"3\" y=\"-4\"/><image source=\"own.png\"/>"
                        "<tile id=\"1\"><properties><property name=\"a\" value=\"1\"/>"
                        "<property name=\"a\" value=\"2\"/></properties></tile></tileset>");
    tilemaps::writeFile(folder / "external.tmx",
                        "<map width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"16\">"
                        "<tileset firstgid=\"5\" source=\"own.tsx\"/>"
                        "<tileset firstgid=\"-3\" name=\"inline\" tilewidth=\"8\" tileheight=\"8\"/></map>");
    // Gid 5 comes from the map and beats the 99 in the tileset's document. Tile id 1 of that
    // tileset therefore has its properties under gid 5 + 1 = 6.
    cases.push_back({"external first gid", [&folder] { return TMXMapInfo::create(folder / "external.tmx"); },
                     [&folder](TMXMapInfo* info) {
                         ASSERT_EQ(info->getTilesets().size(), 2);
                         EXPECT_EQ(info->getTilesets().at(0)->_firstGid, 5);
                         EXPECT_TRUE(tilemaps::same(info->getTilesets().at(0)->_tileOffset, gx::Vec2(3, -4)));
                         EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, folder.slashed() + "own.png");
                         // A negative first gid is read as 0, and the tileset itself stays in the
                         // list.
                         EXPECT_EQ(info->getTilesets().at(1)->_firstGid, 0);
                         // Tile properties keep the last of two equal names.
                         EXPECT_EQ(text(info->getTileProperties()[6].asValueMap(), "a"), "2");
                     }});

    // Map, layer and group properties keep the first of two equal names; objects the last.
    const std::string precedence =
        "<map width=\"10\" height=\"10\" tilewidth=\"32\" tileheight=\"32\">"
        "<properties><property name=\"p\" value=\"first\"/>"
        "<property name=\"p\" value=\"second\"/></properties>"
        "<layer name=\"l\" width=\"1\" height=\"1\" opacity=\"0.5\" visible=\"false\">"
        "<properties><property name=\"p\" value=\"first\"/>"
        "<property name=\"p\" value=\"second\"/></properties></layer>"
        "<layer name=\"m\" width=\"1\" height=\"1\" visible=\"0\"/>"
        "<layer name=\"n\" width=\"1\" height=\"1\" visible=\"1\"/>"
        "<objectgroup name=\"g\" x=\"1\" y=\"2\">"
        "<properties><property name=\"p\" value=\"first\"/>"
        "<property name=\"p\" value=\"second\"/></properties>"
        "<object name=\"o\" x=\"0\" y=\"0\" height=\"32\">"
        "<properties><property name=\"p\" value=\"first\"/>"
        "<property name=\"p\" value=\"second\"/></properties></object>"
        "</objectgroup><property name=\"outside\" value=\"x\"/></map>";
    cases.push_back({"property precedence",
                     [precedence] { return TMXMapInfo::createWithXML(precedence, ""); },
                     [](TMXMapInfo* info) {
                         EXPECT_EQ(text(info->getProperties(), "p"), "first");
                         // This property stands straight under the map, after the group has
                         // closed, and not in a properties element. It is dropped and does not end
                         // up in the map's properties.
                         EXPECT_EQ(text(info->getProperties(), "outside"), "<absent>");
                         ASSERT_EQ(info->getLayers().size(), 3);
                         EXPECT_EQ(text(info->getLayers().at(0)->getProperties(), "p"), "first");
                         // The opacity is cut, not rounded: 0.5 * 255 = 127.5 gives 127. The layer
                         // without the attribute gets 255.
                         EXPECT_EQ(info->getLayers().at(0)->_opacity, 127);
                         // Both "false" and "0" hide a layer. A hidden layer stays in the model,
                         // which is why there are three.
                         EXPECT_FALSE(info->getLayers().at(0)->_visible);
                         EXPECT_FALSE(info->getLayers().at(1)->_visible);
                         EXPECT_TRUE(info->getLayers().at(2)->_visible);
                         EXPECT_EQ(info->getLayers().at(2)->_opacity, 255);
                         gx::TMXObjectGroup* group = info->getObjectGroups().at(0);
                         EXPECT_EQ(group->getProperty("p").asString(), "first");
                         // A group's offset is written in tiles and kept in pixels: 1 * 32 and 2 *
                         // 32.
                         EXPECT_TRUE(tilemaps::same(group->getPositionOffset(), gx::Vec2(32, 64)));
                         const ValueMap object = group->getObject("o");
                         EXPECT_EQ(text(object, "p"), "second");
                         // The group offset counts: (10 x 32 - 0 - 64 - 32).
                         EXPECT_FLOAT_EQ(object.at("y").asFloat(), 224);
                         // The object's x of 0 plus the group's 32. Unlike y, x is not turned
                         // around.
                         EXPECT_FLOAT_EQ(object.at("x").asFloat(), 32);
                     }});

    // A csv text that starts with a line feed and ends each line with a comma.
    const std::string csv = oneLayerMap(3, 2, "<data encoding=\"csv\">\n1,2,3,\n4,5,6,\n</data>");
    cases.push_back(
        {"csv", [csv] { return TMXMapInfo::createWithXML(csv, "res"); },
         [](TMXMapInfo* info) {
             // The line feeds and the comma at the end of each row add no cells: six numbers fill
             // the 3 x 2 layer exactly.
             EXPECT_EQ(cells(info->getLayers().at(0)), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
             // The image name is joined to the given resource path with a slash. With an empty
             // path, as in the next case, the name stays bare and gets no leading slash.
             EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, "res/t.png");
         }});

    // Base64 with line breaks and indentation; plain tiles beyond the layer are dropped.
    const std::string wrapped = oneLayerMap(
        2, 2, "<data encoding=\"base64\">\n    " + base64(gidBytes({7, 8, 9, 0x80000001u})) + "\n  </data>");
    cases.push_back(
        {"base64 wrapped", [wrapped] { return TMXMapInfo::createWithXML(wrapped, ""); },
         [](TMXMapInfo* info) {
             // The last value has its top bit set, which shows that all 32 bits of a cell come
             // through the decoding.
             EXPECT_EQ(cells(info->getLayers().at(0)), (std::vector<std::uint32_t>{7, 8, 9, 0x80000001u}));
             EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, "t.png");
         }});
    // Three tiles for two cells: the one without a gid takes a cell and leaves it 0, and the third
    // has no cell left.
    const std::string plain = oneLayerMap(1, 2, "<data><tile gid=\"4\"/><tile/><tile gid=\"5\"/></data>");
    cases.push_back({"xml tiles", [plain] { return TMXMapInfo::createWithXML(plain, ""); },
                     [](TMXMapInfo* info) {
                         EXPECT_EQ(cells(info->getLayers().at(0)), (std::vector<std::uint32_t>{4, 0}));
                     }});

    // A map mixing encodings decodes each layer by its own.
    const std::string mixed =
        "<map width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
        "<layer name=\"a\" width=\"2\" height=\"1\"><data encoding=\"base64\" "
        "compression=\"zlib\">" +
        base64(zlibCompressed(gidBytes({1, 2}))) +
        "</data></layer><layer name=\"b\" width=\"2\" height=\"1\"><data encoding=\"csv\">3,4"
        "</data></layer><layer name=\"c\" width=\"2\" height=\"1\"><data><tile gid=\"5\"/>"
        "</data></layer></map>";
    cases.push_back({"mixed encodings", [mixed] { return TMXMapInfo::createWithXML(mixed, ""); },
                     [](TMXMapInfo* info) {
                         // Each data element is read by its own attributes, so neither zlib nor
                         // csv carries over to the layer after it.
                         EXPECT_EQ(cells(info->getLayers().at(0)), (std::vector<std::uint32_t>{1, 2}));
                         EXPECT_EQ(cells(info->getLayers().at(1)), (std::vector<std::uint32_t>{3, 4}));
                         // One tile was given for two cells, and the second stays 0.
                         EXPECT_EQ(cells(info->getLayers().at(2)), (std::vector<std::uint32_t>{5, 0}));
                         // After two encoded layers the plain last one leaves 1 alone, so the
                         // value does not add up what the layers used.
                         EXPECT_EQ(info->getLayerAttribs(), 1);
                     }});

    // The name in the trace tells which map failed. A loader that gives null ends the whole test
    // here, while a failed ASSERT inside a check returns from that check and the next case still
    // runs.
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMXMapInfo* info = c.load();
        ASSERT_NE(info, nullptr);
        c.expect(info);
    }
}

// The tile rectangle: margin once at the left and top, spacing between tiles.
TEST(TMXMapInfoTest, TileRectangles) {
    // A sheet of 136 x 68 pixels with 32-pixel tiles, 2 between them and a margin of 1. The step
    // from tile to tile is 32 + 2 = 34, and the rectangles below fit four columns.
    gx::TMXTilesetInfo tileset;
    tileset._firstGid = 1;
    tileset._tileSize = gx::Size(32, 32);
    tileset._spacing = 2;
    tileset._margin = 1;
    tileset._imageSize = gx::Size(136, 68);
    EXPECT_TRUE(tilemaps::same(tileset.getRectForGID(1), gx::Rect(1, 1, 32, 32)));
    // Local id 3 is the last column of row 0: x = 1 + 3 * 34 = 103.
    EXPECT_TRUE(tilemaps::same(tileset.getRectForGID(4), gx::Rect(103, 1, 32, 32)));
    // The flip flag is not part of the tile number. Gid 6 is local id 5, which is column 1 of row
    // 1, so both coordinates are 1 + 34 = 35.
    EXPECT_TRUE(
        tilemaps::same(tileset.getRectForGID(6 | gx::kTMXTileDiagonalFlag), gx::Rect(35, 35, 32, 32)));
    // An image narrower than one tile plus spacing: row 0, column the local id.
    tileset._imageSize = gx::Size(20, 20);
    // Local id 2 is taken as the column although the image is too narrow for it: x = 1 + 2 * 34 =
    // 69.
    EXPECT_TRUE(tilemaps::same(tileset.getRectForGID(3), gx::Rect(69, 1, 32, 32)));
    // A zero tile size has no columns either.
    tileset._tileSize = gx::Size();
    // With the spacing at 0 as well, the step is 0 and cannot serve as a divisor for the column
    // count. Every tile then starts at the margin.
    tileset._spacing = 0;
    EXPECT_TRUE(tilemaps::same(tileset.getRectForGID(3).origin, gx::Vec2(1, 1)));
}

// Missing and empty documents are refused; an empty text too.
TEST(TMXMapInfoTest, RefusesMissingDocuments) {
    testsupport::TempFolder folder;
    // The file exists but holds no bytes, which is a different case from the missing one and has
    // to end the same way.
    tilemaps::writeFile(folder / "empty.tmx", "");
    EXPECT_EQ(TMXMapInfo::create(folder / "missing.tmx"), nullptr);
    EXPECT_EQ(TMXMapInfo::create(folder / "empty.tmx"), nullptr);
    EXPECT_EQ(TMXMapInfo::createWithXML("", ""), nullptr);
    // Not well-formed: what could be read counts.
    EXPECT_NE(TMXMapInfo::createWithXML("<map width=\"3\"><layer", ""), nullptr);
}

// Hostile maps end in a model that never reads or writes outside its blocks.
TEST(TMXMapInfoTest, HostileMapsAreRefusedOrPadded) {
    testsupport::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // A tileset naming itself, and a map naming itself as a tileset.
    tilemaps::writeFile(folder / "self.tsx", "<tileset name=\"self\" tilewidth=\"8\" tileheight=\"8\">"
                                             "<tileset firstgid=\"1\" source=\"self.tsx\"/></tileset>");
    // The map is named here as a tileset of its own, so following sources without a guard would
    // not end.
    tilemaps::writeFile(folder / "self.tmx",
                        "<map width=\"1\" height=\"1\"><tileset firstgid=\"1\" source=\"self.tsx\"/>"
                        "<tileset firstgid=\"9\" source=\"self.tmx\"/></map>");
    TMXMapInfo* self = TMXMapInfo::create(folder / "self.tmx");
    ASSERT_NE(self, nullptr);
    // self.tsx adds its tileset once; neither its naming of itself nor the map's naming of itself
    // adds another.
    EXPECT_EQ(self->getTilesets().size(), 1);
    // A chain of tilesets: the reading stops eight documents below the map.
    for (int i = 0; i < 12; ++i)
        tilemaps::writeFile(folder / ("chain" + std::to_string(i) + ".tsx"),
                            "<tileset name=\"c" + std::to_string(i) +
                                "\"><tileset firstgid=\"1\" source=\"chain" + std::to_string(i + 1) +
                                ".tsx\"/></tileset>");
    // Each document in the chain adds one tileset and then names the next, so chain0 to chain7
    // give the eight. The written files go on to chain11, which shows that the limit ends the
    // reading and not a missing file.
    tilemaps::writeFile(folder / "chain.tmx", "<map><tileset firstgid=\"1\" source=\"chain0.tsx\"/></map>");
    TMXMapInfo* chain = TMXMapInfo::create(folder / "chain.tmx");
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->getTilesets().size(), 8);

    // Elements addressing what does not exist yet are skipped.
    TMXMapInfo* early = TMXMapInfo::createWithXML(
        "<map><data encoding=\"csv\">1,2</data><tile id=\"3\"/><tileoffset x=\"1\"/><image source=\"a\"/>"
        "<object x=\"1\"/><polygon points=\"1,2\"/><polyline points=\"1,2\"/><property name=\"a\" "
        "value=\"b\"/>"
        "<objectgroup name=\"g\"><polygon points=\"1,2\"/><property name=\"x\" "
        "value=\"y\"/></objectgroup></map>",
        "");
    ASSERT_NE(early, nullptr);
    // The csv data had no layer to fill and must not have made one; in the same way the tile
    // without a tileset must leave no entry in the tile properties.
    EXPECT_TRUE(early->getLayers().empty());
    EXPECT_TRUE(early->getTileProperties().empty());

    // A layer body, the size given to both the map and its layer, and the cells it has to end
    // with. Where tiles are expected there are width * height of them, whatever the length of the
    // data.
    struct Block {
        const char* name;
        std::string data;
        int width, height;
        std::vector<std::uint32_t> expected; // empty: no tiles
    };
    // 64 MiB of zeros after a first byte of 7, which zlib packs very small. The 2 x 2 layer needs
    // 16 bytes: the first four (7, 0, 0, 0) are gid 7 and the rest are empty cells, so what lies
    // beyond must be dropped.
    std::string bomb(std::size_t(64) << 20, '\0');
    bomb[0] = 7;
    // Data that can be decoded is padded with 0 or cut to the layer's size; data that cannot
    // leaves the layer without tiles. The same goes for sizes that cannot be used: 100000 * 100000
    // is ten thousand million cells, more than 32 bits can count, and its plain tile must find no
    // block to write to. The sides -2 and -2 multiply to a harmless-looking 4, so a look at the
    // product alone would let them through.
    const Block blocks[] = {
        {"short base64",
         "<data encoding=\"base64\">" + base64(gidBytes({3})) + "</data>",
         2,
         2,
         {3, 0, 0, 0}},
        {"long base64",
         "<data encoding=\"base64\">" + base64(gidBytes({1, 2, 3, 4, 5, 6})) + "</data>",
         2,
         1,
         {1, 2}},
        {"short csv", "<data encoding=\"csv\">9</data>", 2, 1, {9, 0}},
        {"long csv", "<data encoding=\"csv\">1,2,3,4,5</data>", 1, 2, {1, 2}},
        {"zlib bomb",
         "<data encoding=\"base64\" compression=\"zlib\">" + base64(zlibCompressed(bomb)) + "</data>",
         2,
         2,
         {7, 0, 0, 0}},
        {"unknown compression",
         "<data encoding=\"base64\" compression=\"lzma\">" + base64(gidBytes({1, 2, 3, 4})) + "</data>",
         2,
         2,
         {}},
        {"damaged zlib",
         "<data encoding=\"base64\" compression=\"zlib\">" + base64("not deflate") + "</data>",
         2,
         2,
         {}},
        {"huge layer", "<data encoding=\"csv\">1,2</data><data><tile gid=\"1\"/></data>", 100000, 100000, {}},
        {"negative layer", "<data encoding=\"csv\">1,2</data>", -2, -2, {}},
    };
    // A failed ASSERT leaves the whole test, so the blocks after it do not run.
    for (const Block& block : blocks) {
        SCOPED_TRACE(block.name);
        TMXMapInfo* info = TMXMapInfo::createWithXML(oneLayerMap(block.width, block.height, block.data), "");
        ASSERT_NE(info, nullptr);
        // The layer is in the model even when its data was refused, so code that walks the layers
        // has to expect one without tiles.
        ASSERT_EQ(info->getLayers().size(), 1);
        EXPECT_EQ(cells(info->getLayers().at(0)), block.expected);
    }
}
