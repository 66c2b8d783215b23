/*
 * Turns the simulated particle arrays into textured quads, then either submits them to the
 * renderer or writes them into the atlas of a batch. A system that draws itself owns its quads and
 * indices; in a batch it owns neither, and quadStart picks the right memory for all writers.
 * Texture coordinates are written for the whole total when the texture or rectangle changes,
 * whereas updateParticleQuads rewrites only positions and colours of living particles. Storage
 * therefore has to exist before a texture is set, and the quads have to be updated before draw
 * submits them.
 */
#include "particles/ParticleSystemQuad.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "2d/SpriteFrame.h"
#include "base/ColorBytes.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "director/Director.h"
#include "particles/ParticleBatchNode.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "math/MathConstants.h"

namespace gx {

namespace {

// Shared by the factories: initialise is whichever init the caller needs. Success returns an
// autoreleased object, which the caller must retain to keep; a failed init deletes the half-built
// system and gives null.
template <class T> ParticleSystemQuad* createQuad(T&& initialise) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && initialise(system)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

} // namespace

ParticleSystemQuad* ParticleSystemQuad::create() {
    return createQuad([](ParticleSystemQuad* system) { return system->init(); });
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    return createQuad([&](ParticleSystemQuad* system) { return system->initWithFile(plistFile); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    return createQuad(
        [&](ParticleSystemQuad* system) { return system->initWithTotalParticles(numberOfParticles); });
}

ParticleSystemQuad* ParticleSystemQuad::create(ValueMap& dictionary) {
    return createQuad([&](ParticleSystemQuad* system) { return system->initWithDictionary(dictionary); });
}

ParticleSystemQuad::ParticleSystemQuad() = default;

ParticleSystemQuad::~ParticleSystemQuad() = default;

std::string ParticleSystemQuad::getDescription() const {
    return StringUtils::format("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                               _totalParticles);
}

// The base init comes first because initIndices loops over _totalParticles, not over the argument.
bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles))
        return false;
    // Old arrays are freed before new ones are requested, so both never occupy memory together on
    // a repeated init. If the allocation then fails, the pointers stay null and draw submits
    // nothing.
    _quads.reset();
    _indices.reset();
    if (!allocateQuads(numberOfParticles)) {
        log("ParticleSystemQuad: no memory for the quads of %d particles", numberOfParticles);
        return false;
    }
    initIndices();
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

// Members are replaced only when both allocations succeeded, so a failure leaves the current pair
// untouched.
bool ParticleSystemQuad::allocateQuads(int count) {
    const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
    // A count of zero still allocates one element, which keeps the pointer non-null: null means
    // that the system has no quads of its own. The trailing parentheses zero the new memory.
    std::unique_ptr<V3F_C4B_T2F_Quad[]> quads(new (std::nothrow) V3F_C4B_T2F_Quad[n > 0 ? n : 1]());
    std::unique_ptr<unsigned short[]> indices(new (std::nothrow) unsigned short[n > 0 ? n * 6 : 1]());
    if (!quads || !indices)
        return false;
    _quads = std::move(quads);
    _indices = std::move(indices);
    return true;
}

// Two triangles per quad share the edge between vertices 1 and 2. Particle 2 starts at vertex 8
// and gets 8, 9, 10 and 11, 10, 9. Indices are 16 bits wide, so particle 16383, with vertices
// 65532 to 65535, is the last whose numbers fit. In a batch there is no index array and the call
// does nothing.
void ParticleSystemQuad::initIndices() {
    if (!_indices)
        return;
    for (int i = 0; i < _totalParticles; ++i) {
        const int i6 = i * 6;
        const auto i4 = static_cast<unsigned short>(i * 4);
        _indices[i6 + 0] = i4 + 0;
        _indices[i6 + 1] = i4 + 1;
        _indices[i6 + 2] = i4 + 2;
        _indices[i6 + 5] = i4 + 1;
        _indices[i6 + 4] = i4 + 2;
        _indices[i6 + 3] = i4 + 3;
    }
}

// Null tells the caller to skip writing. In a batch the whole run has to fit, not just the living
// part: index 60 with a total of 50 in an atlas of 100 gives null.
V3F_C4B_T2F_Quad* ParticleSystemQuad::quadStart() {
    if (!_batchNode)
        return _quads.get();
    TextureAtlas* atlas = _batchNode->getTextureAtlas();
    // Never a write past the atlas, whatever the totals say.
    if (!atlas || _atlasIndex < 0 || _atlasIndex + _totalParticles > atlas->getCapacity())
        return nullptr;
    return atlas->getQuads() + _atlasIndex;
}

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect) {
    // The rectangle arrives in points while the texture is measured in pixels. At a scale of 2, a
    // 32 point wide rectangle covers 64 pixels, which on a 64 pixel texture gives coordinates from
    // 0 to 1.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    const float left = rect.origin.x / wide;
    float bottom = rect.origin.y / high;
    const float right = left + rect.size.width / wide;
    float top = bottom + rect.size.height / high;
    // Textures are stored upside down.
    std::swap(top, bottom);

    V3F_C4B_T2F_Quad* quads = quadStart();
    if (!quads)
        return;
    // The loop covers the total, not just the living particles, because the per-frame update never
    // writes texture coordinates and a particle born later needs them in place.
    for (int i = 0; i < _totalParticles; ++i) {
        quads[i].bl.texCoords = Tex2F(left, bottom);
        quads[i].br.texCoords = Tex2F(right, bottom);
        quads[i].tl.texCoords = Tex2F(left, top);
        quads[i].tr.texCoords = Tex2F(right, top);
    }
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    // A texture with the same GL name is not set again; only the rectangle changes. The call is
    // qualified with the base class because this class's own setTexture calls this method, and an
    // unqualified call would recurse.
    if (!_texture || !texture || texture->getName() != _texture->getName())
        ParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    // The whole texture is used, so any rectangle from an earlier sprite frame is replaced. A null
    // texture gives an empty rectangle.
    const Size size = texture ? texture->getContentSize() : Size();
    setTextureWithRect(texture, Rect(0, 0, size.width, size.height));
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", texture));
}

void ParticleSystemQuad::setDisplayFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame)
        return;
    setTextureWithRect(spriteFrame->getTexture(), spriteFrame->getRect());
}

void ParticleSystemQuad::updateParticleQuads() {
    if (_particleCount <= 0)
        return;
    V3F_C4B_T2F_Quad* quads = quadStart();
    if (!quads)
        return;
    // Where the emitter is now: in world space for Free, in the parent's space for Relative. The
    // third position type leaves it unused, as its particles move along with the node.
    Vec2 current;
    if (_positionType == PositionType::Free)
        current = convertToWorldSpace(Vec2());
    else if (_positionType == PositionType::Relative)
        current = _position;
    // Batched quads are not drawn with this node's transform, so its position is added to the
    // vertices. A self-drawn system passes its transform to the quad command, and adding the
    // position here too would apply it twice.
    const Vec2 offset = _batchNode ? _position : Vec2();

    const ParticleData& p = _particleData;
    const int count = _particleCount;
    // Centre by position type, then the rotated corners; colours in a pass of their own.
    Vec3 p1;
    Mat4 worldToNode;
    if (_positionType == PositionType::Free) {
        // The matrix and the emitter's point are the same for all particles, so they are computed
        // once outside the loop.
        worldToNode = getWorldToNodeTransform();
        worldToNode.transformPoint(Vec3(current.x, current.y, 0.0f), &p1);
    }
    for (int i = 0; i < count; ++i) {
        float x = p.posx[i];
        float y = p.posy[i];
        if (_positionType == PositionType::Free) {
            Vec3 p2;
            // The birth point is kept in world space and brought back into node space each time,
            // which leaves the particle behind when the node moves. If the node has shifted 10 to
            // the right since birth, without rotation or scale, p2.x is 10 less than p1.x and the
            // quad is drawn 10 further left in the node.
            worldToNode.transformPoint(Vec3(p.startPosX[i], p.startPosY[i], 0.0f), &p2);
            x -= (p1.x - p2.x) - offset.x;
            y -= (p1.y - p2.y) - offset.y;
        } else if (_positionType == PositionType::Relative) {
            // Same idea without a matrix: an emitter that went from 0 to 10 since the particle's
            // birth subtracts 10.
            x = x - (current.x - p.startPosX[i]) + offset.x;
            y = y - (current.y - p.startPosY[i]) + offset.y;
        } else {
            x += offset.x;
            y += offset.y;
        }
        const float half = p.size[i] * 0.5f;
        // The sign is flipped so that positive degrees turn clockwise. With half 5 and rotation
        // 90, c is 0 and s is -1, which carries the bottom-left corner from (-5, -5) to (-5, 5).
        const float a = -p.rotation[i] * kDegreesToRadians;
        const float c = std::cos(a);
        const float s = std::sin(a);
        V3F_C4B_T2F_Quad& quad = quads[i];
        // Corners (-h,-h) bottom-left, (h,-h) bottom-right, (h,h) top-right, (-h,h) top-left.
        quad.bl.vertices.x = -half * c + half * s + x;
        quad.bl.vertices.y = -half * s - half * c + y;
        quad.br.vertices.x = half * c + half * s + x;
        quad.br.vertices.y = half * s - half * c + y;
        quad.tr.vertices.x = half * c - half * s + x;
        quad.tr.vertices.y = half * s + half * c + y;
        quad.tl.vertices.x = -half * c - half * s + x;
        quad.tl.vertices.y = -half * s + half * c + y;
    }

    for (int i = 0; i < count; ++i) {
        Color4B color;
        // With this flag the colour is multiplied by alpha beforehand: red 1.0 at alpha 0.5 gives
        // 127.5 before truncation, against 255 in the other branch. Alpha itself is the same in
        // both.
        if (_opacityModifyRGB) {
            color = Color4B(truncatedByte(p.colorR[i] * p.colorA[i] * 255.0f),
                            truncatedByte(p.colorG[i] * p.colorA[i] * 255.0f),
                            truncatedByte(p.colorB[i] * p.colorA[i] * 255.0f),
                            truncatedByte(p.colorA[i] * 255.0f));
        } else {
            color = Color4B(truncatedByte(p.colorR[i] * 255.0f), truncatedByte(p.colorG[i] * 255.0f),
                            truncatedByte(p.colorB[i] * 255.0f), truncatedByte(p.colorA[i] * 255.0f));
        }
        quads[i].bl.colors = color;
        quads[i].br.colors = color;
        quads[i].tl.colors = color;
        quads[i].tr.colors = color;
    }
}

void ParticleSystemQuad::postStep() {
    // The quads reach GL through the quad command; nothing is mirrored into buffers.
}

// A batched system has no _quads and so returns here, leaving the drawing to its batch. The
// command is given the array itself and the living count, so only the front part of the array is
// drawn.
void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (_particleCount <= 0 || !_quads)
        return;
    _quadCommand.init(_globalZOrder, _texture ? _texture->getName() : 0, getGLProgramState(), _blendFunc,
                      _quads.get(), _particleCount, transform, flags);
    renderer->addCommand(&_quadCommand);
}

// Only growth beyond _allocatedParticles allocates; a smaller total keeps the arrays and just
// lowers the limit. A refused or failed request returns with the previous total and arrays in
// place.
void ParticleSystemQuad::setTotalParticles(int totalParticles) {
    if (totalParticles < 0 || totalParticles > MAX_TOTAL_PARTICLES) {
        log("ParticleSystemQuad: a total of %d particles is refused (0 to %d)", totalParticles,
            MAX_TOTAL_PARTICLES);
        return;
    }
    const int oldTotal = _totalParticles;
    if (totalParticles > _allocatedParticles) {
        // Everything new is allocated aside and taken only when all of it is there.
        ParticleData grown;
        if (!grown.init(static_cast<std::uint32_t>(totalParticles))) {
            log("ParticleSystemQuad: no memory to grow to %d particles", totalParticles);
            return;
        }
        std::unique_ptr<V3F_C4B_T2F_Quad[]> oldQuads;
        std::unique_ptr<unsigned short[]> oldIndices;
        // Batched systems keep their quads in the atlas, so only the particle arrays grow for
        // them.
        if (!_batchNode) {
            oldQuads = std::move(_quads);
            oldIndices = std::move(_indices);
            if (!allocateQuads(totalParticles)) {
                _quads = std::move(oldQuads);
                _indices = std::move(oldIndices);
                log("ParticleSystemQuad: no memory for the quads of %d particles", totalParticles);
                return;
            }
        }
        // After the swap grown holds the old arrays and frees them when this block ends.
        _particleData.swap(grown);
        // The arrays start anew; the living particles die in the next update.
        for (int i = 0; i < _particleCount; ++i)
            _particleData.timeToLive[i] = 0.0f;
        _allocatedParticles = totalParticles;
        _totalParticles = totalParticles;
        if (_batchNode) {
            // Fresh arrays carry no atlas numbers, so each slot is numbered again from 0 within
            // this system's run.
            for (int i = 0; i < _totalParticles; ++i)
                _particleData.atlasIndex[i] = static_cast<std::uint32_t>(i);
        }
        initIndices();
    } else {
        _totalParticles = totalParticles;
    }
    // A batched system owns a run of the atlas as long as its total: the run follows it.
    if (_batchNode && _totalParticles != oldTotal)
        _batchNode->resizeChildQuads(this, oldTotal);
    // New quads start without usable texture coordinates. This has to follow the resizing of the
    // batch run, since quadStart checks the new total against the atlas capacity.
    if (totalParticles > oldTotal && _texture) {
        const Size size = _texture->getContentSize();
        initTexCoordsWithRect(Rect(0, 0, size.width, size.height));
    }
    // The rate is tied to the total: going from 100 to 200 particles with a life of 2 seconds
    // raises it from 50 to 100 a second.
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    resetSystem();
}

void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode)
        return;
    ParticleBatchNode* oldBatch = _batchNode;
    // The base call comes first because quadStart chooses its memory by _batchNode. When leaving a
    // batch, the texture coordinates written below must land in the new own array, not in the old
    // atlas.
    ParticleSystem::setBatchNode(batchNode);

    if (!batchNode) {
        // Self-drawing again: own quads, with the batch's texture.
        if (!allocateQuads(_totalParticles)) {
            log("ParticleSystemQuad: no memory for the quads of %d particles", _totalParticles);
            return;
        }
        initIndices();
        // Setting the texture also fills the texture coordinates, which the newly allocated quads
        // lack.
        if (oldBatch)
            setTexture(oldBatch->getTexture());
    } else if (!oldBatch) {
        // Joining a batch: the current quads move into the atlas.
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        // The total is copied, not just the living quads, so that texture coordinates for
        // particles still to be born come along. If the run does not fit the atlas, nothing is
        // copied.
        if (atlas && _quads && _atlasIndex >= 0 && _atlasIndex + _totalParticles <= atlas->getCapacity())
            std::memcpy(atlas->getQuads() + _atlasIndex, _quads.get(),
                        sizeof(V3F_C4B_T2F_Quad) * static_cast<std::size_t>(_totalParticles));
        // From here on quadStart leads to the atlas, and the null _quads keeps draw from
        // submitting the particles a second time.
        _quads.reset();
        _indices.reset();
    }
}

} // namespace gx
