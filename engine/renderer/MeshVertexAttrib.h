#pragma once

namespace gx {

// One attribute of a mesh vertex, in vertex order.
struct MeshVertexAttrib {
    int size = 0;         // components
    unsigned type = 0;    // GL type of a component
    int vertexAttrib = 0; // the vertex attribute location it feeds
    int attribSizeBytes = 0;
};

} // namespace gx
