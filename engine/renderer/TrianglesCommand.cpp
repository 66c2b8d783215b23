/*
 * Carries one set of triangles with the state needed to draw them, and reduces that state to a
 * 32-bit id by which draws can be grouped. init stores the geometry and state and renews the id
 * when the state differs; useMaterial later puts the same state into GL.
 */
#include "renderer/TrianglesCommand.h"

#include <cstring>

#include <xxhash.h>

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace gx {

namespace {

// Little-endian writes into a zero-filled key, so the ids do not depend on padding.
void putU32(unsigned char* at, std::uint32_t value) {
    // Lowest byte first: 0x11223344 is written as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void putU64(unsigned char* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

TrianglesCommand::TrianglesCommand() {
    _type = Type::TRIANGLES_COMMAND;
}

void TrianglesCommand::init(float globalOrder, unsigned textureName, GLProgramState* programState,
                            BlendFunc blendFunc, const Triangles& triangles, const Mat4& modelView,
                            std::uint32_t flags) {
    RenderCommand::init(globalOrder, modelView, flags);
    // Copies the pointers and counts, not the arrays behind them.
    _triangles = triangles;
    holdRead(0, programState);
    // Drops an incomplete last triangle: 8 indices become 6.
    if (_triangles.indexCount % 3 != 0)
        _triangles.indexCount -= _triangles.indexCount % 3;
    _mv = modelView;
    if (_textureID != textureName || _blendType != blendFunc || _glProgramState != programState) {
        _textureID = textureName;
        _blendType = blendFunc;
        _glProgramState = programState;
        generateMaterialID();
    }
}

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* programState,
                            BlendFunc blendFunc, const Triangles& triangles, const Mat4& modelView,
                            std::uint32_t flags) {
    init(globalOrder, texture ? texture->getName() : 0, programState, blendFunc, triangles, modelView, flags);
    // The other init leaves this field alone, so it is set on each call, and the 0 clears what a
    // reused command had before.
    _alphaTextureName = texture ? texture->getAlphaTextureName() : 0;
}

void TrianglesCommand::setDrawCallback(const std::function<void()>& callback) {
    _drawCallback = callback;
    // init does not compare callbacks, so the id is renewed here, both when one is set and when it
    // is cleared.
    generateMaterialID();
}

void TrianglesCommand::generateMaterialID() {
    unsigned char key[32] = {};
    std::size_t length = 0;
    putU64(key, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(_glProgramState)));
    if (_drawCallback) {
        // The command's own address makes the id its own: a callback may set any state.
        putU64(key + 8, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&_drawCallback)));
        putU32(key + 16, _textureID);
        putU32(key + 20, _blendType.src);
        putU32(key + 24, _blendType.dst);
        length = 32;
    } else {
        // Bytes 0 to 19 hold the values and 20 to 23 stay zero, which makes 24. No address of the
        // command goes in, so commands with equal state get equal ids.
        putU32(key + 8, _textureID);
        putU32(key + 12, _blendType.src);
        putU32(key + 16, _blendType.dst);
        length = 24;
    }
    _materialID = XXH32(key, length, 0);
}

void TrianglesCommand::useMaterial() const {
    GL::bindTexture2D(_textureID);
    // With no alpha texture, unit 1 is left as it was.
    if (_alphaTextureName != 0)
        GL::bindTexture2DN(1, _alphaTextureName);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState)
        _glProgramState->apply(_mv);
    // Last, so that what the callback sets is not overwritten by the steps above.
    if (_drawCallback)
        _drawCallback();
}

} // namespace gx
