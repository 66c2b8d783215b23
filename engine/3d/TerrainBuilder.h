#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "math/AABB.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace gx {

class Mat4;

// One height-map sample as the terrain's vertex buffers hold it (32 bytes, interleaved).
struct TerrainVertexData {
    Vec3 _position;
    Vec2 _texCoord;
    Vec3 _normal;
};

// The GL-free half of the terrain: vertices, normals, chunks with their skirts, the quad
// tree, the index sets of every level and the height queries. The terrain node makes its
// GL buffers from what this builds, so all of it is checked without a context.
class TerrainBuilder {
public:
    // SKIRT hangs a vertical skirt below each chunk's edges; NEIGHBOUR_LOD matches coarser
    // neighbours in the index sets and smooths steep chunks.
    enum CrackFixMode { SKIRT = 0, NEIGHBOUR_LOD = 1 };

    // Pixels of the height map: the first byte of each pixel is its sample.
    struct Samples {
        const unsigned char* data = nullptr;
        std::size_t length = 0;
        int width = 0;
        int height = 0;
        int stride = 1;
    };

    struct Settings {
        float chunkWidth = 32.0f;
        float chunkHeight = 32.0f;
        float mapHeight = 2.0f;
        float mapScale = 0.1f;
        float skirtHeightRatio = 1.0f;
        int mode = NEIGHBOUR_LOD;
    };

    struct Chunk {
        // Core vertices row by row, (W + 1) x (H + 1), then the four skirts in mode SKIRT.
        std::vector<TerrainVertexData> vertices;
        AABB box;
        float slope = 0.0f;
        int row = 0;
        int column = 0;
        // Grid indices of the neighbours, -1 where the grid ends.
        int left = -1, right = -1, back = -1, front = -1;
        // The terminal quad-tree node holding the chunk.
        int node = -1;
    };

    struct QuadNode {
        // Top-left, top-right, bottom-left, bottom-right; -1 in a terminal node.
        int children[4] = {-1, -1, -1, -1};
        bool terminal = false;
        int chunk = -1;
        int x = 0, y = 0, width = 0, height = 0;
        int parent = -1;
        AABB localBox;
    };

    static constexpr int kMaxGridSide = 256;
    static constexpr int kLevels = 4;

    // Bytes per pixel of an uncompressed pixel format (its int value); 0 for formats whose
    // bytes are not pixels.
    static int strideOfFormat(int pixelFormat);

    // Everything from the samples; false with the reason when the map is refused.
    bool build(const Samples& samples, const Settings& settings, std::string* reason = nullptr);

    int getImageWidth() const { return _width; }
    int getImageHeight() const { return _height; }
    int getRows() const { return _rows; }
    int getColumns() const { return _columns; }
    int getChunkWidth() const { return _chunkWidth; }
    int getChunkHeight() const { return _chunkHeight; }
    const Settings& getSettings() const { return _settings; }
    const std::vector<TerrainVertexData>& getVertices() const { return _vertices; }
    const std::vector<Chunk>& getChunks() const { return _chunks; }
    const Chunk& chunkAt(int row, int column) const { return _chunks[std::size_t(row * _columns + column)]; }
    const std::vector<QuadNode>& getNodes() const { return _nodes; }
    const int* getSkirtOffsets() const { return _skirtOffsets; }
    float getMinHeight() const { return _minHeight; }
    float getMaxHeight() const { return _maxHeight; }
    // The highest level whose step divides the chunk's sides (3 for sides that are multiples of 8).
    int getMaxLevel() const { return _maxLevel; }

    // Local height of one sample; 0 <= x < width, 0 <= y < height.
    float sampleHeight(int x, int y) const;
    // Normal of the cell at a sample, heights scaled by yScale; zero outside the cells.
    Vec3 normalAt(int x, int y, float yScale) const;
    // Fractional sample coordinates of a world point, measured from the mesh's own corner.
    Vec2 toSampleSpace(const Mat4& nodeToWorld, float x, float z) const;
    // Ground height under a world point; 0 and a zero normal outside the mesh.
    float heightAt(const Mat4& nodeToWorld, float yScale, float x, float z, Vec3* normal = nullptr) const;

    // Level by x-z distance: the first k with distance <= distances[k], otherwise 3.
    static int chooseLevel(float distance, const float distances[3]);
    // Index set of a W x H chunk at a level in mode SKIRT (skirt offsets of the chunk).
    static std::vector<std::uint16_t> skirtIndices(int width, int height, int level, const int offsets[4]);
    // Index set in mode NEIGHBOUR_LOD for the neighbour levels left, right, back, front (-1: none).
    static std::vector<std::uint16_t> neighbourIndices(int width, int height, int level,
                                                       const int neighbourLevels[4]);
    // The chunk's vertices for a level: steep chunks above level 1 get their interior heights
    // replaced by weighted means of the base heights; all others keep them.
    static std::vector<TerrainVertexData> smoothedVertices(const std::vector<TerrainVertexData>& base,
                                                           int width, int height, int level, float slope);

private:
    TerrainVertexData vertexAt(int x, int y) const;
    void buildChunk(Chunk& chunk);
    int buildNode(int x, int y, int width, int height, int parent);

    Settings _settings;
    const unsigned char* _data = nullptr;
    int _stride = 1;
    int _width = 0;
    int _height = 0;
    int _rows = 0;
    int _columns = 0;
    int _chunkWidth = 0;
    int _chunkHeight = 0;
    int _maxLevel = 0;
    int _skirtOffsets[4] = {0, 0, 0, 0};
    float _minHeight = 0.0f;
    float _maxHeight = 0.0f;
    std::vector<TerrainVertexData> _vertices;
    std::vector<Chunk> _chunks;
    std::vector<QuadNode> _nodes;
};

} // namespace gx
