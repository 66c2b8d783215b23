// The level's files, all from one wall plan so the map that is drawn and the map that paths are
// found on can never disagree.
#include "LevelAssets.h"

#include "Canvas.h"

#include <msgpack.hpp>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>

namespace demoassets {

namespace {

// At 32 pixels a cell, 30 columns by 20 rows make a map of 960 x 640 pixels. Each row of kPlan
// must hold exactly kColumns characters, since the loops index it without checking.
constexpr int kColumns = 30, kRows = 20, kTile = 32;

// '#' is a wall, 'c' a coin's spawn point; the top row is the map's first.
const char* const kPlan[kRows] = {
    "##############################", //
    "#............................#", //
    "#..c......................c..#", //
    "#.......#..........#.........#", //
    "#.......#..........#.........#", //
    "#.......#....c.....#.........#", //
    "#.......#..........#.........#", //
    "#.......#...####...#.........#", //
    "#.......#..........#.........#", //
    "#.......#..........#.........#", //
    "#.......#..........#....c....#", //
    "#.......#..........#.........#", //
    "#.......#..........#.........#", //
    "#.......#..........#.........#", //
    "#.......#..........#.........#", //
    "#.......#..........#.........#", //
    "#.......#..........#.........#", //
    "#.......c..........#.........#", //
    "#..................#.........#", //
    "##############################", //
};

// Global tile ids: the tileset in writeMap starts at 1, so id n shows the n-th 32-pixel square of
// the strip drawn by writeTiles. Reordering the ids means reordering the drawing too; 0 is kept
// for a cell without a tile.
enum Gid { kGrass = 1, kFlowers = 2, kWall = 3 };

// Takes column first although the plan is indexed by row first. There is no range check, and a 'c'
// counts as open floor.
bool isWall(int column, int row) {
    return kPlan[row][column] == '#';
}

std::string base64(const std::string& bytes) {
    // Four characters for each group of three bytes, begun or full, and one more for the
    // terminating zero that EVP_EncodeBlock writes. 4 bytes give 4 * 2 + 1 = 9.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    // The returned length leaves out the terminating zero, so this cuts it off.
    out.resize(std::size_t(length));
    return out;
}

// zlib's stream format, or gzip's with `gzipHeader`.
std::string deflateBytes(const std::string& bytes, bool gzipHeader) {
    z_stream stream{};
    // 15 asks for the largest window with a zlib wrapper; adding 16 to it selects the gzip
    // wrapper.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzipHeader ? 31 : 15, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    // With room for the worst case, one deflate call with Z_FINISH can take the whole input, and
    // no output loop is needed.
    std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes really produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // An empty string stands for failure. It can't be mistaken for a result, since even empty
    // input compresses to a header and a trailer.
    return result == Z_STREAM_END ? out : std::string();
}

// A layer's data: little-endian 32-bit gids, row by row from the top.
std::string layerData(Gid (*gidAt)(int, int)) {
    // Ends up as 30 * 20 * 4 = 2400 bytes before compression.
    std::string raw;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const auto gid = std::uint32_t(gidAt(column, row));
            // Shifting out the lowest byte first fixes the order whatever the host's own is: kWall
            // becomes 3, 0, 0, 0.
            for (int shift = 0; shift < 32; shift += 8)
                raw.push_back(char((gid >> shift) & 0xFF));
        }
    return base64(deflateBytes(raw, false));
}

// Works from the cell's position alone. Column 6 of row 1 gives 42 + 13 = 55, a multiple of 11, so
// it gets flowers; along a row they recur every 11 columns. Cells under walls get ground as well.
Gid groundAt(int column, int row) {
    // Flowers here and there, the same on every build.
    return (column * 7 + row * 13) % 11 == 0 ? kFlowers : kGrass;
}

// Open cells stay empty so that the ground layer shows through.
Gid wallAt(int column, int row) {
    return isWall(column, row) ? kWall : Gid(0);
}

bool writeTiles(const std::string& dir) {
    // One strip of three tiles in the order of Gid: grass, flowers, wall.
    Canvas tiles(3 * kTile, kTile);
    Sequence random(5);
    for (int tile = 0; tile < 2; ++tile) {
        const int x0 = tile * kTile;
        tiles.rectangle(x0, 0, kTile, kTile, rgb(0x4f8f34));
        // Both grass tiles get tufts; the flowers are then added to the second one only.
        for (int i = 0; i < 14; ++i)
            tiles.ellipse(x0 + random.next(2, 30), random.next(2, 30), 1.2f, 2.5f, rgb(0x3c7a28));
    }
    // Flower centres within the tile. Four petals sit 2.5 pixels from each centre, and the yellow
    // middle is drawn last to lie on top of them.
    for (const auto& [x, y] : {std::pair{8.0f, 9.0f}, {22.0f, 14.0f}, {13.0f, 24.0f}}) {
        for (const auto& [dx, dy] : {std::pair{2.5f, 0.0f}, {-2.5f, 0.0f}, {0.0f, 2.5f}, {0.0f, -2.5f}})
            tiles.ellipse(kTile + x + dx, y + dy, 2.2f, 2.2f, rgb(0xfff0f6));
        tiles.ellipse(kTile + x, y, 1.5f, 1.5f, rgb(0xffc23a));
    }
    // Stone blocks in two staggered courses.
    const int x0 = 2 * kTile;
    // This darker base remains visible as the mortar between the blocks.
    tiles.rectangle(x0, 0, kTile, kTile, rgb(0x4a4650));
    for (int course = 0; course < 2; ++course)
        for (int block = -1; block < 2; ++block) {
            // Blocks repeat every 16 pixels but are 14 wide, which leaves a two-pixel joint. The
            // second course is shifted by 8, so its block -1 starts at 64 - 16 + 8 + 1 = 57 and is
            // clipped to 64..70, while block 1 is clipped to 89..95. These two halves join into
            // one block where wall tiles stand side by side, and the clipping keeps stone off the
            // flower tile.
            const int left = x0 + block * 16 + (course ? 8 : 0) + 1;
            const int top = course * 16 + 1;
            for (int y = top; y < top + 14; ++y)
                for (int x = std::max(left, x0); x < std::min(left + 14, x0 + kTile); ++x)
                    tiles.blend(x, y, y == top ? rgb(0xb8b2c0) : rgb(0x8d8796), 1.0f);
        }
    return writePng(dir + "/level-tiles.png", tiles);
}

bool writeMap(const std::string& dir) {
    // The tile size and the image width of 3 * kTile must agree with the strip from writeTiles.
    std::ostringstream tmx;
    tmx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.0\" orientation=\"orthogonal\" width=\"" << kColumns << "\" height=\"" << kRows
        << "\" tilewidth=\"" << kTile << "\" tileheight=\"" << kTile << "\">\n"
        << " <properties>\n  <property name=\"title\" value=\"The walled meadow\"/>\n </properties>\n"
        << " <tileset firstgid=\"1\" name=\"meadow\" tilewidth=\"" << kTile << "\" tileheight=\"" << kTile
        << "\">\n  <image source=\"level-tiles.png\" width=\"" << 3 * kTile << "\" height=\"" << kTile
        << "\"/>\n </tileset>\n";
    // The ground comes first because layers are drawn in file order, with the walls over it.
    for (const auto& [name, gidAt] : {std::pair{"ground", &groundAt}, {"walls", &wallAt}})
        tmx << " <layer name=\"" << name << "\" width=\"" << kColumns << "\" height=\"" << kRows << "\">\n"
            << "  <data encoding=\"base64\" compression=\"zlib\">" << layerData(gidAt)
            << "</data>\n </layer>\n";
    tmx << " <objectgroup name=\"coins\">\n";
    int coins = 0;
    // Coins are numbered from 1 in reading order, so moving one in the plan can rename others.
    // Each spawn point is the centre of its cell in pixels from the top left: the first, at column
    // 3 and row 2, lands on 112, 80.
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (kPlan[row][column] == 'c')
                tmx << "  <object name=\"coin" << ++coins << "\" type=\"spawn\" x=\""
                    << column * kTile + kTile / 2 << "\" y=\"" << row * kTile + kTile / 2 << "\"/>\n";
    tmx << " </objectgroup>\n</map>\n";
    return writeText(dir + "/level.tmx", tmx.str());
}

// Cells by column and row (as text keys), each wall with permit 3: closed to both crossing types.
bool writeAStarMap(const std::string& dir) {
    // Only walls are entered; an open cell is simply absent. The wall at column 8, row 3 becomes
    // cells["8"]["3"]["p"] = 3. The keys sort as text, "10" before "2", which keeps the output
    // order fixed.
    std::map<std::string, std::map<std::string, std::map<std::string, int>>> cells;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (isWall(column, row))
                cells[std::to_string(column)][std::to_string(row)]["p"] = 3;
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    // The count must equal the number of key and value pairs packed below; a new entry needs a
    // higher count or the file will not decode properly.
    packer.pack_map(6);
    packer.pack(std::string("mapId"));
    packer.pack(1);
    packer.pack(std::string("totalWidth"));
    // The totals are in pixels, not cells: 960 here and 640 for the height.
    packer.pack(kColumns * kTile);
    packer.pack(std::string("totalHeight"));
    packer.pack(kRows * kTile);
    packer.pack(std::string("gridWidth"));
    packer.pack(kTile);
    packer.pack(std::string("gridHeight"));
    packer.pack(kTile);
    packer.pack(std::string("gridDatas"));
    packer.pack(cells);
    // The packed data can contain zero bytes, so the string is built with an explicit size.
    return writeText(dir + "/level.astar", std::string(buffer.data(), buffer.size()));
}

// A file that cannot be opened reads as an empty string, which writeSparkle checks for.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

bool writeLevel(const std::string& dir) {
    // Stops at the first failure; files already written stay in place.
    return writeTiles(dir) && writeMap(dir) && writeAStarMap(dir);
}

bool writeSparkle(const std::string& dir) {
    // A four-pointed star with a soft core.
    Canvas star(32, 32);
    // The translucent disc goes first as a glow, then the two thin crossing ellipses form the
    // points, and the small solid disc covers their crossing.
    star.ellipse(16, 16, 7, 7, rgb(0xffffff, 0.45f));
    star.ellipse(16, 16, 15, 2.2f, rgb(0xffffff));
    star.ellipse(16, 16, 2.2f, 15, rgb(0xffffff));
    star.ellipse(16, 16, 3.5f, 3.5f, rgb(0xffffff));
    // The image only travels inside the list: the file is gone once it is read.
    const std::string scratch = dir + "/sparkle.scratch.png";
    if (!writePng(scratch, star))
        return false;
    const std::string png = readFile(scratch);
    // Removed before the checks below, so a failed read or compression leaves no scratch file
    // behind either.
    std::remove(scratch.c_str());
    const std::string packed = deflateBytes(png, true);
    // The image needs its own test, because compressing nothing still yields a non-empty gzip
    // stream.
    if (png.empty() || packed.empty()) {
        std::fprintf(stderr, "demoassets: cannot pack the sparkle image\n");
        return false;
    }

    std::ostringstream list;
    list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    auto real = [&](const char* key, double value) {
        list << "<key>" << key << "</key><real>" << value << "</real>\n";
    };
    auto integer = [&](const char* key, int value) {
        list << "<key>" << key << "</key><integer>" << value << "</integer>\n";
    };
    integer("maxParticles", 60);
    integer("emitterType", 0);
    real("duration", 0.25);
    real("particleLifespan", 0.7);
    real("particleLifespanVariance", 0.2);
    // A variance reaches to both sides of its value, so 90 with 180 covers the full circle and the
    // burst flies out in every direction.
    real("angle", 90);
    real("angleVariance", 180);
    real("speed", 190);
    real("speedVariance", 50);
    real("gravityx", 0);
    real("gravityy", -220);
    real("startParticleSize", 28);
    real("startParticleSizeVariance", 8);
    real("finishParticleSize", 4);
    real("rotationStart", 0);
    real("rotationStartVariance", 90);
    real("rotationEnd", 180);
    // Particles start as opaque yellow, varied a little in green and blue, and end as fully
    // transparent white, so they fade out instead of vanishing.
    for (const auto& [key, value] : {std::pair{"startColorRed", 1.0},
                                     {"startColorGreen", 0.92},
                                     {"startColorBlue", 0.45},
                                     {"startColorAlpha", 1.0},
                                     {"finishColorRed", 1.0},
                                     {"finishColorGreen", 1.0},
                                     {"finishColorBlue", 1.0},
                                     {"finishColorAlpha", 0.0},
                                     {"startColorVarianceGreen", 0.08},
                                     {"startColorVarianceBlue", 0.2}})
        real(key, value);
    integer("blendFuncSource", 770); // blended by source alpha
    integer("blendFuncDestination", 771);
    // The name is only a label here, as the image itself follows as base64 of a gzip stream of the
    // PNG. A reader undoes these in reverse order.
    list << "<key>textureFileName</key><string>sparkle.png</string>\n"
         << "<key>textureImageData</key><string>" << base64(packed) << "</string>\n"
         << "</dict>\n</plist>\n";
    return writeText(dir + "/sparkle.plist", list.str());
}

} // namespace demoassets
