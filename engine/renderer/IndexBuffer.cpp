/*
 * Allocates a GL element buffer once at a fixed size and later overwrites ranges of it. The
 * contents are undefined until updateIndices has written them. Creating and updating both leave
 * the element buffer binding at 0, so a caller must bind its own buffer again afterwards.
 */
#include "renderer/IndexBuffer.h"

#include <GLES2/gl2.h>

namespace gx {

IndexBuffer* IndexBuffer::create(IndexType type, int number, unsigned usage) {
    if (number < 1)
        return nullptr;
    IndexBuffer* buffer = new IndexBuffer();
    buffer->_type = type;
    buffer->_indexNumber = number;
    buffer->_usage = usage;
    glGenBuffers(1, &buffer->_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->_vbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer->getSizePerIndex()) * number,
                 nullptr, usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    buffer->autorelease();
    return buffer;
}

IndexBuffer::~IndexBuffer() {
    if (glIsBuffer(_vbo))
        glDeleteBuffers(1, &_vbo);
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin) {
    if (!indices || count < 1)
        return false;
    if (begin < 0)
        begin = 0;
    // With room for 100 indices, 20 from index 90 on are cut to 10, and the excess at the end of
    // the input is ignored.
    if (begin + count > _indexNumber)
        count = _indexNumber - begin;
    // A start at or past the end leaves nothing to write.
    if (count < 1)
        return false;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(begin) * getSizePerIndex(),
                    static_cast<GLsizeiptr>(count) * getSizePerIndex(), indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

} // namespace gx
