/*
 * Draws one indexed mesh with GL, either through the passes of a material or with a program state,
 * two textures and a state block. Whether _material is null picks the path in each drawing method.
 * A command is filled by init and then drawn by execute alone, or by batchDraw between
 * preBatchDraw and postBatchDraw. On the path without a material, batchDraw relies on the buffers
 * and attributes that preBatchDraw bound.
 */
#include "renderer/MeshCommand.h"

#include <GLES2/gl2.h>
#include <xxhash.h>

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/Technique.h"
#include "renderer/VisitingCamera.h"

namespace gx {

void MeshCommand::store(float globalOrder, unsigned vertexBuffer, unsigned indexBuffer, unsigned primitive,
                        unsigned indexFormat, std::int64_t indexCount, const Mat4& modelView,
                        std::uint32_t flags) {
    RenderCommand::init(globalOrder, modelView, flags);
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = modelView;
    // Set after the base init, so that call cannot overwrite it.
    _is3D = true;
}

void MeshCommand::init(float globalOrder, Material* material, unsigned vertexBuffer, unsigned indexBuffer,
                       unsigned primitive, unsigned indexFormat, std::int64_t indexCount,
                       const Mat4& modelView, std::uint32_t flags) {
    store(globalOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, modelView, flags);
    _material = material;
    _glProgramState = nullptr;
    _stateBlock = nullptr;
    _textureID = 0;
    _alphaTextureID = 0;
    holdRead(0, material);
    // This path has no state block of its own, so the second slot is given null.
    holdRead(1, nullptr);
}

void MeshCommand::init(float globalOrder, unsigned textureName, GLProgramState* programState,
                       RenderState::StateBlock* stateBlock, unsigned vertexBuffer, unsigned indexBuffer,
                       unsigned primitive, unsigned indexFormat, std::int64_t indexCount,
                       const Mat4& modelView, std::uint32_t flags) {
    store(globalOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, modelView, flags);
    _material = nullptr;
    _textureID = textureName;
    _glProgramState = programState;
    _stateBlock = stateBlock;
    holdRead(0, programState);
    holdRead(1, stateBlock);
}

void MeshCommand::genMaterialID(unsigned textureName, GLProgramState* programState, unsigned vertexBuffer,
                                unsigned indexBuffer, BlendFunc blendFunc) {
    // Packed little-endian: texture, program-state pointer, buffers, blend pair.
    unsigned char key[28] = {};
    // Writes the low byte first whatever the machine's byte order: 0x0102 in 4 bytes becomes 02 01
    // 00 00.
    auto put = [&key](int at, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            key[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(0, textureName, 4);
    // Widened to 64 bits so that the pointer fills its 8 bytes on 32-bit platforms too, and the
    // fields add up to 28 bytes.
    put(4, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(programState)), 8);
    put(12, vertexBuffer, 4);
    put(16, indexBuffer, 4);
    put(20, blendFunc.src, 4);
    put(24, blendFunc.dst, 4);
    _materialID = XXH32(key, sizeof(key), 0);
}

void MeshCommand::preBatchDraw() {
    if (_material)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    // Comes after the vertex buffer is bound, because a GL attribute pointer refers to the buffer
    // bound at the time it is set.
    if (_glProgramState)
        _glProgramState->applyAttributes(true);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
}

void MeshCommand::applyRenderState() const {
    GL::bindTexture2DN(0, _textureID);
    GL::bindTexture2DN(1, _alphaTextureID);
    if (_stateBlock)
        _stateBlock->bind();
}

void MeshCommand::draw() {
    // The null pointer means offset 0 in the bound index buffer, so one must be bound before this
    // call.
    glDrawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    if (Renderer* renderer = Renderer::current()) {
        renderer->addDrawnBatches(1);
        // Counts indices, so a vertex shared by several triangles is counted each time.
        renderer->addDrawnVertices(_indexCount);
    }
}

// Each pass issues a full draw: two passes over 36 indices add 2 batches and 72 vertices to the
// statistics. Without a technique nothing is drawn.
void MeshCommand::drawPasses(bool bindAttributes) {
    Technique* technique = _material->getTechnique();
    if (!technique)
        return;
    for (const RefPtr<Pass>& pass : technique->getPasses()) {
        pass->bind(_mv, bindAttributes);
        draw();
        pass->unbind();
    }
}

void MeshCommand::afterDraw() {
    // Under a camera that files 3D with the 2D content, what follows must not depth-test.
    const int flag = VisitingCamera::cameraFlag();
    if (flag != -1 && flag != 2) {
        glDisable(GL_DEPTH_TEST);
        // The call above goes straight to GL, so the recorded state is updated to match; otherwise
        // it could still claim that depth testing is on.
        if (RenderState::StateBlock* recorded = RenderState::StateBlock::getDefault())
            recorded->setDepthTest(false);
    }
}

void MeshCommand::batchDraw() {
    if (_material) {
        drawPasses(true);
    } else {
        if (_glProgramState)
            _glProgramState->applyGLProgram(_mv);
        applyRenderState();
        draw();
    }
    afterDraw();
}

void MeshCommand::postBatchDraw() {
    if (_material)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    RenderState::StateBlock::restore(0);
}

void MeshCommand::execute() {
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    if (_material) {
        drawPasses(true);
    } else {
        // Does in one call what the batched path divides between applyAttributes in preBatchDraw
        // and applyGLProgram in batchDraw.
        if (_glProgramState)
            _glProgramState->apply(_mv);
        applyRenderState();
        draw();
    }
    afterDraw();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace gx
