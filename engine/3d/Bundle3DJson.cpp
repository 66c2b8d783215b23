// The JSON model format, parsed once in `load`. Every key is checked for presence and type
// before it is read, so a malformed file fails the read it belongs to instead of tripping
// the JSON library's assertions.

#include "3d/Bundle3D.h"

#include "3d/Animation3DData.h"
#include "3d/JsonModelDocument.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/ModelNameTables.h"
#include "3d/NodeData.h"
#include "3d/SkinData.h"
#include "base/Log.h"
#include "io/FileUtils.h"

#include <limits>

namespace gx {

namespace {

using JsonValue = rapidjson::Value;

// Counted from 1 at the root, so level 64 is still read and level 65 is refused. The iterative
// parser puts no bound on nesting, but readJsonNode and walkJsonBone recurse on the C++ stack, and
// this limit is what stops them.
constexpr int kMaxJsonLevels = 64;

// Returns false so that a caller can log and fail in one return statement; readJsonNode, which
// returns a pointer, ignores the result and returns null itself.
bool jsonRefused(const std::string& path, const char* what) {
    log("Bundle3D: %s: %s", path.c_str(), what);
    return false;
}

// A JSON number beyond the float range becomes an infinity instead of an undefined cast.
float floatOf(const JsonValue& number) {
    // GetDouble also accepts values the parser stored as integers, so 1 and 1.0 read the same
    // here.
    const double value = number.GetDouble();
    // For example 1e39 is above the float maximum of about 3.4e38 and comes back as positive
    // infinity; -1e39 takes the other branch.
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Null means either that the key is absent or that the value is not an object, so callers may
// chain lookups without testing the outer value first. The pointer refers into the parsed document
// and lasts only as long as it does.
const JsonValue* member(const JsonValue& object, const char* key) {
    if (!object.IsObject())
        return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Null covers both an absent key and a key of another type. Where an optional key must be refused
// when it has the wrong type, callers first ask member for presence and then call this.
const JsonValue* arrayMember(const JsonValue& object, const char* key) {
    const JsonValue* value = member(object, key);
    return value && value->IsArray() ? value : nullptr;
}

bool stringMember(const JsonValue& object, const char* key, std::string& out) {
    const JsonValue* value = member(object, key);
    if (!value || !value->IsString())
        return false;
    // The explicit length keeps any zero character inside the string. On failure `out` is left as
    // it was.
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool intMember(const JsonValue& object, const char* key, int& out) {
    const JsonValue* value = member(object, key);
    // IsInt is strict: 3.0 is stored as a double and refused, and so is 3000000000, which does not
    // fit an int.
    if (!value || !value->IsInt())
        return false;
    out = value->GetInt();
    return true;
}

bool numberMember(const JsonValue& object, const char* key, float& out) {
    const JsonValue* value = member(object, key);
    // Unlike intMember, this takes integers as well as fractions, so a length of 2 and one of 2.0
    // are both accepted.
    if (!value || !value->IsNumber())
        return false;
    out = floatOf(*value);
    return true;
}

// At least `count` numbers; the first `count` are read.
bool numbers(const JsonValue* array, rapidjson::SizeType count, float* out) {
    // A null array is accepted and fails, so the result of member or arrayMember can be passed
    // straight in. The size test comes before any element is read.
    if (!array || !array->IsArray() || array->Size() < count)
        return false;
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        // A wrong element stops the loop with the earlier ones already written, so on false the
        // contents of `out` must not be used.
        if (!(*array)[i].IsNumber())
            return false;
        out[i] = floatOf((*array)[i]);
    }
    return true;
}

// A matrix starts as the identity; element j of the array sets element j, up to 16.
bool matrixMember(const JsonValue& object, const char* key, Mat4& out) {
    const JsonValue* array = arrayMember(object, key);
    if (!array)
        return false;
    out = Mat4::IDENTITY;
    // An array of 3 numbers sets elements 0 to 2 and leaves the rest of the identity; one of 20
    // has its last 4 ignored. A non-number among those read still fails the whole matrix.
    const rapidjson::SizeType count = array->Size() < 16 ? array->Size() : 16;
    return numbers(array, count, out.m);
}

// Fills the vertex layout, which must be done before readJsonIndices, since that derives the
// vertex count from the per-vertex size. An empty array passes here.
bool readAttributes(const JsonValue& mesh, MeshData& record) {
    const JsonValue* attributes = arrayMember(mesh, "attributes");
    if (!attributes)
        return false;
    record.attributeCount = static_cast<int>(attributes->Size());
    record.attributes.resize(attributes->Size());
    for (rapidjson::SizeType i = 0; i < attributes->Size(); ++i) {
        const JsonValue& given = (*attributes)[i];
        MeshVertexAttrib& attribute = record.attributes[i];
        std::string type;
        std::string name;
        // The upper bound keeps the multiplication by 4 below within an int: 0x1FFFFFFF * 4 is
        // 0x7FFFFFFC, while one more would overflow. Zero is accepted.
        if (!intMember(given, "size", attribute.size) || attribute.size < 0 || attribute.size > 0x1FFFFFFF ||
            !stringMember(given, "type", type) || !stringMember(given, "attribute", name))
            return false;
        attribute.attribSizeBytes = attribute.size * 4;
        attribute.type = ModelNameTables::glTypeFromName(type);
        attribute.vertexAttrib = ModelNameTables::vertexAttribFromName(name);
    }
    return true;
}

// Indices of the vertices there are, each stored in 16 bits.
bool readJsonIndices(const JsonValue* array, rapidjson::SizeType count, const MeshData& mesh,
                     std::vector<unsigned short>& indices) {
    if (!array || !array->IsArray() || array->Size() < count)
        return false;
    // Attributes and vertices of the mesh must already be filled in. A layout with no size is
    // refused here, which also keeps the division below from dividing by zero.
    const long floatsPerVertex = mesh.perVertexSizeInBytes() / 4;
    if (floatsPerVertex <= 0)
        return false;
    // The division drops an incomplete last vertex. With 32 bytes, or 8 floats, per vertex, 100
    // floats make 12 vertices, so the highest index accepted is 11.
    const long vertices = static_cast<long>(mesh.vertices.size()) / floatsPerVertex;
    indices.resize(count);
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        const JsonValue& index = (*array)[i];
        // Both limits matter: the first keeps the cast to 16 bits from wrapping, the second keeps
        // later reads inside the vertex array. IsUint has already refused negative and fractional
        // values.
        if (!index.IsUint() || index.GetUint() > 0xFFFF || static_cast<long>(index.GetUint()) >= vertices)
            return false;
        indices[i] = static_cast<unsigned short>(index.GetUint());
    }
    return true;
}

} // namespace

// Starts from an empty bundle and stores the document only once the version is known, so after a
// failure `_json` is not set from this file. The other readers test `_json` and refuse when it is
// null.
bool Bundle3D::loadJson(const std::string& path) {
    clear();
    // Parsing in place leaves the document's strings pointing into `text`, so text and document
    // must live and die together. Holding both on the heap lets the pointer be moved into the
    // bundle below without moving the characters.
    auto json = std::make_unique<JsonModelDocument>();
    json->text = FileUtils::getInstance()->getStringFromFile(path);
    // Iterative parsing: deeply nested text cannot exhaust the stack.
    json->document.ParseInsitu<rapidjson::kParseIterativeFlag>(&json->text[0]);
    if (json->text.empty() || json->document.HasParseError() || !json->document.IsObject()) {
        clear();
        return jsonRefused(path, "not a JSON model object");
    }
    const JsonValue* version = member(json->document, "version");
    if (version && version->IsArray()) {
        // An array-valued version is recorded as "1.2", which later makes loadAnimationDataJson
        // look under "animation" and not "animations".
        _version = "1.2";
    } else if (version && version->IsString()) {
        _version.assign(version->GetString(), version->GetStringLength());
    } else {
        clear();
        return jsonRefused(path, "no version");
    }
    _json = std::move(json);
    return true;
}

// Reads only the first body of the first entry of "mesh". The record is appended as the last step,
// so a failure leaves `meshDatas` as it was given.
bool Bundle3D::loadMeshDatasJsonSingle(MeshDatas& meshDatas) {
    if (!_json)
        return jsonRefused(_path, "meshes: nothing loaded");
    const JsonValue* meshes = arrayMember(_json->document, "mesh");
    // Null here stands for several cases at once: no "mesh" array, an empty one, or a first entry
    // without a "body" array.
    const JsonValue* body = meshes && !meshes->Empty() ? arrayMember((*meshes)[0], "body") : nullptr;
    if (!body || body->Empty())
        return jsonRefused(_path, "meshes: no mesh body");
    const JsonValue& first = (*body)[0];
    auto mesh = std::make_unique<MeshData>();
    int floats = 0;
    int indexCount = 0;
    // "vertexsize" is the number of floats in the whole vertex array, not per vertex. Negative
    // counts are refused because they are cast to an unsigned size further down.
    if (!readAttributes((*meshes)[0], *mesh) || !intMember(first, "vertexsize", floats) || floats < 0 ||
        !intMember(first, "indexnum", indexCount) || indexCount < 0)
        return jsonRefused(_path, "meshes: attributes or counts");
    const JsonValue* vertices = arrayMember(first, "vertices");
    // Checked before the resize, so a huge "vertexsize" in a small file cannot ask for memory the
    // file does not back. The array may be longer than the count; the surplus is ignored.
    if (!vertices || vertices->Size() < static_cast<rapidjson::SizeType>(floats))
        return jsonRefused(_path, "meshes: vertices");
    mesh->vertexSizeInFloats = floats;
    mesh->vertices.resize(static_cast<size_t>(floats));
    if (!numbers(vertices, static_cast<rapidjson::SizeType>(floats), mesh->vertices.data()))
        return jsonRefused(_path, "meshes: vertices");
    std::vector<unsigned short> indices;
    if (!readJsonIndices(arrayMember(first, "indices"), static_cast<rapidjson::SizeType>(indexCount), *mesh,
                         indices))
        return jsonRefused(_path, "meshes: indices");
    // The box has to be computed before the next statement moves `indices` away, and after the
    // index check, since it goes through the vertices by index.
    mesh->partBoxes.push_back(boxOfIndexedVertices(mesh->vertices, mesh->perVertexSizeInBytes(), indices));
    mesh->partIndices.push_back(std::move(indices));
    meshDatas.meshDatas.push_back(std::move(mesh));
    return true;
}

bool Bundle3D::loadMeshDatasJson(MeshDatas& meshDatas) {
    const JsonValue* meshes = _json ? arrayMember(_json->document, "meshes") : nullptr;
    if (!meshes)
        return jsonRefused(_path, "meshes: no \"meshes\"");
    // Clears the whole output, so a bad part in the third mesh also discards the two meshes
    // already appended and the caller never gets a partial set.
    auto failed = [&](const char* what) {
        meshDatas.reset();
        return jsonRefused(_path, what);
    };
    for (const JsonValue& given : meshes->GetArray()) {
        auto mesh = std::make_unique<MeshData>();
        const JsonValue* vertices = arrayMember(given, "vertices");
        const JsonValue* parts = arrayMember(given, "parts");
        if (!readAttributes(given, *mesh) || !vertices || !parts)
            return failed("meshes: attributes, vertices or parts");
        mesh->vertices.resize(vertices->Size());
        // The vertices must be in place before the parts are read, because every part index is
        // checked against their number.
        if (!numbers(vertices, vertices->Size(), mesh->vertices.data()))
            return failed("meshes: vertices");
        // The total number of floats in the mesh, the same meaning the field has in
        // loadMeshDatasJsonSingle.
        mesh->vertexSizeInFloats = static_cast<int>(vertices->Size());
        // Only the presence of the mesh's own "aabb" counts; its contents are not read.
        const bool meshHasBox = member(given, "aabb") != nullptr;
        for (const JsonValue& part : parts->GetArray()) {
            std::string id;
            const JsonValue* indices = arrayMember(part, "indices");
            if (!stringMember(part, "id", id) || !indices)
                return failed("meshes: part");
            mesh->partIds.push_back(id);
            std::vector<unsigned short> list;
            if (!readJsonIndices(indices, indices->Size(), *mesh, list))
                return failed("meshes: part indices");
            AABB box;
            const JsonValue* stored = arrayMember(part, "aabb");
            float corners[6];
            // A stored part box is used only if the mesh has one too and it holds exactly 6
            // values: the first three and the last three become the two corners. Any other size
            // falls back to a computed box, but 6 entries that are not all numbers fail the read.
            if (meshHasBox && stored && stored->Size() == 6) {
                if (!numbers(stored, 6, corners))
                    return failed("meshes: part box");
                box.set(Vec3(corners[0], corners[1], corners[2]), Vec3(corners[3], corners[4], corners[5]));
            } else {
                box = boxOfIndexedVertices(mesh->vertices, mesh->perVertexSizeInBytes(), list);
            }
            // Ids, index lists and boxes are parallel arrays: each part adds one entry to all
            // three, so position i in each describes the same part. The list is moved only after
            // the box has been taken from it.
            mesh->partIndices.push_back(std::move(list));
            mesh->indexListCount = static_cast<int>(mesh->partIndices.size());
            mesh->partBoxes.push_back(box);
        }
        meshDatas.meshDatas.push_back(std::move(mesh));
    }
    return true;
}

// Reads one texture, from the first entry of the first material's "base". An empty "material"
// array or a first entry without "base" succeeds and adds nothing.
bool Bundle3D::loadMaterialsJsonBase(MaterialDatas& materialDatas) {
    const JsonValue* materials = _json ? arrayMember(_json->document, "material") : nullptr;
    if (!materials)
        return jsonRefused(_path, "materials: no \"material\"");
    if (materials->Empty() || !member((*materials)[0], "base"))
        return true;
    const JsonValue* base = arrayMember((*materials)[0], "base");
    std::string name;
    if (!base || base->Empty() || !stringMember((*base)[0], "filename", name))
        return jsonRefused(_path, "materials: base");
    MaterialData material;
    TextureData texture;
    // An empty name stays empty; prefixing it would turn "no texture" into the path of the model
    // folder.
    texture.fileName = name.empty() ? name : _modelPath + name;
    texture.usage = TextureData::DIFFUSE;
    texture.wrapS = texture.wrapT = 0x812F; // GL_CLAMP_TO_EDGE
    material.textures.push_back(texture);
    materialDatas.materials.push_back(std::move(material));
    return true;
}

// Unlike loadMaterialsJson, this gathers the textures of all entries into one single material,
// which is appended only if every entry could be read. An empty array still yields one material
// without textures.
bool Bundle3D::loadMaterialsJsonNames(MaterialDatas& materialDatas) {
    const JsonValue* materials = _json ? arrayMember(_json->document, "material") : nullptr;
    if (!materials)
        return jsonRefused(_path, "materials: no \"material\"");
    MaterialData material;
    for (const JsonValue& given : materials->GetArray()) {
        std::string name;
        if (!stringMember(given, "textures", name))
            return jsonRefused(_path, "materials: textures");
        TextureData texture;
        texture.fileName = name.empty() ? name : _modelPath + name;
        texture.usage = TextureData::DIFFUSE;
        texture.wrapS = texture.wrapT = 0x812F; // GL_CLAMP_TO_EDGE
        material.textures.push_back(texture);
    }
    materialDatas.materials.push_back(std::move(material));
    return true;
}

bool Bundle3D::loadMaterialsJson(MaterialDatas& materialDatas) {
    const JsonValue* materials = _json ? arrayMember(_json->document, "materials") : nullptr;
    if (!materials)
        return jsonRefused(_path, "materials: no \"materials\"");
    for (const JsonValue& given : materials->GetArray()) {
        MaterialData material;
        if (!stringMember(given, "id", material.id))
            return jsonRefused(_path, "materials: id");
        // Textures are optional: without the key the material is kept with only its id. A
        // "textures" key that is not an array fails the read.
        if (member(given, "textures")) {
            const JsonValue* textures = arrayMember(given, "textures");
            if (!textures)
                return jsonRefused(_path, "materials: textures");
            for (const JsonValue& entry : textures->GetArray()) {
                TextureData texture;
                std::string name;
                std::string usage;
                std::string wrapS;
                std::string wrapT;
                // All four strings are required for each texture, and a texture without one of
                // them fails the read instead of getting a default.
                if (!stringMember(entry, "filename", name) || !stringMember(entry, "type", usage) ||
                    !stringMember(entry, "wrapModeU", wrapS) || !stringMember(entry, "wrapModeV", wrapT))
                    return jsonRefused(_path, "materials: texture");
                texture.fileName = name.empty() ? name : _modelPath + name;
                texture.usage = static_cast<TextureData::Usage>(ModelNameTables::textureUsageFromName(usage));
                texture.wrapS = ModelNameTables::glTypeFromName(wrapS);
                texture.wrapT = ModelNameTables::glTypeFromName(wrapT);
                material.textures.push_back(std::move(texture));
            }
        }
        materialDatas.materials.push_back(std::move(material));
    }
    return true;
}

namespace {

// Builds a node and its subtree depth first. `singleSprite` and `identityWhenSkinned` are passed
// down unchanged, so what was decided for the root holds for every descendant.
std::unique_ptr<NodeData> readJsonNode(const JsonValue& given, bool singleSprite, bool identityWhenSkinned,
                                       int level, const std::string& path) {
    if (level > kMaxJsonLevels) {
        jsonRefused(path, "nodes: nested too deep");
        return nullptr;
    }
    auto node = std::make_unique<NodeData>();
    Mat4 transform;
    // The transform is required even where it is replaced by the identity further down.
    if (!stringMember(given, "id", node->id) || !matrixMember(given, "transform", transform)) {
        jsonRefused(path, "nodes: id or transform");
        return nullptr;
    }
    bool skinned = false;
    if (member(given, "parts")) {
        const JsonValue* parts = arrayMember(given, "parts");
        if (!parts) {
            jsonRefused(path, "nodes: parts");
            return nullptr;
        }
        for (const JsonValue& entry : parts->GetArray()) {
            auto part = std::make_unique<ModelData>();
            // An empty mesh part or material id is refused just like an absent one.
            if (!stringMember(entry, "meshpartid", part->meshPartId) ||
                !stringMember(entry, "materialid", part->materialId) || part->meshPartId.empty() ||
                part->materialId.empty()) {
                jsonRefused(path, "nodes: part");
                return nullptr;
            }
            if (member(entry, "bones")) {
                const JsonValue* bones = arrayMember(entry, "bones");
                if (!bones) {
                    jsonRefused(path, "nodes: part bones");
                    return nullptr;
                }
                for (const JsonValue& bone : bones->GetArray()) {
                    std::string name;
                    Mat4 pose;
                    if (!stringMember(bone, "node", name) || !matrixMember(bone, "transform", pose)) {
                        jsonRefused(path, "nodes: part bone");
                        return nullptr;
                    }
                    // Names and poses are appended together, so entry i of one belongs to entry i
                    // of the other.
                    part->boneNames.push_back(name);
                    part->inverseBindPoses.push_back(pose);
                }
                // One part with at least one bone marks the whole node as skinned; an empty
                // "bones" array does not.
                if (!bones->Empty())
                    skinned = true;
            }
            node->modelParts.push_back(std::move(part));
        }
    }
    // Chosen only after all parts were seen, since any of them can make the node skinned. With the
    // flag set, a skinned node, or any node under a sole root, gets the identity; otherwise the
    // file's transform is kept.
    node->transform = identityWhenSkinned && (skinned || singleSprite) ? Mat4::IDENTITY : transform;
    if (member(given, "children")) {
        const JsonValue* children = arrayMember(given, "children");
        if (!children) {
            jsonRefused(path, "nodes: children");
            return nullptr;
        }
        for (const JsonValue& child : children->GetArray())
            node->children.push_back(readJsonNode(child, singleSprite, identityWhenSkinned, level + 1, path));
    }
    return node;
}

} // namespace

bool Bundle3D::loadNodesJson(NodeDatas& nodeDatas) {
    const JsonValue* nodes = _json ? arrayMember(_json->document, "nodes") : nullptr;
    if (!nodes) {
        jsonRefused(_path, "nodes: no \"nodes\"");
        return true;
    }
    for (const JsonValue& given : nodes->GetArray()) {
        // The size test is on the top-level array, so a file with one root sets `singleSprite` for
        // that whole tree, however many children it has. Roots start at level 1.
        auto node = readJsonNode(given, nodes->Size() == 1, isVersionUpTo06(), 1, _path);
        const JsonValue* skeleton = member(given, "skeleton");
        // Only a literal true sends the tree to the skeleton list; an absent key, false or a value
        // of another type leaves it with the ordinary nodes.
        const bool isSkeleton = skeleton && skeleton->IsBool() && skeleton->GetBool();
        (isSkeleton ? nodeDatas.skeleton : nodeDatas.nodes).push_back(std::move(node));
    }
    return true;
}

namespace {

// One bone object of the skin's hierarchy and, recursively, its children.
bool walkJsonBone(const JsonValue& bone, SkinData* skin, int level) {
    Mat4 transform;
    std::string id;
    // The key is looked up exactly as spelled here; a bone that carries only "transform" fails the
    // walk.
    if (level > kMaxJsonLevels || !matrixMember(bone, "tansform", transform) || !stringMember(bone, "id", id))
        return false;
    // A bone in the skin list already has a slot for its matrix, which is overwritten. Any other
    // bone is added as a node bone with its matrix appended, and its index is then asked from
    // boneIndex. The slots must have been sized beforehand, as loadSkinDataJson does.
    int index = skin->skinBoneIndex(id);
    if (index < 0) {
        skin->addNodeBoneName(id);
        skin->nodeBoneOriginMatrices.push_back(transform);
        index = skin->boneIndex(id);
    } else {
        skin->skinBoneOriginMatrices[static_cast<size_t>(index)] = transform;
    }
    // Set before descending, so the first bone visited, the top of the hierarchy, becomes the root
    // and its descendants leave it alone.
    if (skin->rootBoneIndex < 0)
        skin->rootBoneIndex = index;
    if (!member(bone, "children"))
        return true;
    const JsonValue* children = arrayMember(bone, "children");
    if (!children)
        return false;
    for (const JsonValue& child : children->GetArray()) {
        std::string childId;
        if (!stringMember(child, "id", childId))
            return false;
        int childIndex = skin->skinBoneIndex(childId);
        if (childIndex < 0) {
            // The child must be named before its index can be entered in the parent's list. Its
            // matrix is stored only by the recursive call that follows.
            skin->addNodeBoneName(childId);
            childIndex = skin->boneIndex(childId);
        }
        skin->boneChildren[index].push_back(childIndex);
        if (!walkJsonBone(child, skin, level + 1))
            return false;
    }
    return true;
}

} // namespace

// The "skin" array is read by position: entry 0 holds the bone list with its bind poses, entry 1
// the root of the bone hierarchy. The list has to come first, because the walk uses it to tell
// skin bones from node bones.
bool Bundle3D::loadSkinDataJson(SkinData* skinData) {
    const JsonValue* skin = _json ? arrayMember(_json->document, "skin") : nullptr;
    const JsonValue* bones = skin && !skin->Empty() ? arrayMember((*skin)[0], "bones") : nullptr;
    if (!bones)
        return jsonRefused(_path, "skin: no \"skin\" bones");
    for (const JsonValue& bone : bones->GetArray()) {
        std::string name;
        Mat4 pose;
        if (!stringMember(bone, "node", name) || !matrixMember(bone, "bindshape", pose))
            return jsonRefused(_path, "skin: bone");
        skinData->addSkinBoneName(name);
        skinData->inverseBindPoses.push_back(pose);
    }
    // One slot per skin bone, for walkJsonBone to fill by index. A skin bone that the hierarchy
    // does not mention keeps the identity.
    skinData->skinBoneOriginMatrices.assign(skinData->skinBoneNames.size(), Mat4::IDENTITY);
    if (skin->Size() < 2 || !walkJsonBone((*skin)[1], skinData, 1))
        return jsonRefused(_path, "skin: bone hierarchy");
    return true;
}

// An empty `id` selects the first animation. Failures up to the choice leave `animationData`
// untouched; later ones reset it.
bool Bundle3D::loadAnimationDataJson(const std::string& id, Animation3DData* animationData) {
    const char* key = _version == "1.2" || _version == "0.2" ? "animation" : "animations";
    const JsonValue* animations = _json ? arrayMember(_json->document, key) : nullptr;
    if (!animations || animations->Empty())
        return jsonRefused(_path, "animations: none");
    const JsonValue* chosen = &(*animations)[0];
    if (!id.empty()) {
        chosen = nullptr;
        // The last animation of that id.
        for (const JsonValue& animation : animations->GetArray()) {
            std::string animationId;
            // Every animation is checked, even after a match, so one without an id fails any
            // lookup by id.
            if (!stringMember(animation, "id", animationId))
                return jsonRefused(_path, "animations: id");
            if (animationId == id)
                chosen = &animation;
        }
        if (!chosen)
            return jsonRefused(_path, "animations: no animation of that id");
    }
    // The tracks are filled directly in the output, so a failure halfway has to empty it again.
    auto failed = [&](const char* what) {
        animationData->reset();
        return jsonRefused(_path, what);
    };
    const JsonValue* bones = arrayMember(*chosen, "bones");
    if (!numberMember(*chosen, "length", animationData->totalTime) || !bones)
        return failed("animations: length or bones");
    for (const JsonValue& bone : bones->GetArray()) {
        std::string name;
        if (!stringMember(bone, "boneId", name))
            return failed("animations: bone id");
        // A bone without keyframes is skipped before its name is used as a key below, so it does
        // not reach the track tables.
        if (!member(bone, "keyframes"))
            continue;
        const JsonValue* keyframes = arrayMember(bone, "keyframes");
        if (!keyframes)
            return failed("animations: keyframes");
        auto& translations = animationData->translationKeys[name];
        auto& rotations = animationData->rotationKeys[name];
        auto& scales = animationData->scaleKeys[name];
        // Adding the present size allows for a bone listed twice: the later keyframes are appended
        // to the tracks already there.
        translations.reserve(translations.size() + keyframes->Size());
        rotations.reserve(rotations.size() + keyframes->Size());
        scales.reserve(scales.size() + keyframes->Size());
        for (const JsonValue& keyframe : keyframes->GetArray()) {
            float time = 0;
            float values[4];
            if (!numberMember(keyframe, "keytime", time))
                return failed("animations: key time");
            // Each channel is optional per keyframe, so the three tracks of a bone can differ in
            // length, and each key carries its own time. Keys stay in file order; nothing sorts
            // them by time.
            if (member(keyframe, "translation")) {
                if (!numbers(member(keyframe, "translation"), 3, values))
                    return failed("animations: translation");
                translations.push_back({time, Vec3(values[0], values[1], values[2])});
            }
            if (member(keyframe, "rotation")) {
                if (!numbers(member(keyframe, "rotation"), 4, values))
                    return failed("animations: rotation");
                rotations.push_back({time, Quaternion(values[0], values[1], values[2], values[3])});
            }
            if (member(keyframe, "scale")) {
                if (!numbers(member(keyframe, "scale"), 3, values))
                    return failed("animations: scale");
                scales.push_back({time, Vec3(values[0], values[1], values[2])});
            }
        }
    }
    return true;
}

} // namespace gx
