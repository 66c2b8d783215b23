// OBJ files: the shapes' faces, however indexed, become meshes whose indices stay inside
// their vertices, and the triangle list reads no further.

#include "ModelFileFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20))
        return 0;
    const std::string path = fuzzscratch::write("model.obj", data, size);
    gx::MeshDatas meshes;
    gx::MaterialDatas materials;
    gx::NodeDatas nodes;
    gx::Bundle3D::loadObjFile(meshes, materials, nodes, path);
    modelfuzz::checkMeshes(meshes);
    gx::Bundle3D::getTrianglesList(path);
    return 0;
}
