#pragma once

#include <string>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "math/AABB.h"

namespace gx {

class IndexBuffer;
class MeshVertexData;
class VertexBuffer;

// One part of a mesh: its index buffer, id and box, over the vertex data it belongs to.
class MeshIndexData : public Ref {
public:
    // Autoreleased. Holds the index buffer; the vertex data holds this, not the reverse.
    static MeshIndexData* create(const std::string& id, MeshVertexData* vertexData, IndexBuffer* indexBuffer,
                                 const AABB& aabb);

    ~MeshIndexData() override;

    // The vertex buffer of the vertex data; null without vertex data, also once the vertex
    // data is gone while this part is still held (by a mesh, say).
    VertexBuffer* getVertexBuffer() const;
    IndexBuffer* getIndexBuffer() const { return _indexBuffer.get(); }
    MeshVertexData* getMeshVertexData() const { return _vertexData; }
    const AABB& getAABB() const { return _aabb; }
    const std::string& getId() const { return _id; }
    unsigned getPrimitiveType() const { return _primitiveType; }

private:
    friend class MeshVertexData; // forgets itself here when it goes
    MeshIndexData() = default;

    RefPtr<IndexBuffer> _indexBuffer;
    MeshVertexData* _vertexData = nullptr; // weak: it owns this and clears this when destroyed
    AABB _aabb;
    std::string _id;
    unsigned _primitiveType = 4; // GL_TRIANGLES
};

} // namespace gx
