#pragma once

#include "base/Ref.h"

namespace gx {

// A GL array buffer of a fixed number of fixed-size vertices; no copy is kept on the CPU.
class VertexBuffer : public Ref {
public:
    // Autoreleased; null when either size is below 1.
    static VertexBuffer* create(int sizePerVertex, int vertexNumber,
                                unsigned usage = 0x88E4 /* GL_STATIC_DRAW */);

    ~VertexBuffer() override;

    // Writes count vertices from vertex begin on, clamped to the capacity. False when
    // nothing is given or nothing is left to write.
    bool updateVertices(const void* vertices, int count, int begin);

    int getSizePerVertex() const { return _sizePerVertex; }
    int getVertexNumber() const { return _vertexNumber; }
    unsigned getVBO() const { return _vbo; }

private:
    VertexBuffer() = default;

    unsigned _vbo = 0;
    int _sizePerVertex = 0;
    int _vertexNumber = 0;
    unsigned _usage = 0;
};

} // namespace gx
