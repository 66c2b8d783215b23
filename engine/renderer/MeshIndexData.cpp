/*
 * Builds one part of a mesh around its index buffer and finds its vertex buffer through the vertex
 * data.
 */
#include "renderer/MeshIndexData.h"

#include "renderer/IndexBuffer.h"
#include "renderer/MeshVertexData.h"
#include "renderer/VertexBuffer.h"

namespace gx {

MeshIndexData* MeshIndexData::create(const std::string& id, MeshVertexData* vertexData,
                                     IndexBuffer* indexBuffer, const AABB& aabb) {
    auto* data = new MeshIndexData();
    data->_id = id;
    data->_vertexData = vertexData;
    data->_indexBuffer.reset(indexBuffer);
    data->_aabb = aabb;
    data->autorelease();
    return data;
}

MeshIndexData::~MeshIndexData() = default;

VertexBuffer* MeshIndexData::getVertexBuffer() const {
    // Asked anew on each call, so the result becomes null as soon as _vertexData is cleared.
    return _vertexData ? _vertexData->getVertexBuffer() : nullptr;
}

} // namespace gx
