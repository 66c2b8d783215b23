/*
 * Holds vertex data and an optional index buffer and turns them into one GL draw call. The count
 * starts at 0, so nothing is drawn until setCount is called after create.
 */
#include "renderer/Primitive.h"

#include <GLES2/gl2.h>

#include <cstdint>

#include "renderer/IndexBuffer.h"
#include "renderer/VertexData.h"

namespace gx {

Primitive* Primitive::create(VertexData* vertexData, IndexBuffer* indexBuffer, unsigned type) {
    if (!vertexData)
        return nullptr;
    Primitive* primitive = new Primitive();
    // The members are raw pointers: this retain and the one below pair with the releases in the
    // destructor.
    vertexData->retain();
    primitive->_vertexData = vertexData;
    if (indexBuffer)
        indexBuffer->retain();
    primitive->_indexBuffer = indexBuffer;
    primitive->_type = type;
    primitive->autorelease();
    return primitive;
}

Primitive::~Primitive() {
    if (_vertexData)
        _vertexData->release();
    if (_indexBuffer)
        _indexBuffer->release();
}

void Primitive::draw() {
    if (!_vertexData)
        return;
    _vertexData->use();
    if (_indexBuffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer->getVBO());
        const GLenum indexType = _indexBuffer->getType() == IndexBuffer::IndexType::INDEX_TYPE_UINT_32
                                     ? GL_UNSIGNED_INT
                                     : GL_UNSIGNED_SHORT;
        // With an element buffer bound, GL takes the last argument as a byte offset into it: start
        // 6 with 2-byte indices gives 12.
        const std::uintptr_t offset = static_cast<std::uintptr_t>(_start) * _indexBuffer->getSizePerIndex();
        glDrawElements(_type, _count, indexType, reinterpret_cast<const void*>(offset));
    } else {
        glDrawArrays(_type, _start, _count);
    }
    // Left bound, these buffers would make a later draw from client memory read its pointers as
    // offsets.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace gx
