// The model reader against files written by an independent writer
// (tests/support/model_writer.py): every layout of the binary and JSON formats, the edge
// cases of each and hostile files, compared record by record with the writer's description.

#include "3d/Bundle3D.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "3d/Animation3DData.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/ModelNameTables.h"
#include "3d/NodeData.h"
#include "3d/SkinData.h"
#include "TestPaths.h"
#include "support/TempFolder.h"

namespace {

// Six significant digits hide differences in the last bits of a float, so 0.1f is written as "0.1"
// and 1.0f as "1". The expected text has to use the same form.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The space goes before each value but the first, so there is none at the end, and a count of 0
// gives an empty string.
std::string numbers(const float* values, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += (i ? " " : "") + number(values[i]);
    return out;
}

std::string boxText(const gx::AABB& box) {
    const float corners[6] = {box._min.x, box._min.y, box._min.z, box._max.x, box._max.y, box._max.z};
    return numbers(corners, 6);
}

// Writes a node, then its parts, then its children one level deeper, so the level alone tells the
// shape of the tree. A null node gets a line of its own and shows up as a difference in the text.
void describeNode(std::ostream& out, int level, const gx::NodeData* node) {
    if (!node) {
        out << "node " << level << " null\n";
        return;
    }
    out << "node " << level << " [" << node->id << "] " << numbers(node->transform.m, 16) << '\n';
    for (const auto& part : node->modelParts) {
        out << "part [" << part->meshPartId << "] [" << part->materialId << "]\n";
        // Names and inverse bind poses are parallel lists: pose b belongs to name b, so there must
        // be at least as many poses as names.
        for (size_t b = 0; b < part->boneNames.size(); ++b)
            out << "bone [" << part->boneNames[b] << "] " << numbers(part->inverseBindPoses[b].m, 16) << '\n';
    }
    for (const auto& child : node->children)
        describeNode(out, level + 1, child.get());
}

template <class Key>
void describeKeys(std::ostream& out, const char* kind, const std::map<std::string, std::vector<Key>>& keys) {
    // The map is ordered by name, so the tracks come out sorted whatever their order in the model
    // file.
    for (const auto& track : keys) {
        out << kind << " [" << track.first << "]\n";
        // Reads the key as a row of floats starting at its x, which lets one template serve all
        // three kinds: a key of 12 bytes gives 3 numbers and one of 16 bytes gives 4. The key's
        // components must therefore lie side by side with x first.
        for (const Key& key : track.second)
            out << "key " << number(key.time) << ' ' << numbers(&key.key.x, sizeof key.key / sizeof(float))
                << '\n';
    }
}

// Every read of the file in the writer's text form; texture files below the folder as "$/".
std::string describe(const std::string& path, const std::string& folder,
                     const std::vector<std::string>& animations) {
    std::ostringstream out;
    gx::Bundle3D bundle;
    // A failed load does not end the function. The reads below still run, and what they return on
    // such a bundle is part of the compared text.
    out << "load " << bundle.load(path) << '\n';

    gx::MeshDatas meshes;
    // Operands of << are evaluated from left to right since C++17, so the size is taken after the
    // load has filled the list. The materials line below relies on this too.
    out << "meshes " << bundle.loadMeshDatas(meshes) << ' ' << meshes.meshDatas.size() << '\n';
    for (const auto& mesh : meshes.meshDatas) {
        out << "mesh " << mesh->vertexSizeInFloats << ' ' << mesh->attributeCount << ' '
            << mesh->indexListCount << '\n';
        for (const gx::MeshVertexAttrib& a : mesh->attributes)
            out << "attribute " << a.size << ' ' << a.type << ' ' << a.vertexAttrib << ' '
                << a.attribSizeBytes << '\n';
        out << "vertices " << numbers(mesh->vertices.data(), mesh->vertices.size()) << '\n';
        for (const std::string& id : mesh->partIds)
            out << "partid [" << id << "]\n";
        // A part without a box of its own is written as "none", so a box list that is too short
        // shows in the text and is not read past its end.
        for (size_t p = 0; p < mesh->partIndices.size(); ++p) {
            out << "indices";
            for (const unsigned short index : mesh->partIndices[p])
                out << ' ' << index;
            out << "\nbox " << (p < mesh->partBoxes.size() ? boxText(mesh->partBoxes[p]) : "none") << '\n';
        }
    }

    gx::MaterialDatas materials;
    out << "materials " << bundle.loadMaterials(materials) << ' ' << materials.materials.size() << '\n';
    for (const gx::MaterialData& material : materials.materials) {
        out << "material [" << material.id << "] " << numbers(material.values.data(), material.values.size())
            << '\n';
        for (const gx::TextureData& texture : material.textures) {
            std::string file = texture.fileName;
            // rfind with position 0 is a test for the beginning of the string. The folder differs
            // from run to run, so its name is cut off: "<folder>red.png" becomes "$/red.png",
            // which the expected text can contain.
            if (file.rfind(folder, 0) == 0)
                file = "$/" + file.substr(folder.size());
            out << "texture [" << texture.id << "] [" << file << "] " << texture.usage << ' ' << texture.wrapS
                << ' ' << texture.wrapT << '\n';
        }
    }

    gx::NodeDatas nodes;
    EXPECT_TRUE(bundle.loadNodes(nodes));
    // Skeleton nodes and other nodes both start at level 1, so these two counts are what tells
    // where one list ends and the other begins.
    out << "nodes " << nodes.skeleton.size() << ' ' << nodes.nodes.size() << '\n';
    for (const auto& node : nodes.skeleton)
        describeNode(out, 1, node.get());
    for (const auto& node : nodes.nodes)
        describeNode(out, 1, node.get());

    gx::SkinData skin;
    const bool skinRead = bundle.loadSkinData("", &skin);
    out << "skin " << skinRead << '\n';
    // After a failed read only the line "skin 0" is written, and the fields of the record are left
    // out.
    if (skinRead) {
        for (const std::string& bone : skin.skinBoneNames)
            out << "skinbone [" << bone << "]\n";
        for (const std::string& bone : skin.nodeBoneNames)
            out << "nodebone [" << bone << "]\n";
        for (const gx::Mat4& m : skin.inverseBindPoses)
            out << "pose " << numbers(m.m, 16) << '\n';
        for (const gx::Mat4& m : skin.skinBoneOriginMatrices)
            out << "skinorigin " << numbers(m.m, 16) << '\n';
        for (const gx::Mat4& m : skin.nodeBoneOriginMatrices)
            out << "nodeorigin " << numbers(m.m, 16) << '\n';
        for (const auto& entry : skin.boneChildren) {
            out << "children " << entry.first;
            for (const int child : entry.second)
                out << ' ' << child;
            out << '\n';
        }
        out << "root " << skin.rootBoneIndex << '\n';
    }

    for (const std::string& id : animations) {
        // A new record for each id, so the keys of one animation cannot appear under the next.
        gx::Animation3DData animation;
        const bool found = bundle.loadAnimationData(id, &animation);
        // The total time is written even when the id was not found, which also checks that a
        // failed search leaves it at its initial value.
        out << "animation [" << id << "] " << found << ' ' << number(animation.totalTime) << '\n';
        if (!found)
            continue;
        describeKeys(out, "rotation", animation.rotationKeys);
        describeKeys(out, "scale", animation.scaleKeys);
        describeKeys(out, "translation", animation.translationKeys);
    }
    return out.str();
}

// A file that cannot be opened gives an empty string. A missing expectation therefore fails the
// comparison, as describe() always writes at least its "load" line.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The animation ids the writer asked for, in order.
std::vector<std::string> requestedAnimations(const std::string& expected) {
    // The prefix "animation [" has 11 characters. In "animation [walk] 1 2" the bracket closes at
    // 15, so substr(11, 4) gives "walk". Taking the ids from the expected text means that names
    // absent from a model can be asked for as well.
    std::vector<std::string> ids;
    std::istringstream lines(expected);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("animation [", 0) == 0)
            ids.push_back(line.substr(11, line.find(']') - 11));
    return ids;
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before a reader opens the file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class Bundle3DTest : public ::testing::Test {
protected:
    // The writer runs again for each test, so a test may add or remove files without touching
    // another's. A failed ASSERT here keeps the test body from running on missing models.
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py " + folder.path();
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    testsupport::TempFolder folder{"model"};
};

TEST_F(Bundle3DTest, EveryWrittenFileReadsAsTheWriterDescribesIt) {
    // Counted so that an empty or half-written folder cannot pass: a loop over no files would
    // compare nothing and report success.
    int cases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".c3b" && extension != ".c3t")
            continue;
        // A model and its expected text share a name apart from the extension: binary_07.c3b is
        // compared with binary_07.expect.
        std::filesystem::path expectation = entry.path();
        expectation.replace_extension(".expect");
        const std::string expected = readText(expectation.string());
        EXPECT_EQ(describe(entry.path().string(), folder.slashed(), requestedAnimations(expected)), expected)
            << entry.path().filename();
        ++cases;
    }
    EXPECT_GE(cases, 29);
}

TEST_F(Bundle3DTest, TheLoadedPathIsReadOnceAndAFailedOneAgain) {
    gx::Bundle3D bundle;
    EXPECT_FALSE(bundle.load(""));
    const std::string copy = folder / "copy.c3b";
    std::filesystem::copy_file(folder / "binary_07.c3b", copy);
    ASSERT_TRUE(bundle.load(copy));
    // Gone from the disk: a second load of the loaded path must not read it.
    std::filesystem::remove(copy);
    EXPECT_TRUE(bundle.load(copy));
    gx::MeshDatas meshes;
    EXPECT_TRUE(bundle.loadMeshDatas(meshes));

    // A path that failed is not remembered as loaded. The same object is asked for the same path
    // twice, and the second call must go to the disk and find the file that has appeared since.
    gx::Bundle3D other;
    const std::string later = folder / "later.c3b";
    EXPECT_FALSE(other.load(later));
    std::filesystem::copy_file(folder / "binary_07.c3b", later);
    EXPECT_TRUE(other.load(later));
    // Cleared, nothing counts as loaded: the JSON and binary reads fail.
    other.clear();
    EXPECT_FALSE(other.loadMeshDatas(meshes));
    EXPECT_EQ(other.findReference(34, ""), nullptr);
    // The same check for JSON, whose parsed document is a state of its own that clear() has to
    // drop as well.
    gx::Bundle3D json;
    ASSERT_TRUE(json.load(folder / "json_07.c3t"));
    json.clear();
    gx::MaterialDatas materials;
    EXPECT_FALSE(json.loadMaterials(materials));
    EXPECT_FALSE(json.loadMeshDatas(meshes));
}

TEST_F(Bundle3DTest, TheExtensionChoosesTheFormatAndThePathTheFolder) {
    // The upper-case extension must still select the JSON reader, so case is ignored in the
    // comparison.
    const std::string upper = folder / "model.C3T";
    std::filesystem::copy_file(folder / "json_07.c3t", upper);
    gx::Bundle3D bundle;
    ASSERT_TRUE(bundle.load(upper));
    gx::MaterialDatas materials;
    ASSERT_TRUE(bundle.loadMaterials(materials));
    ASSERT_FALSE(materials.materials.empty());
    EXPECT_EQ(materials.materials[0].textures[0].fileName, folder / "red.png");
    // Any other extension is binary and needs the magic.
    const std::string unknown = folder / "model.bin";
    std::filesystem::copy_file(folder / "json_07.c3t", unknown);
    EXPECT_FALSE(bundle.load(unknown));
    // Without an extension the file is taken as binary too, and this one loads because its content
    // really is.
    const std::string bare = folder / "model";
    std::filesystem::copy_file(folder / "binary_07.c3b", bare);
    EXPECT_TRUE(bundle.load(bare));

    struct Folder {
        const char* path;
        const char* folder;
    };
    // The folder is everything up to and including the last slash: "a/b/c.c3b" gives "a/b/" and
    // the texture "a/b/red.png", while "c.c3b" gives an empty folder and plain "red.png". Neither
    // path has to exist, since only names are joined.
    for (const Folder& each : {Folder{"a/b/c.c3b", "a/b/"}, Folder{"c.c3b", ""}}) {
        bundle.setModelRelativePath(each.path);
        // Emptied first, so that entry 0 below comes from this read and not from the one before.
        materials.reset();
        // The folder in force when materials are read is the one texture names join.
        ASSERT_TRUE(bundle.loadMaterials(materials)) << each.path;
        EXPECT_EQ(materials.materials[0].textures[0].fileName, std::string(each.folder) + "red.png")
            << each.path;
    }
}

TEST_F(Bundle3DTest, ObjShapesBecomeMeshesWithPartsByMaterial) {
    // One material with a texture and one without. Their ids are their positions in this file
    // counted from 1, written as text: "first" becomes "1" and "second" becomes "2".
    writeFile(folder / "two.mtl", "newmtl first\nmap_Kd first.png\nnewmtl second\nKd 1 0 0\n");
    // The shape "left" returns to "second" after "first", to see faces of one material gathered
    // into one part. "loose" has faces with positions only and a material that the .mtl file does
    // not define.
    writeFile(folder / "two.obj", "mtllib two.mtl\n"
                                  "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                  "vn 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\n"
                                  "o left\n"
                                  "usemtl second\nf 1/1/1 2/2/1 3/3/1\n"
                                  "usemtl first\nf 2/2/1 4/4/1 3/3/1\n"
                                  "usemtl second\nf 3/3/1 2/2/1 1/1/1\n"
                                  "o right\n"
                                  "usemtl first\nf 4/4/1 2/2/1 1/1/1 3/3/1\n"
                                  "usemtl second\nf 1/1/1 2/2/1 4/4/1\n"
                                  "o loose\n"
                                  "usemtl first\nf 1 2 3\n"
                                  "usemtl unknown\nf 1 3 4\n");
    gx::MeshDatas meshes;
    gx::MaterialDatas materials;
    gx::NodeDatas nodes;
    ASSERT_TRUE(gx::Bundle3D::loadObjFile(meshes, materials, nodes, folder / "two.obj"));
    ASSERT_EQ(materials.materials.size(), 2u);
    EXPECT_EQ(materials.materials[0].id, "1");
    EXPECT_EQ(materials.materials[0].textures[0].fileName, folder / "first.png");
    // The same value that the name "CLAMP" has in ModelNameTables.
    EXPECT_EQ(materials.materials[0].textures[0].wrapS, 0x812Fu);
    EXPECT_EQ(materials.materials[1].id, "2");
    // A material without a map still has a texture record, with an empty file name, so entry 0 can
    // be read for both.
    EXPECT_EQ(materials.materials[1].textures[0].fileName, "");

    ASSERT_EQ(nodes.nodes.size(), 3u);
    const gx::MeshData& left = *meshes.meshDatas[0];
    EXPECT_EQ(left.partIds, (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(left.attributes.size(), 3u);
    // 6 is also the value of VERTEX_ATTRIB_NORMAL in the name tables: the normal comes second,
    // after the position and before the texture coordinates.
    EXPECT_EQ(left.attributes[1].vertexAttrib, 6);
    EXPECT_EQ(left.attributes[2].vertexAttrib, 2);
    EXPECT_EQ(left.vertexSizeInFloats, 0);
    // Material 0 ("first") then 1 ("second"); within a part, triangle order.
    EXPECT_EQ(left.partIndices[0], (std::vector<unsigned short>{1, 3, 2}));
    // OBJ counts from 1 and the mesh from 0, in order of first use. The two "second" faces 1 2 3
    // and 3 2 1 become 0 1 2 and 2 1 0 in a single part.
    EXPECT_EQ(left.partIndices[1], (std::vector<unsigned short>{0, 1, 2, 2, 1, 0}));
    // Nine face corners share four vertices, because equal position, texture and normal numbers
    // give one vertex. Each has 3 + 3 + 2 = 8 floats.
    EXPECT_EQ(left.vertices.size(), 4u * 8u);
    EXPECT_EQ(nodes.nodes[0]->id, "left");
    EXPECT_EQ(nodes.nodes[0]->modelParts[0]->materialId, "1");
    EXPECT_EQ(nodes.nodes[0]->modelParts[1]->materialId, "2");

    // Part ids count on through the file; the quad is cut into two triangles.
    ASSERT_EQ(meshes.meshDatas.size(), 3u);
    const gx::MeshData& right = *meshes.meshDatas[1];
    EXPECT_EQ(right.partIds, (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(right.partIndices[0].size(), 6u);
    EXPECT_EQ(right.partIndices[1].size(), 3u);
    EXPECT_EQ(nodes.nodes[1]->modelParts[0]->materialId, "1");
    EXPECT_EQ(nodes.nodes[1]->modelParts[1]->materialId, "2");
    // The group without a material comes first, with an empty material id.
    const gx::MeshData& loose = *meshes.meshDatas[2];
    EXPECT_EQ(loose.partIds, (std::vector<std::string>{"5", "6"}));
    // Only the position is left, although the file has normals and texture coordinates: the faces
    // of this shape do not refer to them.
    ASSERT_EQ(loose.attributes.size(), 1u);
    EXPECT_EQ(loose.partIndices[0], (std::vector<unsigned short>{0, 2, 3}));
    // "unknown" has no entry among the materials, so its part gets an empty id. Vertices were
    // still numbered in the order of the faces in the file, which is why its face 1 3 4 became 0 2
    // 3 above.
    const auto& looseParts = nodes.nodes[2]->modelParts;
    EXPECT_EQ(looseParts[0]->materialId, "");
    EXPECT_EQ(looseParts[0]->meshPartId, "5");
    EXPECT_EQ(looseParts[1]->materialId, "1");
    ASSERT_EQ(loose.partBoxes.size(), 2u);
    EXPECT_EQ(boxText(loose.partBoxes[0]), "0 0 0 1 1 0");

    writeFile(folder / "bare.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // The output objects still hold the three shapes of the previous file. A count of 1 afterwards
    // shows that loading replaces their content and does not add to it.
    ASSERT_TRUE(gx::Bundle3D::loadObjFile(meshes, materials, nodes, folder / "bare.obj"));
    ASSERT_EQ(meshes.meshDatas.size(), 1u);
    ASSERT_EQ(meshes.meshDatas[0]->attributes.size(), 1u);
    EXPECT_EQ(meshes.meshDatas[0]->attributes[0].attribSizeBytes, 12);
    EXPECT_EQ(meshes.meshDatas[0]->vertices.size(), 9u);

    // Index 9 points past the three vertices. The load fails and leaves the mesh list empty, so
    // nothing of the bare triangle loaded before remains.
    writeFile(folder / "past.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n");
    EXPECT_FALSE(gx::Bundle3D::loadObjFile(meshes, materials, nodes, folder / "past.obj"));
    EXPECT_TRUE(meshes.meshDatas.empty());
    EXPECT_FALSE(gx::Bundle3D::loadObjFile(meshes, materials, nodes, folder / "absent.obj"));
}

// The list repeats shared vertices, so its size is three times the number of triangles. For the
// binary cube that is (12 + 2) * 3 = 42 points.
TEST_F(Bundle3DTest, TheTriangleListHoldsThreePointsATriangle) {
    // Five parts of one triangle each over a 3-float vertex.
    std::ostringstream names;
    for (int m = 0; m < 5; ++m)
        names << "newmtl m" << m << "\n";
    writeFile(folder / "five.mtl", names.str());
    std::ostringstream faces;
    faces << "mtllib five.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n";
    // Even materials end their triangle at vertex 4, (0, 0, 1), and odd ones at vertex 3, (0, 1,
    // 0). Point 2 is the last of triangle 0 and so has z = 1; point 5 is the last of triangle 1
    // and has y = 1. Points from a wrong part would show here.
    for (int m = 0; m < 5; ++m)
        faces << "usemtl m" << m << "\nf 1 2 " << (m % 2 ? 3 : 4) << "\n";
    writeFile(folder / "five.obj", faces.str());
    const std::vector<gx::Vec3> points = gx::Bundle3D::getTrianglesList(folder / "five.obj");
    ASSERT_EQ(points.size(), 15u);
    EXPECT_EQ(points[2].z, 1.0f);
    EXPECT_EQ(points[5].y, 1.0f);
    // A model that cannot be loaded gives an empty list, so a caller tells failure only by the
    // size.
    EXPECT_TRUE(gx::Bundle3D::getTrianglesList("a.c3").empty());
    EXPECT_TRUE(gx::Bundle3D::getTrianglesList(folder / "bad_magic.c3b").empty());
    // The binary cube: 12 triangles and a strip of 2.
    EXPECT_EQ(gx::Bundle3D::getTrianglesList(folder / "binary_07.c3b").size(), 42u);
}

// Each table has its own answer for an unknown name: -1 for vertex attributes, 0 for GL types and
// 0 for texture usages. The comparison is case-sensitive, so "gl_float" and "diffuse" are unknown.
TEST(ModelNameTablesTest, NamesAreExactAndUnknownOnesGiveTheMarks) {
    EXPECT_EQ(gx::ModelNameTables::vertexAttribFromName("VERTEX_ATTRIB_NORMAL"), 6);
    EXPECT_EQ(gx::ModelNameTables::vertexAttribFromName("VERTEX_ATTRIB_BINORMAL"), 10);
    EXPECT_EQ(gx::ModelNameTables::vertexAttribFromName("VERTEX_ATTRIB_SIZE"), -1);
    EXPECT_EQ(gx::ModelNameTables::glTypeFromName("GL_UNSIGNED_SHORT"), 0x1403u);
    EXPECT_EQ(gx::ModelNameTables::glTypeFromName("CLAMP"), 0x812Fu);
    EXPECT_EQ(gx::ModelNameTables::glTypeFromName("GL_HALF_FLOAT"), 0u);
    EXPECT_EQ(gx::ModelNameTables::glTypeFromName("gl_float"), 0u);
    // Length 9 keeps the zero byte after the eight letters. The name must then differ from
    // "GL_FLOAT", which holds only if whole strings are compared and not C strings that end at the
    // zero.
    EXPECT_EQ(gx::ModelNameTables::glTypeFromName(std::string("GL_FLOAT\0", 9)), 0u);
    EXPECT_EQ(gx::ModelNameTables::textureUsageFromName("REFLECTION"), 10);
    EXPECT_EQ(gx::ModelNameTables::textureUsageFromName("diffuse"), 0);
}

TEST(ModelNameTablesTest, RecordsLookUpByName) {
    gx::MaterialDatas materials;
    materials.materials.resize(2);
    materials.materials[0].id = materials.materials[1].id = "same";
    // Marks the second of two records with the same id, so the value 0 found below proves that the
    // search returns the first.
    materials.materials[1].values[0] = 1;
    ASSERT_NE(materials.getMaterialData("same"), nullptr);
    EXPECT_EQ(materials.getMaterialData("same")->values[0], 0.0f);
    EXPECT_EQ(materials.getMaterialData("other"), nullptr);

    gx::SkinData skin;
    skin.addSkinBoneName("a");
    // Adding a name twice keeps one entry, so the indices of later bones do not shift.
    skin.addSkinBoneName("a");
    skin.addNodeBoneName("n");
    EXPECT_EQ(skin.skinBoneNames.size(), 1u);
    // Node bones are numbered after the skin bones: with one skin bone, the first node bone has
    // index 1 + 0 = 1. skinBoneIndex looks among the skin bones alone and gives -1 for the same
    // name.
    EXPECT_EQ(skin.boneIndex("n"), 1);
    EXPECT_EQ(skin.skinBoneIndex("n"), -1);
    EXPECT_EQ(skin.boneIndex("x"), -1);
}

} // namespace
