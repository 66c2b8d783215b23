/*
 * Opens a model file and routes each read to the reader for its kind and version. A load picks
 * binary or JSON by the extension and records the kind; the read operations then choose a layout
 * from the kind and the version, so a load has to come first. Versions without a node section get
 * their node trees built here from the skin's bone links, cut down to a proper tree below the root
 * bone. The triangle list runs the whole path on a bundle of its own, or through the OBJ reader,
 * and flattens the indexed positions.
 */
#include "3d/Bundle3D.h"

#include "3d/Animation3DData.h"
#include "3d/JsonModelDocument.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "3d/SkinData.h"
#include "io/FileUtils.h"

#include <new>
#include <utility>

namespace gx {

namespace {

// Bone trees built from a skin stop here, as node trees read from files do.
constexpr int kMaxBoneDepth = 64;

std::unique_ptr<NodeData> nodeWithOnePart(std::vector<std::string> boneNames, std::vector<Mat4> poses) {
    auto node = std::make_unique<NodeData>();
    auto part = std::make_unique<ModelData>();
    part->boneNames = std::move(boneNames);
    part->inverseBindPoses = std::move(poses);
    node->modelParts.push_back(std::move(part));
    return node;
}

} // namespace

Bundle3D* Bundle3D::createBundle() {
    return new (std::nothrow) Bundle3D();
}

void Bundle3D::destroyBundle(Bundle3D* bundle) {
    delete bundle;
}

Bundle3D::Bundle3D() = default;

Bundle3D::~Bundle3D() {
    Bundle3D::clear();
}

void Bundle3D::clear() {
    _json.reset();
    // The reader lets go of the buffer's bytes before the buffer itself is emptied, so it does not
    // point at freed memory.
    _binaryReader.init(nullptr, 0);
    _binaryBuffer.clear();
    _references.clear();
    _path.clear();
}

bool Bundle3D::load(const std::string& path) {
    if (path.empty())
        return false;
    if (path == _path)
        return true;
    setModelRelativePath(path);
    bool loaded = false;
    if (FileUtils::getInstance()->getFileExtension(path) == ".c3t") {
        _isBinary = false;
        loaded = loadJson(path);
    } else {
        _isBinary = true;
        loaded = loadBinary(path);
    }
    // Set after the read, since the binary loader's clear empties the path. A failed load leaves
    // it empty, so asking for the same file again repeats the read instead of answering true.
    _path = loaded ? path : std::string();
    return loaded;
}

void Bundle3D::setModelRelativePath(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The slash is kept, so a texture name can be appended directly: "models/hero/a.c3b" gives
    // "models/hero/". A path without a slash gives an empty folder.
    _modelPath = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Bundle3D::loadSkinData(const std::string& /*id*/, SkinData* skinData) {
    if (!skinData)
        return false;
    skinData->reset();
    return _isBinary ? loadSkinDataBinary(skinData) : loadSkinDataJson(skinData);
}

bool Bundle3D::loadAnimationData(const std::string& id, Animation3DData* animationData) {
    if (!animationData)
        return false;
    animationData->reset();
    return _isBinary ? loadAnimationDataBinary(id, animationData) : loadAnimationDataJson(id, animationData);
}

bool Bundle3D::loadMeshDatas(MeshDatas& meshDatas) {
    meshDatas.reset();
    if (_isBinary)
        return _version == "0.1" || _version == "0.2" ? loadMeshDatasBinarySingle(meshDatas)
                                                      : loadMeshDatasBinary(meshDatas);
    return _version == "1.2" || _version == "0.2" ? loadMeshDatasJsonSingle(meshDatas)
                                                  : loadMeshDatasJson(meshDatas);
}

bool Bundle3D::loadNodes(NodeDatas& nodeDatas) {
    // Tested before the kind, so these versions take their nodes from the skin in either format.
    if (_version == "0.1" || _version == "0.2" || _version == "1.2")
        return loadNodesFromSkin(nodeDatas);
    return _isBinary ? loadNodesBinary(nodeDatas) : loadNodesJson(nodeDatas);
}

bool Bundle3D::loadMaterials(MaterialDatas& materialDatas) {
    materialDatas.reset();
    if (_isBinary) {
        if (_version == "0.1")
            return loadMaterialsBinarySingle(materialDatas);
        if (_version == "0.2")
            return loadMaterialsBinaryList(materialDatas);
        return loadMaterialsBinary(materialDatas);
    }
    if (_version == "1.2")
        return loadMaterialsJsonBase(materialDatas);
    if (_version == "0.2")
        return loadMaterialsJsonNames(materialDatas);
    return loadMaterialsJson(materialDatas);
}

bool Bundle3D::isVersionUpTo06() const {
    return _version == "0.1" || _version == "0.2" || _version == "0.3" || _version == "0.4" ||
           _version == "0.5" || _version == "0.6";
}

bool Bundle3D::loadNodesFromSkin(NodeDatas& nodeDatas) {
    SkinData skin;
    // Without a readable skin there are no bones, yet the file still gets one node with one part,
    // which has no bones bound to it.
    if (!loadSkinData("", &skin)) {
        nodeDatas.nodes.push_back(nodeWithOnePart({}, {}));
        return true;
    }
    // Bones share one numbering, skin bones first and node bones after them, and the root index
    // and child links use it too. With 3 skin bones and 2 node bones, index 4 is the second node
    // bone.
    const size_t skinBones = skin.skinBoneNames.size();
    const size_t boneCount = skinBones + skin.nodeBoneNames.size();
    std::vector<std::unique_ptr<NodeData>> bones(boneCount);
    for (size_t i = 0; i < boneCount; ++i) {
        bones[i] = std::make_unique<NodeData>();
        if (i < skinBones) {
            bones[i]->id = skin.skinBoneNames[i];
            if (i < skin.skinBoneOriginMatrices.size())
                bones[i]->transform = skin.skinBoneOriginMatrices[i];
        } else {
            const size_t node = i - skinBones;
            bones[i]->id = skin.nodeBoneNames[node];
            // A node bone named only as a parent has no matrix of its own.
            if (node < skin.nodeBoneOriginMatrices.size())
                bones[i]->transform = skin.nodeBoneOriginMatrices[node];
        }
    }
    // A file can name a bone as the child of several parents or of its own descendant:
    // each bone takes the first parent that keeps the tree a tree, and trees stop at the
    // depth limit, so every record has one owner and freeing it stays shallow.
    const int root = skin.rootBoneIndex;
    std::vector<int> parent(boneCount, -1);
    // Climbs from `of` and counts that bone itself, so a bone linked to itself is caught too. The
    // climb ends because only links that keep the parents free of cycles are recorded.
    auto isAncestor = [&parent](int bone, int of) {
        for (int at = of; at >= 0; at = parent[static_cast<size_t>(at)])
            if (at == bone)
                return true;
        return false;
    };
    std::vector<std::pair<int, int>> links;
    for (const auto& entry : skin.boneChildren) {
        const int from = entry.first;
        if (from < 0 || static_cast<size_t>(from) >= boneCount)
            continue;
        for (const int child : entry.second) {
            // The root may not be a child, so climbs from its descendants end there. With 0 above
            // 1 and 1 above 2 recorded, a link from 2 to 0 is dropped, because the climb from 2
            // reaches 0.
            if (child < 0 || static_cast<size_t>(child) >= boneCount || child == root ||
                parent[static_cast<size_t>(child)] >= 0 || isAncestor(child, from))
                continue;
            parent[static_cast<size_t>(child)] = from;
            links.emplace_back(from, child);
        }
    }
    // Steps up to the root: 0 for the root itself, -1 for a bone whose chain ends elsewhere or
    // when there is no root.
    auto depthBelowRoot = [&parent, root](int bone) {
        int depth = 0;
        for (int at = bone; at >= 0; at = parent[static_cast<size_t>(at)], ++depth)
            if (at == root)
                return depth;
        return -1;
    };
    // Plain pointers stay good while ownership moves: a bone may already sit in its parent's list
    // when its own children are attached.
    std::vector<NodeData*> records(boneCount);
    for (size_t i = 0; i < boneCount; ++i)
        records[i] = bones[i].get();
    for (const auto& link : links) {
        const int depth = depthBelowRoot(link.second);
        // Depths are measured once all parents are known. A bone at depth 64 is attached; one at
        // 65, or outside the root's tree, stays in the local list and is freed on return.
        if (depth < 0 || depth > kMaxBoneDepth)
            continue;
        records[static_cast<size_t>(link.first)]->children.push_back(
            std::move(bones[static_cast<size_t>(link.second)]));
    }
    if (root >= 0 && static_cast<size_t>(root) < boneCount)
        nodeDatas.skeleton.push_back(std::move(bones[static_cast<size_t>(root)]));
    nodeDatas.nodes.push_back(nodeWithOnePart(skin.skinBoneNames, skin.inverseBindPoses));
    return true;
}

AABB Bundle3D::boxOfIndexedVertices(const std::vector<float>& vertices, long vertexSizeInBytes,
                                    const std::vector<unsigned short>& indices) {
    AABB box;
    // Floats per vertex: 32 bytes give 8, so index 5 starts at float 40.
    const size_t stride = vertexSizeInBytes > 0 ? static_cast<size_t>(vertexSizeInBytes / 4) : 0;
    for (const unsigned short index : indices) {
        const size_t offset = index * stride;
        // A vertex without a whole position adds nothing.
        if (offset + 3 > vertices.size())
            continue;
        const Vec3 point(vertices[offset], vertices[offset + 1], vertices[offset + 2]);
        box.updateMinMax(&point, 1);
    }
    return box;
}

std::vector<Vec3> Bundle3D::getTrianglesList(const std::string& path) {
    std::vector<Vec3> points;
    if (path.size() <= 4)
        return points;
    MeshDatas meshes;
    if (FileUtils::getInstance()->getFileExtension(path) == ".obj") {
        MaterialDatas materials;
        NodeDatas nodes;
        if (!loadObjFile(meshes, materials, nodes, path))
            return points;
    } else {
        std::unique_ptr<Bundle3D> bundle(createBundle());
        if (!bundle || !bundle->load(path))
            return points;
        // The result is not checked: with no meshes the loops below add nothing.
        bundle->loadMeshDatas(meshes);
    }
    for (const auto& mesh : meshes.meshDatas) {
        const size_t stride = static_cast<size_t>(mesh->perVertexSizeInBytes() / 4);
        for (const auto& part : mesh->partIndices) {
            for (const unsigned short index : part) {
                const size_t offset = index * stride;
                if (offset + 3 > mesh->vertices.size())
                    continue;
                points.emplace_back(mesh->vertices[offset], mesh->vertices[offset + 1],
                                    mesh->vertices[offset + 2]);
            }
        }
    }
    return points;
}

} // namespace gx
