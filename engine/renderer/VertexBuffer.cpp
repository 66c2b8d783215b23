/*
 * Reserves a GL array buffer of fixed capacity, overwrites parts of it on request and deletes it
 * with the object. Both create and updateVertices leave GL_ARRAY_BUFFER at 0, so a buffer the
 * caller had bound there must be bound again.
 */
#include "renderer/VertexBuffer.h"

#include <GLES2/gl2.h>

namespace gx {

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, unsigned usage) {
    // Negative sizes would reach glBufferData as a negative byte count.
    if (sizePerVertex < 1 || vertexNumber < 1)
        return nullptr;
    VertexBuffer* buffer = new VertexBuffer();
    buffer->_sizePerVertex = sizePerVertex;
    buffer->_vertexNumber = vertexNumber;
    buffer->_usage = usage;
    glGenBuffers(1, &buffer->_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->_vbo);
    // The null source only reserves the bytes; their contents are undefined until updateVertices
    // writes them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizePerVertex) * vertexNumber, nullptr, usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    buffer->autorelease();
    return buffer;
}

VertexBuffer::~VertexBuffer() {
    if (glIsBuffer(_vbo))
        glDeleteBuffers(1, &_vbo);
}

bool VertexBuffer::updateVertices(const void* vertices, int count, int begin) {
    if (!vertices || count < 1)
        return false;
    if (begin < 0)
        begin = 0;
    // With room for 10 vertices, 5 from vertex 8 on become 2.
    if (begin + count > _vertexNumber)
        count = _vertexNumber - begin;
    // A start at or past the end leaves nothing to write.
    if (count < 1)
        return false;
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(begin) * _sizePerVertex,
                    static_cast<GLsizeiptr>(count) * _sizePerVertex, vertices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

} // namespace gx
