#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "renderer/GLProgramState.h"

namespace gx {

class MeshIndexData;

// A mesh's vertex layout bound to the attributes of one program state. One binding per
// (mesh part, program state) pair is shared while something holds it.
class VertexAttribBinding : public Ref {
public:
    // The live binding of the pair, or a new autoreleased one; null when either is missing
    // or GL reports no vertex attributes.
    static VertexAttribBinding* create(MeshIndexData* meshIndexData, GLProgramState* programState);

    ~VertexAttribBinding() override;

    // Binds the mesh's buffers, enables exactly the bound attributes and points them.
    void bind();
    void unbind();

    std::uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }

private:
    VertexAttribBinding() = default;
    bool init(MeshIndexData* meshIndexData, GLProgramState* programState);
    void parseAttributes();

    RefPtr<MeshIndexData> _meshIndexData;
    RefPtr<GLProgramState> _programState;
    std::unordered_map<std::string, ProgramAttribValue> _attributes;
    std::uint32_t _vertexAttribsFlags = 0;
};

} // namespace gx
