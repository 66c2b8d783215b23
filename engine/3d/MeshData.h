#pragma once

#include <memory>
#include <string>
#include <vector>

#include "math/AABB.h"
#include "renderer/MeshVertexAttrib.h"

namespace gx {

// One mesh as a model file gives it: interleaved vertex values (each vertex holds its
// attributes in attribute order, its position in the first three floats) and one index
// list of triangles per mesh part.
struct MeshData {
    std::vector<float> vertices;
    // The float count the file declares, or the number of values read; 0 for OBJ meshes.
    int vertexSizeInFloats = 0;
    std::vector<std::vector<unsigned short>> partIndices;
    // One per index list in the parted layouts; empty in the single-part ones.
    std::vector<std::string> partIds;
    std::vector<AABB> partBoxes;
    // Kept up to date by the parted readers, 0 from the others.
    int indexListCount = 0;
    std::vector<MeshVertexAttrib> attributes;
    // As the file declares it; 0 where the format has no count.
    int attributeCount = 0;

    // The part ids stay.
    void reset() {
        vertices.clear();
        partIndices.clear();
        partBoxes.clear();
        attributes.clear();
        vertexSizeInFloats = 0;
        indexListCount = 0;
        attributeCount = 0;
    }
    // The sum of the attributes' byte sizes.
    long perVertexSizeInBytes() const {
        long size = 0;
        for (const MeshVertexAttrib& attribute : attributes)
            size += attribute.attribSizeBytes;
        return size;
    }
};

// The meshes of one model file, in file order.
struct MeshDatas {
    std::vector<std::unique_ptr<MeshData>> meshDatas;

    void reset() { meshDatas.clear(); }
};

} // namespace gx
