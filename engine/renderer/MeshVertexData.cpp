/*
 * Turns a mesh record, or a ready vertex buffer, into a vertex buffer with its stream layout. A
 * record is checked first, then its vertices are uploaded and each index list becomes a part; the
 * overload for a ready buffer creates no parts. The parts are held here and point back without
 * holding, which is why the destructor clears their pointers.
 */
#include "renderer/MeshVertexData.h"

#include "3d/Bundle3D.h"
#include "3d/MeshData.h"
#include "base/Log.h"
#include "renderer/IndexBuffer.h"
#include "renderer/MeshIndexData.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"

#include <cstddef>

namespace gx {

namespace {

// Why the record cannot become GL buffers, or null when it can.
const char* recordFault(const MeshData& meshData, long vertexSize) {
    // The size tests come first because the later ones divide by the floats per vertex, which must
    // not be 0.
    if (vertexSize <= 0)
        return "the vertex size is 0";
    if (vertexSize % 4 != 0)
        return "the vertex size is not a whole number of floats";
    const size_t floatsPerVertex = static_cast<size_t>(vertexSize / 4);
    if (meshData.vertices.size() % floatsPerVertex != 0)
        return "the vertex floats are not a whole number of vertices";
    // With 32-byte vertices there are 8 floats each, so 24 floats make 3 vertices: index 2 is
    // accepted and 3 refused. Without vertices, any index is refused.
    const size_t vertexCount = meshData.vertices.size() / floatsPerVertex;
    for (const std::vector<unsigned short>& indices : meshData.partIndices) {
        for (const unsigned short index : indices) {
            if (index >= vertexCount)
                return "an index points past the vertices";
        }
    }
    return nullptr;
}

} // namespace

MeshVertexData* MeshVertexData::create(const MeshData& meshData) {
    const long vertexSize = meshData.perVertexSizeInBytes();
    // Checked before any GL object exists, so a refused record leaves nothing behind.
    if (const char* fault = recordFault(meshData, vertexSize)) {
        log("MeshVertexData: mesh record refused: %s", fault);
        return nullptr;
    }
    auto* data = new MeshVertexData();
    const int vertexCount = static_cast<int>(meshData.vertices.size() / static_cast<size_t>(vertexSize / 4));
    data->_vertexBuffer.reset(VertexBuffer::create(static_cast<int>(vertexSize), vertexCount));
    data->_vertexData.reset(VertexData::create());
    // Attributes are packed without gaps in list order: sizes of 12, 12 and 8 bytes give offsets
    // 0, 12 and 24.
    int offset = 0;
    for (const MeshVertexAttrib& attrib : meshData.attributes) {
        VertexStreamAttribute stream;
        stream.offset = offset;
        stream.semantic = attrib.vertexAttrib;
        stream.type = attrib.type;
        stream.size = attrib.size;
        data->_vertexData->setStream(data->_vertexBuffer.get(), stream);
        offset += attrib.attribSizeBytes;
    }
    data->_attribs = meshData.attributes;
    if (data->_vertexBuffer)
        data->_vertexBuffer->updateVertices(meshData.vertices.data(), vertexCount, 0);

    // The record's boxes are used only when there is one for each part. With 3 parts and 2 boxes,
    // all three are computed from the vertices their indices use.
    const bool boxPerPart = meshData.partBoxes.size() == meshData.partIndices.size();
    for (size_t i = 0; i < meshData.partIndices.size(); ++i) {
        const std::vector<unsigned short>& indices = meshData.partIndices[i];
        IndexBuffer* indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
                                                       static_cast<int>(indices.size()));
        if (indexBuffer)
            indexBuffer->updateIndices(indices.data(), static_cast<int>(indices.size()), 0);
        // Parts beyond the end of the id list get an empty id.
        const std::string id = i < meshData.partIds.size() ? meshData.partIds[i] : std::string();
        const AABB box = boxPerPart ? meshData.partBoxes[i]
                                    : Bundle3D::boxOfIndexedVertices(meshData.vertices, vertexSize, indices);
        // Added even when no index buffer could be created, so position i here matches list i of
        // the record.
        data->_indexs.emplace_back(MeshIndexData::create(id, data, indexBuffer, box));
    }
    data->autorelease();
    return data;
}

// Nothing is checked against the buffer, so the attributes must describe its vertex layout in
// order and without gaps. A null buffer gives null.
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

MeshVertexData::~MeshVertexData() {
    // A part may outlive this (a mesh kept after its sprite and the model cache are gone):
    // it must not reach back into freed memory.
    for (const RefPtr<MeshIndexData>& index : _indexs) {
        // Runs before _indexs is destroyed, so the parts are still alive. Only a pointer to this
        // object is cleared.
        if (index && index->_vertexData == this)
            index->_vertexData = nullptr;
    }
}

// Returns the first match, so of several parts with the same id, or with an empty one, the later
// ones cannot be reached this way.
MeshIndexData* MeshVertexData::getMeshIndexDataById(const std::string& id) const {
    for (const RefPtr<MeshIndexData>& index : _indexs) {
        if (index->getId() == id)
            return index.get();
    }
    return nullptr;
}

// The argument is an attribute location, not a position in the list.
bool MeshVertexData::hasVertexAttrib(int attrib) const {
    for (const MeshVertexAttrib& each : _attribs) {
        if (each.vertexAttrib == attrib)
            return true;
    }
    return false;
}

} // namespace gx
