#include "renderer/MeshVertexData.h"

#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"

namespace gx {

MeshVertexData* MeshVertexData::create(VertexBuffer* vertexBuffer,
                                       const std::vector<MeshVertexAttrib>& attribs) {
    if (!vertexBuffer)
        return nullptr;
    auto* data = new MeshVertexData();
    data->_vertexBuffer.reset(vertexBuffer);
    data->_vertexData.reset(VertexData::create());
    int offset = 0;
    for (const MeshVertexAttrib& attrib : attribs) {
        VertexStreamAttribute stream;
        stream.offset = offset;
        stream.semantic = attrib.vertexAttrib;
        stream.type = attrib.type;
        stream.size = attrib.size;
        data->_vertexData->setStream(vertexBuffer, stream);
        offset += attrib.attribSizeBytes;
    }
    data->_attribs = attribs;
    data->autorelease();
    return data;
}

MeshVertexData::~MeshVertexData() = default;

bool MeshVertexData::hasVertexAttrib(int attrib) const {
    for (const MeshVertexAttrib& each : _attribs) {
        if (each.vertexAttrib == attrib)
            return true;
    }
    return false;
}

} // namespace gx
