/*
 * Creates the terrain node, owns its GL buffers and textures, and answers height and normal
 * queries. A height map goes from the image through TerrainBuilder, which checks it and makes the
 * mesh, and then into one vertex buffer per chunk. The chunk and quad-node vectors here run
 * parallel to the builder's and are matched by index, so they must be rebuilt whenever the builder
 * is. The queries are passed to the builder together with the node's current transform and scale.
 */
#include "3d/Terrain.h"

#include <GLES2/gl2.h>

#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Image.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"
#include "io/MissingFile.h"

#include <algorithm>
#include <cstdio>

namespace gx {

Terrain* Terrain::create(const TerrainData& data, CrackFixMode mode) {
    auto* terrain = new (std::nothrow) Terrain();
    if (!terrain)
        return nullptr;
    if (!terrain->initWithTerrainData(data, mode)) {
        // Not autoreleased yet, so nothing else refers to the object and it can be deleted
        // directly.
        delete terrain;
        return nullptr;
    }
    terrain->autorelease();
    return terrain;
}

Terrain::Terrain() : _lightDir(-1.0f, -1.0f, 0.0f) {
    _customCommand.init(0.0f);
    _customCommand.setTransparent(false);
    _customCommand.set3D(true);
    _stateBlock.reset(RenderState::StateBlock::create());
}

Terrain::~Terrain() {
    deleteGLChunks();
    for (ChunkLODIndices& set : _chunkLodIndicesSet)
        glDeleteBuffers(1, &set._chunkIndices._indices);
    for (ChunkLODIndicesSkirt& set : _chunkLodIndicesSkirtSet)
        glDeleteBuffers(1, &set._chunkIndices._indices);
}

bool Terrain::initWithTerrainData(const TerrainData& data, CrackFixMode mode) {
    // The skirt ratio, chunk size and crack mode must be stored before initHeightMap runs, since
    // it copies them into the builder's settings.
    _skirtRatio = data._skirtHeightRatio;
    _terrainData = data;
    _crackFixedType = mode;
    _isCameraViewChanged = true;
    _chunkSize = data._chunkSize;
    const bool ok = initHeightMap(data._heightMapSrc);
    // Textures and properties are set up even after a refused map; the return value speaks for the
    // height map alone.
    initTextures();
    initProperties();
    return ok;
}

bool Terrain::initHeightMap(const std::string& path) {
    // Everything of the old map goes before the new one is tried, so after a refusal the image
    // size is 0 and the size checks in the queries turn every pixel away.
    deleteGLChunks();
    _heightMapImage.reset();
    _builder = TerrainBuilder();
    _imageWidth = _imageHeight = 0;

    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    // A failed load does not return here: the decision is left to build, which refuses null data
    // and sides below 2.
    if (!image->initWithImageFile(path))
        MissingFile::noteIfAbsent(path, "height map", "Terrain");
    TerrainBuilder::Samples samples;
    samples.data = image->getData();
    // A negative length becomes 0, which build then refuses as too few bytes.
    samples.length = std::size_t(std::max<long>(0, long(image->getDataLen())));
    samples.width = image->getWidth();
    samples.height = image->getHeight();
    samples.stride = TerrainBuilder::strideOfFormat(int(image->getRenderFormat()));
    TerrainBuilder::Settings settings;
    settings.chunkWidth = _chunkSize.width;
    settings.chunkHeight = _chunkSize.height;
    settings.mapHeight = _terrainData._mapHeight;
    settings.mapScale = _terrainData._mapScale;
    settings.skirtHeightRatio = _skirtRatio;
    settings.mode = _crackFixedType;
    std::string reason;
    if (!_builder.build(samples, settings, &reason)) {
        log("Terrain: height map \"%s\" refused: %s", path.c_str(), reason.c_str());
        return false;
    }
    // The builder reads its samples from the image's bytes: keep the image.
    _heightMapImage = image;
    _imageWidth = samples.width;
    _imageHeight = samples.height;
    buildGLChunks();
    // Default level distances of one, two and three chunk widths, such as 32, 64 and 96 for chunks
    // 32 wide. They overwrite the values from setLODDistance, which has to be called again after a
    // new height map.
    _lodDistance[0] = _chunkSize.width;
    _lodDistance[1] = 2 * _chunkSize.width;
    _lodDistance[2] = 3 * _chunkSize.width;
    return true;
}

void Terrain::buildGLChunks() {
    _chunks.clear();
    _chunks.resize(_builder.getChunks().size());
    for (std::size_t k = 0; k < _chunks.size(); ++k) {
        _chunks[k]._index = int(k);
        finishChunk(_chunks[k]);
    }
    _quadNodes.assign(_builder.getNodes().size(), QuadTree());
    preCalculateAABB(getNodeToWorldTransform());
}

// Overwrites the buffer name without deleting the old one, so a chunk must come here new or, as
// from reload, with its name already given up.
void Terrain::finishChunk(Chunk& chunk) {
    const std::vector<TerrainVertexData>& vertices = _builder.getChunks()[std::size_t(chunk._index)].vertices;
    glGenBuffers(1, &chunk._vbo);
    glBindBuffer(GL_ARRAY_BUFFER, chunk._vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(TerrainVertexData)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    chunk._currentVertices.clear();
    chunk._hasIndices = false;
    // Levels run from 0 to 3, so -1 matches none of them and nothing remembered from an earlier
    // buffer can pass as current.
    chunk._oldVertexLod = -1;
    chunk._oldIndexLod = -1;
    std::fill(chunk._oldNeighbourLods, chunk._oldNeighbourLods + 4, -1);
}

// Deletes the vertex buffers only. The index buffers belong to the two index-set vectors and are
// deleted in the destructor.
void Terrain::deleteGLChunks() {
    for (Chunk& chunk : _chunks) {
        if (chunk._vbo)
            glDeleteBuffers(1, &chunk._vbo);
    }
    _chunks.clear();
    _quadNodes.clear();
}

// Returns a texture in either case, with one reference that the caller must adopt.
Texture2D* Terrain::makeTexture(const std::string& path, bool mipmapped, unsigned wrap) {
    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    auto* texture = new Texture2D();
    // A file that cannot be read leaves an empty texture and drawing goes on.
    if (!image->initWithImageFile(path) || !texture->initWithImage(image.get())) {
        if (!MissingFile::noteIfAbsent(path, "image", "Terrain"))
            log("Terrain: texture \"%s\" cannot be read", path.c_str());
        return texture;
    }
    if (mipmapped)
        texture->generateMipmap();
    // The mipmap filter is chosen only when the chain was generated; GL treats a texture with that
    // filter and no chain as incomplete.
    texture->setTexParameters(
        {unsigned(mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR), GL_LINEAR, wrap, wrap});
    return texture;
}

bool Terrain::initTextures() {
    for (RefPtr<Texture2D>& texture : _detailMapTextures)
        texture.reset();
    int amount = _terrainData._detailMapAmount;
    // The record has room for four detail maps.
    if (amount > 4 || amount < 0) {
        log("Terrain: %d detail maps asked, %d used", amount, std::clamp(amount, 0, 4));
        amount = std::clamp(amount, 0, 4);
    }
    if (!_terrainData._alphaMapSrc.empty()) {
        _alphaMap = RefPtr<Texture2D>::adopt(makeTexture(_terrainData._alphaMapSrc, false, GL_CLAMP_TO_EDGE));
        for (int i = 0; i < amount; ++i)
            _detailMapTextures[i] = RefPtr<Texture2D>::adopt(
                makeTexture(_terrainData._detailMaps[i]._detailMapSrc, true, GL_REPEAT));
    } else {
        // Without an alpha map only detail map 0 is loaded, whatever the amount, even when it is
        // 0.
        _detailMapTextures[0] =
            RefPtr<Texture2D>::adopt(makeTexture(_terrainData._detailMaps[0]._detailMapSrc, true, GL_REPEAT));
    }
    _maxDetailMapValue = amount;
    return true;
}

bool Terrain::initProperties() {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("Shader3DTerrain");
    if (program)
        setGLProgramState(GLProgramState::create(program));
    else
        log("Terrain: no \"Shader3DTerrain\" program");
    _stateBlock->setBlend(false);
    _stateBlock->setDepthWrite(true);
    _stateBlock->setDepthTest(true);
    // With culling on, the order of a triangle's corners decides whether it shows, so the index
    // sets from TerrainBuilder must keep their winding.
    _stateBlock->setCullFace(true);
    _isDrawWire = false;
    _isEnableFrustumCull = true;
    setAnchorPoint(Vec2(0.0f, 0.0f));
    return true;
}

void Terrain::setMaxDetailMapAmount(int count) {
    _maxDetailMapValue = std::clamp(count, 0, 4);
}

void Terrain::setLODDistance(float lod1, float lod2, float lod3) {
    _lodDistance[0] = lod1;
    _lodDistance[1] = lod2;
    _lodDistance[2] = lod3;
}

void Terrain::setLightMap(const std::string& path) {
    // The path is kept because reload makes the light map again from it.
    _lightMapPath = path;
    _lightMap = RefPtr<Texture2D>::adopt(makeTexture(path, false, GL_REPEAT));
}

void Terrain::setAlphaMap(Texture2D* alphaMap) {
    _alphaMap.reset(alphaMap);
}

void Terrain::resetHeightMap(const std::string& path) {
    // Makes the next frame choose levels and cull for the new chunks even if the camera has not
    // moved.
    _isCameraViewChanged = true;
    initHeightMap(path);
}

void Terrain::reload() {
    // The old buffer names died with the context: forget them without deleting.
    for (Chunk& chunk : _chunks) {
        chunk._vbo = 0;
        finishChunk(chunk);
    }
    initTextures();
    // The light map is made again too, so nothing of the picture is lost.
    if (!_lightMapPath.empty())
        setLightMap(_lightMapPath);
    // Cleared without glDeleteBuffers: the buffers made above may already have been given the same
    // numbers, and deleting the old names would destroy them.
    _chunkLodIndicesSet.clear();
    _chunkLodIndicesSkirtSet.clear();
    _isCameraViewChanged = true;
}

float Terrain::getHeight(float x, float z, Vec3* normal) const {
    return _builder.heightAt(getNodeToWorldTransform(), getScaleY(), x, z, normal);
}

Vec3 Terrain::getNormal(int pixelX, int pixelY) const {
    return _builder.normalAt(pixelX, pixelY, getScaleY());
}

float Terrain::getImageHeight(int pixelX, int pixelY) const {
    // The builder's sampleHeight checks no bounds, so they are checked here. Without a map both
    // sizes are 0 and any pixel is outside.
    if (pixelX < 0 || pixelY < 0 || pixelX >= _imageWidth || pixelY >= _imageHeight)
        return 0.0f;
    return _builder.sampleHeight(pixelX, pixelY);
}

Vec2 Terrain::convertToTerrainSpace(const Vec2& worldSpace) const {
    if (_imageWidth == 0)
        return Vec2(0.0f, 0.0f);
    return _builder.toSampleSpace(getNodeToWorldTransform(), worldSpace.x, worldSpace.y);
}

std::vector<float> Terrain::getHeightData() const {
    std::vector<float> heights;
    heights.reserve(_builder.getVertices().size());
    // Row by row in sample order, in the node's own units: the node's scale is not applied.
    for (const TerrainVertexData& v : _builder.getVertices())
        heights.push_back(v._position.y);
    return heights;
}

int Terrain::getChunkLOD(int row, int column) const {
    if (row < 0 || column < 0 || row >= _builder.getRows() || column >= _builder.getColumns())
        return -1;
    return _chunks[std::size_t(row * _builder.getColumns() + column)]._currentLod;
}

} // namespace gx
