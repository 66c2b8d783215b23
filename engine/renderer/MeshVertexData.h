#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "renderer/MeshVertexAttrib.h"

namespace gx {

class MeshIndexData;
class VertexBuffer;
class VertexData;
struct MeshData;

// A mesh's vertex buffer with its attribute layout, fed as vertex streams in that layout,
// and the index data of its parts.
class MeshVertexData : public Ref {
public:
    // Autoreleased; null without a buffer.
    static MeshVertexData* create(VertexBuffer* vertexBuffer, const std::vector<MeshVertexAttrib>& attribs);
    // Autoreleased, with GL buffers filled from the model record and one index data per
    // part; a part without indices gets no index buffer and draws nothing. Null, with a log
    // line and no GL object made, for a record whose vertex size is 0 or not whole floats,
    // whose floats are not whole vertices, or whose parts index past its vertices.
    static MeshVertexData* create(const MeshData& meshData);

    ~MeshVertexData() override;

    VertexBuffer* getVertexBuffer() const { return _vertexBuffer.get(); }
    VertexData* getVertexData() const { return _vertexData.get(); }
    size_t getMeshVertexAttribCount() const { return _attribs.size(); }
    const MeshVertexAttrib& getMeshVertexAttrib(size_t index) const { return _attribs[index]; }
    bool hasVertexAttrib(int attrib) const;

    size_t getMeshIndexDataCount() const { return _indexs.size(); }
    MeshIndexData* getMeshIndexDataByIndex(size_t index) const { return _indexs[index].get(); }
    // The first part with that id; null when none has it.
    MeshIndexData* getMeshIndexDataById(const std::string& id) const;

private:
    MeshVertexData() = default;

    RefPtr<VertexData> _vertexData;
    RefPtr<VertexBuffer> _vertexBuffer;
    std::vector<MeshVertexAttrib> _attribs;
    std::vector<RefPtr<MeshIndexData>> _indexs;
};

} // namespace gx
