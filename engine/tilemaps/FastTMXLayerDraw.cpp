/*
 * Turns the layer's cells into quads and draws the ones in view. The stages build on each other:
 * quads and z offsets, vertex buffers, culling that writes the indices, then primitives and render
 * commands. The first two run when the quads are marked dirty, the next two when the view, the
 * node or the quads changed, and the commands are issued anew on each draw. Within a block each z
 * owns a run of index slots, and culling fills the front of that run.
 */
#include "tilemaps/FastTMXLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "3d/Camera.h"
#include "director/Director.h"
#include "math/AffineTransform.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"
#include "tilemaps/TMXGid.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXTilesetInfo.h"

namespace gx {
namespace experimental {

namespace {

// Clamps a tile-space bound to the layer, NaN and huge values included.
int clampedTile(double value, int limit) {
    // The value is compared as a double before the cast, since casting one beyond the int range is
    // undefined: with a limit of 10, 7.9 gives 7 and 1e12 gives 10.
    if (!(value > 0.0))
        return 0;
    return value < double(limit) ? int(value) : limit;
}

} // namespace

// Quads are packed in row order without gaps for empty cells, so quad n belongs to block n /
// kQuadsPerBlock. The cell-to-quad table and z offsets filled here must match the cells when
// culling reads them, hence the rebuild after a changed cell.
void TMXLayer::updateTotalQuads() {
    const std::size_t cells = _tiles ? getTileCount() : 0;
    const int width = int(_layerSize.width);
    // Rows come from the cell count, so the loops stay within the block taken; the max guards
    // against dividing by zero.
    const int height = cells ? int(cells / std::size_t(std::max(width, 1))) : 0;
    const float scale = Director::currentContentScaleFactor();
    const Size tileSize =
        _tileSet ? Size(_tileSet->_tileSize.width / scale, _tileSet->_tileSize.height / scale) : Size();
    const Size texSize = _tileSet ? _tileSet->_imageSize : Size();
    const bool premultiplied = _texture && _texture->hasPremultipliedAlpha();
    const std::uint8_t opacity = _displayedOpacity;
    // Premultiplied textures need the opacity in all four channels. The blend function in draw is
    // chosen by the same test, and the two must agree.
    const Color4B colour =
        premultiplied ? Color4B(opacity, opacity, opacity, opacity) : Color4B(255, 255, 255, opacity);

    _tileToQuadIndex.assign(cells, -1);
    _totalQuads.clear();
    _totalQuads.reserve(cells);
    // Rounded up: 40000 cells make 3 blocks, with capacities 16384, 16384 and 7232. Capacity
    // counts empty cells too, so a block's buffers still fit when those are filled later.
    const std::size_t blockCount = (cells + kQuadsPerBlock - 1) / kQuadsPerBlock;
    _blocks.resize(blockCount);
    for (std::size_t b = 0; b < blockCount; ++b) {
        if (!_blocks[b])
            _blocks[b].reset(new Block());
        _blocks[b]->zOffsets.clear();
        _blocks[b]->zCounts.clear();
        _blocks[b]->capacity = int(std::min<std::size_t>(kQuadsPerBlock, cells - b * kQuadsPerBlock));
    }

    int quad = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t index = std::size_t(x) + std::size_t(y) * std::size_t(width);
            const std::uint32_t gid = _tiles[index];
            if (gid == 0)
                continue;
            _tileToQuadIndex[index] = quad;
            Vec3 p(float(x), float(y), 0.0f);
            _tileToNodeTransform.transformPoint(&p);
            const int z = getVertexZForPos(x, y);
            // Holds plain counts for now; the loop at the end turns them into offsets.
            ++_blocks[std::size_t(quad / kQuadsPerBlock)]->zOffsets[z];

            float w = tileSize.width;
            float h = tileSize.height;
            if (gid & kTMXTileDiagonalFlag)
                std::swap(w, h);
            float x0 = p.x, x1 = p.x + w, y0 = p.y, y1 = p.y + h;
            // Swapping the edges mirrors the picture while the quad covers the same area.
            if (gid & kTMXTileHorizontalFlag)
                std::swap(x0, x1);
            if (gid & kTMXTileVerticalFlag)
                std::swap(y0, y1);
            V3F_C4B_T2F_Quad q;
            const float depth = float(z);
            if (gid & kTMXTileDiagonalFlag) {
                // Against the plain case br and tl trade places, which transposes the picture: u
                // now runs along the cell's height and v along its width.
                q.bl.vertices = Vec3(x0, y1, depth);
                q.br.vertices = Vec3(x0, y0, depth);
                q.tl.vertices = Vec3(x1, y1, depth);
                q.tr.vertices = Vec3(x1, y0, depth);
            } else {
                // The names are upside down against the screen: without a vertical flip, bl lies
                // on the upper edge y1 and takes the smaller v. Positions and texture corners must
                // be changed together.
                q.bl.vertices = Vec3(x0, y1, depth);
                q.br.vertices = Vec3(x1, y1, depth);
                q.tl.vertices = Vec3(x0, y0, depth);
                q.tr.vertices = Vec3(x1, y0, depth);
            }
            Rect r = _tileSet ? _tileSet->getRectForGID(gid) : Rect();
            // Pixels over pixels: x 64 and width 32 in an image 256 wide give 0.25 and 0.375. A
            // zero image size gives 0 in place of a division by zero.
            const float ua = texSize.width > 0 ? r.origin.x / texSize.width : 0.0f;
            const float va = texSize.height > 0 ? r.origin.y / texSize.height : 0.0f;
            const float ub = texSize.width > 0 ? ua + r.size.width / texSize.width : 0.0f;
            const float vb = texSize.height > 0 ? va + r.size.height / texSize.height : 0.0f;
            q.bl.texCoords = Tex2F(ua, va);
            q.br.texCoords = Tex2F(ub, va);
            q.tl.texCoords = Tex2F(ua, vb);
            q.tr.texCoords = Tex2F(ub, vb);
            q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = colour;
            _totalQuads.push_back(q);
            ++quad;
        }
    }
    // Each z's first slot: the number of quads of the block with a smaller z.
    for (auto& block : _blocks) {
        int sum = 0;
        // The map runs in ascending z, so counts of 10, 10 and 5 for z -3, -2 and -1 become
        // offsets 0, 10 and 20. Each z thus owns a run just long enough for its quads.
        for (auto& entry : block->zOffsets) {
            const int count = entry.second;
            entry.second = sum;
            sum += count;
        }
    }
}

void TMXLayer::updateVertexBuffers() {
    GL::bindVAO(0);
    for (std::size_t b = 0; b < _blocks.size(); ++b) {
        Block& block = *_blocks[b];
        if (!block.vertexBuffer || block.vertexBuffer->getVertexNumber() < block.capacity * 4) {
            block.vertexBuffer.reset(
                VertexBuffer::create(int(sizeof(V3F_C4B_T2F)), block.capacity * 4, GL_STATIC_DRAW));
            block.vertexData.reset(VertexData::create());
            if (!block.vertexBuffer || !block.vertexData)
                continue;
            // The offsets follow the 24-byte vertex: three position floats, four colour bytes at
            // 12, two texture floats at 16. A change to the vertex layout has to be matched here.
            VertexStreamAttribute position;
            position.semantic = GLProgram::VERTEX_ATTRIB_POSITION;
            position.type = GL_FLOAT;
            position.size = 3;
            position.offset = 0;
            VertexStreamAttribute colour;
            colour.semantic = GLProgram::VERTEX_ATTRIB_COLOR;
            colour.type = GL_UNSIGNED_BYTE;
            colour.size = 4;
            colour.offset = 12;
            colour.normalize = true;
            VertexStreamAttribute texCoords;
            texCoords.semantic = GLProgram::VERTEX_ATTRIB_TEX_COORD;
            texCoords.type = GL_FLOAT;
            texCoords.size = 2;
            texCoords.offset = 16;
            block.vertexData->setStream(block.vertexBuffer.get(), position);
            block.vertexData->setStream(block.vertexBuffer.get(), colour);
            block.vertexData->setStream(block.vertexBuffer.get(), texCoords);
            // Primitives of an earlier buffer must not outlive it.
            block.primitives.clear();
            // Its size came from the old capacity; updateIndexBuffers makes one that fits.
            block.indexBuffer.reset();
        }
        const std::size_t first = b * kQuadsPerBlock;
        // The inner min keeps the unsigned subtraction from wrapping. With 20000 quads, block 0
        // takes 16384, block 1 takes 3616 and a block past the last quad takes 0.
        const int quads = int(
            std::min<std::size_t>(kQuadsPerBlock, _totalQuads.size() - std::min(first, _totalQuads.size())));
        if (quads > 0)
            block.vertexBuffer->updateVertices(&_totalQuads[first], quads * 4, 0);
    }
}

// Maps the visible window from world to node to tile coordinates and returns whole tiles. The
// bounds may lie outside the layer; updateIndexBuffers clamps them.
Rect TMXLayer::visibleTileRect(const Mat4& transform) const {
    Director* director = Director::getInstance();
    const Size visibleSize = director->getVisibleSize();
    const Vec2 visibleOrigin = director->getVisibleOrigin();
    Camera* camera = Camera::getVisitingCamera();
    // A perspective view has no one rectangle in the layer's plane: every cell is in view.
    if (camera && camera->getType() == Camera::Type::PERSPECTIVE)
        return Rect(0, 0, _layerSize.width, _layerSize.height);
    // The engine's orthographic cameras show the window with their position at its
    // bottom-left corner.
    Vec2 eye;
    if (camera) {
        const Mat4 world = camera->getNodeToWorldTransform();
        eye = Vec2(world.m[12], world.m[13]);
    }
    Rect rect(eye.x + visibleOrigin.x, eye.y + visibleOrigin.y, visibleSize.width, visibleSize.height);
    if (std::memcmp(transform.m, _cullTransform.m, sizeof(transform.m)) != 0) {
        _cullTransform = transform;
        _cullTransformInverse = transform.getInversed();
    }
    rect = RectApplyTransform(rect, _cullTransformInverse);
    const float scale = Director::currentContentScaleFactor();
    rect.size.width *= scale;
    rect.size.height *= scale;
    rect = RectApplyTransform(rect, _nodeToTileTransform);
    // The matrix gives a cell's lower edge, so row r spans r - 1 to r in tile space. A window
    // exactly over 10 orthogonal rows maps to -1 up to 9, and adding 1 gives the half-open range 0
    // to 10.
    rect.origin.y += 1;
    // The far edges are taken before the origin is floored, as they are sums with the old origin:
    // origin 2.3 and width 5 give right 8, then origin 2 and width 6.
    const float right = std::ceil(rect.origin.x + rect.size.width);
    const float top = std::ceil(rect.origin.y + rect.size.height);
    rect.origin = Vec2(std::floor(rect.origin.x), std::floor(rect.origin.y));
    rect.size = Size(right - rect.origin.x, top - rect.origin.y);
    return rect;
}

// An entry in zCounts plays several roles here: it starts as the offset of its z, moves on as the
// next free slot while quads are written, and becomes the number in view once the offset is taken
// off. With offset 10 and 3 quads in view it goes from 10 to 13 to 3.
void TMXLayer::updateIndexBuffers(const Mat4& transform) {
    const Rect visible = visibleTileRect(transform);
    const float scale = Director::currentContentScaleFactor();
    int overX = 0, overY = 0;
    if (_tileSet) {
        const float mapW = _mapTileSize.width / scale;
        const float mapH = _mapTileSize.height / scale;
        const float m =
            std::max({_tileSet->_tileSize.width / scale, _tileSet->_tileSize.height / scale, mapW, mapH});
        if (_layerOrientation == TMXMapInfo::ORIENTATION_ORTHO && mapW > 0 && mapH > 0) {
            // A tile larger than its cell reaches into its neighbours, so cells just outside the
            // view are kept too. 96-point tiles on 32-point cells give ceil(3) - 1 = 2 extra
            // cells; tiles of the cell's size give 0.
            overX = std::max(int(std::ceil(m / mapW)) - 1, 0);
            overY = std::max(int(std::ceil(m / mapH)) - 1, 0);
        } else if (_layerOrientation == TMXMapInfo::ORIENTATION_ISO) {
            Rect extra(0, 0, std::max(m - mapW, 0.0f), std::max(m - mapH, 0.0f));
            extra = RectApplyTransform(extra, _nodeToTileTransform);
            overX = int(std::ceil(extra.origin.x + extra.size.width) - std::floor(extra.origin.x));
            overY = int(std::ceil(extra.origin.y + extra.size.height) - std::floor(extra.origin.y));
        }
    }

    const int width = int(_layerSize.width);
    const int height = _tiles && width > 0 ? int(getTileCount() / std::size_t(width)) : 0;
    const int rowBegin = clampedTile(double(visible.origin.y) - overY, height);
    const int rowEnd = clampedTile(double(visible.origin.y) + visible.size.height + overY, height);
    const int columnBegin = clampedTile(double(visible.origin.x) - overX, width);
    const int columnEnd = clampedTile(double(visible.origin.x) + visible.size.width + overX, width);

    // Counts of z values out of view stay as 0, so the entries are reused frame after frame.
    for (auto& block : _blocks) {
        for (const auto& entry : block->zOffsets)
            block->zCounts[entry.first] = entry.second;
        block->indices.resize(std::size_t(block->capacity) * 6);
    }
    // Every cell of a block shares one z without automatic vertex z: no look-up per cell.
    const bool oneZ = !_useAutomaticVertexZ;
    std::vector<int*>& fixedSlot = _fixedSlots;
    fixedSlot.assign(_blocks.size(), nullptr);
    if (oneZ)
        for (std::size_t b = 0; b < _blocks.size(); ++b) {
            // Pointers to the elements of an unordered_map survive a rehash. A block without quads
            // has no entry and keeps null, which is not followed, since no cell leads to that
            // block.
            auto it = _blocks[b]->zCounts.find(_vertexZvalue);
            if (it != _blocks[b]->zCounts.end())
                fixedSlot[b] = &it->second;
        }
    for (int y = rowBegin; y < rowEnd; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(width);
        for (int x = columnBegin; x < columnEnd; ++x) {
            const std::size_t index = row + std::size_t(x);
            if (_tiles[index] == 0)
                continue;
            const int quad = _tileToQuadIndex[index];
            const std::size_t b = std::size_t(quad / kQuadsPerBlock);
            Block& block = *_blocks[b];
            int* slot = oneZ ? fixedSlot[b] : &block.zCounts[getVertexZForPos(x, y)];
            const int s = (*slot)++;
            // The last quad of a block starts at 16383 * 4 = 65532 and ends at 65535, the highest
            // 16-bit index. Quad 20000 is slot 3616 of block 1 and starts at 14464.
            const auto n = static_cast<std::uint16_t>((quad % kQuadsPerBlock) * 4);
            std::uint16_t* out = &block.indices[std::size_t(s) * 6];
            out[0] = n;
            out[1] = std::uint16_t(n + 1);
            out[2] = std::uint16_t(n + 2);
            out[3] = std::uint16_t(n + 3);
            out[4] = std::uint16_t(n + 2);
            out[5] = std::uint16_t(n + 1);
        }
    }

    for (auto& blockPointer : _blocks) {
        Block& block = *blockPointer;
        // Only the slots written this frame are uploaded; the rest is never drawn.
        int uploadBegin = block.capacity, uploadEnd = 0;
        for (auto& entry : block.zCounts) {
            const int offset = block.zOffsets[entry.first];
            entry.second -= offset;
            if (entry.second == 0)
                continue;
            // One range spans the runs in use, gaps included: 2 quads at offset 0 and 3 at offset
            // 10 upload slots 0 to 12.
            uploadBegin = std::min(uploadBegin, offset);
            uploadEnd = std::max(uploadEnd, offset + entry.second);
        }
        if (block.capacity <= 0 || !block.vertexData)
            continue;
        if (!block.indexBuffer) {
            block.indexBuffer.reset(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
                                                        block.capacity * 6, GL_STATIC_DRAW));
            block.primitives.clear();
        }
        if (block.indexBuffer && uploadEnd > uploadBegin)
            block.indexBuffer->updateIndices(&block.indices[std::size_t(uploadBegin) * 6],
                                             (uploadEnd - uploadBegin) * 6, uploadBegin * 6);
    }
}

// Points each z's primitive at the front of its run: offset 10 with 3 quads in view gives start 60
// and count 18, at six indices a quad. Primitives out of view stay in the map, ready to serve
// again.
void TMXLayer::updatePrimitives() {
    for (auto& blockPointer : _blocks) {
        Block& block = *blockPointer;
        if (!block.vertexData || !block.indexBuffer)
            continue;
        // A z that went out of view draws nothing, not the indices of an earlier frame.
        for (auto& entry : block.primitives)
            entry.second->setCount(0);
        for (const auto& entry : block.zCounts) {
            if (entry.second == 0)
                continue;
            const int z = entry.first;
            RefPtr<Primitive>& primitive = block.primitives[z];
            if (!primitive)
                primitive.reset(
                    Primitive::create(block.vertexData.get(), block.indexBuffer.get(), GL_TRIANGLES));
            if (!primitive)
                continue;
            primitive->setCount(entry.second * 6);
            primitive->setStart(block.zOffsets[z] * 6);
        }
    }
}

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // No texture, nothing to draw with.
    if (!_texture || !_tileSet)
        return;
    if (_quadsDirty) {
        updateTotalQuads();
        updateVertexBuffers();
        _quadsDirty = false;
        // New quads move the slots, so the indices of the last cull no longer fit.
        _dirty = true;
    }
    Camera* camera = Camera::getVisitingCamera();
    Camera* defaultCamera = Camera::getDefaultCamera();
    // The scene marks its cameras updated every frame (their eye transform is set again), so
    // a moved view is told by the view-projection itself.
    bool viewMoved = false;
    if (defaultCamera && defaultCamera->isViewProjectionUpdated()) {
        const Mat4& viewProjection = defaultCamera->getViewProjectionMatrix();
        viewMoved = std::memcmp(viewProjection.m, _culledViewProjection.m, sizeof(viewProjection.m)) != 0;
        _culledViewProjection = viewProjection;
    }
    // The remembered view belongs to the default camera, so another camera culls on each draw.
    if (flags != 0 || _dirty || camera != defaultCamera || viewMoved) {
        updateIndexBuffers(transform);
        updatePrimitives();
        _dirty = false;
    }
    // Primitives out of view are counted too, so this is an upper limit; next counts the commands
    // really used.
    std::size_t primitiveCount = 0;
    for (const auto& block : _blocks)
        primitiveCount += block->primitives.size();
    // The array's commands may be queued already (the layer drawn into a render texture).
    if (_renderCommands.size() < primitiveCount)
        renderer->resizeCommands(_renderCommands, primitiveCount);
    const BlendFunc blend = _texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                              : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    std::size_t next = 0;
    for (const auto& block : _blocks) {
        for (const auto& entry : block->primitives) {
            Primitive* primitive = entry.second.get();
            if (primitive->getCount() <= 0)
                continue;
            PrimitiveCommand& command = _renderCommands[next++];
            command.init(float(entry.first), _texture->getName(), getGLProgramState(), blend, primitive,
                         transform, flags);
            renderer->addCommand(&command);
        }
    }
}

} // namespace experimental
} // namespace gx
