/*
 * Draws camera background brushes into a real GL context and reads the window back to see what
 * they left in the colour and depth buffers. The usual path is clearTo for a known start,
 * drawBackground on the brush, then readPixels and pixelIs. Depth cannot be seen in a colour read,
 * so drawProbes paints two halves at different depths, and the half that survives tells which
 * depth the brush wrote. Sky box tests first write six small face images into the fixture's
 * folder. GL state is shared by the tests, so TearDown sets it back.
 */
#include "3d/CameraBackgroundBrush.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "3d/Camera.h"
#include "3d/CameraBackgroundColorBrush.h"
#include "3d/CameraBackgroundDepthBrush.h"
#include "3d/CameraBackgroundSkyBoxBrush.h"
#include "engine/renderer/RendererTestSupport.h"
#include "engine/renderer/TextureTestSupport.h"
#include "renderer/GLProgram.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"

namespace {

// Channels run from 0 to 255. Alpha is left out, since pixelIs does not compare it.
struct Rgb {
    int r, g, b;
};

::testing::AssertionResult pixelIs(const host::Pixels& frame, int x, int y, Rgb expected) {
    const std::uint8_t* p = frame.at(x, y);
    // Two steps of slack per channel allow for rounding on the way from float colours to bytes,
    // while the solid test colours lie much further apart than that.
    if (std::abs(p[0] - expected.r) > 2 || std::abs(p[1] - expected.g) > 2 || std::abs(p[2] - expected.b) > 2)
        return ::testing::AssertionFailure()
               << "(" << x << "," << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    return ::testing::AssertionSuccess();
}

// The cube faces in creation order: +x, -x, +y, -y, +z, -z.
const Rgb kFaceColors[6] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                            {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

} // namespace

class BrushGLTest : public RendererGLTest {
protected:
    // The context outlives the test: later tests expect GL's own defaults.
    void TearDown() override {
        glClearDepthf(1);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        RendererGLTest::TearDown();
    }

    // glClear obeys the depth mask, so depth writes are turned on first. With the mask left off by
    // an earlier draw, the colour would be cleared but the old depth would stay and decide the
    // probes.
    void clearTo(float r, float g, float b, float depth) {
        glClearColor(r, g, b, 1);
        glClearDepthf(depth);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Left half red at clip depth 0.4, right half blue at 0.6, both tested GL_LESS
    // against what the brush left in the depth buffer.
    void drawProbes() {
        // With GL's default depth range, clip depth z is stored as (z + 1) / 2, so the probes lie
        // at 0.7 and 0.8. A brush depth of 0.5 in the same clip units is stored as 0.75: red
        // passes GL_LESS and blue fails.
        gx::GLProgramState* probe =
            gx::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP");
        ASSERT_NE(probe, nullptr);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // The source replaces the target without mixing, so a pixel shows either the probe's exact
        // colour or exactly what was there before.
        gx::GL::blendFunc(GL_ONE, GL_ZERO);
        struct Vertex {
            GLfloat position[4];
            GLubyte color[4];
        };
        const Vertex vertices[12] = {
            {{-1, -1, 0.4f, 1}, {255, 0, 0, 255}}, {{0, -1, 0.4f, 1}, {255, 0, 0, 255}},
            {{0, 1, 0.4f, 1}, {255, 0, 0, 255}},   {{-1, -1, 0.4f, 1}, {255, 0, 0, 255}},
            {{0, 1, 0.4f, 1}, {255, 0, 0, 255}},   {{-1, 1, 0.4f, 1}, {255, 0, 0, 255}},
            {{0, -1, 0.6f, 1}, {0, 0, 255, 255}},  {{1, -1, 0.6f, 1}, {0, 0, 255, 255}},
            {{1, 1, 0.6f, 1}, {0, 0, 255, 255}},   {{0, -1, 0.6f, 1}, {0, 0, 255, 255}},
            {{1, 1, 0.6f, 1}, {0, 0, 255, 255}},   {{0, 1, 0.6f, 1}, {0, 0, 255, 255}},
        };
        // The projection is left out: positions are given in clip space.
        probe->apply(gx::Mat4::IDENTITY);
        // This upload follows apply so that the identity is the last value the projection uniform
        // gets before the draw.
        probe->getGLProgram()->setUniformLocationWithMatrix4fv(
            probe->getGLProgram()->getUniformLocation("GX_PMatrix"), gx::Mat4::IDENTITY.m, 1);
        gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION | gx::GL::VERTEX_ATTRIB_FLAG_COLOR);
        // With no buffer bound, GL takes the attribute pointers below as addresses in the vertices
        // array. With one bound it would read them as offsets into that buffer. The array must
        // stay alive until glDrawArrays has returned.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(gx::GLProgram::VERTEX_ATTRIB_POSITION, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              vertices[0].position);
        // GL_TRUE scales the bytes from 0..255 to 0..1, so 255 reaches the shader as full
        // intensity.
        glVertexAttribPointer(gx::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                              sizeof(Vertex), vertices[0].color);
        // Six vertices for each half, two triangles apiece. The halves meet at clip x 0, which is
        // x 480 in the 960 pixel wide window.
        glDrawArrays(GL_TRIANGLES, 0, 12);
    }

    // 8 x 8 faces (a cube map's faces share one size); the patterned -z face shows
    // quadrants of red, green, blue and white.
    std::vector<std::string> writeFaces(bool patternedBack = false) {
        // The returned names keep the order of kFaceColors, so index i is both the file's number
        // and its expected colour. Index 5, the -z face, is the one a perspective camera sees
        // before it is turned.
        std::vector<std::string> faces;
        for (int i = 0; i < 6; ++i) {
            const std::string name = folder / ("face" + std::to_string(i) + ".png");
            const Rgb& c = kFaceColors[i];
            if (patternedBack && i == 5)
                textest::writeFile(
                    name, imgtest::encodePng(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, textest::quadrants()));
            else
                textest::writeFile(name, imgtest::encodePng(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                                            textest::solid(8, 8, c.r, c.g, c.b, 255)));
            faces.push_back(name);
        }
        return faces;
    }

    // Passes the faces in creation order, which lets a test compare cube face i with
    // kFaceColors[i]. The result can be null when a face does not load, so callers check it before
    // use.
    gx::CameraBackgroundSkyBoxBrush* makeSkyBox(bool patternedBack = false) {
        const std::vector<std::string> faces = writeFaces(patternedBack);
        return gx::CameraBackgroundBrush::createSkyboxBrush(faces[0], faces[1], faces[2], faces[3], faces[4],
                                                            faces[5]);
    }

    // A new fixture object is made for each test, so this member lives through the whole test
    // body, including the brush creation that reads the files.
    testsupport::TempFolder folder;
};

// The depth buffer starts at the far plane and the picture black, so green pixels and a stopped
// blue probe can come only from the brush. This brush is drawn without a camera.
TEST_F(BrushGLTest, ColorBrushWritesItsColourAndDepth) {
    clearTo(0, 0, 0, 1);
    gx::CameraBackgroundColorBrush* brush =
        gx::CameraBackgroundBrush::createColorBrush(gx::Color4F(0, 1, 0, 1), 0.5f);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getBrushType(), gx::CameraBackgroundBrush::BrushType::COLOR);
    brush->drawBackground(nullptr);
    host::Pixels frame = readPixels();
    EXPECT_TRUE(pixelIs(frame, 10, 10, {0, 255, 0}));
    // The two points sit close to opposite corners of the 960 x 640 window, so a colour that
    // covers only part of it is noticed.
    EXPECT_TRUE(pixelIs(frame, 950, 630, {0, 255, 0}));

    drawProbes();
    frame = readPixels();
    // x 200 lies in the left, red half and x 700 in the right, blue half. The right half keeps the
    // brush's green because the blue probe failed the depth test there.
    EXPECT_TRUE(pixelIs(frame, 200, 320, {255, 0, 0})) << "nearer than the brush's depth";
    EXPECT_TRUE(pixelIs(frame, 700, 320, {0, 255, 0})) << "farther than the brush's depth";
}

// The grey start, 0.2 * 255 = 51, must come through the brush unchanged. It must also still show
// on the right after the probes, where the brush's depth of 0.5 stops the blue one at 0.6.
TEST_F(BrushGLTest, DepthBrushWritesDepthOnly) {
    clearTo(0.2f, 0.2f, 0.2f, 1);
    gx::CameraBackgroundDepthBrush* brush = gx::CameraBackgroundBrush::createDepthBrush(0.5f);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getBrushType(), gx::CameraBackgroundBrush::BrushType::DEPTH);
    brush->drawBackground(nullptr);
    EXPECT_TRUE(pixelIs(readPixels(), 480, 320, {51, 51, 51}));

    drawProbes();
    const host::Pixels frame = readPixels();
    EXPECT_TRUE(pixelIs(frame, 200, 320, {255, 0, 0}));
    EXPECT_TRUE(pixelIs(frame, 700, 320, {51, 51, 51}));
}

// A camera starts with a depth brush at the far plane: whatever depth an earlier camera
// left, its own content tests against an empty buffer.
TEST_F(BrushGLTest, ACameraStartsByClearingDepthToTheFarPlane) {
    // Against a depth of 0 both probes would fail GL_LESS. That both show at the end therefore
    // proves the buffer was cleared to the far plane.
    clearTo(0.2f, 0.2f, 0.2f, 0);
    auto* camera = new gx::Camera();
    ASSERT_NE(camera->getBackgroundBrush(), nullptr);
    EXPECT_EQ(camera->getBackgroundBrush()->getBrushType(), gx::CameraBackgroundBrush::BrushType::DEPTH);
    // Reset right before the call, so the count covers the background clear and not the setup or
    // the probes.
    testsupport::GLCallCounter::reset();
    camera->clearBackground();
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 0) << "a clear, not a draw";
    // Gives up the reference that new created. The camera was never handed to an autorelease pool.
    camera->release();
    EXPECT_TRUE(pixelIs(readPixels(), 480, 320, {51, 51, 51}));

    drawProbes();
    const host::Pixels frame = readPixels();
    EXPECT_TRUE(pixelIs(frame, 200, 320, {255, 0, 0}));
    EXPECT_TRUE(pixelIs(frame, 700, 320, {0, 0, 255}));
}

// No row of states equals GL's defaults (test off, GL_LESS, writes on), so a brush that fell back
// to the defaults instead of restoring what it found would fail in every row.
TEST_F(BrushGLTest, DepthAndColourBrushesPutTheGLStateBack) {
    const struct {
        bool depthTest;
        GLenum depthFunction;
        GLboolean depthWrite;
    } states[] = {{false, GL_LEQUAL, GL_FALSE}, {true, GL_GREATER, GL_TRUE}, {true, GL_LESS, GL_FALSE}};
    gx::CameraBackgroundBrush* brushes[] = {
        gx::CameraBackgroundBrush::createDepthBrush(1.0f),
        gx::CameraBackgroundBrush::createColorBrush(gx::Color4F(1, 0, 0, 1), 0)};
    for (gx::CameraBackgroundBrush* brush : brushes) {
        for (const auto& state : states) {
            SCOPED_TRACE(state.depthFunction);
            if (state.depthTest)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            glDepthFunc(state.depthFunction);
            glDepthMask(state.depthWrite);
            brush->drawBackground(nullptr);

            EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), state.depthTest ? GL_TRUE : GL_FALSE);
            GLint function = 0;
            glGetIntegerv(GL_DEPTH_FUNC, &function);
            EXPECT_EQ(static_cast<GLenum>(function), state.depthFunction);
            GLboolean write = GL_FALSE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
            EXPECT_EQ(write, state.depthWrite);
            // The array starts as GL_FALSE, so a query that wrote nothing could not pass. A brush
            // that masks colour out while it writes depth has to open all four channels again, or
            // later draws would stay invisible.
            GLboolean colorMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
            glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
            for (GLboolean channel : colorMask)
                EXPECT_EQ(channel, GL_TRUE);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
}

TEST_F(BrushGLTest, SkyBoxShowsTheFaceTheCameraTurnsTo) {
    gx::CameraBackgroundSkyBoxBrush* sky = makeSkyBox();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getBrushType(), gx::CameraBackgroundBrush::BrushType::SKYBOX);
    gx::Camera* camera = gx::Camera::createPerspective(60, 1.5f, 1, 1000);
    camera->setPosition3D(gx::Vec3(100, -50, 30)); // the sky does not move with the camera
    // Rotations that turn the camera's -Z onto +x, -x, +y, -y, +z and -z.
    const gx::Vec3 turns[6] = {{0, -90, 0}, {0, 90, 0}, {90, 0, 0}, {-90, 0, 0}, {0, 180, 0}, {0, 0, 0}};
    // A turn of -90 degrees about y takes (0, 0, -1) to x = sin(-90) * -1 = 1, so turns[0] must
    // show the +x face, kFaceColors[0]. The black clear in each round keeps the face of the round
    // before from standing in for one that was not drawn.
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        clearTo(0, 0, 0, 1);
        camera->setRotation3D(turns[face]);
        sky->drawBackground(camera);
        EXPECT_TRUE(pixelIs(readPixels(), 480, 320, kFaceColors[face]));
    }

    // Inactive: invalid, and nothing is drawn.
    sky->setActived(false);
    EXPECT_FALSE(sky->isValid());
    EXPECT_FALSE(sky->isActived());
    clearTo(0, 0, 0, 1);
    // The same camera showed a face a moment ago, so the black pixel can be put down to the
    // inactive brush alone.
    sky->drawBackground(camera);
    EXPECT_TRUE(pixelIs(readPixels(), 480, 320, {0, 0, 0}));
}

// A script may set up a brush again while a camera draws with it: it keeps drawing what it
// drew, its colour or its sky, not black.
TEST_F(BrushGLTest, ABrushSetUpAgainKeepsWhatItDraws) {
    gx::Camera* camera = gx::Camera::createPerspective(60, 1.5f, 1, 1000); // looks down -z
    const struct {
        const char* name;
        gx::CameraBackgroundBrush* brush;
        Rgb drawn;
    } rows[] = {
        {"colour", gx::CameraBackgroundBrush::createColorBrush(gx::Color4F(0, 1, 0, 1), 0.5f), {0, 255, 0}},
        {"sky box", makeSkyBox(), kFaceColors[5]},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.brush, nullptr);
        // The factory has already set the brush up, so this is a second init on an object that
        // holds its colour or texture.
        ASSERT_TRUE(row.brush->init());
        // Nothing left bound from an earlier draw stands in for the sky.
        gx::GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
        // Black is neither of the expected colours, so a brush that lost its contents cannot pass
        // on what the clear left.
        clearTo(0, 0, 0, 1);
        row.brush->drawBackground(camera);
        EXPECT_TRUE(pixelIs(readPixels(), 480, 320, row.drawn));
    }
}

// One unreadable face out of six gives no brush at all, rather than a sky with a hole. A brush
// made by plain create has no texture and still reports itself valid, so isValid does not tell
// whether there is a sky to draw.
TEST_F(BrushGLTest, SkyBoxNeedsItsCubeTexture) {
    std::vector<std::string> faces = writeFaces();
    EXPECT_EQ(gx::CameraBackgroundBrush::createSkyboxBrush(faces[0], faces[1], faces[2], faces[3], faces[4],
                                                           folder / "missing.png"),
              nullptr);
    gx::CameraBackgroundSkyBoxBrush* bare = gx::CameraBackgroundSkyBoxBrush::create();
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->isValid());
    gx::CameraBackgroundBrush* none = gx::CameraBackgroundBrush::createNoneBrush();
    EXPECT_EQ(none->getBrushType(), gx::CameraBackgroundBrush::BrushType::NONE);
    EXPECT_TRUE(none->isValid());
}

// The back face has four different quadrants, so a mirrored or turned sky changes the picture,
// which a solid face would hide.
TEST_F(BrushGLTest, SkyBoxBehindALayer) {
    gx::CameraBackgroundSkyBoxBrush* sky = makeSkyBox(true);
    ASSERT_NE(sky, nullptr);
    gx::Scene* scene = gx::Scene::create();
    gx::LayerColor* layer = gx::LayerColor::create(gx::Color4B(255, 255, 255, 200), 400, 240);
    // (960 - 400) / 2 = 280 and (640 - 240) / 2 = 200 centre the layer. Sky stays visible around
    // it and, as its alpha is 200 of 255, faintly through it.
    layer->setPosition(280, 200);
    scene->addChild(layer);
    scene->getDefaultCamera()->setBackgroundBrush(sky);
    director->runWithScene(scene);
    director->drawScene();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "3d/skybox_behind_layer"));
}
