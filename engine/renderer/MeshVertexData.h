#pragma once

#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace gx {

class VertexBuffer;
class VertexData;

// One attribute of a mesh vertex, in vertex order.
struct MeshVertexAttrib {
    int size = 0;         // components
    unsigned type = 0;    // GL type of a component
    int vertexAttrib = 0; // the vertex attribute location it feeds
    int attribSizeBytes = 0;
};

// A mesh's vertex buffer with its attribute layout, fed as vertex streams in that layout.
class MeshVertexData : public Ref {
public:
    // Autoreleased; null without a buffer.
    static MeshVertexData* create(VertexBuffer* vertexBuffer, const std::vector<MeshVertexAttrib>& attribs);

    ~MeshVertexData() override;

    VertexBuffer* getVertexBuffer() const { return _vertexBuffer.get(); }
    VertexData* getVertexData() const { return _vertexData.get(); }
    size_t getMeshVertexAttribCount() const { return _attribs.size(); }
    const MeshVertexAttrib& getMeshVertexAttrib(size_t index) const { return _attribs[index]; }
    bool hasVertexAttrib(int attrib) const;

private:
    MeshVertexData() = default;

    RefPtr<VertexData> _vertexData;
    RefPtr<VertexBuffer> _vertexBuffer;
    std::vector<MeshVertexAttrib> _attribs;
};

} // namespace gx
