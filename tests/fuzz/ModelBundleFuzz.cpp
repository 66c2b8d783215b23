// Skin model files, plain or zip-packed: the header, the base's section readers, the pick
// boxes and the model box stay inside the data, and the three pick-box lists stay parallel.

#include "3d/Animation3DData.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "3d/SkinData.h"
#include "FuzzScratch.h"
#include "ModelFileFuzzInput.h"
#include "game/skin/ModelBundleReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20))
        return 0;
    const std::string path = fuzzscratch::write("skin.c3b", data, size);
    ModelBundleReader reader;
    if (!reader.load(path))
        return 0;
    gx::MeshDatas meshes;
    reader.loadMeshDatas(meshes);
    modelfuzz::checkMeshes(meshes);
    gx::MaterialDatas materials;
    reader.loadMaterials(materials);
    gx::NodeDatas nodes;
    reader.loadNodes(nodes);
    gx::SkinData skin;
    reader.loadSkinData("", &skin);
    gx::Animation3DData animation;
    reader.loadAnimationData("", &animation);
    std::vector<gx::AABB> boxes;
    std::vector<std::string> names;
    std::vector<gx::Mat4> matrices;
    reader.readPickBoxes(boxes, names, matrices);
    if (boxes.size() != names.size() || names.size() != matrices.size())
        std::abort();
    bool present = false;
    gx::Mat4 matrix;
    reader.readModelBox(present, matrix);
    return 0;
}
