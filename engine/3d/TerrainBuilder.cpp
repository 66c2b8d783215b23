/*
 * Builds the terrain mesh from height samples without touching GL. build checks the samples and
 * settings, then makes vertices, normals, chunks and the quad tree in that order, as each stage
 * reads the one before. The static functions are independent of a built map: they make the index
 * sets for a level of detail and the smoothed vertices for coarse levels. Height queries read the
 * samples directly, and the builder only borrows that memory, so the owner must keep it alive as
 * long as queries are made.
 */
#include "3d/TerrainBuilder.h"

#include "math/Mat4.h"
#include "renderer/PixelFormat.h"

#include <algorithm>
#include <cmath>

namespace gx {

// Three floats of position, two of texture coordinates and three of normal, 4 bytes each, leave no
// room for padding.
static_assert(sizeof(TerrainVertexData) == 32, "terrain vertices are 32 bytes in the vertex buffers");

namespace {

bool isPowerOfTwoSide(long long value) {
    // A power of two has a single bit set, so clearing the lowest bit leaves 0: 64 & 63 is 0,
    // while 65 & 64 is 64. The first test is needed because 0 would pass the second.
    return value > 0 && (value & (value - 1)) == 0;
}

// Returns false in every case, so that a check can store its reason and refuse in one statement.
bool refuseMap(std::string* reason, const std::string& text) {
    if (reason)
        *reason = text;
    return false;
}

// Indices of the base cell pattern of step S at vertex n of a chunk W vertices-minus-one wide.
void addTerrainCell(std::vector<std::uint16_t>& out, int n, int step, int width) {
    // The vertex one step further down. With width 4, step 2 and n = 0 it is 2 * 5 = 10, and the
    // cell becomes the triangles 0, 10, 2 and 2, 10, 12.
    const int below = n + step * (width + 1);
    const int values[6] = {n, below, n + step, n + step, below, below + step};
    for (int v : values)
        out.push_back(std::uint16_t(v));
}

void addTerrainTriangle(std::vector<std::uint16_t>& out, int a, int b, int c) {
    out.push_back(std::uint16_t(a));
    out.push_back(std::uint16_t(b));
    out.push_back(std::uint16_t(c));
}

} // namespace

// Bytes from one pixel to the next, of which sampleHeight reads only the first. A format outside
// the list gives 0, which build refuses.
int TerrainBuilder::strideOfFormat(int pixelFormat) {
    switch (PixelFormat(pixelFormat)) {
    case PixelFormat::BGRA8888:
    case PixelFormat::RGBA8888:
        return 4;
    case PixelFormat::RGB888:
        return 3;
    // Two-byte pixels: a stride of one would read every other sample from the wrong byte.
    case PixelFormat::RGB565:
    case PixelFormat::AI88:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
        return 2;
    case PixelFormat::A8:
    case PixelFormat::I8:
        return 1;
    default:
        return 0;
    }
}

bool TerrainBuilder::build(const Samples& samples, const Settings& settings, std::string* reason) {
    *this = TerrainBuilder();
    _settings = settings;
    if (!samples.data || samples.width < 2 || samples.height < 2)
        return refuseMap(reason, "the height map cannot be read");
    if (samples.stride <= 0)
        return refuseMap(reason, "the height map's pixel format holds no samples");
    const long long w = samples.width;
    const long long h = samples.height;
    // Compared in long long, because the product of two large sides can pass the range of int. A
    // 64 x 64 map of 4-byte pixels needs 16,384 bytes: 16,384 / 4 = 4,096 = 64 * 64 just passes.
    if ((long long)samples.length / samples.stride < w * h)
        return refuseMap(reason, "the height map holds fewer bytes than its size");
    // Both sides must be of the same kind: 128 x 64 and 129 x 65 pass, 129 x 64 does not.
    if (!(isPowerOfTwoSide(w) && isPowerOfTwoSide(h)) &&
        !(isPowerOfTwoSide(w - 1) && isPowerOfTwoSide(h - 1)))
        return refuseMap(reason, "height map sizes are 2^n or 2^n + 1 samples");
    const float cw = settings.chunkWidth;
    const float ch = settings.chunkHeight;
    // The range test is negated so that NaN, for which every comparison is false, is refused too.
    // It also has to come before the casts to int below.
    if (!(cw >= 1.0f && ch >= 1.0f && cw <= 65536.0f && ch <= 65536.0f) || cw != std::floor(cw) ||
        ch != std::floor(ch))
        return refuseMap(reason, "chunk sizes are whole numbers of samples");
    _chunkWidth = int(cw);
    _chunkHeight = int(ch);
    // The division drops the closing line of a 2^n + 1 map: with chunks 32 wide, 128 and 129
    // samples both give 4 columns.
    _rows = int(h / _chunkHeight);
    _columns = int(w / _chunkWidth);
    if (_rows == 0 || _columns == 0)
        return refuseMap(reason, "the height map is smaller than one chunk");
    if (_rows > kMaxGridSide || _columns > kMaxGridSide)
        return refuseMap(reason, "the height map needs more than 256 x 256 chunks");
    // Chunk vertices are addressed by 16-bit indices. A 32 x 32 chunk has 33 * 33 = 1,089
    // vertices, plus 4 * 33 = 132 for its skirts.
    const long long coreVertices = (long long)(_chunkWidth + 1) * (_chunkHeight + 1);
    const long long skirtVertices =
        settings.mode == SKIRT ? 2LL * (_chunkWidth + 1) + 2LL * (_chunkHeight + 1) : 0;
    if (coreVertices + skirtVertices >= 65536)
        return refuseMap(reason, "a chunk would hold 65,536 vertices or more");
    // The worst case is level 0 with skirts: six indices per cell, and for each step along a side
    // two triangles on both opposite edges, hence the 12. A 64 x 64 chunk needs 24,576 + 768 + 768
    // = 26,112.
    const long long maxIndices = 6LL * _chunkWidth * _chunkHeight + 12LL * _chunkWidth + 12LL * _chunkHeight;
    if (maxIndices > 65535)
        return refuseMap(reason, "a chunk's index set would pass 65,535 entries");

    _data = samples.data;
    _stride = samples.stride;
    _width = samples.width;
    _height = samples.height;
    // A level's step, and the twice as long step of its edge next to a coarser neighbour, must
    // divide the chunk: otherwise its index sets reach past the chunk's vertices.
    _maxLevel = 0;
    // A 6 x 6 chunk stops at level 1, because 6 % 4 is 2; a chunk with an odd side stays at level
    // 0.
    while (_maxLevel < kLevels - 1 && _chunkWidth % (2 << _maxLevel) == 0 &&
           _chunkHeight % (2 << _maxLevel) == 0)
        ++_maxLevel;

    // Vertices.
    _maxHeight = -99999.0f;
    _minHeight = 99999.0f;
    _vertices.reserve(std::size_t(w * h));
    const float s = settings.mapScale;
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            TerrainVertexData v;
            const float hy = sampleHeight(x, y);
            // Centres the map on the node's origin using the whole-number half: at scale 1, 129
            // samples run from -64 to 64 and 128 samples from -64 to 63. toSampleSpace relies on
            // the same corner.
            v._position = Vec3(s * x - s * (_width / 2), hy, s * y - s * (_height / 2));
            v._texCoord = Vec2(float(double(x) / _width), float(double(y) / _height));
            v._normal = Vec3(0.0f, 0.0f, 0.0f);
            _vertices.push_back(v);
            _maxHeight = std::max(_maxHeight, hy);
            _minHeight = std::min(_minHeight, hy);
        }
    }

    // Normals: face normals of both triangles of every cell, added to their corners.
    auto addFace = [this](int i0, int i1, int i2) {
        const Vec3& p0 = _vertices[std::size_t(i0)]._position;
        Vec3 e1, e2, n;
        Vec3::subtract(_vertices[std::size_t(i1)]._position, p0, &e1);
        Vec3::subtract(_vertices[std::size_t(i2)]._position, p0, &e2);
        Vec3::cross(e1, e2, &n);
        // Each face is brought to length 1 before it is added, so it counts equally whatever its
        // size.
        n.normalize();
        for (int index : {i0, i1, i2}) {
            Vec3& sum = _vertices[std::size_t(index)]._normal;
            sum = Vec3(sum.x + n.x, sum.y + n.y, sum.z + n.z);
        }
    };
    // The cells are split along the same diagonal as in addTerrainCell, and this corner order
    // makes flat ground point to +y. A vertex inside the map collects six faces, one at the rim
    // fewer.
    for (int y = 0; y < _height - 1; ++y) {
        for (int x = 0; x < _width - 1; ++x) {
            const int n = y * _width + x;
            addFace(n, n + _width, n + 1);
            addFace(n + 1, n + _width, n + _width + 1);
        }
    }
    for (TerrainVertexData& v : _vertices)
        v._normal.normalize();

    // Chunks and neighbours.
    _chunks.resize(std::size_t(_rows * _columns));
    for (int m = 0; m < _rows; ++m) {
        for (int n = 0; n < _columns; ++n) {
            Chunk& chunk = _chunks[std::size_t(m * _columns + n)];
            chunk.row = m;
            chunk.column = n;
            // A side at the rim of the grid gets -1. neighbourIndices likewise treats a negative
            // level as no coarser neighbour.
            chunk.left = n > 0 ? m * _columns + n - 1 : -1;
            chunk.right = n + 1 < _columns ? m * _columns + n + 1 : -1;
            chunk.back = m > 0 ? (m - 1) * _columns + n : -1;
            chunk.front = m + 1 < _rows ? (m + 1) * _columns + n : -1;
            buildChunk(chunk);
        }
    }

    // Quad tree; every leaf must be exactly one chunk of the grid.
    _nodes.reserve(std::size_t(_rows * _columns) * 2);
    // The tree spans the chunks: a 2^n + 1 map's closing line of samples belongs to its
    // last chunks, not to a node of its own.
    bool whole = buildNode(0, 0, _columns * _chunkWidth, _rows * _chunkHeight, -1) >= 0;
    // The recursion can succeed and still leave chunks out. A 65 x 65 map with 1 x 1 chunks has 65
    // columns, which halve to 32 + 32, so the last row and column would belong to no leaf and
    // would not be reached through the tree.
    for (const Chunk& chunk : _chunks)
        whole = whole && chunk.node >= 0;
    if (!whole) {
        // A refused map answers no queries.
        *this = TerrainBuilder();
        return refuseMap(reason, "the chunk size does not halve down to the quad tree's leaves");
    }
    return true;
}

// Checks no bounds, so callers must keep x and y inside the map. With a map height of 2, a sample
// of 51 gives 51 / 255 * 2 - 1 = -0.6.
float TerrainBuilder::sampleHeight(int x, int y) const {
    const unsigned char sample =
        _data[std::size_t(_stride) * (std::size_t(x) + std::size_t(y) * std::size_t(_width))];
    const double mapHeight = _settings.mapHeight;
    return float(sample / 255.0 * mapHeight - 0.5 * mapHeight);
}

TerrainVertexData TerrainBuilder::vertexAt(int x, int y) const {
    // Maps of 2^n samples lack the closing line of their last chunks: repeat the last samples.
    x = std::min(x, _width - 1);
    y = std::min(y, _height - 1);
    return _vertices[std::size_t(y) * std::size_t(_width) + std::size_t(x)];
}

void TerrainBuilder::buildChunk(Chunk& chunk) {
    const int W = _chunkWidth;
    const int H = _chunkHeight;
    const int top = H * chunk.row;
    const int left = W * chunk.column;
    chunk.vertices.reserve(std::size_t((W + 1) * (H + 1) + (_settings.mode == SKIRT ? 2 * (W + H + 2) : 0)));
    // Both ends are included, so neighbouring chunks repeat their common border: with width 32 the
    // first covers samples 0 to 32 and the next 32 to 64. On a 128-wide map the last chunk asks
    // for sample 128 and vertexAt gives it sample 127.
    for (int i = top; i <= top + H; ++i)
        for (int j = left; j <= left + W; ++j)
            chunk.vertices.push_back(vertexAt(j, i));

    if (_settings.mode == SKIRT) {
        // Every skirt in the map hangs equally deep, by sample spacing and not by the height
        // differences at the edge: ratio 1 and scale 0.1 give 0.8.
        const float depth = _settings.skirtHeightRatio * _settings.mapScale * 8.0f;
        auto hang = [&](int x, int y) {
            TerrainVertexData v = vertexAt(x, y);
            v._position.y -= depth;
            chunk.vertices.push_back(v);
        };
        // The skirts follow the core in the order right, front, left, back, and skirtIndices
        // depends on that order. All chunks have equal vertex counts, so one set of offsets serves
        // them all; for 32 x 32 chunks it is 1,089, 1,122, 1,155 and 1,188.
        _skirtOffsets[0] = int(chunk.vertices.size());
        for (int i = top; i <= top + H; ++i)
            hang(left + W, i);
        _skirtOffsets[1] = int(chunk.vertices.size());
        for (int j = left; j <= left + W; ++j)
            hang(j, top + H);
        _skirtOffsets[2] = int(chunk.vertices.size());
        for (int i = top; i <= top + H; ++i)
            hang(left, i);
        _skirtOffsets[3] = int(chunk.vertices.size());
        for (int j = left; j <= left + W; ++j)
            hang(j, top);
    }

    // The skirt vertices are included, so the box and the tree boxes merged from it enclose what
    // hangs below the ground as well.
    for (const TerrainVertexData& v : chunk.vertices)
        chunk.box.updateMinMax(&v._position, 1);

    // Slope between the lowest and the highest vertex (first found on ties).
    std::size_t lowest = 0, highest = 0;
    for (std::size_t k = 1; k < chunk.vertices.size(); ++k) {
        if (chunk.vertices[k]._position.y < chunk.vertices[lowest]._position.y)
            lowest = k;
        if (chunk.vertices[k]._position.y > chunk.vertices[highest]._position.y)
            highest = k;
    }
    const Vec3& lo = chunk.vertices[lowest]._position;
    const Vec3& hi = chunk.vertices[highest]._position;
    // Measured across the ground only: a rise of 6 between points 3 apart in x and 4 apart in z is
    // 6 / 5 = 1.2.
    const float distance = std::hypot(hi.x - lo.x, hi.z - lo.z);
    // Flat chunks have no distance to divide by: their slope is 0.
    chunk.slope = distance > 0.0f ? (hi.y - lo.y) / distance : 0.0f;
}

int TerrainBuilder::buildNode(int x, int y, int width, int height, int parent) {
    // The node is remembered by index, because adding its children can move the vector's storage
    // and would leave a reference dangling.
    const int index = int(_nodes.size());
    _nodes.emplace_back();
    _nodes.back().x = x;
    _nodes.back().y = y;
    _nodes.back().width = width;
    _nodes.back().height = height;
    _nodes.back().parent = parent;
    // Splits only while both sides are larger than a chunk, so the two must reach chunk size
    // together. A grid of 4 x 2 chunks fails: after one halving the nodes are two chunks wide and
    // one high, and the leaf test below refuses them.
    if (_chunkWidth < width && _chunkHeight < height) {
        const int hw = width / 2;
        const int hh = height / 2;
        const int corners[4][2] = {{x, y}, {x + hw, y}, {x, y + hh}, {x + hw, y + hh}};
        AABB box;
        for (int k = 0; k < 4; ++k) {
            const int child = buildNode(corners[k][0], corners[k][1], hw, hh, index);
            // Leaves a half-built tree behind, which build throws away together with the rest of
            // the map.
            if (child < 0)
                return -1;
            _nodes[std::size_t(index)].children[k] = child;
            // Children are finished before their parent, so a box grows from the leaves' chunk
            // boxes up to the root.
            box.merge(_nodes[std::size_t(child)].localBox);
        }
        _nodes[std::size_t(index)].localBox = box;
        return index;
    }
    const int row = y / _chunkHeight;
    const int column = x / _chunkWidth;
    if (width != _chunkWidth || height != _chunkHeight || row >= _rows || column >= _columns)
        return -1;
    Chunk& chunk = _chunks[std::size_t(row * _columns + column)];
    if (chunk.node >= 0)
        return -1;
    chunk.node = index;
    QuadNode& node = _nodes[std::size_t(index)];
    node.terminal = true;
    node.chunk = row * _columns + column;
    node.localBox = chunk.box;
    return index;
}

Vec3 TerrainBuilder::normalAt(int x, int y, float yScale) const {
    // The last row and column have no next sample to take a difference with, so they count as
    // outside.
    if (x < 0 || y < 0 || x >= _width - 1 || y >= _height - 1)
        return Vec3(0.0f, 0.0f, 0.0f);
    const float a = sampleHeight(x, y) * yScale;
    const float b = sampleHeight(x, y + 1) * yScale;
    const float c = sampleHeight(x + 1, y) * yScale;
    const float d = sampleHeight(x + 1, y + 1) * yScale;
    // The cell's mean gradient: ground rising towards +x tilts the normal towards -x.
    const float twoSpacing = 2.0f * _settings.mapScale;
    // With spacing 1, a = b = 0 and c = d = 1 this is (-2, 2, 0), which normalises to the 45
    // degree normal (-0.71, 0.71, 0). Flat ground gives straight up.
    Vec3 normal(-((c - a) + (d - b)), twoSpacing, -((b - a) + (d - c)));
    normal.normalize();
    return normal;
}

Vec2 TerrainBuilder::toSampleSpace(const Mat4& nodeToWorld, float x, float z) const {
    const float s = _settings.mapScale;
    Vec3 corner;
    // The position of sample (0, 0), as laid out in build. With an identity transform, scale 1 and
    // 129 samples the corner is -64 and the extent 128, so x = 0 maps to 64 / 128 * 128 = sample
    // 64.
    nodeToWorld.transformPoint(Vec3(-s * float(_width / 2), 0.0f, -s * float(_height / 2)), &corner);
    Vec3 extent;
    nodeToWorld.transformVector(Vec3(s * float(_width - 1), 0.0f, s * float(_height - 1)), &extent);
    return Vec2((x - corner.x) / extent.x * float(_width - 1),
                (z - corner.z) / extent.z * float(_height - 1));
}

float TerrainBuilder::heightAt(const Mat4& nodeToWorld, float yScale, float x, float z, Vec3* normal) const {
    if (_vertices.empty()) {
        if (normal)
            *normal = Vec3(0.0f, 0.0f, 0.0f);
        return 0.0f;
    }
    const Vec2 p = toSampleSpace(nodeToWorld, x, z);
    // Written so that NaN (a zero-sized transform) counts as outside.
    if (!(p.x >= 0.0f && p.y >= 0.0f && p.x <= float(_width - 1) && p.y <= float(_height - 1))) {
        if (normal)
            *normal = Vec3(0.0f, 0.0f, 0.0f);
        return 0.0f;
    }
    // The last line of vertices belongs to the cell before it.
    const int i = std::min(int(p.x), _width - 2);
    const int j = std::min(int(p.y), _height - 2);
    // On the last line of a 129-wide map p.x is 128, so i is 127 and u is 1: the whole weight
    // falls on the samples at i + 1, and no read passes the end of the row.
    const float u = p.x - float(i);
    const float v = p.y - float(j);
    const float a = sampleHeight(i, j) * yScale;
    const float b = sampleHeight(i, j + 1) * yScale;
    const float c = sampleHeight(i + 1, j) * yScale;
    const float d = sampleHeight(i + 1, j + 1) * yScale;
    if (normal)
        *normal = normalAt(i, j, yScale);
    // Bilinear mean of the four corners, whose weights add up to 1: at u = 0.5 and v = 0 it is
    // halfway between a and c.
    return (1 - u) * (1 - v) * a + (1 - u) * v * b + u * (1 - v) * c + u * v * d;
}

int TerrainBuilder::chooseLevel(float distance, const float distances[3]) {
    for (int k = 0; k < 3; ++k) {
        // The limits are inclusive and the first match wins, so they must rise for every level to
        // be reachable. With 32, 64 and 96, a distance of 64 gives level 1 and 97 gives level 3.
        if (distance <= distances[k])
            return k;
    }
    return 3;
}

std::vector<std::uint16_t> TerrainBuilder::skirtIndices(int W, int H, int level, const int offsets[4]) {
    const int S = 1 << level;
    // Index of the first vertex of row i. A row holds W + 1 vertices at every level; coarser
    // levels skip vertices in the same buffer and do not renumber them.
    auto r = [W](int i) { return i * (W + 1); };
    std::vector<std::uint16_t> out;
    out.reserve(std::size_t((W / S + 1) * (H / S + 1) * 6 + (H / S) * 12 + (W / S) * 12));
    for (int i = 0; i < H; i += S)
        for (int j = 0; j < W; j += S)
            addTerrainCell(out, r(i) + j, S, W);
    const int o1 = offsets[1], o2 = offsets[2], o3 = offsets[3];
    // Each step along an edge joins two edge vertices to the two skirt vertices below them. The
    // corner order differs from side to side so that all four walls face outwards and survive face
    // culling.
    for (int i = 0; i < H; i += S) {
        const int n = r(i) + W;
        // The right-hand skirt directly follows the core vertices, so this is the same start as
        // offsets[0].
        const int q = (W + 1) * (H + 1) + i;
        addTerrainTriangle(out, n, n + S * (W + 1), q);
        addTerrainTriangle(out, q, n + S * (W + 1), q + S);
    }
    for (int j = 0; j < W; j += S) {
        const int n = r(H) + j;
        addTerrainTriangle(out, n, o1 + j, n + S);
        addTerrainTriangle(out, n + S, o1 + j, o1 + j + S);
    }
    for (int i = 0; i < H; i += S) {
        const int n = r(i);
        addTerrainTriangle(out, n, o2 + i, r(i + S));
        addTerrainTriangle(out, r(i + S), o2 + i, o2 + i + S);
    }
    for (int j = 0; j < W; j += S) {
        addTerrainTriangle(out, j + S, o3 + j, j);
        addTerrainTriangle(out, o3 + j + S, o3 + j, j + S);
    }
    return out;
}

std::vector<std::uint16_t> TerrainBuilder::neighbourIndices(int W, int H, int level,
                                                            const int neighbourLevels[4]) {
    const int S = 1 << level;
    // The step of the next coarser level. An edge thinned to it uses the same vertices as a
    // neighbour one level up, which closes the crack between them.
    const int T = 2 * S;
    auto r = [W](int i) { return i * (W + 1); };
    // Only a coarser neighbour changes this chunk's edge; towards a finer one the edge stays
    // plain, since the finer side does the adapting.
    auto coarser = [level](int neighbour) { return neighbour >= 0 && neighbour > level; };
    const bool left = coarser(neighbourLevels[0]);
    const bool right = coarser(neighbourLevels[1]);
    const bool back = coarser(neighbourLevels[2]);
    const bool front = coarser(neighbourLevels[3]);
    std::vector<std::uint16_t> out;
    out.reserve(std::size_t((W / S + 1) * (H / S + 1) * 6 + (H / S) * 6 + (W / S) * 6));
    if (!left && !right && !back && !front) {
        for (int i = 0; i < H; i += S)
            for (int j = 0; j < W; j += S)
                addTerrainCell(out, r(i) + j, S, W);
        return out;
    }
    // Covers the inside and leaves a ring one step wide, which the four strips below fill
    // according to their neighbours.
    for (int i = S; i < H - S; i += S)
        for (int j = S; j < W - S; j += S)
            addTerrainCell(out, r(i) + j, S, W);

    // Plain left and right strips normally include the corner cells. Where the back or front strip
    // is thinned it runs the full width and takes those corners, so the plain strips are shortened
    // there.
    const int start = back ? S : 0;
    const int end = front ? H - S : H;
    if (left) {
        // Three triangles cover two steps and skip the middle vertex of the outer edge. With W =
        // 4, S = 1 and i = 0 they are 1, 0, 10, then 1, 10, 6 and 6, 10, 11: edge vertex 5 is
        // unused.
        for (int i = 0; i < H; i += T) {
            addTerrainTriangle(out, r(i) + S, r(i), r(i + T));
            addTerrainTriangle(out, r(i) + S, r(i + T), r(i + S) + S);
            addTerrainTriangle(out, r(i + S) + S, r(i + T), r(i + T) + S);
        }
    } else {
        for (int i = start; i < end; i += S) {
            addTerrainTriangle(out, r(i) + S, r(i), r(i + S));
            addTerrainTriangle(out, r(i) + S, r(i + S), r(i + S) + S);
        }
    }
    if (right) {
        for (int i = 0; i < H; i += T) {
            addTerrainTriangle(out, r(i) + W, r(i) + W - S, r(i + S) + W - S);
            addTerrainTriangle(out, r(i) + W, r(i + S) + W - S, r(i + T) + W - S);
            addTerrainTriangle(out, r(i) + W, r(i + T) + W - S, r(i + T) + W);
        }
    } else {
        for (int i = start; i < end; i += S) {
            addTerrainTriangle(out, r(i) + W, r(i) + W - S, r(i + S) + W - S);
            addTerrainTriangle(out, r(i) + W, r(i + S) + W - S, r(i + S) + W);
        }
    }
    if (front) {
        // The same thinning along a row: with W = H = 4 and S = 1 the first three triangles join
        // edge vertices 20 and 22 and leave out 21.
        for (int j = 0; j < W; j += T) {
            addTerrainTriangle(out, r(H - S) + j, r(H) + j, r(H - S) + j + S);
            addTerrainTriangle(out, r(H - S) + j + S, r(H) + j, r(H) + j + T);
            addTerrainTriangle(out, r(H - S) + j + S, r(H) + j + T, r(H - S) + j + T);
        }
    } else {
        // Starts and ends one step in, because the left and right strips already cover the corner
        // cells.
        for (int j = S; j < W - S; j += S) {
            addTerrainTriangle(out, r(H - S) + j, r(H) + j, r(H - S) + j + S);
            addTerrainTriangle(out, r(H - S) + j + S, r(H) + j, r(H) + j + S);
        }
    }
    if (back) {
        for (int j = 0; j < W; j += T) {
            addTerrainTriangle(out, j, r(S) + j, r(S) + j + S);
            addTerrainTriangle(out, j, r(S) + j + S, j + T);
            addTerrainTriangle(out, j + T, r(S) + j + S, r(S) + j + T);
        }
    } else {
        for (int j = S; j < W - S; j += S) {
            addTerrainTriangle(out, j, r(S) + j, r(S) + j + S);
            addTerrainTriangle(out, j, r(S) + j + S, j + S);
        }
    }
    return out;
}

std::vector<TerrainVertexData> TerrainBuilder::smoothedVertices(const std::vector<TerrainVertexData>& base,
                                                                int W, int H, int level, float slope) {
    std::vector<TerrainVertexData> out = base;
    // Levels 0 and 1 and gentle chunks keep their heights. The negated test also returns the plain
    // copy for a NaN slope.
    if (level <= 1 || !(std::fabs(slope) > 1.2f))
        return out;
    const int S = 1 << level;
    const int h = S / 2;
    // The chunk's edge vertices are left out, so their heights still agree with those of the
    // neighbouring chunks and the skirts.
    for (int i = S; i < H - S; i += S) {
        for (int j = S; j < W - S; j += S) {
            double sum = 0.0;
            double weights = 0.0;
            for (int k = i - h; k <= i + h - 1; ++k) {
                for (int l = j - h; l <= j + h - 1; ++l) {
                    // The weight falls off linearly from the centre along both axes. At level 2, h
                    // is 2 and the weights per axis are 0, 1, 2, 1, so the centre counts 4 of 16.
                    // The centre weight is above 0, so the division below has a divisor.
                    const double weight = double(h - std::abs(k - i)) * double(h - std::abs(l - j));
                    // Read from base and not from out, so vertices already smoothed do not
                    // influence the next ones.
                    sum += weight * base[std::size_t(k * (W + 1) + l)]._position.y;
                    weights += weight;
                }
            }
            out[std::size_t(i * (W + 1) + j)]._position.y = float(sum / weights);
        }
    }
    return out;
}

} // namespace gx
