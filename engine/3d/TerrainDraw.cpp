/*
 * Draws a height-map terrain as a quad tree of chunks, each at a level of detail picked from its
 * distance to the camera. Drawing is queued as a command whose callback binds the program,
 * textures and uniforms. When the camera's view matrix has changed, it also picks new levels and
 * redoes the visibility flags. A walk down the tree then refreshes and draws the flagged chunks.
 * Levels have to be set for the whole grid before any chunk is drawn, because in neighbour mode an
 * index set depends on the levels around it. Index buffers are cached and shared between chunks.
 */
#include "3d/Terrain.h"

#include <GLES2/gl2.h>

#include "3d/Camera.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace gx {

namespace {

// A missing texture yields name 0, GL's "no texture", so the caller can bind the result without a
// null check.
unsigned terrainTextureName(const RefPtr<Texture2D>& texture) {
    return texture ? texture->getName() : 0;
}

// Bit mask for one attribute: location 2 gives 4, and locations 0, 1 and 2 combined give 7. An
// attribute the program lacks has location -1, which must not reach the shift, so it adds no bit.
unsigned terrainAttributeFlag(int location) {
    return location >= 0 && location < 16 ? 1u << location : 0u;
}

} // namespace

void Terrain::onEnter() {
    Node::onEnter();
    // Storing the matrix together with the boxes lets onDraw skip recomputing them until the node
    // moves.
    _terrainModelMatrix = getNodeToWorldTransform();
    preCalculateAABB(_terrainModelMatrix);
    cacheUniformAttribLocation();
}

// The matrix is captured by value, so the callback does not depend on the caller's reference still
// being valid. The command is a member and is queued by address, so the terrain has to outlive its
// execution.
void Terrain::draw(Renderer* renderer, const Mat4& transform, std::uint32_t) {
    _customCommand.func = [this, renderer, transform]() { onDraw(renderer, transform); };
    renderer->addCommand(&_customCommand);
}

void Terrain::cacheUniformAttribLocation() {
    GLProgramState* state = getGLProgramState();
    GLProgram* program = state ? state->getGLProgram() : nullptr;
    // Without a program the locations stay as they were; onDraw tries again while the position
    // location is negative.
    if (!program)
        return;
    _positionLocation = program->getAttribLocation("a_position");
    _texcoordLocation = program->getAttribLocation("a_texCoord");
    _normalLocation = program->getAttribLocation("a_normal");
    // Cleared first because the branches below fill different subsets: without an alpha map only
    // entry 0 is looked up, and the rest must not keep locations from an earlier lookup. GL
    // ignores uniform writes to location -1.
    for (int i = 0; i < 4; ++i)
        _detailMapLocation[i] = _detailMapSizeLocation[i] = -1;
    _alphaMapLocation = -1;
    _alphaIsHasAlphaMapLocation = program->getUniformLocation("u_has_alpha");
    _lightMapCheckLocation = program->getUniformLocation("u_has_light_map");
    if (_alphaMap) {
        char name[32];
        for (int i = 0; i < _maxDetailMapValue; ++i) {
            std::snprintf(name, sizeof(name), "u_texture%d", i);
            _detailMapLocation[i] = program->getUniformLocation(name);
            std::snprintf(name, sizeof(name), "u_detailSize[%d]", i);
            _detailMapSizeLocation[i] = program->getUniformLocation(name);
        }
        _alphaMapLocation = program->getUniformLocation("u_alphaMap");
    } else {
        _detailMapLocation[0] = program->getUniformLocation("u_texture0");
    }
    _lightMapLocation = program->getUniformLocation("u_lightMap");
    _lightDirLocation = program->getUniformLocation("u_lightDir");
}

// Each world box starts again from the builder's local box, so repeated moves do not pile
// transforms onto an already enlarged box. Entry k here and node k of the builder describe the
// same quad-tree node.
void Terrain::preCalculateAABB(const Mat4& worldTransform) {
    const std::vector<TerrainBuilder::QuadNode>& nodes = _builder.getNodes();
    for (std::size_t k = 0; k < _quadNodes.size() && k < nodes.size(); ++k) {
        _quadNodes[k]._worldSpaceAABB = nodes[k].localBox;
        _quadNodes[k]._worldSpaceAABB.transform(worldTransform);
    }
}

void Terrain::onDraw(Renderer* renderer, const Mat4& transform) {
    _drawnChunks = 0;
    GLProgramState* state = getGLProgramState();
    if (_chunks.empty() || !state || !state->getGLProgram())
        return;
    const Mat4 modelMatrix = getNodeToWorldTransform();
    if (std::memcmp(modelMatrix.m, _terrainModelMatrix.m, sizeof(modelMatrix.m)) != 0) {
        _terrainModelMatrix = modelMatrix;
        preCalculateAABB(_terrainModelMatrix);
    }
    // Locations are looked up on entering; a terrain drawn without entering still needs them.
    if (_positionLocation < 0)
        cacheUniformAttribLocation();

    GLProgram* program = state->getGLProgram();
    // Comes before the uniform calls below, since GL writes uniforms to the program in use.
    program->use();
    _stateBlock->bind();
    GL::enableVertexAttribs(terrainAttributeFlag(_positionLocation) |
                            terrainAttributeFlag(_texcoordLocation) | terrainAttributeFlag(_normalLocation));
    program->setUniformsForBuiltins(transform);
    state->applyUniforms();
    program->setUniformLocationWith3f(_lightDirLocation, _lightDir.x, _lightDir.y, _lightDir.z);

    if (_alphaMap) {
        // Detail maps take units 0 to _maxDetailMapValue - 1. That count must not exceed 4, since
        // unit 4 belongs to the alpha map and unit 5 to the light map.
        for (int i = 0; i < _maxDetailMapValue; ++i) {
            GL::bindTexture2DN(unsigned(i), terrainTextureName(_detailMapTextures[i]));
            program->setUniformLocationWith1i(_detailMapLocation[i], i);
            program->setUniformLocationWith1f(_detailMapSizeLocation[i],
                                              _terrainData._detailMaps[i]._detailMapSize);
        }
        program->setUniformLocationWith1i(_alphaIsHasAlphaMapLocation, 1);
        GL::bindTexture2DN(4, _alphaMap->getName());
        program->setUniformLocationWith1i(_alphaMapLocation, 4);
    } else {
        GL::bindTexture2DN(0, terrainTextureName(_detailMapTextures[0]));
        program->setUniformLocationWith1i(_detailMapLocation[0], 0);
        program->setUniformLocationWith1i(_alphaIsHasAlphaMapLocation, 0);
    }
    if (_lightMap) {
        program->setUniformLocationWith1i(_lightMapCheckLocation, 1);
        GL::bindTexture2DN(5, _lightMap->getName());
        program->setUniformLocationWith1i(_lightMapLocation, 5);
    } else {
        program->setUniformLocationWith1i(_lightMapCheckLocation, 0);
    }

    if (Camera* camera = Camera::getVisitingCamera()) {
        const Mat4& view = camera->getViewMatrix();
        if (std::memcmp(view.m, _cameraViewMatrix.m, sizeof(view.m)) != 0) {
            _isCameraViewChanged = true;
            _cameraViewMatrix = view;
        }
        // Levels and draw flags persist between frames, so a still camera skips this work and the
        // walk below reuses the earlier flags.
        if (_isCameraViewChanged) {
            ++_viewUpdates;
            const Mat4 cameraWorld = camera->getNodeToWorldTransform();
            // Elements 12 to 14 of the column-major world matrix are its translation, here the
            // camera's position.
            setChunksLOD(Vec3(cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]));
            // Culling only clears flags, so all of them are raised first; otherwise a chunk hidden
            // once would never come back.
            resetNeedDraw(0, true);
            if (_isEnableFrustumCull)
                cullByCamera(0, camera);
        }
    }

    drawQuadTree(0, renderer);
    // Cleared only after the walk, because bindAndDraw reads it to decide whether a chunk's
    // buffers need refreshing.
    _isCameraViewChanged = false;
    // With a buffer still bound, GL would read later client-memory pointers as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Leave unit 0 active for code that binds textures without the cache.
    GL::bindTexture2DN(0, 0);
}

// Measures in world space from the centre of the chunk's terminal node, ignoring height, so the
// world boxes must be current. With distances {10, 20, 30}, a chunk 25 away gets level 2, or level
// 1 if the builder's highest level is 1. Culled chunks get a level too, since a visible neighbour
// may need it.
void Terrain::setChunksLOD(const Vec3& cameraPos) {
    const int maxLevel = _builder.getMaxLevel();
    for (Chunk& chunk : _chunks) {
        const int node = _builder.getChunks()[std::size_t(chunk._index)].node;
        const Vec3 centre = _quadNodes[std::size_t(node)]._worldSpaceAABB.getCenter();
        const float distance = std::hypot(centre.x - cameraPos.x, centre.z - cameraPos.z);
        // Chunks narrower than a level's step keep the finest level that fits them.
        chunk._currentLod = std::min(TerrainBuilder::chooseLevel(distance, _lodDistance), maxLevel);
    }
}

// Writes the flag to the whole subtree. Terminal nodes hold -1 as children, so the recursion has
// to stop there.
void Terrain::resetNeedDraw(int node, bool value) {
    QuadTree& tree = _quadNodes[std::size_t(node)];
    tree._needDraw = value;
    const TerrainBuilder::QuadNode& built = _builder.getNodes()[std::size_t(node)];
    if (!built.terminal)
        for (int child : built.children)
            resetNeedDraw(child, value);
}

// A node outside the frustum drops its whole subtree without testing the children; a visible one
// passes the test down, so a chunk stays flagged only if its own box and those of its ancestors
// pass.
void Terrain::cullByCamera(int node, const Camera* camera) {
    if (!camera->isVisibleInFrustum(_quadNodes[std::size_t(node)]._worldSpaceAABB)) {
        resetNeedDraw(node, false);
        return;
    }
    const TerrainBuilder::QuadNode& built = _builder.getNodes()[std::size_t(node)];
    if (!built.terminal)
        for (int child : built.children)
            cullByCamera(child, camera);
}

void Terrain::drawQuadTree(int node, Renderer* renderer) {
    if (!_quadNodes[std::size_t(node)]._needDraw)
        return;
    const TerrainBuilder::QuadNode& built = _builder.getNodes()[std::size_t(node)];
    if (built.terminal) {
        bindAndDraw(_chunks[std::size_t(built.chunk)], renderer);
        return;
    }
    // Top-left, top-right, bottom-right, bottom-left.
    for (int k : {0, 1, 3, 2})
        drawQuadTree(built.children[k], renderer);
}

void Terrain::bindAndDraw(Chunk& chunk, Renderer* renderer) {
    // Bound before the refresh because updateVerticesForLOD uploads to whatever GL_ARRAY_BUFFER
    // holds, and the attribute pointers below record this buffer.
    glBindBuffer(GL_ARRAY_BUFFER, chunk._vbo);
    if (_isCameraViewChanged || !chunk._hasIndices) {
        if (_crackFixedType == SKIRT) {
            updateIndicesLODSkirt(chunk);
        } else {
            updateVerticesForLOD(chunk);
            updateIndicesLOD(chunk);
        }
    }
    // Needed even after a refresh: only a newly made index set leaves its buffer bound, while a
    // cache hit or an unchanged chunk does not.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, chunk._chunkIndices._indices);
    // Vertices are interleaved in 32 bytes: position at offset 0, texture coordinates at 12,
    // normal at 20.
    const GLsizei stride = sizeof(TerrainVertexData);
    if (_positionLocation >= 0)
        glVertexAttribPointer(GLuint(_positionLocation), 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    if (_texcoordLocation >= 0)
        glVertexAttribPointer(GLuint(_texcoordLocation), 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(TerrainVertexData, _texCoord)));
    if (_normalLocation >= 0)
        glVertexAttribPointer(GLuint(_normalLocation), 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(TerrainVertexData, _normal)));
    glDrawElements(GL_TRIANGLES, GLsizei(chunk._chunkIndices._size), GL_UNSIGNED_SHORT, nullptr);
    ++_drawnChunks;
    if (renderer) {
        renderer->addDrawnBatches(1);
        // Counts indices, so a vertex shared by several triangles is counted once for each use.
        renderer->addDrawnVertices(chunk._chunkIndices._size);
    }
}

// Uploads a set into a new buffer and leaves it bound. GL copies the data, so the caller's vector
// may go afterwards. The name ends up in a cache and in several chunks, so no single chunk may
// delete it.
Terrain::ChunkIndices Terrain::insertIndices(const std::vector<std::uint16_t>& indices) {
    ChunkIndices set;
    glGenBuffers(1, &set._indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, set._indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    // The builder refuses chunks whose sets would not fit 16 bits.
    set._size = std::uint16_t(indices.size());
    return set;
}

void Terrain::updateIndicesLODSkirt(Chunk& chunk) {
    if (chunk._hasIndices && chunk._oldIndexLod == chunk._currentLod)
        return;
    chunk._oldIndexLod = chunk._currentLod;
    chunk._hasIndices = true;
    // The level alone is the key: the chunk size and skirt offsets are the same for the whole
    // terrain, and neighbours play no part in this mode.
    for (const ChunkLODIndicesSkirt& cached : _chunkLodIndicesSkirtSet) {
        if (cached._selfLod == chunk._currentLod) {
            chunk._chunkIndices = cached._chunkIndices;
            return;
        }
    }
    const std::vector<std::uint16_t> indices = TerrainBuilder::skirtIndices(
        _builder.getChunkWidth(), _builder.getChunkHeight(), chunk._currentLod, _builder.getSkirtOffsets());
    _chunkLodIndicesSkirtSet.push_back({chunk._currentLod, insertIndices(indices)});
    chunk._chunkIndices = _chunkLodIndicesSkirtSet.back()._chunkIndices;
}

void Terrain::updateVerticesForLOD(Chunk& chunk) {
    if (chunk._oldVertexLod == chunk._currentLod)
        return;
    const TerrainBuilder::Chunk& built = _builder.getChunks()[std::size_t(chunk._index)];
    // Starts from the builder's untouched vertices rather than the last result, so smoothing does
    // not accumulate and returning to a fine level restores the full heights.
    chunk._currentVertices = TerrainBuilder::smoothedVertices(
        built.vertices, _builder.getChunkWidth(), _builder.getChunkHeight(), chunk._currentLod, built.slope);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(chunk._currentVertices.size() * sizeof(TerrainVertexData)),
                 chunk._currentVertices.data(), GL_STREAM_DRAW);
    chunk._oldVertexLod = chunk._currentLod;
}

// The set depends on the chunk's own level and its four neighbours' levels, so a change in any of
// the five calls for another one. For example, a level 1 chunk at the grid's left end, with level
// 2 to its right and level 1 behind and in front, has the key 1 with {-1, 2, 1, 1}. Other chunks
// with that key reuse the same buffer.
void Terrain::updateIndicesLOD(Chunk& chunk) {
    const TerrainBuilder::Chunk& built = _builder.getChunks()[std::size_t(chunk._index)];
    auto levelOf = [this](int neighbour) {
        return neighbour >= 0 ? _chunks[std::size_t(neighbour)]._currentLod : -1;
    };
    const int levels[4] = {levelOf(built.left), levelOf(built.right), levelOf(built.back),
                           levelOf(built.front)};
    if (chunk._hasIndices && chunk._oldIndexLod == chunk._currentLod &&
        std::memcmp(levels, chunk._oldNeighbourLods, sizeof(levels)) == 0)
        return;
    // Recorded before the cache search, so the early return above works next time whether the set
    // is found or built.
    chunk._oldIndexLod = chunk._currentLod;
    std::memcpy(chunk._oldNeighbourLods, levels, sizeof(levels));
    chunk._hasIndices = true;
    for (const ChunkLODIndices& cached : _chunkLodIndicesSet) {
        if (cached._selfLod == chunk._currentLod &&
            std::memcmp(cached._relativeLod, levels, sizeof(levels)) == 0) {
            chunk._chunkIndices = cached._chunkIndices;
            return;
        }
    }
    const std::vector<std::uint16_t> indices = TerrainBuilder::neighbourIndices(
        _builder.getChunkWidth(), _builder.getChunkHeight(), chunk._currentLod, levels);
    ChunkLODIndices entry;
    std::memcpy(entry._relativeLod, levels, sizeof(levels));
    entry._selfLod = chunk._currentLod;
    entry._chunkIndices = insertIndices(indices);
    _chunkLodIndicesSet.push_back(entry);
    chunk._chunkIndices = entry._chunkIndices;
}

} // namespace gx
