/*
 * Checks how a mesh part's vertex layout is matched to the shader programs of a material, and that
 * a mesh command draws a material of several passes. The fixture uploads one indexed triangle,
 * describes its attributes and loads a material. The tests then combine the part with a pass's
 * program state into a vertex attribute binding, and either read the result back from GL or render
 * it and look at pixels. Everything here needs the GL context that the base fixture sets up.
 */
#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "RendererTestSupport.h"
#include "io/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Material.h"
#include "renderer/MeshCommand.h"
#include "renderer/MeshIndexData.h"
#include "renderer/MeshVertexData.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexBuffer.h"
#include "TestPaths.h"

using gx::GLProgram;
using gx::RefPtr;

// One triangle whose vertices carry a normal that the material's shaders do not read,
// between the position and the texture coordinates.
class MaterialMeshTest : public RendererGLTest {
protected:
    // 32 bytes with the position at 0, the normal at 12 and the texture coordinates at 24. The
    // attribute list in SetUp has to keep this order and these sizes.
    struct Vertex {
        float position[3];
        float normal[3];
        float uv[2];
    };

    void SetUp() override {
        RendererGLTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the GL calls below would still run.
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->addSearchPath(std::string(VOSTEL_TEST_DATA) + "/materials", true);
        // Clockwise on screen: the material's front face.
        const Vertex vertices[3] = {{{10, 10, 0}, {0, 0, 1}, {0, 0}},
                                    {{10, 110, 0}, {0, 0, 1}, {0, 1}},
                                    {{110, 10, 0}, {0, 0, 1}, {1, 0}}};
        const std::uint16_t indices[3] = {0, 1, 2};
        gx::VertexBuffer* vertexBuffer = gx::VertexBuffer::create(sizeof(Vertex), 3);
        ASSERT_TRUE(vertexBuffer->updateVertices(vertices, 3, 0));
        gx::IndexBuffer* indexBuffer =
            gx::IndexBuffer::create(gx::IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 3);
        ASSERT_TRUE(indexBuffer->updateIndices(indices, 3, 0));
        // The last number is the size in bytes. No offsets are given; they follow from the sizes
        // before, so the texture coordinates start at 12 + 12 = 24.
        const std::vector<gx::MeshVertexAttrib> attribs = {
            {3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12},
            {3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_NORMAL, 12},
            {2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8},
        };
        vertexData.reset(gx::MeshVertexData::create(vertexBuffer, attribs));
        part.reset(gx::MeshIndexData::create("part", vertexData.get(), indexBuffer, gx::AABB()));
        material.reset(gx::Material::createWithFilename("two-techniques.material"));
        ASSERT_TRUE(material);
    }
    void TearDown() override {
        // Released here because the members' own destructors would run only after the base
        // TearDown.
        material.reset();
        part.reset();
        vertexData.reset();
        RendererGLTest::TearDown();
    }

    RefPtr<gx::MeshVertexData> vertexData;
    RefPtr<gx::MeshIndexData> part;
    RefPtr<gx::Material> material;
};

TEST_F(MaterialMeshTest, ABindingIsSharedPerPairAndSkipsAttributesTheProgramLacks) {
    gx::GLProgramState* state = material->getTechnique()->getPassByIndex(0)->getGLProgramState();
    gx::VertexAttribBinding* binding = gx::VertexAttribBinding::create(part.get(), state);
    ASSERT_NE(binding, nullptr);
    // The same part and program state must give the same object, not an equal one.
    EXPECT_EQ(gx::VertexAttribBinding::create(part.get(), state), binding);

    GLProgram* program = state->getGLProgram();
    const GLint position = program->getAttribLocation("a_position");
    const GLint texCoord = program->getAttribLocation("a_texCoord");
    // One bit per attribute location: with locations 0 and 2 the flags would be 1 | 4 = 5. The
    // normal has no location in this program and so sets no bit.
    EXPECT_EQ(binding->getVertexAttribsFlags(), (1u << position) | (1u << texCoord));
    binding->bind();
    void* offset = nullptr;
    // With a vertex buffer in use, GL reports the attribute's pointer as a byte offset into that
    // buffer.
    glGetVertexAttribPointerv(texCoord, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(offset), 24u) << "the normal's bytes still count";
    GLint stride = 0;
    glGetVertexAttribiv(texCoord, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    EXPECT_EQ(stride, static_cast<GLint>(sizeof(Vertex)));
    GLint elements = 0;
    // Binding has to select the part's index buffer as well as its vertex attributes.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    EXPECT_EQ(static_cast<unsigned>(elements), part->getIndexBuffer()->getVBO());
    binding->unbind();
    gx::GL::enableVertexAttribs(0);

    // Once the binding is gone, the cache must not hand it out again.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // The test kept only a plain pointer, so clearing the pool dropped the old binding. Addresses
    // are not compared, because a new object may land where the old one was.
    gx::VertexAttribBinding* again = gx::VertexAttribBinding::create(part.get(), state);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getVertexAttribsFlags(), (1u << position) | (1u << texCoord));
}

// Each pass of the current technique draws once. The second pass draws green at the
// first pass's depth, so it shows only when its "depthFunc = lequal" reached GL.
TEST_F(MaterialMeshTest, AMeshCommandWithAMaterialDrawsEachPassOfItsTechnique) {
    // The text after '#' selects a block by name within the file. This replaces the material the
    // fixture loaded.
    material.reset(gx::Material::createWithFilename("two-techniques.material#stacked"));
    ASSERT_TRUE(material);
    // Each pass has its own program state and so needs its own binding; the vector holds
    // references to them until the test ends.
    std::vector<RefPtr<gx::VertexAttribBinding>> bindings;
    for (const RefPtr<gx::Pass>& pass : material->getTechnique()->getPasses()) {
        bindings.emplace_back(gx::VertexAttribBinding::create(part.get(), pass->getGLProgramState()));
        pass->setVertexAttribBinding(bindings.back().get());
    }
    gx::MeshCommand mesh;
    mesh.init(0, material.get(), part->getVertexBuffer()->getVBO(), part->getIndexBuffer()->getVBO(),
              GL_TRIANGLES, GL_UNSIGNED_SHORT, 3, gx::Mat4(), 0);
    mesh.setTransparent(false);
    renderer->clear();
    // Resets the counters just before the command is queued, so the batch count below covers this
    // draw alone.
    renderer->clearDrawStats();
    // The renderer is given the address of a local object, which must stay alive until render has
    // run.
    renderer->addCommand(&mesh);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const host::Pixels frame = readPixels();
    // The triangle is placed with y pointing up while frame rows count from the top, hence the
    // flip: y = 30 becomes row 609. The slanted edge is x + y = 120, so (30, 30) lies inside and
    // (200, 200) outside.
    const std::uint8_t* inside = frame.at(30, 640 - 1 - 30);
    EXPECT_EQ(inside[0], 0);
    EXPECT_EQ(inside[1], 255);
    EXPECT_EQ(inside[2], 0);
    const std::uint8_t* outside = frame.at(200, 640 - 1 - 200);
    EXPECT_EQ(outside[1], 0);
}
