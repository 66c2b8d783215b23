// The binary model format: little-endian fields, a reference table of sections, and one
// layout per version for each section. Every count from the file is checked against the
// bytes left before anything is sized by it, and every field is read whole.

#include "3d/Bundle3D.h"

#include "3d/Animation3DData.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/ModelNameTables.h"
#include "3d/NodeData.h"
#include "3d/SkinData.h"
#include "base/Log.h"
#include "io/FileUtils.h"

#include <cstdint>
#include <cstring>

namespace gx {

namespace {

// These numbers are stored in the file's reference table and compared as they are by
// findReference, so changing one makes that section unfindable in existing files.
enum SectionType : unsigned int {
    kNodeSection = 2,
    kAnimationSection = 3,
    kMaterialSection = 16,
    kMeshSection = 34,
    kMeshSkinSection = 36,
};

// Given to textures of the two oldest material layouts, which store no wrap mode; newer files name
// theirs.
constexpr unsigned kClampToEdge = 0x812F;
constexpr unsigned kFloatType = 0x1406;
// Bounds the recursion of readBinaryNode. Top-level nodes are level 1, so 64 nested levels are
// read and a 65th is refused.
constexpr int kMaxNodeLevels = 64;

// Whole fields over the byte cursor: a field with fewer bytes left than its size is a short
// read, never a partial copy.
class BinaryFields {
public:
    explicit BinaryFields(BundleReader& reader) : _reader(reader) {}

    // Dividing the bytes left, instead of multiplying count by size, keeps a huge count from
    // overflowing the test. With 10 bytes left and 4-byte fields, 10 / 4 is 2, so a count of 3 is
    // refused and nothing is copied. The size must not be zero.
    bool whole(void* destination, size_t size, size_t count) {
        const size_t left = static_cast<size_t>(_reader.bytesLeft());
        if (count > left / size)
            return false;
        return _reader.read(destination, static_cast<ssize_t>(size), static_cast<ssize_t>(count)) ==
               static_cast<ssize_t>(count);
    }
    bool u8(unsigned char& value) { return whole(&value, 1, 1); }
    bool u32(std::uint32_t& value) { return whole(&value, 4, 1); }
    bool floats(float* values, size_t count) { return whole(values, 4, count); }
    bool matrix(Mat4& matrix) { return floats(matrix.m, 16); }
    std::string text() { return _reader.readString(); }
    // Whether count elements of at least `smallest` bytes each fit in the bytes left.
    bool fits(std::uint32_t count, size_t smallest) const {
        // Has to pass before a list is sized by a count from the file, or a few damaged bytes
        // could ask for billions of elements. With 100 bytes left and 12-byte elements, 8 fit and
        // 9 do not.
        return count <= static_cast<size_t>(_reader.bytesLeft()) / smallest;
    }
    bool skip(size_t bytes) {
        if (bytes > static_cast<size_t>(_reader.bytesLeft()))
            return false;
        // Moves relative to the cursor, unlike the seek in findReference, which counts from the
        // start of the file.
        return _reader.seek(static_cast<long>(bytes), 1);
    }
    // Copies what there is, for the fields read without a check.
    void unchecked(void* destination, size_t size, size_t count) {
        _reader.read(destination, static_cast<ssize_t>(size), static_cast<ssize_t>(count));
    }

private:
    // Refers to the bundle's own reader, so the cursor is shared: a seek by findReference also
    // moves a BinaryFields that was made before it.
    BundleReader& _reader;
};

// The smallest encoding of one element of each counted list.
constexpr size_t kReferenceBytes = 12;
// Attribute count 4, one attribute 12, float count 4 and part count 4. A string counts as 4 bytes
// in these sums. They are lower bounds, so raising one above what a real element can take would
// refuse good files.
constexpr size_t kMeshBytes = 24;
constexpr size_t kAttributeBytes = 12;
// The single-mesh layout stores two numbers per attribute, usage and component count, and no
// strings.
constexpr size_t kUsageAttributeBytes = 8;
constexpr size_t kPartBytes = 8;
constexpr size_t kMaterialBytes = 60;
// Id, file name, usage and two wrap names at 4 bytes each, plus four floats: 20 + 16.
constexpr size_t kTextureBytes = 36;
constexpr size_t kBoneBytes = 68;
constexpr size_t kLinkBytes = 72;
// Id 4, skeleton flag 1, matrix 64, part count 4 and child count 4.
constexpr size_t kNodeBytes = 77;
// Two ids, the bone count and the UV mapping count, at 4 bytes each.
constexpr size_t kNodePartBytes = 16;
constexpr size_t kAnimationBytes = 12;
constexpr size_t kTrackBytes = 8;
// A time and the flag byte alone; a key may carry no values at all.
constexpr size_t kFlaggedKeyBytes = 5;
// Time 4, rotation 16, scale 12 and translation 12, all present in keys without a flag byte.
constexpr size_t kFullKeyBytes = 44;

// Returns false every time, so a failing read can log and return in one statement.
bool binaryRefused(const std::string& path, const char* what) {
    log("Bundle3D: %s: %s", path.c_str(), what);
    return false;
}

// Component counts whose byte size cannot be an int are no vertex layout.
bool attributeFrom(std::uint32_t components, MeshVertexAttrib& attribute) {
    // The largest count let through gives 0x1FFFFFFF * 4 = 2147483644 bytes, which still fits an
    // int; one more would not. Type and attribute slot are left to the caller.
    if (components > 0x1FFFFFFF)
        return false;
    attribute.size = static_cast<int>(components);
    attribute.attribSizeBytes = attribute.size * 4;
    return true;
}

// The vertices of the mesh, or -1 when its attributes give a vertex of no floats.
long vertexCountOf(const MeshData& mesh) {
    // Floats beyond the last whole vertex are not counted: 98 floats at 8 per vertex make 12
    // vertices.
    const long floats = mesh.perVertexSizeInBytes() / 4;
    return floats > 0 ? static_cast<long>(mesh.vertices.size()) / floats : -1;
}

// Reads a count and that many 16-bit indices, and refuses the list if one of them points past the
// mesh's vertices. The vertices must therefore be read before it is called. An empty list is
// accepted.
bool readBinaryIndices(BinaryFields& in, const MeshData& mesh, std::vector<unsigned short>& indices) {
    std::uint32_t count = 0;
    if (!in.u32(count) || !in.fits(count, 2))
        return false;
    indices.resize(count);
    if (count > 0 && !in.whole(indices.data(), 2, count))
        return false;
    const long vertices = vertexCountOf(mesh);
    // With 12 vertices, index 11 passes and 12 fails. Later users can then find every indexed
    // vertex whole in the vertex list.
    for (const unsigned short index : indices)
        if (index >= vertices)
            return false;
    return true;
}

} // namespace

// Reads the header and the reference table; the sections themselves stay unread until a read
// operation seeks them. The old file is dropped first, and each failure clears again, so a
// half-read table cannot be searched. Messages use the argument because clear empties the stored
// path.
bool Bundle3D::loadBinary(const std::string& path) {
    clear();
    _binaryBuffer = FileUtils::getInstance()->getDataFromFile(path);
    if (_binaryBuffer.isNull()) {
        clear();
        return binaryRefused(path, "no data");
    }
    _binaryReader.init(reinterpret_cast<const char*>(_binaryBuffer.getBytes()), _binaryBuffer.getSize());
    BinaryFields in(_binaryReader);
    static const char kMagic[4] = {'C', '3', 'B', '\0'};
    char magic[4];
    // Compares all four bytes, the closing zero included, which a string comparison would not
    // check.
    if (!in.whole(magic, 1, 4) || std::memcmp(magic, kMagic, 4) != 0) {
        clear();
        return binaryRefused(path, "header: not a binary model file");
    }
    unsigned char version[2];
    if (!in.whole(version, 1, 2)) {
        clear();
        return binaryRefused(path, "header: no version");
    }
    // Two bytes become text, major then minor: 0 and 6 give "0.6". Versions are compared for
    // equality only, so 0 and 10 give "0.10", which matches none of the listed ones and takes the
    // layouts of the newest files.
    _version = std::to_string(version[0]) + "." + std::to_string(version[1]);
    std::uint32_t count = 0;
    if (!in.u32(count) || !in.fits(count, kReferenceBytes)) {
        clear();
        return binaryRefused(path, "reference table: count");
    }
    _references.resize(count);
    for (Reference& reference : _references) {
        reference.id = in.text();
        // An entry without an id refuses the whole file. The three fields are read in file order.
        if (reference.id.empty() || !in.u32(reference.type) || !in.u32(reference.offset)) {
            clear();
            return binaryRefused(path, "reference table: entry");
        }
    }
    return true;
}

// The result points into the reference table and is good until the next clear or load. When
// several sections match, the first in the table wins.
Bundle3D::Reference* Bundle3D::findReference(unsigned int type, const std::string& id) {
    if (_binaryBuffer.isNull())
        return nullptr;
    for (Reference& reference : _references) {
        if (reference.type == type && (id.empty() || reference.id == id)) {
            _binaryReader.seek(static_cast<long>(reference.offset), 0);
            return &reference;
        }
    }
    return nullptr;
}

// The oldest layout: one mesh with one index list, no part id and no stored box. The mesh joins
// the list only once it is complete, so a refusal leaves the list as it was.
bool Bundle3D::loadMeshDatasBinarySingle(MeshDatas& meshDatas) {
    if (!findReference(kMeshSection, ""))
        return binaryRefused(_path, "meshes: no mesh section");
    BinaryFields in(_binaryReader);
    auto mesh = std::make_unique<MeshData>();
    std::uint32_t count = 0;
    if (!in.u32(count) || count == 0 || !in.fits(count, kUsageAttributeBytes))
        return binaryRefused(_path, "meshes: attribute count");
    mesh->attributes.resize(count);
    for (MeshVertexAttrib& attribute : mesh->attributes) {
        std::uint32_t usage = 0;
        std::uint32_t components = 0;
        if (!in.u32(usage) || !in.u32(components) || !attributeFrom(components, attribute))
            return binaryRefused(_path, "meshes: attribute");
        // Usages 0 to 5 go through the table, so usage 3 becomes slot 6; a larger usage is taken
        // as the slot itself.
        static const int kSlots[] = {0, 1, 2, 6, 7, 8};
        attribute.vertexAttrib = usage < 6 ? kSlots[usage] : static_cast<int>(usage);
        // This layout stores no component type, so each attribute counts as floats.
        attribute.type = kFloatType;
    }
    // Counts single floats, not vertices: 12 vertices of 8 floats are stored as 96.
    std::uint32_t floats = 0;
    if (!in.u32(floats) || floats == 0 || !in.fits(floats, 4))
        return binaryRefused(_path, "meshes: vertex count");
    mesh->vertexSizeInFloats = static_cast<int>(floats);
    mesh->vertices.resize(floats);
    if (!in.floats(mesh->vertices.data(), floats))
        return binaryRefused(_path, "meshes: vertices");
    if (vertexCountOf(*mesh) < 0)
        return binaryRefused(_path, "meshes: a vertex of no floats");
    std::vector<unsigned short> indices;
    if (!readBinaryIndices(in, *mesh, indices))
        return binaryRefused(_path, "meshes: indices");
    // The box is taken before the indices are moved into the mesh, which leaves the local list
    // empty.
    mesh->partBoxes.push_back(boxOfIndexedVertices(mesh->vertices, mesh->perVertexSizeInBytes(), indices));
    mesh->partIndices.push_back(std::move(indices));
    meshDatas.meshDatas.push_back(std::move(mesh));
    return true;
}

// Reads several meshes, each with named attribute types and several index lists over one vertex
// list. Any refusal empties the whole list through `failed`, so callers get every mesh of the file
// or none.
bool Bundle3D::loadMeshDatasBinary(MeshDatas& meshDatas) {
    if (!findReference(kMeshSection, ""))
        return binaryRefused(_path, "meshes: no mesh section");
    BinaryFields in(_binaryReader);
    std::uint32_t meshCount = 0;
    if (!in.u32(meshCount) || !in.fits(meshCount, kMeshBytes))
        return binaryRefused(_path, "meshes: mesh count");
    // These versions store no part boxes, so they are worked out from the indexed positions. Other
    // versions have six floats after each index list, and these must be read to reach the next
    // part.
    const bool computedBoxes = _version == "0.3" || _version == "0.4" || _version == "0.5";
    auto failed = [&](const char* what) {
        meshDatas.reset();
        return binaryRefused(_path, what);
    };
    for (std::uint32_t m = 0; m < meshCount; ++m) {
        auto mesh = std::make_unique<MeshData>();
        std::uint32_t count = 0;
        if (!in.u32(count) || count == 0 || !in.fits(count, kAttributeBytes))
            return failed("meshes: attribute count");
        mesh->attributeCount = static_cast<int>(count);
        mesh->attributes.resize(count);
        for (MeshVertexAttrib& attribute : mesh->attributes) {
            std::uint32_t components = 0;
            if (!in.u32(components) || !attributeFrom(components, attribute))
                return failed("meshes: attribute");
            // The type name comes before the attribute name in the file; as separate statements
            // the two reads keep that order.
            attribute.type = ModelNameTables::glTypeFromName(in.text());
            attribute.vertexAttrib = ModelNameTables::vertexAttribFromName(in.text());
        }
        std::uint32_t floats = 0;
        if (!in.u32(floats) || floats == 0 || !in.fits(floats, 4))
            return failed("meshes: vertex count");
        mesh->vertexSizeInFloats = static_cast<int>(floats);
        mesh->vertices.resize(floats);
        if (!in.floats(mesh->vertices.data(), floats))
            return failed("meshes: vertices");
        if (vertexCountOf(*mesh) < 0)
            return failed("meshes: a vertex of no floats");
        // When fewer than 4 bytes are left the count stays 1, and the next check then refuses the
        // mesh, because a part needs at least 8.
        std::uint32_t parts = 1;
        if (!in.u32(parts))
            parts = 1;
        if (!in.fits(parts, kPartBytes))
            return failed("meshes: part count");
        for (std::uint32_t p = 0; p < parts; ++p) {
            mesh->partIds.push_back(in.text());
            std::vector<unsigned short> indices;
            if (!readBinaryIndices(in, *mesh, indices))
                return failed("meshes: part indices");
            AABB box;
            if (computedBoxes) {
                box = boxOfIndexedVertices(mesh->vertices, mesh->perVertexSizeInBytes(), indices);
            } else {
                float corners[6];
                if (!in.floats(corners, 6))
                    return failed("meshes: part box");
                // The first three floats are the minimum corner, the last three the maximum.
                box.set(Vec3(corners[0], corners[1], corners[2]), Vec3(corners[3], corners[4], corners[5]));
            }
            mesh->partIndices.push_back(std::move(indices));
            mesh->indexListCount = static_cast<int>(mesh->partIndices.size());
            mesh->partBoxes.push_back(box);
        }
        meshDatas.meshDatas.push_back(std::move(mesh));
    }
    return true;
}

// The oldest layout holds one texture name and nothing else, so the result is one material with
// one diffuse texture, its file name joined to the model folder.
bool Bundle3D::loadMaterialsBinarySingle(MaterialDatas& materialDatas) {
    if (!findReference(kMaterialSection, ""))
        return binaryRefused(_path, "materials: no materials section");
    BinaryFields in(_binaryReader);
    const std::string name = in.text();
    if (name.empty())
        return binaryRefused(_path, "materials: texture name");
    MaterialData material;
    TextureData texture;
    texture.fileName = _modelPath + name;
    texture.usage = TextureData::DIFFUSE;
    texture.wrapS = texture.wrapT = kClampToEdge;
    material.textures.push_back(texture);
    materialDatas.materials.push_back(std::move(material));
    return true;
}

bool Bundle3D::loadMaterialsBinaryList(MaterialDatas& materialDatas) {
    if (!findReference(kMaterialSection, ""))
        return binaryRefused(_path, "materials: no materials section");
    BinaryFields in(_binaryReader);
    std::uint32_t count = 1;
    if (!in.u32(count))
        count = 1;
    // Each entry is a single name, hence 4 bytes at the least.
    if (!in.fits(count, 4))
        return binaryRefused(_path, "materials: material count");
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = in.text();
        // An empty name ends the list.
        if (name.empty())
            return true;
        MaterialData material;
        TextureData texture;
        texture.fileName = _modelPath + name;
        texture.usage = TextureData::DIFFUSE;
        texture.wrapS = texture.wrapT = kClampToEdge;
        material.textures.push_back(texture);
        materialDatas.materials.push_back(std::move(material));
    }
    return true;
}

// Reads materials that each have an id, a block of colour and similar values and a list of
// textures. A refusal midway returns false with the materials finished before it still in the
// list, so the list counts only when the result is true.
bool Bundle3D::loadMaterialsBinary(MaterialDatas& materialDatas) {
    if (!findReference(kMaterialSection, ""))
        return binaryRefused(_path, "materials: no materials section");
    BinaryFields in(_binaryReader);
    std::uint32_t count = 1;
    if (!in.u32(count))
        count = 1;
    if (!in.fits(count, kMaterialBytes))
        return binaryRefused(_path, "materials: material count");
    for (std::uint32_t i = 0; i < count; ++i) {
        MaterialData material;
        material.id = in.text();
        in.unchecked(material.values.data(), 4, material.values.size());
        std::uint32_t textures = 1;
        if (!in.u32(textures))
            textures = 1;
        if (!in.fits(textures, kTextureBytes))
            return binaryRefused(_path, "materials: texture count");
        for (std::uint32_t t = 0; t < textures; ++t) {
            TextureData texture;
            texture.id = in.text();
            // A texture must have both an id and a file name; without either one the read stops.
            if (texture.id.empty())
                return binaryRefused(_path, "materials: texture id");
            const std::string name = in.text();
            if (name.empty())
                return binaryRefused(_path, "materials: texture file name");
            texture.fileName = _modelPath + name;
            // Four floats sit between the file name and the usage; they are read only to move the
            // cursor past them.
            float unused[4];
            in.unchecked(unused, 4, 4);
            // Usage and wrap modes are stored as names and turned into numbers through the name
            // tables.
            texture.usage = static_cast<TextureData::Usage>(ModelNameTables::textureUsageFromName(in.text()));
            texture.wrapS = ModelNameTables::glTypeFromName(in.text());
            texture.wrapT = ModelNameTables::glTypeFromName(in.text());
            material.textures.push_back(std::move(texture));
        }
        materialDatas.materials.push_back(std::move(material));
    }
    return true;
}

// Reads the bones with their inverse bind poses, then the root, then the links that join the bones
// into a tree. Bones named here but missing from the skin's own list become node bones, numbered
// after the skin bones. A refusal can leave the record partly filled.
bool Bundle3D::loadSkinDataBinary(SkinData* skinData) {
    if (!findReference(kMeshSkinSection, ""))
        return binaryRefused(_path, "skin: no mesh skin section");
    BinaryFields in(_binaryReader);
    // The section's leading string and the bind shape matrix after it are read to reach the bone
    // count and are not kept.
    in.text();
    Mat4 bindShape;
    std::uint32_t count = 0;
    if (!in.matrix(bindShape) || !in.u32(count) || count == 0 || !in.fits(count, kBoneBytes))
        return binaryRefused(_path, "skin: bone count");
    for (std::uint32_t i = 0; i < count; ++i) {
        // Names and poses grow together, so one index serves both lists.
        skinData->skinBoneNames.push_back(in.text());
        Mat4 pose;
        if (!in.matrix(pose))
            return binaryRefused(_path, "skin: inverse bind pose");
        skinData->inverseBindPoses.push_back(pose);
    }
    // Every skin bone starts with an identity origin matrix, which the root and the links
    // overwrite by index; a bone that neither names keeps the identity.
    skinData->skinBoneOriginMatrices.assign(count, Mat4::IDENTITY);

    const std::string root = in.text();
    Mat4 rootTransform;
    in.unchecked(rootTransform.m, 4, 16);
    const int rootSkinIndex = skinData->skinBoneIndex(root);
    if (rootSkinIndex >= 0) {
        skinData->skinBoneOriginMatrices[static_cast<size_t>(rootSkinIndex)] = rootTransform;
    } else {
        skinData->addNodeBoneName(root);
        skinData->nodeBoneOriginMatrices.push_back(rootTransform);
    }
    // Looked up after the root has entered one of the two name lists, so that it has a number in
    // the shared numbering.
    skinData->rootBoneIndex = skinData->boneIndex(root);

    // A missing link count means no links.
    std::uint32_t links = 0;
    if (!in.u32(links))
        links = 0;
    if (!in.fits(links, kLinkBytes))
        return binaryRefused(_path, "skin: link count");
    // Each link holds a bone, its parent and the bone's transform. Because skin bones are numbered
    // first, an index from skinBoneIndex is also the index in the shared numbering, and only node
    // bones need boneIndex.
    for (std::uint32_t i = 0; i < links; ++i) {
        const std::string bone = in.text();
        int index = skinData->skinBoneIndex(bone);
        const std::string parent = in.text();
        Mat4 transform;
        if (!in.matrix(transform))
            return binaryRefused(_path, "skin: link transform");
        if (index < 0) {
            skinData->addNodeBoneName(bone);
            index = skinData->boneIndex(bone);
            skinData->nodeBoneOriginMatrices.push_back(transform);
        } else {
            skinData->skinBoneOriginMatrices[static_cast<size_t>(index)] = transform;
        }
        int parentIndex = skinData->skinBoneIndex(parent);
        // A parent met for the first time gets a name here but no matrix; the transform of this
        // link belongs to the child.
        if (parentIndex < 0) {
            skinData->addNodeBoneName(parent);
            parentIndex = skinData->boneIndex(parent);
        }
        skinData->boneChildren[parentIndex].push_back(index);
    }
    return true;
}

namespace {

// One node record and, recursively, its children; null when it cannot be read. The
// skeleton mark is shared by the whole tree below a top-level node.
std::unique_ptr<NodeData> readBinaryNode(BinaryFields& in, bool singleSprite, bool identityWhenSkinned,
                                         bool& skeleton, int level, const std::string& path) {
    // Checked before anything is read, so a deeply nested file cannot exhaust the stack.
    if (level > kMaxNodeLevels) {
        binaryRefused(path, "nodes: nested too deep");
        return nullptr;
    }
    auto node = std::make_unique<NodeData>();
    node->id = in.text();
    unsigned char flag = 0;
    if (!in.u8(flag)) {
        binaryRefused(path, "nodes: skeleton flag");
        return nullptr;
    }
    // Set and not cleared here: one flagged node anywhere in the tree sends the entire top-level
    // tree to the skeleton list.
    if (flag != 0)
        skeleton = true;
    Mat4 transform;
    std::uint32_t parts = 0;
    if (!in.matrix(transform) || !in.u32(parts) || !in.fits(parts, kNodePartBytes)) {
        binaryRefused(path, "nodes: transform or part count");
        return nullptr;
    }
    bool skinned = false;
    for (std::uint32_t p = 0; p < parts; ++p) {
        auto part = std::make_unique<ModelData>();
        part->meshPartId = in.text();
        part->materialId = in.text();
        std::uint32_t bones = 0;
        if (part->meshPartId.empty() || part->materialId.empty() || !in.u32(bones) ||
            !in.fits(bones, kBoneBytes)) {
            binaryRefused(path, "nodes: part");
            return nullptr;
        }
        for (std::uint32_t b = 0; b < bones; ++b) {
            part->boneNames.push_back(in.text());
            Mat4 pose;
            if (!in.matrix(pose)) {
                binaryRefused(path, "nodes: part bone");
                return nullptr;
            }
            part->inverseBindPoses.push_back(pose);
        }
        if (bones > 0)
            skinned = true;
        std::uint32_t mappings = 0;
        if (!in.u32(mappings) || !in.fits(mappings, 4)) {
            binaryRefused(path, "nodes: UV mappings");
            return nullptr;
        }
        // UV mappings are not kept, but their indices have to be stepped over, 4 bytes each, to
        // reach the next part.
        for (std::uint32_t u = 0; u < mappings; ++u) {
            std::uint32_t indices = 0;
            if (!in.u32(indices) || !in.fits(indices, 4) || !in.skip(size_t(indices) * 4)) {
                binaryRefused(path, "nodes: UV mapping");
                return nullptr;
            }
        }
        node->modelParts.push_back(std::move(part));
    }
    // In versions up to 0.6 the stored transform gives way to the identity on a node with bones,
    // and on every node when the file has a single top-level node. Later versions keep the
    // transform as stored.
    node->transform = identityWhenSkinned && (skinned || singleSprite) ? Mat4::IDENTITY : transform;
    std::uint32_t children = 0;
    if (!in.u32(children) || !in.fits(children, kNodeBytes)) {
        binaryRefused(path, "nodes: child count");
        return nullptr;
    }
    for (std::uint32_t c = 0; c < children; ++c)
        node->children.push_back(
            readBinaryNode(in, singleSprite, identityWhenSkinned, skeleton, level + 1, path));
    return node;
}

} // namespace

bool Bundle3D::loadNodesBinary(NodeDatas& nodeDatas) {
    BinaryFields in(_binaryReader);
    std::uint32_t count = 0;
    // findReference must come first in this test, as it moves the cursor to the count. A missing
    // section is logged but still answers true, leaving the lists unchanged.
    if (!findReference(kNodeSection, "") || !in.u32(count) || !in.fits(count, kNodeBytes)) {
        binaryRefused(_path, "nodes: no node section or count");
        return true;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // A fresh mark for each top-level tree. The node is read in its own statement, so the mark
        // is final before the list is chosen.
        bool skeleton = false;
        auto node = readBinaryNode(in, count == 1, isVersionUpTo06(), skeleton, 1, _path);
        (skeleton ? nodeDatas.skeleton : nodeDatas.nodes).push_back(std::move(node));
    }
    return true;
}

// Up to version 0.4 the first animation section is searched; later files are asked for a section
// named after the animation, so id "run" looks for "runanimation". Either way the id stored inside
// has to match too, unless the requested id is empty.
bool Bundle3D::loadAnimationDataBinary(const std::string& id, Animation3DData* animationData) {
    const bool firstSection =
        _version == "0.1" || _version == "0.2" || _version == "0.3" || _version == "0.4";
    if (!findReference(kAnimationSection, firstSection || id.empty() ? std::string() : id + "animation"))
        return binaryRefused(_path, "animations: no animations section");
    BinaryFields in(_binaryReader);
    std::uint32_t count = 1;
    // Only these two versions store a count, and it must be readable; in the others the section
    // holds one animation.
    if ((_version == "0.3" || _version == "0.4") && (!in.u32(count) || !in.fits(count, kAnimationBytes)))
        return binaryRefused(_path, "animations: animation count");
    // From 0.4 on, each key has a byte telling which values follow.
    const bool flagged = !(_version == "0.1" || _version == "0.2" || _version == "0.3");
    auto failed = [&](const char* what) {
        animationData->reset();
        return binaryRefused(_path, what);
    };
    for (std::uint32_t a = 0; a < count; ++a) {
        // Drops the animation read before, which did not match; an animation has to be read
        // through to find where the next one starts.
        animationData->reset();
        const std::string animationId = in.text();
        std::uint32_t tracks = 0;
        if (!in.floats(&animationData->totalTime, 1) || !in.u32(tracks) || !in.fits(tracks, kTrackBytes))
            return failed("animations: animation");
        for (std::uint32_t t = 0; t < tracks; ++t) {
            const std::string bone = in.text();
            std::uint32_t keys = 0;
            if (!in.u32(keys) || !in.fits(keys, flagged ? kFlaggedKeyBytes : kFullKeyBytes))
                return failed("animations: key count");
            // Looking the bone up creates its three lists even if it has no keys. A bone named by
            // two tracks gets the keys of both in the same lists, so the reserve adds to the
            // present size.
            auto& rotations = animationData->rotationKeys[bone];
            auto& scales = animationData->scaleKeys[bone];
            auto& translations = animationData->translationKeys[bone];
            rotations.reserve(rotations.size() + keys);
            scales.reserve(scales.size() + keys);
            translations.reserve(translations.size() + keys);
            for (std::uint32_t k = 0; k < keys; ++k) {
                float time = 0;
                // Bit 1 stands for rotation, 2 for scale and 4 for translation; keys without a
                // flag byte have all three. Flags of 5 mean rotation and translation, so such a
                // key takes 4 + 1 + 16 + 12 = 33 bytes.
                unsigned char flags = 0x07;
                if (!in.floats(&time, 1) || (flagged && !in.u8(flags)))
                    return failed("animations: key");
                float values[4];
                if (flags & 0x01) {
                    if (!in.floats(values, 4))
                        return failed("animations: rotation");
                    rotations.push_back({time, Quaternion(values[0], values[1], values[2], values[3])});
                }
                if (flags & 0x02) {
                    if (!in.floats(values, 3))
                        return failed("animations: scale");
                    scales.push_back({time, Vec3(values[0], values[1], values[2])});
                }
                if (flags & 0x04) {
                    if (!in.floats(values, 3))
                        return failed("animations: translation");
                    translations.push_back({time, Vec3(values[0], values[1], values[2])});
                }
            }
        }
        // Stops at the first match with the record filled; an empty id accepts the first
        // animation.
        if (id.empty() || id == animationId)
            return true;
    }
    // Also empties the record, which still holds the last animation read.
    return failed("animations: no animation of that id");
}

} // namespace gx
