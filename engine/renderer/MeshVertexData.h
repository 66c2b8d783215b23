#pragma once

#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "renderer/MeshVertexAttrib.h"

namespace gx {

class VertexBuffer;
class VertexData;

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
