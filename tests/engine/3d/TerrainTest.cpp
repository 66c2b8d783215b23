/*
 * Draws height-map terrains in a GL context and checks the frames against golden images, along
 * with chunk levels, culling, index set counts and height queries. The height, detail, blend and
 * light maps are computed pixel by pixel, written as PNG files into a temporary folder and handed
 * to the terrain as paths. A rendering test builds the terrain, puts it in a scene with its own
 * camera, aims that camera and then draws. The scene has to come before the aiming, because
 * building it is what creates the camera.
 */
#include "3d/Terrain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "3d/Camera.h"
#include "engine/renderer/RendererTestSupport.h"
#include "engine/renderer/TextureTestSupport.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"

namespace {

// Rolling hills: two waves and a ripple, full range of bytes.
int hillSample(int x, int y) {
    // The sum stays between 7.5 and 247.5, so the cast to a byte in greyMap cannot wrap. At (0, 0)
    // both sines are 0 and the sample is 127.
    return int(127.5 + 90.0 * std::sin(x * 0.045) * std::cos(y * 0.06) + 30.0 * std::sin((x - y) * 0.15));
}

imgtest::Bytes greyMap(int width, int height) {
    // One byte per sample, row after row: sample (x, y) sits at y * width + x, the same order
    // QueriesAndRefusals uses to index the terrain's heights.
    imgtest::Bytes pixels(std::size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y * width + x)] = static_cast<unsigned char>(hillSample(x, y));
    return pixels;
}

// 64 x 64 RGBA made by a function of the texel.
template <typename F> imgtest::Bytes rgbaImage(F texel) {
    imgtest::Bytes pixels;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The four values are red, green, blue and alpha. They are cast to bytes unchecked, so
            // the callers' functions must keep them within 0 to 255.
            const std::array<int, 4> c = texel(x, y);
            for (int v : c)
                pixels.push_back(static_cast<unsigned char>(v));
        }
    }
    return pixels;
}

} // namespace

// Holds the generated files and the current camera. gtest builds a new fixture object for each
// test, so neither carries over from one test to the next.
class TerrainGLTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        // The context outlives each test's recorded render state: an earlier test may have
        // left another depth function in GL than the fresh record believes.
        glDepthFunc(GL_LESS);
    }

    // Encodes at 8 bits per channel, so pixels must hold w * h bytes for grey and four times that
    // for RGBA. The returned path lies in the fixture's folder, and the same name gives the same
    // path again.
    std::string writePng(const std::string& name, int w, int h, int colorType, const imgtest::Bytes& pixels) {
        const std::string path = folder / name;
        textest::writeFile(path, imgtest::encodePng(w, h, colorType, 8, pixels));
        return path;
    }

    // The size is part of the file name, so maps of different sizes can exist side by side in one
    // test.
    std::string writeHills(int size) {
        return writePng("hills" + std::to_string(size) + ".png", size, size, PNG_COLOR_TYPE_GRAY,
                        greyMap(size, size));
    }

    // Grass, rock, sand and snow stripes in four patterns, a blend map over the whole
    // terrain and a light map that darkens one corner.
    gx::Terrain::TerrainData texturedData(const std::string& heightMap) {
        gx::Terrain::TerrainData data;
        // With chunks of 32 gaps, a map of 257 samples gives 8 x 8 = 64 chunks and one of 33 gives
        // a single chunk; the tests below rely on both counts.
        data._chunkSize = gx::Size(32, 32);
        data._heightMapSrc = heightMap;
        data._mapHeight = 5.0f;
        // Neighbouring samples lie 0.1 apart and the map is centred on the origin, so 257 samples
        // reach from -12.8 to 12.8.
        data._mapScale = 0.1f;
        data._skirtHeightRatio = 1.0f;
        data._detailMapAmount = 4;
        const std::array<int, 3> colours[4] = {
            {70, 150, 60}, {120, 110, 100}, {210, 190, 130}, {240, 240, 250}};
        for (int i = 0; i < 4; ++i) {
            const std::array<int, 3> c = colours[i];
            data._detailMaps[i]._detailMapSrc =
                writePng("detail" + std::to_string(i) + ".png", 64, 64, PNG_COLOR_TYPE_RGB_ALPHA,
                         rgbaImage([c, i](int x, int y) {
                             // The squares grow with the map's index: 4 texels wide for map 0,
                             // then 8, 16 and 32, which makes the four maps easy to tell apart in
                             // a frame.
                             const bool dark = ((x >> (i + 2)) + (y >> (i + 2))) % 2 == 0;
                             // A percentage applied in whole numbers: a dark square turns a green
                             // of 150 into 150 * 70 / 100 = 105.
                             const int k = dark ? 70 : 100;
                             return std::array<int, 4>{c[0] * k / 100, c[1] * k / 100, c[2] * k / 100, 255};
                         }));
            data._detailMaps[i]._detailMapSize = float(4 + 4 * i);
        }
        data._alphaMapSrc =
            writePng("alpha.png", 64, 64, PNG_COLOR_TYPE_RGB_ALPHA, rgbaImage([](int x, int y) {
                         // Red falls from 255 to 3 from left to right while green rises from 0 to
                         // 252. Blue reaches 126 at the bottom, and alpha drops from 255 to 55
                         // below row 48.
                         return std::array<int, 4>{255 - x * 4, x * 4, y * 2, 255 - (y > 48 ? 200 : 0)};
                     }));
        return data;
    }

    std::string writeLightMap() {
        return writePng("light.png", 64, 64, PNG_COLOR_TYPE_RGB_ALPHA, rgbaImage([](int x, int y) {
                            // Brightness is six times the distance from texel (10, 10), where it
                            // is 0. The limit of 255 is reached about 42.5 texels away; without it
                            // the cast to a byte would wrap and show dark rings.
                            const int d = std::min(255, int(std::hypot(x - 10, y - 10) * 6));
                            return std::array<int, 4>{d, d, std::min(255, d + 40), 255};
                        }));
    }

    // The terrain seen by its own perspective camera; the Director's default camera sees nothing of it.
    gx::Scene* sceneWith(gx::Terrain* terrain) {
        // Each call replaces the camera member, so placeCamera acts on the scene made last. Tests
        // that loop over the modes depend on this.
        gx::Scene* scene = gx::Scene::create();
        camera = gx::Camera::createPerspective(60, 960.0f / 640.0f, 0.1f, 100);
        // Must match the mask given to the terrain below, or this camera would not draw it.
        camera->setCameraFlag(2);
        scene->addChild(camera);
        // Adding gives the child its parent's mask: set it afterwards.
        scene->addChild(terrain);
        terrain->setCameraMask(2);
        director->runWithScene(scene);
        return scene;
    }

    // Needs sceneWith to have run, since the camera pointer is null until then.
    void placeCamera(const gx::Vec3& eye, const gx::Vec3& target) {
        // The position goes first, because lookAt works out the rotation from where the camera
        // stands at that moment.
        camera->setPosition3D(eye);
        camera->lookAt(target);
    }

    testsupport::TempFolder folder;
    gx::Camera* camera = nullptr;
};

TEST_F(TerrainGLTest, FlightOverTexturedHillsInBothCrackModes) {
    const std::string heightMap = writeHills(257);
    const std::string lightMap = writeLightMap();
    for (gx::Terrain::CrackFixMode mode : {gx::Terrain::NEIGHBOUR_LOD, gx::Terrain::SKIRT}) {
        const std::string name = mode == gx::Terrain::SKIRT ? "skirt" : "neighbour";
        SCOPED_TRACE(name);
        gx::Terrain* terrain = gx::Terrain::create(texturedData(heightMap), mode);
        // A failed ASSERT leaves the test at once, so the calls below do not run on a null
        // terrain.
        ASSERT_NE(terrain, nullptr);
        terrain->setLightMap(lightMap);
        // Near levels close by, so that one frame shows all four.
        terrain->setLODDistance(4, 8, 12);
        sceneWith(terrain);
        for (int step = 0; step < 3; ++step) {
            // The camera flies forward and to the right: the eye goes from (-6, 5, 10) to (-3, 5,
            // 4) to (0, 5, -2), looking 8 units ahead in z and down at height 0.
            const float z = 10.0f - 6.0f * step;
            placeCamera(gx::Vec3(-6.0f + 3.0f * step, 5.0f, z), gx::Vec3(2.0f * step, 0.0f, z - 8.0f));
            director->drawScene();
            EXPECT_TRUE(testsupport::matchesGolden(readPixels(),
                                                   "3d/terrain_" + name + "_" + std::to_string(step),
                                                   testsupport::GoldenTolerance{3, 40}))
                << step;
        }
        // Skirt sets are expected to number at most one for each of the four levels.
        EXPECT_LE(terrain->getSkirtIndexSetCount(), 4u);
        // More than one skirt set means that several levels were in use. With neighbour levels,
        // more than four sets means that a chunk's own level is not the sole thing that selects
        // its indices.
        if (mode == gx::Terrain::SKIRT)
            EXPECT_GT(terrain->getSkirtIndexSetCount(), 1u);
        else
            EXPECT_GT(terrain->getNeighbourIndexSetCount(), 4u);
    }
}

TEST_F(TerrainGLTest, OneDetailMapWithoutAlphaMapAndAPowerOfTwoMapWithoutGaps) {
    // 256 samples span 255 gaps: seven chunks of 32 and a last one that is one gap short in each
    // direction.
    gx::Terrain::TerrainData data = texturedData(writeHills(256));
    // Removes the blend weights alone. The data still names four detail maps, so this also covers
    // a detail amount above one without an alpha map.
    data._alphaMapSrc.clear();
    gx::Terrain* terrain = gx::Terrain::create(data, gx::Terrain::NEIGHBOUR_LOD);
    ASSERT_NE(terrain, nullptr);
    sceneWith(terrain);
    // Looking back at the far corner, where the last chunks repeat the last samples.
    placeCamera(gx::Vec3(17.0f, 6.0f, 17.0f), gx::Vec3(9.0f, 0.0f, 9.0f));
    director->drawScene();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "3d/terrain_power_of_two_corner",
                                           testsupport::GoldenTolerance{3, 40}));
}

TEST_F(TerrainGLTest, LevelsCullingAndIndexWorkOnlyWhenTheViewChanges) {
    gx::Terrain::TerrainData data = texturedData(writeHills(257));
    gx::Terrain* terrain = gx::Terrain::create(data, gx::Terrain::NEIGHBOUR_LOD);
    ASSERT_NE(terrain, nullptr);
    sceneWith(terrain);
    placeCamera(gx::Vec3(0.0f, 8.0f, 14.0f), gx::Vec3(0.0f, 0.0f, 0.0f));

    // The first level distance exactly at chunk (2, 5)'s centre gives it level 0; past the
    // third distance chunks get level 3.
    director->drawScene();
    const gx::AABB box = terrain->getBuilder().chunkAt(2, 5).box;
    const gx::Vec3 centre = box.getCenter();
    // Horizontal distance from the eye at (0, 8, 14) to the chunk's centre; the height is left
    // out.
    const float exact = std::hypot(centre.x - 0.0f, centre.z - 14.0f);
    terrain->setLODDistance(exact, exact + 0.5f, exact + 1.0f);
    // The eye stays put so that the distance just measured still holds, while the tiny shift of
    // the target makes this a changed view.
    placeCamera(gx::Vec3(0.0f, 8.0f, 14.0f), gx::Vec3(0.0f, 0.0f, 0.01f));
    director->drawScene();
    // A distance equal to the limit still belongs to the nearer level. Chunk (0, 0) has its centre
    // at (-11.2, -11.2), about 27.6 from the eye and well past the third limit.
    EXPECT_EQ(terrain->getChunkLOD(2, 5), 0);
    EXPECT_EQ(terrain->getChunkLOD(0, 0), 3);

    // Frames with an unchanged view choose no levels and cull nothing again.
    const int updates = terrain->getViewUpdateCount();
    const std::size_t sets = terrain->getNeighbourIndexSetCount();
    director->drawScene();
    director->drawScene();
    EXPECT_EQ(terrain->getViewUpdateCount(), updates);
    EXPECT_EQ(terrain->getNeighbourIndexSetCount(), sets);
    terrain->setLODDistance(3, 6, 9);
    placeCamera(gx::Vec3(1.0f, 8.0f, 14.0f), gx::Vec3(0.0f, 0.0f, 0.0f));
    director->drawScene();
    // New level distances and a moved camera before the same frame cost one update together.
    EXPECT_EQ(terrain->getViewUpdateCount(), updates + 1);

    // Turned away, culling leaves chunks out; without culling all 64 are drawn.
    placeCamera(gx::Vec3(0.0f, 3.0f, 14.0f), gx::Vec3(0.0f, 3.0f, 30.0f));
    director->drawScene();
    EXPECT_LT(terrain->getDrawnChunkCount(), 64);
    terrain->setIsEnableFrustumCull(false);
    // The target moves by 1 in x because a frame with an unchanged view would keep the earlier
    // culling result.
    placeCamera(gx::Vec3(0.0f, 3.0f, 14.0f), gx::Vec3(1.0f, 3.0f, 30.0f));
    director->drawScene();
    EXPECT_EQ(terrain->getDrawnChunkCount(), 64);
    placeCamera(gx::Vec3(0.0f, 8.0f, 14.0f), gx::Vec3(0.0f, 0.0f, 0.0f));
    director->drawScene();
    EXPECT_EQ(terrain->getDrawnChunkCount(), 64);
}

TEST_F(TerrainGLTest, OneChunkGridDrawsOnItsFirstFrame) {
    // 33 samples are 32 gaps, exactly one chunk, which has no neighbours whose levels could
    // matter.
    gx::Terrain::TerrainData data = texturedData(writeHills(33));
    for (gx::Terrain::CrackFixMode mode : {gx::Terrain::NEIGHBOUR_LOD, gx::Terrain::SKIRT}) {
        gx::Terrain* terrain = gx::Terrain::create(data, mode);
        ASSERT_NE(terrain, nullptr);
        sceneWith(terrain);
        placeCamera(gx::Vec3(0.0f, 3.0f, 3.0f), gx::Vec3(0.0f, 0.0f, 0.0f));
        director->drawScene();
        EXPECT_EQ(terrain->getDrawnChunkCount(), 1);
        // The sum covers both modes: one index set of the kind in use and none of the other.
        EXPECT_EQ(terrain->getNeighbourIndexSetCount() + terrain->getSkirtIndexSetCount(), 1u);
    }
}

TEST_F(TerrainGLTest, ReloadAfterTheContextLossGivesTheSameFrame) {
    gx::Terrain* terrain = gx::Terrain::create(texturedData(writeHills(129)), gx::Terrain::SKIRT);
    ASSERT_NE(terrain, nullptr);
    terrain->setLightMap(writeLightMap());
    sceneWith(terrain);
    placeCamera(gx::Vec3(-4.0f, 5.0f, 8.0f), gx::Vec3(0.0f, 0.0f, 0.0f));
    director->drawScene();
    EXPECT_TRUE(
        testsupport::matchesGolden(readPixels(), "3d/terrain_reload", testsupport::GoldenTolerance{3, 40}));
    // Kept for exact comparisons below, which are stricter than the golden image with its
    // tolerance.
    const host::Pixels before = readPixels();

    // A lost context takes every buffer and texture with it.
    std::vector<GLuint> names(4096);
    // Names 1 to 4096 are tried blindly: glDeleteBuffers silently ignores a name that belongs to
    // no buffer.
    for (std::size_t k = 0; k < names.size(); ++k)
        names[k] = GLuint(k + 1);
    glDeleteBuffers(GLsizei(names.size()), names.data());
    for (GLuint name : names)
        gx::GL::deleteTexture(name);
    director->drawScene();
    // Proves that the loss really damaged the frame; otherwise the equality after the reload would
    // show nothing.
    EXPECT_NE(readPixels().rgba, before.rgba);

    terrain->reload();
    director->drawScene();
    EXPECT_EQ(readPixels().rgba, before.rgba);
}

TEST_F(TerrainGLTest, QueriesAndRefusals) {
    gx::Terrain* terrain = gx::Terrain::create(texturedData(writeHills(65)), gx::Terrain::NEIGHBOUR_LOD);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->getTerrainSize().width, 65.0f);
    const std::vector<float> heights = terrain->getHeightData();
    ASSERT_EQ(heights.size(), 65u * 65u);
    // Vertex (10, 20) lies at (-3.2 + 1.0, -3.2 + 2.0).
    EXPECT_NEAR(terrain->getHeight(-2.2f, -1.2f), heights[20 * 65 + 10], 1e-5f);
    // getHeight takes terrain coordinates and getImageHeight takes sample indices. Both must
    // arrive at entry 20 * 65 + 10 = 1310.
    EXPECT_NEAR(terrain->getImageHeight(10, 20), heights[20 * 65 + 10], 1e-6f);
    terrain->setScaleY(2.0f);
    // The heights vector was copied before the scaling, so the expected value is doubled here by
    // hand.
    EXPECT_NEAR(terrain->getHeight(gx::Vec2(-2.2f, -1.2f)), 2 * heights[20 * 65 + 10], 1e-5f);
    // The way back from position to sample: (-2.2 + 3.2) / 0.1 = 10 and (-1.2 + 3.2) / 0.1 = 20.
    const gx::Vec2 sample = terrain->convertToTerrainSpace(gx::Vec2(-2.2f, -1.2f));
    EXPECT_NEAR(sample.x, 10.0f, 1e-4f);
    EXPECT_NEAR(sample.y, 20.0f, 1e-4f);

    // Refused: an unreadable file and a size that is neither 2^n nor 2^n + 1; a refused
    // reset leaves a terrain that answers 0.
    gx::Terrain::TerrainData data = texturedData(folder / "missing.png");
    // texturedData has written the detail and alpha maps, so the height map is the one file that
    // is absent.
    EXPECT_EQ(gx::Terrain::create(data), nullptr);
    data._heightMapSrc = writePng("odd.png", 100, 100, PNG_COLOR_TYPE_GRAY, greyMap(100, 100));
    EXPECT_EQ(gx::Terrain::create(data), nullptr);
    terrain->resetHeightMap(data._heightMapSrc);
    EXPECT_EQ(terrain->getHeight(0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(terrain->getHeightData().empty());
    // A refusal is not final: the same terrain accepts a valid map afterwards, even one of another
    // size.
    terrain->resetHeightMap(writeHills(129));
    EXPECT_EQ(terrain->getTerrainSize().width, 129.0f);
}
