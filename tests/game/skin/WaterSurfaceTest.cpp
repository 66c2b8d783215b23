// The water surface: its rectangle, the premultiplied colour, the flow offset once a frame
// however many cameras visit, culling left as it was, and a golden frame seen from above.
#include <GLES2/gl2.h>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "3d/Camera.h"
#include "base/RefPtr.h"
#include "engine/2d/SpriteTestSupport.h"
#include "game/skin/WaterSurface.h"
#include "io/FileUtils.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"

namespace {

// Ripples drawn here: a normal map whose x and y swing in bands along v (0.5 is no bend).
// The reflection: a sky gradient with a dark vertical bar in the middle.
void writeWaterTextures(const std::string& folder) {
    const int side = 64;
    std::vector<unsigned char> ripple;
    std::vector<unsigned char> reflection;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double phase = 2.0 * M_PI * (y / 16.0 + x / 64.0);
            ripple.push_back(static_cast<unsigned char>(127.5 + 120 * std::sin(phase)));
            ripple.push_back(static_cast<unsigned char>(127.5 + 120 * std::cos(phase)));
            ripple.push_back(255);
            ripple.push_back(255);
            const bool bar = x >= 26 && x < 38;
            reflection.push_back(static_cast<unsigned char>(bar ? 30 : 90 + y * 2));
            reflection.push_back(static_cast<unsigned char>(bar ? 40 : 140 + y));
            reflection.push_back(static_cast<unsigned char>(bar ? 60 : 230));
            reflection.push_back(255);
        }
    }
    for (const auto& [name, texels] :
         {std::pair{"ripple.png", &ripple}, std::pair{"reflection.png", &reflection}}) {
        gx::RefPtr<gx::Image> image = gx::RefPtr<gx::Image>::adopt(new gx::Image());
        ASSERT_TRUE(
            image->initWithRawData(texels->data(), static_cast<ssize_t>(texels->size()), side, side, 8));
        ASSERT_TRUE(image->saveToFile(folder + "/" + name, false));
    }
}

class WaterSurfaceTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(textures.path().empty());
        writeWaterTextures(textures.path());
        gx::FileUtils::getInstance()->setSearchPaths({textures.slashed(), VOSTEL_TEST_DATA "/sprites/"});
        // The scene's first frame runs with no time passed.
        director->mainLoop(0);
    }
    void TearDown() override {
        director->getTextureCache()->removeAllTextures();
        SceneGLTest::TearDown();
    }

    WaterSurface* water() {
        WaterSurface* surface = WaterSurface::create();
        surface->setSurfaceSize(gx::Size(2, 3));
        surface->setFlowTexture("ripple.png");
        surface->setReflectionTexture("reflection.png");
        return surface;
    }

    testsupport::TempFolder textures{"vostel-water", testsupport::TempFolder::Where::Program};
};

} // namespace

TEST_F(WaterSurfaceTest, RectangleSpansTheSizeEitherWay) {
    gx::RefPtr<WaterSurface> surface(water());
    const gx::Vec3* corners = surface->getCorners();
    const float expected[4][3] = {{-2, 0, -3}, {2, 0, -3}, {-2, 0, 3}, {2, 0, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i].x, expected[i][0]) << i;
        EXPECT_EQ(corners[i].y, expected[i][1]) << i;
        EXPECT_EQ(corners[i].z, expected[i][2]) << i;
    }
    ASSERT_NE(surface->getFlowTexture(), nullptr);
    ASSERT_NE(surface->getReflectionTexture(), nullptr);
}

TEST_F(WaterSurfaceTest, ColourIsPremultipliedByOpacity) {
    WaterSurface* surface = water();
    surface->setOpacity(128);
    surface->setColor(gx::Color3B(255, 0, 0));
    scene->addChild(surface);
    director->mainLoop(0);
    gx::GLProgram* program = surface->getGLProgramState()->getGLProgram();
    float color[4] = {};
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_color"), color);
    EXPECT_NEAR(color[0], 0.50196f, 1e-5f);
    EXPECT_EQ(color[1], 0.0f);
    EXPECT_EQ(color[2], 0.0f);
    EXPECT_NEAR(color[3], 0.50196f, 1e-5f);
}

TEST_F(WaterSurfaceTest, FlowsOnceAFrameAndWrapsAboveOne) {
    WaterSurface* surface = water();
    scene->addChild(surface);
    // A second camera visits the scene too.
    gx::Camera* second = gx::Camera::createPerspective(60, 1.5f, 1, 100);
    scene->addChild(second);
    surface->setSpeed(0.25f);
    director->mainLoop(1.0f);
    ASSERT_EQ(director->getRenderer()->getDrawnBatches(), 2) << "both cameras draw the water";
    EXPECT_FLOAT_EQ(surface->getFlowOffset(), 0.25f);
    for (int frame = 0; frame < 3; ++frame)
        director->mainLoop(1.0f);
    EXPECT_FLOAT_EQ(surface->getFlowOffset(), 1.0f);
    director->mainLoop(1.0f);
    EXPECT_FLOAT_EQ(surface->getFlowOffset(), 0.25f);
    // A step above one is reduced by one only once.
    surface->setSpeed(2.5f);
    director->mainLoop(1.0f);
    EXPECT_FLOAT_EQ(surface->getFlowOffset(), 1.75f);
    // A negative speed does not wrap.
    surface->setSpeed(-1.0f);
    director->mainLoop(1.0f);
    director->mainLoop(1.0f);
    director->mainLoop(1.0f);
    EXPECT_FLOAT_EQ(surface->getFlowOffset(), -1.25f);
}

TEST_F(WaterSurfaceTest, CullingIsLeftAsItWas) {
    gx::RefPtr<WaterSurface> surface(water());
    gx::Renderer* renderer = director->getRenderer();
    for (const bool culling : {true, false}) {
        gx::CustomCommand before;
        before.init(0);
        before.func = [culling] { culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE); };
        bool afterwards = !culling;
        gx::CustomCommand probe;
        probe.init(0);
        probe.func = [&afterwards] { afterwards = glIsEnabled(GL_CULL_FACE) == GL_TRUE; };
        const std::int64_t drawn = renderer->getDrawnBatches();
        renderer->addCommand(&before);
        gx::Mat4 face;
        gx::Mat4::createTranslation(480, 320, 0, &face);
        face.scale(100, 100, 100);
        face.rotate(gx::Vec3(1, 0, 0), 1.5707963f);
        surface->setCameraMask(1);
        surface->visit(renderer, face, gx::Node::FLAGS_TRANSFORM_DIRTY);
        renderer->addCommand(&probe);
        renderer->render();
        EXPECT_EQ(afterwards, culling);
        EXPECT_EQ(renderer->getDrawnBatches(), drawn + 1);
    }
    glDisable(GL_CULL_FACE);
}

// From above and in front: the far edge (z = -3) bends most, the near one not at all;
// the gather rate pulls the reflection's bar wider towards the far edge.
TEST_F(WaterSurfaceTest, GoldenFromAbove) {
    gx::Camera* camera = gx::Camera::createPerspective(60, 960.0f / 640.0f, 0.5f, 100);
    camera->setCameraFlag(2);
    camera->setDepth(1); // after the scene's own camera
    camera->setPosition3D(gx::Vec3(0, 5, 5));
    camera->lookAt(gx::Vec3(0, 0, 0));
    scene->addChild(camera);
    WaterSurface* surface = water();
    surface->setGatherRate(2.0f);
    scene->addChild(surface);
    surface->setCameraMask(2); // after addChild, which gives the parent's mask

    director->mainLoop(0.5f);
    director->mainLoop(0.5f);
    EXPECT_NEAR(surface->getFlowOffset(), 0.1f, 1e-6f);
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "skin/water_surface"));
}
