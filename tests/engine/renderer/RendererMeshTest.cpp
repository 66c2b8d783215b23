/*
 * Draws mesh commands from GL buffers and checks how they share setup and what they do to the
 * depth test. The fixture builds one triangle and a program state whose position attribute reads
 * from the bound vertex buffer; initMesh turns these into a command. The camera flag decides which
 * group a mesh is filed in, so a test sets it before adding commands.
 */
#include <vector>

#include "RendererTestSupport.h"
#include "renderer/CustomCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/VisitingCamera.h"
#include "support/GLCallCounter.h"

using testsupport::GLCallCounter;

namespace {

int g_cameraFlag = -1;

} // namespace

// One triangle in a GL vertex and index buffer, drawn by mesh commands under a visiting
// camera of the test's choosing.
class RendererMeshTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so this one has to stop
        // by itself before it uses the renderer or GL.
        if (HasFatalFailure())
            return;
        saved = gx::VisitingCamera::getHooks();
        gx::VisitingCamera::Hooks hooks;
        hooks.cameraFlag = [] { return g_cameraFlag; };
        gx::VisitingCamera::setHooks(hooks);

        // A right triangle with legs of 50, as tightly packed x, y, z triples, which is why the
        // attribute below has 3 components and stride 0.
        const float positions[9] = {0, 0, 0, 50, 0, 0, 0, 50, 0};
        const unsigned short indices[3] = {0, 1, 2};
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        // Unbinds both, because while a buffer is bound GL reads attribute and index pointers as
        // offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // A separate state made from the shared program, so that the attribute pointer set on it
        // does not end up in the state others get by that name.
        meshState = gx::GLProgramState::create(
            gx::GLProgramState::getOrCreateWithGLProgramName("ShaderPosition_uColor")->getGLProgram());
        ASSERT_NE(meshState, nullptr);
        // Offsets into the bound vertex buffer.
        meshState->setVertexAttribPointer("a_position", 3, GL_FLOAT, false, 0, nullptr);
    }
    void TearDown() override {
        gx::VisitingCamera::setHooks(saved);
        g_cameraFlag = -1;
        // Deleted before the base class tears down. If SetUp stopped early the names are still 0,
        // which GL ignores.
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
        RendererGLTest::TearDown();
    }

    // The material id is built from the texture, state, buffers and blending, so meshes
    // initialised here get equal ids and may share a run. The transparent flag picks the 3D group
    // under a camera of flag 2.
    void initMesh(gx::MeshCommand& mesh, bool transparent) {
        mesh.init(0, whiteTexture, meshState, nullptr, vertexBuffer, indexBuffer, GL_TRIANGLES,
                  GL_UNSIGNED_SHORT, 3, gx::Mat4(), 0);
        mesh.genMaterialID(whiteTexture, meshState, vertexBuffer, indexBuffer, gx::BlendFunc::DISABLE);
        mesh.setTransparent(transparent);
    }

    gx::VisitingCamera::Hooks saved;
    gx::GLProgramState* meshState = nullptr;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
};

// With no visiting camera the 3D meshes are filed in the same group as the 2D custom command and
// keep their submission order. That is what puts the custom command between b and c.
TEST_F(RendererMeshTest, EqualMaterialsShareOneSetupAndACustomCommandClosesTheRun) {
    gx::MeshCommand a, b, c, alone;
    initMesh(a, false);
    initMesh(b, false);
    initMesh(c, false);
    initMesh(alone, false);
    // It has the same material as c, so only this flag keeps it from joining that run.
    alone.setSkipBatching(true);
    EXPECT_TRUE(a.is3D());
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
    gx::CustomCommand custom;
    custom.init(0);

    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->addCommand(&custom);
    renderer->addCommand(&c);
    renderer->addCommand(&alone);
    renderer->clearDrawStats();
    GLCallCounter::reset();
    renderer->render();
    // Meshes in a run share the setup but are not merged: four meshes give four calls and 4 * 3 =
    // 12 indices.
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 4);
    EXPECT_EQ(renderer->getDrawnBatches(), 4);
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    // Attribute setup (one enable of a_position) happens per run: a+b, c, and alone.
    EXPECT_EQ(GLCallCounter::count("glVertexAttribPointer"), 3) << GLCallCounter::describe();
}

TEST_F(RendererMeshTest, AMeshTurnsDepthTestOffUnlessTheCameraHasFlagTwo) {
    const struct {
        int cameraFlag;
        bool depthAfter;
    } cases[] = {
        {1, false}, // 3D filed with 2D content: depth goes off behind the mesh
        {2, true},  // opaque 3D group keeps its depth test
    };
    for (const auto& c : cases) {
        g_cameraFlag = c.cameraFlag;
        // Switched on for 2D content first, so that in the flag 1 case only the mesh can have
        // turned it off.
        renderer->setDepthTest(true);
        gx::MeshCommand mesh;
        initMesh(mesh, false);
        mesh.setSkipBatching(true);
        bool depthAfter = true;
        gx::CustomCommand probe;
        // Being 3D and opaque like the mesh, the probe is filed in the mesh's group under either
        // flag and runs right after it.
        probe.init(0, gx::Mat4(), gx::RenderCommand::VISIT_RENDER_AS_3D);
        probe.setTransparent(false);
        probe.func = [&depthAfter] { depthAfter = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE; };
        renderer->addCommand(&mesh);
        renderer->addCommand(&probe);
        renderer->render();
        EXPECT_EQ(depthAfter, c.depthAfter) << c.cameraFlag;
        // The setting stays with the renderer, so it is put back before the next case.
        renderer->setDepthTest(false);
    }
}
