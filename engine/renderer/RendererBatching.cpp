// The triangle store of the renderer: triangle commands are copied into one vertex and
// one index store as they are queued and drawn with one call per run of equal material ids.

#include <cstring>

#include <GLES2/gl2.h>

#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"

namespace gx {

void Renderer::fillVerticesAndIndices(const TrianglesCommand* command) {
    // The copy taken as the command was queued: the node's own arrays may have changed since.
    const TrianglesCommand::Triangles& queued = command->getQueuedTriangles();
    const int vertexCount = queued.vertCount;
    const V3F_C4B_T2F* __restrict in = queued.verts;
    V3F_C4B_T2F* __restrict out = _verts.get() + _filledVertex;

    // Batched vertices are in world space: one draw serves commands of many transforms.
    // The matrix columns as 4-float vectors: a position is three multiply-adds, summed
    // in the same order as the scalar form.
    using Float4 = float __attribute__((vector_size(16)));
    const float* m = command->getModelView().m;
    Float4 c0, c1, c2, c3;
    std::memcpy(&c0, m, sizeof(c0));
    std::memcpy(&c1, m + 4, sizeof(c1));
    std::memcpy(&c2, m + 8, sizeof(c2));
    std::memcpy(&c3, m + 12, sizeof(c3));
    for (int i = 0; i < vertexCount; ++i) {
        const Vec3& p = in[i].vertices;
        // The fourth lane (w) lands on the colour, which is written after.
        const Float4 world = c0 * p.x + c1 * p.y + c2 * p.z + c3;
        std::memcpy(static_cast<void*>(&out[i]), &world, sizeof(world));
        // Colour and texture coordinates in one 12-byte copy.
        std::memcpy(&out[i].colors, &in[i].colors, sizeof(V3F_C4B_T2F) - offsetof(V3F_C4B_T2F, colors));
    }

    const unsigned short* __restrict indices = queued.indices;
    unsigned short* __restrict indexOut = _indices.get() + _filledIndex;
    const int indexCount = queued.indexCount;
    const auto base = static_cast<unsigned short>(_filledVertex);
    if (indexCount == 6) {
        // A sprite's quad: fixed count, unrolled.
        for (int i = 0; i < 6; ++i)
            indexOut[i] = static_cast<unsigned short>(indices[i] + base);
    } else {
        for (int i = 0; i < indexCount; ++i)
            indexOut[i] = static_cast<unsigned short>(indices[i] + base);
    }

    _filledVertex += vertexCount;
    _filledIndex += indexCount;
}

void Renderer::queueTriangles(TrianglesCommand* command) {
    const bool first = _queuedTriangleCommands.empty();
    if (first) {
        _triBatchesToDraw[0] = TriBatchToDraw();
        _batchCount = 1;
        _prevMaterialID = -1;
    }
    fillVerticesAndIndices(command);
    _queuedTriangleCommands.push_back(command);

    std::size_t batch = _batchCount - 1;
    const bool skip = command->isSkipBatching();
    const auto materialID = static_cast<std::int64_t>(command->getMaterialID());
    if (!skip && (first || materialID == _prevMaterialID)) {
        _triBatchesToDraw[batch].indicesToDraw += command->getQueuedTriangles().indexCount;
        _triBatchesToDraw[batch].cmd = command;
        // The first command opens the run the next ones join.
        _prevMaterialID = materialID;
        return;
    }
    if (!first) {
        ++batch;
        _triBatchesToDraw[batch].offset =
            _triBatchesToDraw[batch - 1].offset + _triBatchesToDraw[batch - 1].indicesToDraw;
    }
    _triBatchesToDraw[batch].cmd = command;
    _triBatchesToDraw[batch].indicesToDraw = command->getQueuedTriangles().indexCount;
    // A skip-batching command closes its batch behind it.
    _prevMaterialID = skip ? -1 : materialID;
    if (batch + 1 >= _triBatchesToDraw.size())
        _triBatchesToDraw.resize(
            static_cast<std::size_t>(static_cast<float>(_triBatchesToDraw.size()) * 1.4f));
    _batchCount = batch + 1;
}

void Renderer::resetTriangleStore() {
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _batchCount = 0;
    _prevMaterialID = -1;
}

void Renderer::drawBatchedTriangles() {
    if (_queuedTriangleCommands.empty())
        return;

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F) * _filledVertex), _verts.get(),
                 GL_DYNAMIC_DRAW);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V3F_C4B_T2F),
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(unsigned short) * _filledIndex),
                 _indices.get(), GL_STATIC_DRAW);

    for (std::size_t i = 0; i < _batchCount; ++i) {
        const TriBatchToDraw& draw = _triBatchesToDraw[i];
        draw.cmd->useMaterial();
        glDrawElements(GL_TRIANGLES, draw.indicesToDraw, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(draw.offset) * 2));
        ++_drawnBatches;
        _drawnVertices += draw.indicesToDraw;
    }

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    resetTriangleStore();
}

} // namespace gx
