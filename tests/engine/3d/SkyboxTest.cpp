#include "3d/Skybox.h"

#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "3d/Camera.h"
#include "base/Log.h"
#include "renderer/Configuration.h"
#include "engine/renderer/RendererTestSupport.h"
#include "engine/renderer/TextureTestSupport.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"

using gx::Vec3;

namespace {

struct SkyColor {
    int r, g, b;
};

// +x, -x, +y, -y, +z, -z.
const SkyColor kSkyFaces[6] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                               {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

::testing::AssertionResult centreIs(const host::Pixels& frame, SkyColor expected, int tolerance = 2) {
    const std::uint8_t* p = frame.at(480, 320);
    if (std::abs(p[0] - expected.r) > tolerance || std::abs(p[1] - expected.g) > tolerance ||
        std::abs(p[2] - expected.b) > tolerance)
        return ::testing::AssertionFailure()
               << "the centre is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    return ::testing::AssertionSuccess();
}

std::vector<std::string> g_skyLog;

void keepSkyLine(const char* line) {
    g_skyLog.emplace_back(line);
}

// The buffer or vertex array names that name an object now.
template <typename IsObject> std::set<GLuint> liveNames(IsObject isObject) {
    std::set<GLuint> names;
    for (GLuint name = 1; name < 4096; ++name)
        if (isObject(name))
            names.insert(name);
    return names;
}

std::set<GLuint> added(const std::set<GLuint>& before, const std::set<GLuint>& after) {
    std::set<GLuint> names;
    for (GLuint name : after)
        if (!before.count(name))
            names.insert(name);
    return names;
}

} // namespace

// The sky box alone in a scene, seen by a perspective camera of its own (flag 2).
class SkyboxTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        if (HasFatalFailure())
            return;
        director->setProjection(gx::Director::Projection::_3D);
        director->setClearColor(gx::Color4F(0, 0, 0, 1));
        scene = gx::Scene::create();
        camera = gx::Camera::createPerspective(60, 960.0f / 640.0f, 1, 1000);
        camera->setCameraFlag(2);
        scene->addChild(camera);
        director->runWithScene(scene);
        g_skyLog.clear();
        gx::setLogConsoleSink(keepSkyLine);
    }
    void TearDown() override {
        gx::setLogConsoleSink(nullptr);
        RendererGLTest::TearDown();
    }

    // Solid faces; the -z face (the one seen unturned) in quadrants, so its turn shows.
    std::vector<std::string> writeFaces() {
        std::vector<std::string> faces;
        for (int i = 0; i < 6; ++i) {
            const std::string name = folder.path() + "/sky" + std::to_string(i) + ".png";
            const SkyColor& c = kSkyFaces[i];
            textest::writeFile(name, imgtest::encodePng(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                                        i == 5 ? textest::quadrants()
                                                               : textest::solid(8, 8, c.r, c.g, c.b, 255)));
            faces.push_back(name);
        }
        return faces;
    }

    gx::Skybox* addSky(const std::vector<std::string>& faces) {
        gx::Skybox* sky = gx::Skybox::create(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
        scene->addChild(sky);
        sky->setCameraMask(2);
        return sky;
    }

    host::Pixels frame() {
        director->drawScene();
        return readPixels();
    }

    testsupport::TempFolder folder{"skybox"};
    gx::Scene* scene = nullptr;
    gx::Camera* camera = nullptr;
};

// Run with vertex array objects allowed (true) and not: the same pictures both ways.
class SkyboxBothWaysTest : public SkyboxTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SkyboxTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::Configuration::getInstance()->setShareableVAOAllowed(GetParam());
        // Mesa's GLES 2 lists GL_OES_vertex_array_object.
        ASSERT_EQ(gx::Configuration::getInstance()->supportsShareableVAO(), GetParam());
        isVertexArray = reinterpret_cast<PFNGLISVERTEXARRAYOESPROC>(eglGetProcAddress("glIsVertexArrayOES"));
        deleteVertexArrays =
            reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
        ASSERT_TRUE(isVertexArray && deleteVertexArrays);
    }
    void TearDown() override {
        gx::Configuration::getInstance()->setShareableVAOAllowed(false);
        SkyboxTest::TearDown();
    }

    std::set<GLuint> liveBuffers() {
        return liveNames([](GLuint name) { return glIsBuffer(name); });
    }
    std::set<GLuint> liveVertexArrays() {
        return liveNames([this](GLuint name) { return isVertexArray(name); });
    }

    PFNGLISVERTEXARRAYOESPROC isVertexArray = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays = nullptr;
};

INSTANTIATE_TEST_SUITE_P(VertexArrayObjects, SkyboxBothWaysTest, ::testing::Bool());

// Turning the camera shows each face; moving it changes nothing.
TEST_P(SkyboxBothWaysTest, TheCameraTurnChoosesTheFaceAndItsPlaceDoesNot) {
    gx::Skybox* sky = addSky(writeFaces());
    ASSERT_NE(sky->getTexture(), nullptr);
    camera->setRotation3D(Vec3(0, 0, 0));
    const host::Pixels unturned = frame();
    EXPECT_TRUE(testsupport::matchesGolden(unturned, "3d/skybox_front"));
    camera->setPosition3D(Vec3(-300, 900, 50));
    EXPECT_TRUE(testsupport::matchesGolden(frame(), "3d/skybox_front"));

    // Rotations that turn the camera's -z onto +x, -x, +y, -y and +z.
    const Vec3 turns[5] = {{0, -90, 0}, {0, 90, 0}, {90, 0, 0}, {-90, 0, 0}, {0, 180, 0}};
    for (int face = 0; face < 5; ++face) {
        SCOPED_TRACE(face);
        camera->setRotation3D(turns[face]);
        EXPECT_TRUE(centreIs(frame(), kSkyFaces[face]));
    }

    // The node's colour tints the sky.
    sky->setColor(gx::Color3B(128, 128, 128));
    EXPECT_TRUE(centreIs(frame(), {0, 128, 128}, 3));

    // Lost buffers come back with reload.
    sky->setColor(gx::Color3B(255, 255, 255));
    camera->setRotation3D(Vec3(0, 0, 0));
    sky->reload();
    EXPECT_TRUE(testsupport::matchesGolden(frame(), "3d/skybox_front"));
}

// A lost context takes the sky box's GL objects, and their names may come to name other
// objects: reload makes its own anew and leaves those alone.
TEST_P(SkyboxBothWaysTest, AfterItsGLObjectsAreLostReloadDrawsTheSamePicture) {
    const std::vector<std::string> faces = writeFaces();
    const std::set<GLuint> buffersBefore = liveBuffers();
    const std::set<GLuint> arraysBefore = liveVertexArrays();
    gx::Skybox* sky = addSky(faces);
    const std::set<GLuint> buffers = added(buffersBefore, liveBuffers());
    const std::set<GLuint> arrays = added(arraysBefore, liveVertexArrays());
    EXPECT_EQ(buffers.size(), 2u);
    EXPECT_EQ(arrays.size(), GetParam() ? 1u : 0u);
    EXPECT_TRUE(testsupport::matchesGolden(frame(), "3d/skybox_front"));

    for (GLuint name : buffers)
        glDeleteBuffers(1, &name);
    for (GLuint name : arrays)
        deleteVertexArrays(1, &name);
    // Another object takes each freed buffer name.
    for (GLuint name : buffers) {
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferData(GL_ARRAY_BUFFER, 4, nullptr, GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    sky->reload();
    EXPECT_TRUE(testsupport::matchesGolden(frame(), "3d/skybox_front"));
    for (GLuint name : buffers) {
        EXPECT_TRUE(glIsBuffer(name)) << name;
        glDeleteBuffers(1, &name);
    }
    EXPECT_EQ(added(arraysBefore, liveVertexArrays()).size(), GetParam() ? 1u : 0u);
}

// A face that cannot be read leaves a sky box that draws nothing until it gets a texture.
TEST_F(SkyboxTest, ABadFaceDrawsNothingUntilATextureComes) {
    std::vector<std::string> faces = writeFaces();
    std::vector<std::string> broken = faces;
    broken[3] = folder.path() + "/missing.png";
    gx::Skybox* sky = addSky(broken);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getTexture(), nullptr);
    bool named = false;
    for (const std::string& line : g_skyLog)
        named = named || line.find("missing.png") != std::string::npos;
    EXPECT_TRUE(named);
    camera->setRotation3D(Vec3(0, 180, 0));
    EXPECT_TRUE(centreIs(frame(), {0, 0, 0}));

    gx::Skybox* whole = gx::Skybox::create(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    sky->setTexture(whole->getTexture());
    EXPECT_TRUE(centreIs(frame(), kSkyFaces[4]));
    // Setting the same texture again keeps it alive.
    sky->setTexture(sky->getTexture());
    EXPECT_TRUE(centreIs(frame(), kSkyFaces[4]));
}
