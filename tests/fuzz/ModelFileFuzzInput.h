#pragma once

// Runs the model reader over one input written to a scratch file of the given extension:
// `load` and every read operation, each on a fresh record, then the triangle list.

#include "3d/Animation3DData.h"
#include "3d/Bundle3D.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "3d/SkinData.h"
#include "FuzzScratch.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace modelfuzz {

// Every index the reader stored stays inside its mesh's vertices.
inline void checkMeshes(const gx::MeshDatas& meshes) {
    for (const auto& mesh : meshes.meshDatas) {
        const long floats = mesh->perVertexSizeInBytes() / 4;
        for (const auto& part : mesh->partIndices)
            for (const unsigned short index : part)
                if (floats <= 0 || (index + 1L) * floats > static_cast<long>(mesh->vertices.size()))
                    std::abort();
    }
}

inline void readModel(const uint8_t* data, size_t size, const char* extension) {
    if (size > (1 << 20))
        return;
    const std::string path = fuzzscratch::write(std::string("model") + extension, data, size);
    gx::Bundle3D bundle;
    if (bundle.load(path)) {
        gx::MeshDatas meshes;
        bundle.loadMeshDatas(meshes);
        checkMeshes(meshes);
        gx::MaterialDatas materials;
        bundle.loadMaterials(materials);
        gx::NodeDatas nodes;
        bundle.loadNodes(nodes);
        gx::SkinData skin;
        bundle.loadSkinData("", &skin);
        for (const char* id : {"", "walk", "run"}) {
            gx::Animation3DData animation;
            bundle.loadAnimationData(id, &animation);
        }
        for (const unsigned type : {2u, 3u, 16u, 34u, 36u, 200u})
            bundle.findReference(type, "");
    }
    gx::Bundle3D::getTrianglesList(path);
}

} // namespace modelfuzz
