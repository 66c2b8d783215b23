/*
 * Keeps vertex streams by attribute location and replays them into GL. setStream holds a reference
 * on each stored buffer, given back on replacement or in the destructor, while the lookups hand
 * out plain pointers. use walks the map twice in ascending semantic, first for the enable mask and
 * then for the pointers.
 */
#include "renderer/VertexData.h"

#include <GLES2/gl2.h>

#include <cstdint>

#include "renderer/GLStateCache.h"
#include "renderer/VertexBuffer.h"

namespace gx {

VertexData* VertexData::create() {
    VertexData* data = new VertexData();
    data->autorelease();
    return data;
}

VertexData::~VertexData() {
    for (auto& entry : _streams)
        entry.second.buffer->release();
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream) {
    if (!buffer)
        return false;
    // Retained before the old buffer is released, so setting the buffer that is already stored
    // cannot drop its last reference in between.
    buffer->retain();
    auto found = _streams.find(stream.semantic);
    if (found != _streams.end()) {
        found->second.buffer->release();
        found->second.buffer = buffer;
        found->second.attribute = stream;
    } else {
        _streams[stream.semantic] = Stream{buffer, stream};
    }
    return true;
}

const VertexStreamAttribute* VertexData::getStreamAttribute(int semantic) const {
    auto found = _streams.find(semantic);
    return found == _streams.end() ? nullptr : &found->second.attribute;
}

VertexBuffer* VertexData::getStreamBuffer(int semantic) const {
    auto found = _streams.find(semantic);
    return found == _streams.end() ? nullptr : found->second.buffer;
}

void VertexData::use() {
    unsigned flags = 0;
    // Semantics 0 and 2 give 1 + 4 = 5.
    for (const auto& entry : _streams)
        flags |= 1u << entry.first;
    GL::enableVertexAttribs(flags);

    // GL never generates buffer name 0, so the first stream binds; neighbours in the same buffer
    // then share that bind.
    unsigned lastVBO = 0;
    for (const auto& entry : _streams) {
        const Stream& stream = entry.second;
        const unsigned vbo = stream.buffer->getVBO();
        if (vbo != lastVBO) {
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            lastVBO = vbo;
        }
        const VertexStreamAttribute& attribute = stream.attribute;
        glVertexAttribPointer(static_cast<GLuint>(attribute.semantic), attribute.size, attribute.type,
                              attribute.normalize ? GL_TRUE : GL_FALSE, stream.buffer->getSizePerVertex(),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(attribute.offset)));
    }
}

} // namespace gx
