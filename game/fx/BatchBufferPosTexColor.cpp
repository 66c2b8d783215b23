/*
 * Gathers the textured, coloured quads of one batch key in a vertex array and submits them as a
 * single indexed triangle command. Quads are reserved first, then prepare sizes the arrays and
 * makes the GPU buffers, and setMaterial sets up the texture, program and render state. During a
 * frame a sole owner writes its quads in place, while several users append or claim them one after
 * another. The draw uploads the vertices if they are marked dirty, sends the command and sets the
 * quad count back to zero for the next frame.
 */
#include "game/fx/BatchBufferPosTexColor.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>

#include "base/Log.h"
#include "director/Director.h"
#include "game/fx/EffectMaterial.h"
#include "game/fx/EffectPrograms.h"
#include "math/Mat4.h"
#include "renderer/GLProgramState.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VisitingCamera.h"

namespace gx {
namespace fx {

namespace {

// Six indices a quad: corners 0, 1, 3 and 0, 3, 2.
std::vector<std::uint16_t> quadIndices(int quads) {
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(quads) * 6);
    for (int i = 0; i < quads; ++i) {
        // Each quad owns four vertices in a row, so quad 1 starts at 4 and gets 4, 5, 7, 4, 7, 6.
        // Indices of 16 bits reach vertex 65,535, which is the last corner of quad 16,383.
        const auto base = static_cast<std::uint16_t>(i * 4);
        std::uint16_t* at = &indices[static_cast<std::size_t>(i) * 6];
        at[0] = base;
        at[1] = static_cast<std::uint16_t>(base + 1);
        at[2] = static_cast<std::uint16_t>(base + 3);
        at[3] = base;
        at[4] = static_cast<std::uint16_t>(base + 3);
        at[5] = static_cast<std::uint16_t>(base + 2);
    }
    return indices;
}

IndexBuffer* makeIndexBuffer(int quads) {
    IndexBuffer* buffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, quads * 6);
    if (buffer != nullptr) {
        const std::vector<std::uint16_t> indices = quadIndices(quads);
        buffer->updateIndices(indices.data(), static_cast<int>(indices.size()), 0);
    }
    return buffer;
}

} // namespace

IndexBuffer* BatchBufferPosTexColor::sharedIndexBuffer() {
    // Kept for the rest of the process.
    static IndexBuffer* shared = nullptr;
    // A failed creation leaves the pointer null, so the next call tries again.
    if (shared == nullptr) {
        shared = makeIndexBuffer(kSharedIndexQuads);
        if (shared != nullptr)
            shared->retain();
    }
    return shared;
}

BatchBufferPosTexColor::BatchBufferPosTexColor() : _color(1.0f, 1.0f, 1.0f, 1.0f) {}

BatchBufferPosTexColor::~BatchBufferPosTexColor() = default;

bool BatchBufferPosTexColor::reserveQuads(int count, int& index) {
    // Compared by subtraction, because adding a huge count to the reserved quads could overflow an
    // int.
    if (count < 1 || count > kMaxQuads - _reservedQuads) {
        log("effect %s: batch key %d cannot hold %d more quads (%d reserved, at most %d)",
            _effectName.c_str(), _key, count, _reservedQuads, kMaxQuads);
        return false;
    }
    // Only the first reservation is told a fixed place, at 0. A second one ends the exclusive use
    // and leaves its index as it was, since from then on places are given out frame by frame.
    if (_reservedQuads == 0)
        index = 0;
    else
        _exclusive = false;
    _reservedQuads += count;
    return true;
}

// The index counts vertices, not quads: the third quad starts at 8. The pointer goes into
// _vertices and is void once prepare fills that array anew.
EffectVertex* BatchBufferPosTexColor::quadAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _vertices.size())
        return nullptr;
    return &_vertices[static_cast<std::size_t>(index)];
}

int BatchBufferPosTexColor::roomFor(int count) {
    // The vertices hold exactly the reserved quads.
    const int room = static_cast<int>(_vertices.size() / 4) - _quadDrawNum;
    // With 10 quads reserved and 8 in use, a request for 5 gets 2. The overflow is logged the
    // first time only, so a batch that is too full does not fill the log each frame.
    const int taken = std::min(count, std::max(room, 0));
    if (taken < count && !_overflowLogged) {
        _overflowLogged = true;
        log("effect %s: batch key %d got more quads than were reserved (%d); the rest are dropped",
            _effectName.c_str(), _key, _reservedQuads);
    }
    return taken;
}

void BatchBufferPosTexColor::appendQuads(const EffectQuad* quads, int count) {
    if (_exclusive || quads == nullptr || count < 1)
        return;
    const int taken = roomFor(count);
    if (taken == 0)
        return;
    std::copy(quads[0].corners, quads[0].corners + static_cast<std::size_t>(taken) * 4,
              _vertices.begin() + static_cast<std::ptrdiff_t>(_quadDrawNum) * 4);
    // Clears the users of these slots, so that a later claimQuad does not take the appended
    // vertices for its own earlier ones.
    std::fill_n(_quadUsers.begin() + _quadDrawNum, taken, nullptr);
    _quadDrawNum += taken;
    _dirty = true;
}

// Gives the user the next free quad. kept tells it that the slot is the one it held before and
// still has its vertices, so unchanged data need not be written again. If it held quad 5 and a
// user ahead of it is gone, it gets 4 and kept is false. On failure claimed becomes -1, which
// matches no later slot.
EffectVertex* BatchBufferPosTexColor::claimQuad(const void* user, int& claimed, bool& kept) {
    kept = false;
    if (_exclusive || user == nullptr || roomFor(1) == 0) {
        claimed = -1;
        return nullptr;
    }
    const int quad = _quadDrawNum++;
    const auto at = static_cast<std::size_t>(quad);
    // Compared before the two lines below overwrite the old user and the old slot.
    kept = quad == claimed && _quadUsers[at] == user;
    _quadUsers[at] = user;
    claimed = quad;
    return &_vertices[at * 4];
}

// Clamped to the prepared quads, so draw cannot ask for indices beyond the vertex buffer.
void BatchBufferPosTexColor::setQuadDrawCount(int count) {
    _quadDrawNum = std::min(std::max(count, 0), static_cast<int>(_vertices.size() / 4));
}

void BatchBufferPosTexColor::prepare() {
    _indexBuffer.reset();
    _vertexBuffer.reset();
    _vertices.assign(static_cast<std::size_t>(_reservedQuads) * 4, EffectVertex());
    // Forgets all users, because the vertices were just blanked and no later claim may count as
    // kept.
    _quadUsers.assign(static_cast<std::size_t>(_reservedQuads), nullptr);
    _quadDrawNum = 0;
    if (_reservedQuads < 1)
        return;
    _vertexBuffer.reset(VertexBuffer::create(static_cast<int>(sizeof(EffectVertex)), _reservedQuads * 4));
    // The index pattern does not depend on the batch, so a smaller one can use the front part of
    // the shared buffer.
    if (_reservedQuads <= kSharedIndexQuads)
        _indexBuffer.reset(sharedIndexBuffer());
    else
        _indexBuffer.reset(makeIndexBuffer(_reservedQuads));
    // A sole owner starts with all its quads counted. Since draw sets the count to zero, it has to
    // be set again for each later frame.
    if (_exclusive)
        _quadDrawNum = _reservedQuads;
    _dirty = true;
}

bool BatchBufferPosTexColor::setMaterial(const EffectMaterial* material) {
    if (material == nullptr) {
        log("effect %s: batch key %d was given no material", _effectName.c_str(), _key);
        return false;
    }
    // The first material wins: an equal uniqueKey is accepted without rebuilding anything, a
    // different one is refused.
    if (_material != nullptr) {
        if (_material->uniqueKey == material->uniqueKey)
            return true;
        log("effect %s: batch key %d has two materials (%s, %s); the second is not drawn",
            _effectName.c_str(), _key, _material->uniqueKey.c_str(), material->uniqueKey.c_str());
        return false;
    }
    _material = material;
    _texture.reset();
    _programState.reset();
    _stateBlock.reset();

    TextureCache* textures = Director::getInstance()->getTextureCache();
    if (!material->texturePath.empty() && textures != nullptr)
        _texture.reset(textures->addImage(material->texturePath));

    // The bits choose the shader variant: vertex colour and extended UVs are always on, the rest
    // follow the material and whether the texture has a separate alpha texture.
    std::uint64_t bits = kFxVertexColor | kFxUVExtend;
    setEffectFeatureBit(bits, kFxAlphaFromRed, _texture && _texture->getAlphaTextureName() != 0);
    setEffectFeatureBit(bits, kFxUVRepeat, material->uvRepeat);
    setEffectFeatureBit(bits, kFxMask, material->maskEnabled);
    setEffectFeatureBit(bits, kFxHorizonKill, material->horizonKill);
    setEffectFeatureBit(bits, kFxColorKill, material->colorKill);
    if (GLProgramState* shared = getEffectProgramState(bits)) {
        // A clone, so the uniforms and attribute pointers set here do not change the shared state
        // other batches start from.
        _programState.reset(shared->clone());
        const auto stride = static_cast<int>(sizeof(EffectVertex));
        _programState->setVertexAttribPointer(
            "a_position", 3, GL_FLOAT, false, stride,
            reinterpret_cast<const void*>(offsetof(EffectVertex, position)));
        _programState->setVertexAttribPointer(
            "a_texCoord", 4, GL_FLOAT, false, stride,
            reinterpret_cast<const void*>(offsetof(EffectVertex, texCoord)));
        _programState->setVertexAttribPointer("a_color", 4, GL_FLOAT, false, stride,
                                              reinterpret_cast<const void*>(offsetof(EffectVertex, color)));
        // Sets the uniform to the value in _color, which draw relies on when it compares colours
        // to skip an update.
        _programState->setUniformVec4("u_color", _color);
        if (material->maskEnabled && !material->maskTexturePath.empty() && textures != nullptr)
            _programState->setUniformTexture("u_textureMask", textures->addImage(material->maskTexturePath));
    }

    // Everything but blend function and depth test back to the defaults first.
    RenderState::StateBlock::restore(RenderState::StateBlock::BLEND_FUNC |
                                     RenderState::StateBlock::DEPTH_TEST);
    _stateBlock.reset(RenderState::StateBlock::create());
    _stateBlock->setBlend(true);
    _stateBlock->setBlendFunc(BlendFunc{material->srcFactor, material->dstFactor});
    _stateBlock->setDepthTest(material->depthTest);
    _stateBlock->setDepthWrite(material->depthWrite);
    _stateBlock->setCullFaceSide(GL_BACK);
    _stateBlock->setCullFace(!material->doubleFace);

    _command.setSkipBatching(true);
    // Folds both texture names into one number, so that batches differing only in the alpha
    // texture get different ids: colour 7 with alpha 12 gives 1,200,007.
    const unsigned textureName =
        _texture ? _texture->getName() + 100000u * _texture->getAlphaTextureName() : 0u;
    _command.genMaterialID(textureName, _programState.get(), _vertexBuffer ? _vertexBuffer->getVBO() : 0u,
                           _indexBuffer ? _indexBuffer->getVBO() : 0u,
                           BlendFunc{material->srcFactor, material->dstFactor});
    return true;
}

void BatchBufferPosTexColor::draw(Renderer* renderer, const Mat4& transform, const Vec4& color) {
    if (_quadDrawNum == 0)
        return;
    // A variant that did not compile, or a buffer never bound: nothing to draw with.
    if (!_programState || !_vertexBuffer || !_indexBuffer || _material == nullptr) {
        // The count is dropped here too; otherwise the undrawn quads would take up room in the
        // next frame.
        _quadDrawNum = 0;
        return;
    }
    if (_dirty) {
        // Uploads the whole array, not just the quads in use, so vertices kept from earlier frames
        // stay valid in the buffer.
        _vertexBuffer->updateVertices(_vertices.data(), static_cast<int>(_vertices.size()), 0);
        _dirty = false;
    }
    if (color.x != _color.x || color.y != _color.y || color.z != _color.z || color.w != _color.w) {
        _color = color;
        _programState->setUniformVec4("u_color", _color);
    }
    if (_material->horizonKill)
        _programState->setUniformMat4("u_horizonMatrix", transform.getInversed());

    // Three quads give 18 indices. The model matrix is the identity, so the effect's transform
    // does not move the vertices here; it serves only the horizon matrix above.
    _command.init(0.0f, _texture ? _texture->getName() : 0u, _programState.get(), _stateBlock.get(),
                  _vertexBuffer->getVBO(), _indexBuffer->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT,
                  static_cast<std::int64_t>(_quadDrawNum) * 6, Mat4::IDENTITY,
                  RenderCommand::VISIT_RENDER_AS_3D);
    _command.setAlphaTextureName(_texture ? _texture->getAlphaTextureName() : 0u);
    if (VisitingCamera::cameraFlag() == 2) {
        // Turns the depth test on even for a material that asked for none.
        _stateBlock->setDepthTest(true);
        _command.set3D(true);
    } else {
        _command.set3D(false);
    }
    _command.setTransparent(true);
    renderer->addCommand(&_command);
    // Only the count starts over; the vertices and their users stay, which is what lets claimQuad
    // report a quad as kept.
    _quadDrawNum = 0;
}

} // namespace fx
} // namespace gx
