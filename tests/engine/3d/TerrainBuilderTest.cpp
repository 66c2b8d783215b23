/*
 * These tests feed small computed height maps to the terrain builder and check the mesh, chunk
 * grid, quad tree, height queries and level-of-detail index sets that come out. A typical test
 * draws bytes with drawMap, wraps them with samplesOf, picks chunk size and mode with settingsOf,
 * calls build, and reads results only after build has returned true. The static functions for
 * index sets, levels and smoothing are called without a build, some of them against the reference
 * tables in TerrainReferences.inc, whose entries the case structs describe. Expected positions
 * rest on the default settings, a map scale of 0.1 and a height range of -1 to 1, unless a test
 * changes them.
 */
#include "3d/TerrainBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "math/Mat4.h"
#include "renderer/PixelFormat.h"

namespace {

// One expected skirt index list for a chunk of width x height cells. Each offset is the index of
// the first vertex of one of the four skirts, which lie behind the chunk's own (width + 1) x
// (height + 1) vertices.
struct SkirtIndexCase {
    int width, height, level;
    int offsets[4];
    std::vector<std::uint16_t> indices;
};

struct NeighbourIndexCase {
    int width, height, level;
    // The levels of the four adjoining chunks, with -1 where there is none. Entry 1 is the right
    // neighbour.
    int neighbours[4];
    std::vector<std::uint16_t> indices;
};

struct SmoothingCase {
    int width, height, level;
    float slope;
    // The expected y of each vertex after smoothing, row by row, so (width + 1) x (height + 1)
    // values.
    std::vector<float> heights;
};

#include "TerrainReferences.inc"

// One byte a sample, made by a function of the sample's column and row.
template <typename F> std::vector<unsigned char> drawMap(int width, int height, F sample) {
    // Samples are stored row by row, the same order as the builder's vertices, so sample (x, y)
    // and its vertex share the index y * width + x.
    std::vector<unsigned char> pixels(std::size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y * width + x)] = static_cast<unsigned char>(sample(x, y));
    return pixels;
}

// The result only borrows the pixels: data points into the vector, which must stay alive and
// unresized for as long as the samples are used. The stride is the number of bytes from one pixel
// to the next.
gx::TerrainBuilder::Samples samplesOf(const std::vector<unsigned char>& pixels, int width, int height,
                                      int stride = 1) {
    gx::TerrainBuilder::Samples samples;
    samples.data = pixels.data();
    samples.length = pixels.size();
    samples.width = width;
    samples.height = height;
    samples.stride = stride;
    return samples;
}

// Makes square chunks and leaves the other settings at their defaults, which many expected numbers
// below depend on. Changing a default in the builder therefore shifts these results.
gx::TerrainBuilder::Settings settingsOf(float chunk, int mode = gx::TerrainBuilder::NEIGHBOUR_LOD) {
    gx::TerrainBuilder::Settings settings;
    settings.chunkWidth = settings.chunkHeight = chunk;
    settings.mode = mode;
    return settings;
}

// The sum stays between 7.5 and 247.5, so the cast to a byte in drawMap cannot wrap. Columns and
// rows use different frequencies, so swapping x and y would give another surface.
int hills(int x, int y) {
    return int(127.5 + 100.0 * std::sin(x * 0.05) * std::cos(y * 0.07) + 20.0 * std::sin((x + y) * 0.2));
}

} // namespace

TEST(TerrainBuilderTest, HillsOf257SamplesMakeAnEightByEightGridOfFullChunks) {
    const std::vector<unsigned char> pixels = drawMap(257, 257, hills);
    gx::TerrainBuilder builder;
    ASSERT_TRUE(builder.build(samplesOf(pixels, 257, 257), settingsOf(32)));
    EXPECT_EQ(builder.getRows(), 8);
    EXPECT_EQ(builder.getColumns(), 8);
    EXPECT_EQ(builder.getVertices().size(), 257u * 257u);
    EXPECT_EQ(builder.getMaxLevel(), 3);
    // Only the leaves of the quad tree stand for chunks: 256 cells / 32 gives 8 a side, hence 8 x
    // 8 = 64 terminal nodes.
    int leaves = 0;
    for (const gx::TerrainBuilder::QuadNode& node : builder.getNodes())
        leaves += node.terminal ? 1 : 0;
    EXPECT_EQ(leaves, 64);
    for (const gx::TerrainBuilder::Chunk& chunk : builder.getChunks()) {
        // A chunk of 32 cells needs 33 vertices a side. This mode adds no skirt vertices, so the
        // count is exact.
        ASSERT_EQ(chunk.vertices.size(), 33u * 33u);
        // Chunks share their edge samples: the first vertex is the sample at the chunk's corner.
        const gx::TerrainVertexData& corner =
            builder.getVertices()[std::size_t(chunk.row * 32 * 257 + chunk.column * 32)];
        EXPECT_EQ(chunk.vertices[0]._position.x, corner._position.x);
        EXPECT_EQ(chunk.vertices[0]._position.y, corner._position.y);
        // The links must agree both ways: a chunk names its node, and that node names the chunk by
        // its row-major index.
        EXPECT_EQ(builder.getNodes()[std::size_t(chunk.node)].chunk, chunk.row * 8 + chunk.column);
    }
    // Chunk (3, 4) has index 28. Left and right are 27 and 29, back is the row before (20) and
    // front is the row after (36).
    const gx::TerrainBuilder::Chunk& inner = builder.chunkAt(3, 4);
    EXPECT_EQ(inner.left, 3 * 8 + 3);
    EXPECT_EQ(inner.right, 3 * 8 + 5);
    EXPECT_EQ(inner.back, 2 * 8 + 4);
    EXPECT_EQ(inner.front, 4 * 8 + 4);
    // The last row and first column have nothing in front or to the left, which is stored as -1
    // and not as a wrapped index.
    const gx::TerrainBuilder::Chunk& corner = builder.chunkAt(7, 0);
    EXPECT_EQ(corner.left, -1);
    EXPECT_EQ(corner.front, -1);
    // The mesh starts at the integer half of the size: -0.1 x 128.
    EXPECT_FLOAT_EQ(builder.getVertices()[0]._position.x, -12.8f);
    EXPECT_FLOAT_EQ(builder.getVertices().back()._position.z, 12.8f);
    // The root's box holds every vertex.
    const gx::AABB& root = builder.getNodes()[0].localBox;
    EXPECT_FLOAT_EQ(root._min.y, builder.getMinHeight());
    EXPECT_FLOAT_EQ(root._max.y, builder.getMaxHeight());
}

TEST(TerrainBuilderTest, FlatMapHasLevelHeightsUpNormalsAndNoSlope) {
    const std::vector<unsigned char> pixels = drawMap(129, 129, [](int, int) { return 128; });
    gx::TerrainBuilder::Settings settings = settingsOf(32);
    settings.mapHeight = 6.0f;
    gx::TerrainBuilder builder;
    ASSERT_TRUE(builder.build(samplesOf(pixels, 129, 129), settings));
    // A byte b becomes b / 255 * mapHeight - mapHeight / 2. Here 128 gives about 0.0118 and not 0,
    // because the middle of the byte range is 127.5. The sum is done in double and narrowed once
    // at the end.
    const float expected = float(128 / 255.0 * 6.0 - 3.0);
    for (const gx::TerrainVertexData& v : builder.getVertices()) {
        ASSERT_FLOAT_EQ(v._position.y, expected);
        ASSERT_NEAR(v._normal.x, 0.0f, 1e-6f);
        ASSERT_NEAR(v._normal.y, 1.0f, 1e-6f);
        ASSERT_NEAR(v._normal.z, 0.0f, 1e-6f);
    }
    for (const gx::TerrainBuilder::Chunk& chunk : builder.getChunks())
        EXPECT_EQ(chunk.slope, 0.0f);
    gx::Vec3 normal;
    // The point lies between two columns, near column 67.3, so this also checks that blending
    // equal heights returns the same height.
    EXPECT_FLOAT_EQ(builder.heightAt(gx::Mat4::IDENTITY, 1.0f, 0.33f, -2.1f, &normal), expected);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
}

TEST(TerrainBuilderTest, SamplesAreTheFirstByteOfEachPixel) {
    // RGB888: red carries the height, green and blue are noise that must not be read.
    std::vector<unsigned char> pixels(17 * 17 * 3);
    // The remainder keeps the value within a byte, and 200 is no multiple of the row length 17, so
    // a sample read from the wrong row gives a different height.
    for (int k = 0; k < 17 * 17; ++k) {
        pixels[std::size_t(k * 3)] = static_cast<unsigned char>(k % 200);
        pixels[std::size_t(k * 3 + 1)] = 255;
        pixels[std::size_t(k * 3 + 2)] = 7;
    }
    gx::TerrainBuilder builder;
    ASSERT_TRUE(builder.build(samplesOf(pixels, 17, 17, 3), settingsOf(8)));
    // Index k is split into column k % 17 and row k / 17. The last one, 288, is column 16 and row
    // 16; its byte is 88, so the height is 88 / 255 * 2 - 1, about -0.31.
    for (int k : {0, 1, 18, 100, 288})
        EXPECT_FLOAT_EQ(builder.sampleHeight(k % 17, k / 17), float((k % 200) / 255.0 * 2.0 - 1.0)) << k;

    // The stride is the pixel size in bytes. A compressed format has no bytes per single pixel and
    // gives 0, a stride that build refuses.
    EXPECT_EQ(gx::TerrainBuilder::strideOfFormat(int(gx::PixelFormat::RGBA8888)), 4);
    EXPECT_EQ(gx::TerrainBuilder::strideOfFormat(int(gx::PixelFormat::RGB888)), 3);
    EXPECT_EQ(gx::TerrainBuilder::strideOfFormat(int(gx::PixelFormat::AI88)), 2);
    EXPECT_EQ(gx::TerrainBuilder::strideOfFormat(int(gx::PixelFormat::I8)), 1);
    EXPECT_EQ(gx::TerrainBuilder::strideOfFormat(int(gx::PixelFormat::ETC)), 0);
}

TEST(TerrainBuilderTest, HeightQueriesFollowTheDrawnMesh) {
    const std::vector<unsigned char> pixels = drawMap(65, 65, hills);
    gx::TerrainBuilder builder;
    ASSERT_TRUE(builder.build(samplesOf(pixels, 65, 65), settingsOf(16)));
    // Every vertex answers its own height, also on the last row and column.
    for (int k : {0, 64, 65 * 30 + 17, 65 * 64, 65 * 65 - 1}) {
        const gx::Vec3& p = builder.getVertices()[std::size_t(k)]._position;
        EXPECT_NEAR(builder.heightAt(gx::Mat4::IDENTITY, 1.0f, p.x, p.z), p.y, 1e-5f) << k;
    }
    // Halfway between two samples: their mean.
    const gx::Vec3& a = builder.getVertices()[65 * 10 + 20]._position;
    const gx::Vec3& b = builder.getVertices()[65 * 10 + 21]._position;
    EXPECT_NEAR(builder.heightAt(gx::Mat4::IDENTITY, 1.0f, (a.x + b.x) / 2, a.z), (a.y + b.y) / 2, 1e-5f);

    // A y scale of 2 doubles the heights; a moved terrain answers where it now lies.
    gx::Mat4 moved;
    gx::Mat4::createTranslation(5.0f, 0.0f, -3.0f, &moved);
    EXPECT_NEAR(builder.heightAt(gx::Mat4::IDENTITY, 2.0f, a.x, a.z), 2 * a.y, 1e-5f);
    EXPECT_NEAR(builder.heightAt(moved, 1.0f, a.x + 5.0f, a.z - 3.0f), a.y, 1e-5f);

    // Outside the mesh: 0 and a zero normal.
    const gx::Vec2 beyond = builder.toSampleSpace(gx::Mat4::IDENTITY, 3.3f, 0.0f);
    EXPECT_GT(beyond.x, 64.0f);
    for (const gx::Vec2& p :
         {gx::Vec2(3.3f, 0.0f), gx::Vec2(0.0f, -3.3f), gx::Vec2(-3.21f, 0.0f), gx::Vec2(0, 3.25f)}) {
        // The normal starts as non-zero so that the checks prove heightAt wrote to it. The point
        // at x = -3.21 is only a tenth of a cell outside, at about column -0.1; cutting that to an
        // integer gives 0, so the range must be tested on the fraction.
        gx::Vec3 normal(1, 1, 1);
        EXPECT_EQ(builder.heightAt(gx::Mat4::IDENTITY, 1.0f, p.x, p.y, &normal), 0.0f);
        EXPECT_EQ(normal.x, 0.0f);
        EXPECT_EQ(normal.y, 0.0f);
        EXPECT_EQ(normal.z, 0.0f);
    }
}

TEST(TerrainBuilderTest, NormalsLeanAwayFromRisingGround) {
    // Rising towards +x: the ground normal leans towards -x and stays level in z.
    const std::vector<unsigned char> pixels = drawMap(17, 17, [](int x, int) { return x * 10; });
    gx::TerrainBuilder builder;
    ASSERT_TRUE(builder.build(samplesOf(pixels, 17, 17), settingsOf(8)));
    gx::Vec3 normal;
    builder.heightAt(gx::Mat4::IDENTITY, 1.0f, 0.1f, 0.1f, &normal);
    EXPECT_LT(normal.x, 0.0f);
    EXPECT_GT(normal.y, 0.0f);
    EXPECT_NEAR(normal.z, 0.0f, 1e-6f);
    EXPECT_NEAR(normal.length(), 1.0f, 1e-5f);
    // The slope is the same everywhere, so the queried normal, the normal of any cell and the
    // averaged normal of an inner vertex must agree although they are taken at different places.
    const gx::Vec3 cell = builder.normalAt(3, 3, 1.0f);
    EXPECT_NEAR(cell.x, normal.x, 1e-6f);
    const gx::Vec3& mesh = builder.getVertices()[17 * 5 + 5]._normal;
    EXPECT_NEAR(mesh.x, normal.x, 1e-5f);
    EXPECT_NEAR(mesh.y, normal.y, 1e-5f);
}

TEST(TerrainBuilderTest, PowerOfTwoMapsRepeatTheirLastLineInTheLastChunks) {
    const std::vector<unsigned char> pixels = drawMap(64, 64, hills);
    gx::TerrainBuilder builder;
    ASSERT_TRUE(builder.build(samplesOf(pixels, 64, 64), settingsOf(16, gx::TerrainBuilder::SKIRT)));
    EXPECT_EQ(builder.getRows(), 4);
    // Four chunks of 16 cells need samples 0 to 64 but the map ends at 63. The last chunk starts
    // at sample 48, and its final row and column are clamped.
    const gx::TerrainBuilder::Chunk& last = builder.chunkAt(3, 3);
    // 289 grid vertices and four skirts of 17 make 357.
    ASSERT_EQ(last.vertices.size(), 17u * 17u + 4u * 17u);
    // Row 16 and column 16 of the chunk repeat sample 63.
    const gx::TerrainVertexData& edge = last.vertices[16 * 17 + 16];
    const gx::TerrainVertexData& sample = builder.getVertices()[63 * 64 + 63];
    EXPECT_EQ(edge._position.x, sample._position.x);
    EXPECT_EQ(edge._position.y, sample._position.y);
    EXPECT_EQ(edge._position.z, sample._position.z);
    // Skirts hang 8 x mapScale x ratio below the edge they copy.
    const int* offsets = builder.getSkirtOffsets();
    EXPECT_EQ(offsets[0], 17 * 17);
    EXPECT_EQ(offsets[3], 17 * 17 + 3 * 17);
    EXPECT_FLOAT_EQ(last.vertices[std::size_t(offsets[3])]._position.y, last.vertices[0]._position.y - 0.8f);
    // Every index of every level stays inside the chunk's vertices.
    for (int level = 0; level < 4; ++level)
        for (std::uint16_t index : gx::TerrainBuilder::skirtIndices(16, 16, level, offsets))
            ASSERT_LT(index, last.vertices.size());
}

TEST(TerrainBuilderTest, RefusedMaps) {
    using B = gx::TerrainBuilder;
    // One buffer large enough for each case, so that a refusal comes from the sizes, stride or
    // stated length and not from a lack of real bytes.
    const std::vector<unsigned char> big(1025 * 1025, 100);
    struct Case {
        const char* name;
        int width, height, stride;
        std::size_t length;
        float chunkWidth, chunkHeight;
        int mode;
    };
    // Some of the sums behind these: 65 x 65 pixels of 4 bytes need 16,900 bytes where 4,225 are
    // given; 1024 / 2 makes 512 chunks a side; 128 x 128 cells at 6 indices each make 98,304; and
    // 257 x 129 samples make 8 x 4 chunks, which do not split evenly down to single leaves.
    const Case cases[] = {
        {"unreadable", 0, 0, 1, 0, 32, 32, B::NEIGHBOUR_LOD},
        {"compressed", 65, 65, 0, big.size(), 32, 32, B::NEIGHBOUR_LOD},
        {"short of bytes", 65, 65, 4, 65 * 65, 32, 32, B::NEIGHBOUR_LOD},
        {"neither 2^n nor 2^n + 1", 100, 100, 1, big.size(), 32, 32, B::NEIGHBOUR_LOD},
        {"mixed 2^n and 2^n + 1", 64, 65, 1, big.size(), 32, 32, B::NEIGHBOUR_LOD},
        {"more than 256 x 256 chunks", 1025, 1025, 1, big.size(), 2, 2, B::NEIGHBOUR_LOD},
        {"index set past 65,535", 513, 513, 1, big.size(), 128, 128, B::NEIGHBOUR_LOD},
        {"not halving to the leaves", 257, 257, 1, big.size(), 24, 24, B::NEIGHBOUR_LOD},
        {"uneven tree", 257, 129, 1, big.size(), 32, 32, B::NEIGHBOUR_LOD},
        {"fractional chunk", 257, 257, 1, big.size(), 32.5f, 32.5f, B::NEIGHBOUR_LOD},
        {"zero chunk", 257, 257, 1, big.size(), 0, 0, B::NEIGHBOUR_LOD},
        {"smaller than a chunk", 17, 17, 1, big.size(), 32, 32, B::SKIRT},
    };
    for (const Case& c : cases) {
        // Filled by hand because samplesOf would take the length from the vector, while these
        // cases state their own.
        B::Samples samples;
        samples.data = big.data();
        samples.length = c.length;
        samples.width = c.width;
        samples.height = c.height;
        samples.stride = c.stride;
        B::Settings settings;
        settings.chunkWidth = c.chunkWidth;
        settings.chunkHeight = c.chunkHeight;
        settings.mode = c.mode;
        B builder;
        std::string reason;
        // A refusal must also explain itself through the optional reason. Afterwards the builder
        // must still answer queries, with height 0, since no mesh exists.
        EXPECT_FALSE(builder.build(samples, settings, &reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_EQ(builder.heightAt(gx::Mat4::IDENTITY, 1.0f, 0.0f, 0.0f), 0.0f) << c.name;
    }
    // The largest accepted: 64 x 64 chunks with skirts.
    B builder;
    // The 64 is the side of a chunk in cells, giving 16 x 16 chunks. Their full-detail surface
    // takes 64 x 64 x 6 = 24,576 indices, well within the limit.
    EXPECT_TRUE(builder.build(samplesOf(big, 1025, 1025), settingsOf(64, B::SKIRT)));
}

// Sides that are no power of two pass the quad tree when the grid is small; their levels stop
// at the last step that divides them, so that no index set reaches past the chunk.
TEST(TerrainBuilderTest, ChunkSidesLimitTheLevelsToStepsThatDivideThem) {
    using B = gx::TerrainBuilder;
    struct Case {
        int side;
        float chunk;
        int maxLevel;
    };
    // Level n steps over 2^n cells, and the step must divide the chunk side: 6 allows 2 but not 4,
    // so level 1; 12 allows 4, so level 2; 24 allows 8, so level 3. An odd side such as 3 has
    // level 0 only.
    const Case cases[] = {{3, 3, 0}, {17, 6, 1}, {33, 12, 2}, {33, 24, 3}, {5, 4, 2}};
    for (const Case& c : cases) {
        const std::vector<unsigned char> pixels = drawMap(c.side, c.side, hills);
        for (int mode : {B::SKIRT, B::NEIGHBOUR_LOD}) {
            B builder;
            ASSERT_TRUE(builder.build(samplesOf(pixels, c.side, c.side), settingsOf(c.chunk, mode)))
                << c.chunk;
            EXPECT_EQ(builder.getMaxLevel(), c.maxLevel) << c.chunk;
            const int W = builder.getChunkWidth();
            const int H = builder.getChunkHeight();
            // In skirt mode this count includes the skirt vertices, which the indices may also
            // use.
            const std::size_t vertices = builder.getChunks()[0].vertices.size();
            for (int level = 0; level <= builder.getMaxLevel(); ++level) {
                std::vector<std::vector<std::uint16_t>> sets;
                if (mode == B::SKIRT) {
                    sets.push_back(B::skirtIndices(W, H, level, builder.getSkirtOffsets()));
                } else {
                    // The four bits of the counter say which sides have a coarser neighbour, so
                    // all 16 combinations are tried. For example, 5 sets sides 0 and 2 to the
                    // highest level and the others to -1. At the highest level itself these
                    // neighbours are equal, not coarser.
                    for (int coarser = 0; coarser < 16; ++coarser) {
                        int levels[4];
                        for (int side = 0; side < 4; ++side)
                            levels[side] = (coarser >> side) & 1 ? builder.getMaxLevel() : -1;
                        sets.push_back(B::neighbourIndices(W, H, level, levels));
                    }
                }
                for (const std::vector<std::uint16_t>& set : sets)
                    EXPECT_LT(*std::max_element(set.begin(), set.end()), vertices)
                        << "chunk " << c.chunk << " mode " << mode << " level " << level;
            }
        }
    }
}

TEST(TerrainBuilderTest, LevelsByDistance) {
    // The level is the number of distances that are strictly exceeded, so a chunk exactly at 32
    // keeps level 0. Past the last of the three it stays at 3.
    const float distances[3] = {32.0f, 64.0f, 96.0f};
    EXPECT_EQ(gx::TerrainBuilder::chooseLevel(0.0f, distances), 0);
    EXPECT_EQ(gx::TerrainBuilder::chooseLevel(32.0f, distances), 0);
    EXPECT_EQ(gx::TerrainBuilder::chooseLevel(32.01f, distances), 1);
    EXPECT_EQ(gx::TerrainBuilder::chooseLevel(96.0f, distances), 2);
    EXPECT_EQ(gx::TerrainBuilder::chooseLevel(96.01f, distances), 3);
}

TEST(TerrainBuilderTest, SkirtIndexSetsMatchTheReferences) {
    // The lists are compared element by element, so the order of triangles and their winding count
    // too, not just the set of vertices used.
    for (const SkirtIndexCase& c : kSkirtIndexCases)
        EXPECT_EQ(gx::TerrainBuilder::skirtIndices(c.width, c.height, c.level, c.offsets), c.indices)
            << c.width << "x" << c.height << " level " << c.level;
}

TEST(TerrainBuilderTest, NeighbourIndexSetsMatchTheReferences) {
    for (const NeighbourIndexCase& c : kNeighbourIndexCases)
        EXPECT_EQ(gx::TerrainBuilder::neighbourIndices(c.width, c.height, c.level, c.neighbours), c.indices)
            << c.width << "x" << c.height << " level " << c.level << " neighbours " << c.neighbours[0] << " "
            << c.neighbours[1] << " " << c.neighbours[2] << " " << c.neighbours[3];
}

TEST(TerrainBuilderTest, CoarserNeighboursOfAnyDepthFanAlike) {
    const int one[4] = {1, 1, 1, 1};
    // The neighbours differ in level but are all coarser than 0. The edge pattern depends only on
    // whether a neighbour is coarser, not on how much.
    const int three[4] = {3, 2, 3, 3};
    EXPECT_EQ(gx::TerrainBuilder::neighbourIndices(8, 8, 0, one),
              gx::TerrainBuilder::neighbourIndices(8, 8, 0, three));
    // Missing neighbours never count as coarser: the base pattern, as with equal neighbours.
    const int none[4] = {-1, -1, -1, -1};
    const int equal[4] = {1, 1, 1, 1};
    EXPECT_EQ(gx::TerrainBuilder::neighbourIndices(8, 8, 1, none),
              gx::TerrainBuilder::neighbourIndices(8, 8, 1, equal));
    // Right neighbour coarser: the chunk's right edge vertices halfway between two of the
    // neighbour's samples are never used.
    const int right[4] = {-1, 1, -1, -1};
    // A row has 9 vertices, so row i ends at i * 9 + 8. With the right side coarser, 17, 35, 53
    // and 71 drop out while 26 in row 2 stays; using a skipped one would open a crack against the
    // neighbour's longer edge.
    const std::vector<std::uint16_t> indices = gx::TerrainBuilder::neighbourIndices(8, 8, 0, right);
    const std::set<std::uint16_t> used(indices.begin(), indices.end());
    for (int i = 1; i < 8; i += 2)
        EXPECT_EQ(used.count(std::uint16_t(i * 9 + 8)), 0u) << i;
    EXPECT_EQ(used.count(std::uint16_t(2 * 9 + 8)), 1u);
}

TEST(TerrainBuilderTest, SteepChunksAreSmoothedOnlyAboveLevelOne) {
    for (const SmoothingCase& c : kSmoothingCases) {
        // The surface is a smooth curve plus a jagged term that jumps between 0 and 12 in steps of
        // 3, so that smoothing has something visible to change.
        std::vector<gx::TerrainVertexData> base(std::size_t((c.width + 1) * (c.height + 1)));
        for (int i = 0; i <= c.height; ++i)
            for (int j = 0; j <= c.width; ++j)
                base[std::size_t(i * (c.width + 1) + j)]._position.y =
                    float(0.37 * i * i - 0.21 * j * j + 0.05 * i * j + 3.0 * ((i * 7 + j * 3) % 5));
        const std::vector<gx::TerrainVertexData> out =
            gx::TerrainBuilder::smoothedVertices(base, c.width, c.height, c.level, c.slope);
        ASSERT_EQ(out.size(), c.heights.size());
        int changed = 0;
        for (std::size_t k = 0; k < out.size(); ++k) {
            ASSERT_NEAR(out[k]._position.y, c.heights[k], 1e-4f) << "level " << c.level << " vertex " << k;
            // Compared exactly and not within a tolerance: a chunk that is not smoothed must keep
            // its heights bit for bit.
            changed += out[k]._position.y != base[k]._position.y ? 1 : 0;
        }
        // Smoothing needs both a level of 2 or more and a slope steeper than 1.2 in either
        // direction, since the sign is ignored. If one condition fails, not a single vertex may
        // move.
        EXPECT_EQ(changed > 0, c.level > 1 && std::fabs(c.slope) > 1.2f) << "level " << c.level;
    }
}
