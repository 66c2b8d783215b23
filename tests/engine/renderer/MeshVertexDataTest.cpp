// Mesh buffers from the records of model files written by tests/support/model_writer.py.
#include "renderer/MeshVertexData.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <string>

#include "3d/Bundle3D.h"
#include "3d/MeshData.h"
#include "RendererTestSupport.h"
#include "TestPaths.h"
#include "renderer/GLProgram.h"
#include "renderer/IndexBuffer.h"
#include "renderer/MeshIndexData.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"

using gx::GLProgram;
using gx::MeshData;
using gx::Vec3;

namespace {

void expectBox(const gx::AABB& box, Vec3 min, Vec3 max) {
    EXPECT_FLOAT_EQ(box._min.x, min.x);
    EXPECT_FLOAT_EQ(box._min.y, min.y);
    EXPECT_FLOAT_EQ(box._min.z, min.z);
    EXPECT_FLOAT_EQ(box._max.x, max.x);
    EXPECT_FLOAT_EQ(box._max.y, max.y);
    EXPECT_FLOAT_EQ(box._max.z, max.z);
}

} // namespace

// The first mesh of the "0.7" binary file: a cube of 8 vertices (position, normal and
// texture coordinates, 32 bytes) in two parts of 18 indices, "cube_a" and "cube_b", with
// stored boxes (the second with its minimum above its maximum).
class MeshVertexDataTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py " + folder.path();
        ASSERT_EQ(std::system(command.c_str()), 0);
        gx::Bundle3D bundle;
        ASSERT_TRUE(bundle.load(folder / "binary_07.c3b"));
        gx::MeshDatas meshes;
        ASSERT_TRUE(bundle.loadMeshDatas(meshes));
        ASSERT_FALSE(meshes.meshDatas.empty());
        cube = *meshes.meshDatas[0];
    }

    testsupport::TempFolder folder{"mesh"};
    MeshData cube;
};

TEST_F(MeshVertexDataTest, ARecordBecomesOneVertexBufferWithItsStreamsAndOnePartPerIndexList) {
    gx::MeshVertexData* data = gx::MeshVertexData::create(cube);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->getVertexBuffer(), nullptr);
    EXPECT_EQ(data->getVertexBuffer()->getVertexNumber(), 8);
    EXPECT_EQ(data->getVertexBuffer()->getSizePerVertex(), 32);
    const struct {
        int semantic, offset, size;
    } streams[] = {{GLProgram::VERTEX_ATTRIB_POSITION, 0, 3},
                   {GLProgram::VERTEX_ATTRIB_NORMAL, 12, 3},
                   {GLProgram::VERTEX_ATTRIB_TEX_COORD, 24, 2}};
    EXPECT_EQ(data->getVertexData()->getStreamCount(), 3u);
    for (const auto& stream : streams) {
        const gx::VertexStreamAttribute* attribute =
            data->getVertexData()->getStreamAttribute(stream.semantic);
        ASSERT_NE(attribute, nullptr) << stream.semantic;
        EXPECT_EQ(attribute->offset, stream.offset) << stream.semantic;
        EXPECT_EQ(attribute->size, stream.size) << stream.semantic;
        EXPECT_EQ(attribute->type, static_cast<unsigned>(GL_FLOAT));
        EXPECT_FALSE(attribute->normalize);
        EXPECT_TRUE(data->hasVertexAttrib(stream.semantic));
    }
    EXPECT_FALSE(data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_COLOR));

    ASSERT_EQ(data->getMeshIndexDataCount(), 2u);
    gx::MeshIndexData* second = data->getMeshIndexDataById("cube_b");
    ASSERT_EQ(second, data->getMeshIndexDataByIndex(1));
    EXPECT_EQ(data->getMeshIndexDataById("cube_a"), data->getMeshIndexDataByIndex(0));
    EXPECT_EQ(data->getMeshIndexDataById("cube_c"), nullptr);
    EXPECT_EQ(second->getIndexBuffer()->getIndexNumber(), 18);
    EXPECT_EQ(second->getVertexBuffer(), data->getVertexBuffer());
    EXPECT_EQ(second->getPrimitiveType(), static_cast<unsigned>(GL_TRIANGLES));
    // One stored box per part: taken as stored, even the inverted one.
    expectBox(data->getMeshIndexDataByIndex(0)->getAABB(), Vec3(-0.25f, -0.5f, -0.5f),
              Vec3(0.75f, 0.5f, 0.5f));
    expectBox(second->getAABB(), Vec3(2, 2, 2), Vec3(-2, -2, -2));
}

TEST_F(MeshVertexDataTest, MissingIdsAreEmptyAndAMissingBoxMeansEveryBoxIsComputed) {
    cube.partIds.resize(1);
    cube.partBoxes.resize(1);
    // The second part only over vertices 0, 1 and 3: (-0.25, -0.5, -0.5), (-0.25, -0.5, 0.5)
    // and (-0.25, 0.5, 0.5).
    cube.partIndices[1] = {0, 1, 3};
    gx::MeshVertexData* data = gx::MeshVertexData::create(cube);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getMeshIndexDataByIndex(1)->getId(), "");
    EXPECT_EQ(data->getMeshIndexDataById(""), data->getMeshIndexDataByIndex(1));
    expectBox(data->getMeshIndexDataByIndex(0)->getAABB(), Vec3(-0.25f, -0.5f, -0.5f),
              Vec3(0.75f, 0.5f, 0.5f));
    expectBox(data->getMeshIndexDataByIndex(1)->getAABB(), Vec3(-0.25f, -0.5f, -0.5f),
              Vec3(-0.25f, 0.5f, 0.5f));

    // With no part ids at all, the empty id finds the first part.
    cube.partIds.clear();
    gx::MeshVertexData* unnamed = gx::MeshVertexData::create(cube);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->getMeshIndexDataById(""), unnamed->getMeshIndexDataByIndex(0));
}

TEST_F(MeshVertexDataTest, RecordsThatWouldReadPastTheirVerticesAreRefused) {
    const struct {
        const char* what;
        void (*spoil)(MeshData&);
    } cases[] = {
        {"no attributes", [](MeshData& m) { m.attributes.clear(); }},
        {"a vertex size of odd bytes", [](MeshData& m) { m.attributes[2].attribSizeBytes = 6; }},
        {"floats that are not whole vertices", [](MeshData& m) { m.vertices.pop_back(); }},
        {"an index past the vertices", [](MeshData& m) { m.partIndices[1][5] = 8; }},
    };
    for (const auto& c : cases) {
        MeshData spoilt = cube;
        c.spoil(spoilt);
        EXPECT_EQ(gx::MeshVertexData::create(spoilt), nullptr) << c.what;
    }
}

// A part without indices stays, with no index buffer and an empty box, so the model's other
// parts still show.
TEST_F(MeshVertexDataTest, APartWithoutIndicesIsKeptEmpty) {
    cube.partIndices[0].clear();
    cube.partBoxes.clear();
    gx::MeshVertexData* data = gx::MeshVertexData::create(cube);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->getMeshIndexDataCount(), 2u);
    gx::MeshIndexData* empty = data->getMeshIndexDataById("cube_a");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getIndexBuffer(), nullptr);
    EXPECT_TRUE(empty->getAABB().isEmpty());
    EXPECT_EQ(data->getMeshIndexDataById("cube_b")->getIndexBuffer()->getIndexNumber(), 18);
}

// Each part through its own primitive command: part "cube_a" (the x = -1, x = 1 and y = -1
// faces) on the left, "cube_b" (the y = 1, z = -1 and z = 1 faces) on the right, both with
// the red, green, blue and white checker, the cube turned so that three faces show.
TEST_F(MeshVertexDataTest, EachPartDrawsThroughAPrimitiveCommand) {
    gx::MeshVertexData* data = gx::MeshVertexData::create(cube);
    ASSERT_NE(data, nullptr);
    gx::GLProgramState* textured =
        gx::GLProgramState::getOrCreateWithGLProgramName("Shader3DPositionTexture");
    ASSERT_NE(textured, nullptr);
    textured->setUniformVec4("u_color", gx::Vec4(1, 1, 1, 1));
    gx::PrimitiveCommand commands[2];
    renderer->clear();
    for (int i = 0; i < 2; ++i) {
        gx::MeshIndexData* part = data->getMeshIndexDataByIndex(static_cast<size_t>(i));
        gx::Primitive* primitive =
            gx::Primitive::create(data->getVertexData(), part->getIndexBuffer(), part->getPrimitiveType());
        primitive->setCount(part->getIndexBuffer()->getIndexNumber());
        gx::Mat4 transform, turn;
        gx::Mat4::createTranslation(64.0f + 128.0f * static_cast<float>(i), 64, 0, &transform);
        transform.scale(60, 60, 60);
        gx::Mat4::createRotation(Vec3(1, 1, 0), 0.6f, &turn);
        transform.multiply(turn);
        commands[i].init(0, checkerTexture, textured, gx::BlendFunc::DISABLE, primitive, transform, 0);
        renderer->addCommand(&commands[i]);
    }
    renderer->render();
    const host::Pixels frame = readPixels();
    EXPECT_TRUE(
        testsupport::matchesGolden(testsupport::crop(frame, 0, 640 - 128, 256, 128), "renderer/mesh-parts"));
}
