// OBJ files through tinyobjloader. The library gives attribute arrays shared by the whole
// file and an index triple per face corner; each shape is flattened here into one vertex
// per distinct (position, normal, texture coordinate) triple, in first-use order, and its
// faces are cut into triangles here as fans, every index checked against its array.

#include "3d/Bundle3D.h"

#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "base/Log.h"
#include "io/FileUtils.h"

#include <tiny_obj_loader.h>

#include <map>
#include <sstream>
#include <tuple>

namespace gx {

namespace {

constexpr unsigned kObjClampToEdge = 0x812F;
constexpr unsigned kObjFloatType = 0x1406;
// Indices are 16-bit.
constexpr size_t kMaxObjVertices = 65536;

bool objRefused(const std::string& path, const std::string& what) {
    log("Bundle3D: %s: %s", path.c_str(), what.c_str());
    return false;
}

// Material libraries are read through the file layer from the material folder.
class ObjMaterialReader : public tinyobj::MaterialReader {
public:
    explicit ObjMaterialReader(std::string folder) : _folder(std::move(folder)) {}

    // Called back by LoadObj for a material library named in the file. An empty library and an
    // unreadable one are treated alike: a warning is added and false is returned.
    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* materialMap, std::string* warning,
                    std::string* error) override {
        const std::string text = FileUtils::getInstance()->getStringFromFile(_folder + name);
        if (text.empty()) {
            if (warning)
                *warning += "material library " + name + " not read\n";
            return false;
        }
        std::istringstream stream(text);
        tinyobj::LoadMtl(materialMap, materials, &stream, warning, error);
        return true;
    }

private:
    std::string _folder;
};

// The separator is kept, so "a/b.obj" gives "a/" and a file name can be appended directly. A path
// without a separator gives an empty folder.
std::string folderOf(const std::string& path, const char* separators) {
    const size_t at = path.find_last_of(separators);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// One shape as a mesh record with a part per material (ascending, -1 first), and its node.
bool flattenShape(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape, size_t materialCount,
                  int& partCounter, MeshData& mesh, NodeData& node, std::string& problem) {
    const tinyobj::mesh_t& faces = shape.mesh;
    std::vector<tinyobj::index_t> corners;
    std::vector<int> triangleMaterials;
    size_t offset = 0;
    for (size_t f = 0; f < faces.num_face_vertices.size(); ++f) {
        const size_t count = faces.num_face_vertices[f];
        // A face that claims more corners than are left ends the loop; it and the faces after it
        // are dropped, while the triangles so far are kept.
        if (offset + count > faces.indices.size())
            break;
        int material = f < faces.material_ids.size() ? faces.material_ids[f] : -1;
        // A material index outside the loaded list is treated as no material, so the group ids
        // made at the end always name an existing material or none.
        if (material < 0 || static_cast<size_t>(material) >= materialCount)
            material = -1;
        // A face with corners 0 to 4 becomes (0,1,2), (0,2,3) and (0,3,4). Faces of fewer than 3
        // corners give no triangle, but `offset` still steps over them. Writing k + 1 < count
        // avoids an unsigned wrap at count 0.
        for (size_t k = 1; k + 1 < count; ++k) {
            corners.push_back(faces.indices[offset]);
            corners.push_back(faces.indices[offset + k]);
            corners.push_back(faces.indices[offset + k + 1]);
            triangleMaterials.push_back(material);
        }
        offset += count;
    }

    const size_t positionCount = attrib.vertices.size() / 3;
    const size_t normalCount = attrib.normals.size() / 3;
    const size_t texCoordCount = attrib.texcoords.size() / 2;
    bool hasNormals = false;
    bool hasTexCoords = false;
    for (const tinyobj::index_t& corner : corners) {
        // A position is mandatory, but a negative normal or texture index means the corner has
        // none and passes. Those counts are cast to int because in an unsigned comparison -1 would
        // look like a huge index.
        if (corner.vertex_index < 0 || static_cast<size_t>(corner.vertex_index) >= positionCount ||
            corner.normal_index >= static_cast<int>(normalCount) ||
            corner.texcoord_index >= static_cast<int>(texCoordCount)) {
            problem = "shape " + shape.name + ": an index past its array";
            return false;
        }
        // One corner with a normal is enough to give every vertex of the shape a normal, since all
        // vertices share one layout; corners without one are padded with zeros below. Texture
        // coordinates work the same way.
        hasNormals = hasNormals || corner.normal_index >= 0;
        hasTexCoords = hasTexCoords || corner.texcoord_index >= 0;
    }
    // The attributes must be declared in the order in which the floats are appended below:
    // position, normal, texture coordinate. With all three a vertex takes 12 + 12 + 8 = 32 bytes.
    if (!corners.empty())
        mesh.attributes.push_back({3, kObjFloatType, 0, 12});
    if (hasNormals)
        mesh.attributes.push_back({3, kObjFloatType, 6, 12});
    if (hasTexCoords)
        mesh.attributes.push_back({2, kObjFloatType, 2, 8});

    std::map<std::tuple<int, int, int>, unsigned short> vertexOf;
    std::vector<unsigned short> indices;
    indices.reserve(corners.size());
    for (const tinyobj::index_t& corner : corners) {
        const auto key = std::make_tuple(corner.vertex_index, corner.normal_index, corner.texcoord_index);
        const auto found = vertexOf.find(key);
        if (found != vertexOf.end()) {
            indices.push_back(found->second);
            continue;
        }
        // Tested only when a new vertex is needed. The last one accepted gets number 65535, the
        // largest an unsigned short holds; reused triples are still fine after that.
        if (vertexOf.size() >= kMaxObjVertices) {
            problem = "shape " + shape.name + ": more vertices than 16-bit indices reach";
            return false;
        }
        // The map's size is taken before the insertion, so numbers run 0, 1, 2 and match the order
        // in which vertices are appended.
        const auto vertex = static_cast<unsigned short>(vertexOf.size());
        vertexOf.emplace(key, vertex);
        indices.push_back(vertex);
        const size_t p = static_cast<size_t>(corner.vertex_index) * 3;
        mesh.vertices.insert(mesh.vertices.end(),
                             {attrib.vertices[p], attrib.vertices[p + 1], attrib.vertices[p + 2]});
        if (hasNormals) {
            if (corner.normal_index >= 0) {
                const size_t n = static_cast<size_t>(corner.normal_index) * 3;
                mesh.vertices.insert(mesh.vertices.end(),
                                     {attrib.normals[n], attrib.normals[n + 1], attrib.normals[n + 2]});
            } else {
                mesh.vertices.insert(mesh.vertices.end(), {0.0f, 0.0f, 0.0f});
            }
        }
        if (hasTexCoords) {
            if (corner.texcoord_index >= 0) {
                const size_t t = static_cast<size_t>(corner.texcoord_index) * 2;
                mesh.vertices.insert(mesh.vertices.end(), {attrib.texcoords[t], attrib.texcoords[t + 1]});
            } else {
                mesh.vertices.insert(mesh.vertices.end(), {0.0f, 0.0f});
            }
        }
    }

    node.id = shape.name;
    std::map<int, std::vector<unsigned short>> groups;
    for (size_t t = 0; t < triangleMaterials.size(); ++t) {
        auto& group = groups[triangleMaterials[t]];
        // Triangle t owns three consecutive indices: for t = 2 these are 6, 7 and 8. The groups
        // index the shared vertex array, so no vertex is copied.
        group.insert(group.end(), indices.begin() + static_cast<long>(3 * t),
                     indices.begin() + static_cast<long>(3 * t + 3));
    }
    for (auto& group : groups) {
        // The box is computed before the next statement moves the group's indices away.
        mesh.partBoxes.push_back(
            Bundle3D::boxOfIndexedVertices(mesh.vertices, mesh.perVertexSizeInBytes(), group.second));
        mesh.partIndices.push_back(std::move(group.second));
        // The counter belongs to the caller and runs on across shapes, so part ids are unique in
        // the file: a first shape with two groups takes "1" and "2", and the next shape starts at
        // "3".
        const std::string partId = std::to_string(++partCounter);
        mesh.partIds.push_back(partId);
        auto part = std::make_unique<ModelData>();
        part->meshPartId = partId;
        // Material index 0 becomes "1", matching the ids loadObjFile gives its materials; faces
        // without a material get an empty id.
        part->materialId = group.first < 0 ? std::string() : std::to_string(group.first + 1);
        node.modelParts.push_back(std::move(part));
    }
    return true;
}

} // namespace

// The three outputs are emptied first and again if a shape is refused, so the caller gets either
// the whole model or nothing.
bool Bundle3D::loadObjFile(MeshDatas& meshDatas, MaterialDatas& materialDatas, NodeDatas& nodeDatas,
                           const std::string& fullPath, const char* materialFolder) {
    meshDatas.reset();
    materialDatas.reset();
    nodeDatas.reset();
    const Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.isNull())
        return objRefused(fullPath, "no data");
    std::istringstream stream(
        std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize())));
    // Without a given folder, material libraries are looked up beside the model, with either slash
    // accepted as separator. Texture names further down are always resolved against the model's
    // folder, even when `materialFolder` is given.
    ObjMaterialReader materialReader(materialFolder ? std::string(materialFolder)
                                                    : folderOf(fullPath, "/\\"));
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning;
    std::string error;
    // Faces stay whole: the library's own triangulation reads positions unchecked.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &stream, &materialReader, false,
                          false))
        return objRefused(fullPath, "not an OBJ file: " + error);

    const std::string textureFolder = folderOf(fullPath, "/");
    for (size_t i = 0; i < materials.size(); ++i) {
        MaterialData material;
        // Every material is added, even one without a diffuse texture, so that id i + 1 keeps
        // matching the material index that flattenShape writes into its parts.
        material.id = std::to_string(i + 1);
        TextureData texture;
        const std::string& name = materials[i].diffuse_texname;
        texture.fileName = name.empty() ? name : textureFolder + name;
        texture.usage = TextureData::DIFFUSE;
        texture.wrapS = texture.wrapT = kObjClampToEdge;
        material.textures.push_back(texture);
        materialDatas.materials.push_back(std::move(material));
    }

    int partCounter = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        auto mesh = std::make_unique<MeshData>();
        auto node = std::make_unique<NodeData>();
        std::string problem;
        if (!flattenShape(attrib, shape, materials.size(), partCounter, *mesh, *node, problem)) {
            meshDatas.reset();
            materialDatas.reset();
            nodeDatas.reset();
            return objRefused(fullPath, problem);
        }
        // Each shape adds exactly one node and one mesh, even if it has no triangles, so both
        // lists keep the same order and length.
        nodeDatas.nodes.push_back(std::move(node));
        meshDatas.meshDatas.push_back(std::move(mesh));
    }
    return true;
}

} // namespace gx
