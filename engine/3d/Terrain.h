#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "3d/TerrainBuilder.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "renderer/CustomCommand.h"
#include "renderer/RenderState.h"

namespace gx {

class Camera;
class Image;
class Renderer;
class Texture2D;

// A landscape made from a height-map image: chunks of equal size in a quad tree, each
// drawn at one of four levels of detail, with skirts or neighbour-matched index sets
// closing the cracks between levels. Terrain.cpp holds creation, the textures and the
// queries; TerrainDraw.cpp the frame's level choice, culling and drawing. The mesh itself
// is built without GL by TerrainBuilder.
class Terrain : public Node {
public:
    using TerrainVertexData = gx::TerrainVertexData;

    enum CrackFixMode { SKIRT = TerrainBuilder::SKIRT, NEIGHBOUR_LOD = TerrainBuilder::NEIGHBOUR_LOD };

    struct DetailMap {
        std::string _detailMapSrc;
        // How often the texture repeats across the terrain.
        float _detailMapSize = 35.0f;
    };

    struct TerrainData {
        Size _chunkSize;
        std::string _heightMapSrc;
        std::string _alphaMapSrc;
        DetailMap _detailMaps[4];
        // Sample 0 lies at minus half of it, sample 255 at plus half.
        float _mapHeight = 2.0f;
        // Distance between neighbouring samples.
        float _mapScale = 0.1f;
        int _detailMapAmount = 0;
        float _skirtHeightRatio = 1.0f;
    };

    // An index buffer and how many 16-bit indices it holds.
    struct ChunkIndices {
        unsigned _indices = 0;
        std::uint16_t _size = 0;
    };
    struct ChunkLODIndices {
        int _relativeLod[4];
        int _selfLod;
        ChunkIndices _chunkIndices;
    };
    struct ChunkLODIndicesSkirt {
        int _selfLod;
        ChunkIndices _chunkIndices;
    };

    // A chunk's GL side: its vertex buffer, the index set in use and the levels they were made for.
    struct Chunk {
        int _index = 0;
        unsigned _vbo = 0;
        ChunkIndices _chunkIndices;
        bool _hasIndices = false;
        int _currentLod = 0;
        int _oldVertexLod = -1;
        int _oldIndexLod = -1;
        int _oldNeighbourLods[4] = {-1, -1, -1, -1};
        std::vector<TerrainVertexData> _currentVertices;
    };

    // A quad-tree node's per-frame side: its box in the world and whether it is drawn.
    struct QuadTree {
        AABB _worldSpaceAABB;
        bool _needDraw = true;
    };

    // Autoreleased, or null when the height map is refused (the reason is logged).
    static Terrain* create(const TerrainData& data, CrackFixMode mode = NEIGHBOUR_LOD);

    Terrain();
    ~Terrain() override;

    bool initWithTerrainData(const TerrainData& data, CrackFixMode mode);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initHeightMap(const std::string& path);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") bool initTextures();
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") bool initProperties();

    // Ground height under a world point, 0 outside; the normal, when asked, is zero outside.
    float getHeight(float x, float z, Vec3* normal = nullptr) const;
    float getHeight(const Vec2& pos, Vec3* normal = nullptr) const { return getHeight(pos.x, pos.y, normal); }
    Vec3 getNormal(int pixelX, int pixelY) const;
    float getImageHeight(int pixelX, int pixelY) const;
    Vec2 convertToTerrainSpace(const Vec2& worldSpace) const;
    std::vector<float> getHeightData() const;
    float getMinHeight() const { return _builder.getMinHeight(); }
    float getMaxHeight() const { return _builder.getMaxHeight(); }
    Size getTerrainSize() const { return Size(float(_imageWidth), float(_imageHeight)); }

    void setLODDistance(float lod1, float lod2, float lod3);
    void setSkirtHeightRatio(float ratio) { _skirtRatio = ratio; }
    void setMaxDetailMapAmount(int count);
    void setDrawWire(bool enabled) { _isDrawWire = enabled; }
    void setIsEnableFrustumCull(bool enabled) { _isEnableFrustumCull = enabled; }
    void setLightDir(const Vec3& lightDir) { _lightDir = lightDir; }
    void setLightMap(const std::string& path);
    void setAlphaMap(Texture2D* alphaMap);
    // Rebuilds chunks and quad tree from another height map; a refused map leaves none.
    void resetHeightMap(const std::string& path);
    // Makes the GL objects again after the context was lost.
    void reload();

    void onEnter() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    // What the frames did, for tests and tools.
    const TerrainBuilder& getBuilder() const { return _builder; }
    int getChunkLOD(int row, int column) const;
    int getDrawnChunkCount() const { return _drawnChunks; }
    // Frames in which levels were chosen and the tree culled (the camera's view changed).
    int getViewUpdateCount() const { return _viewUpdates; }
    std::size_t getNeighbourIndexSetCount() const { return _chunkLodIndicesSet.size(); }
    std::size_t getSkirtIndexSetCount() const { return _chunkLodIndicesSkirtSet.size(); }

private:
    void onDraw(Renderer* renderer, const Mat4& transform);
    void buildGLChunks();
    void finishChunk(Chunk& chunk);
    void deleteGLChunks();
    void preCalculateAABB(const Mat4& worldTransform);
    void setChunksLOD(const Vec3& cameraPos);
    void resetNeedDraw(int node, bool value);
    void cullByCamera(int node, const Camera* camera);
    void drawQuadTree(int node, Renderer* renderer);
    void bindAndDraw(Chunk& chunk, Renderer* renderer);
    void updateIndicesLODSkirt(Chunk& chunk);
    void updateVerticesForLOD(Chunk& chunk);
    void updateIndicesLOD(Chunk& chunk);
    ChunkIndices insertIndices(const std::vector<std::uint16_t>& indices);
    void cacheUniformAttribLocation();
    Texture2D* makeTexture(const std::string& path, bool mipmapped, unsigned wrap);

    std::vector<ChunkLODIndices> _chunkLodIndicesSet;
    std::vector<ChunkLODIndicesSkirt> _chunkLodIndicesSkirtSet;
    Mat4 _cameraViewMatrix;
    bool _isCameraViewChanged = true;
    TerrainData _terrainData;
    bool _isDrawWire = false;
    float _lodDistance[3] = {0.0f, 0.0f, 0.0f};
    RefPtr<Texture2D> _detailMapTextures[4];
    RefPtr<Texture2D> _alphaMap;
    RefPtr<Texture2D> _lightMap;
    std::string _lightMapPath;
    Vec3 _lightDir;
    CustomCommand _customCommand;
    std::vector<QuadTree> _quadNodes;
    std::vector<Chunk> _chunks;
    int _imageWidth = 0;
    int _imageHeight = 0;
    Size _chunkSize;
    bool _isEnableFrustumCull = true;
    int _maxDetailMapValue = 0;
    RefPtr<Image> _heightMapImage;
    TerrainBuilder _builder;
    Mat4 _terrainModelMatrix;
    int _positionLocation = -1;
    int _texcoordLocation = -1;
    int _normalLocation = -1;
    CrackFixMode _crackFixedType = NEIGHBOUR_LOD;
    float _skirtRatio = 1.0f;
    int _detailMapLocation[4] = {-1, -1, -1, -1};
    int _alphaMapLocation = -1;
    int _alphaIsHasAlphaMapLocation = -1;
    int _lightMapCheckLocation = -1;
    int _lightMapLocation = -1;
    int _detailMapSizeLocation[4] = {-1, -1, -1, -1};
    int _lightDirLocation = -1;
    RefPtr<RenderState::StateBlock> _stateBlock;
    int _drawnChunks = 0;
    int _viewUpdates = 0;
};

} // namespace gx
