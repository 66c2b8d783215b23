// Frames of model sprites drawn by the Director's 3D projection, compared with goldens.
#include "3d/Sprite3D.h"

#include <gtest/gtest.h>

#include "ModelRecords.h"

#include <string>
#include <utility>

#include "2d/Layer.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "3d/AmbientLight.h"
#include "3d/AttachNode.h"
#include "3d/DirectionLight.h"
#include "3d/Mesh.h"
#include "3d/PointLight.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DCache.h"
#include "engine/renderer/RendererTestSupport.h"
#include "io/FileUtils.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

using gx::Vec3;

class Sprite3DFramesTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        if (HasFatalFailure())
            return;
        director->setProjection(gx::Director::Projection::_3D);
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --sprites " + folder.path();
        ASSERT_EQ(std::system(command.c_str()), 0);
        scene = gx::Scene::create();
    }

    void TearDown() override {
        gx::Sprite3DCache::destroyInstance();
        RendererGLTest::TearDown();
    }

    // At the window's centre, turned to show three faces.
    gx::Sprite3D* place(gx::Sprite3D* sprite, float scale = 110, float turn = 40) {
        sprite->setPosition3D(Vec3(480, 320, 0));
        sprite->setRotation3D(Vec3(25, turn, 0));
        sprite->setScale(scale);
        scene->addChild(sprite);
        return sprite;
    }

    void addLights() {
        scene->addChild(gx::DirectionLight::create(Vec3(-1, -2, -3), gx::Color3B(200, 200, 200)));
        scene->addChild(gx::PointLight::create(Vec3(700, 600, 300), gx::Color3B(0, 0, 255), 800));
        scene->addChild(gx::AmbientLight::create(gx::Color3B(60, 60, 60)));
    }

    // cube.c3t with a first part "hole" that has no indices, shown by the cube's node too.
    void writeCubeWithAnEmptyPart() {
        gx::FileUtils* files = gx::FileUtils::getInstance();
        std::string text = files->getStringFromFile(folder / "cube.c3t");
        const std::pair<const char*, const char*> inserts[] = {
            {R"({"id": "box")", R"({"id": "hole", "indices": []}, )"},
            {R"({"meshpartid": "box")", R"({"meshpartid": "hole", "materialid": "checker"}, )"},
        };
        for (const auto& insert : inserts) {
            const std::size_t at = text.find(insert.first);
            ASSERT_NE(at, std::string::npos) << insert.first;
            text.insert(at, insert.second);
        }
        ASSERT_TRUE(files->writeStringToFile(text, folder / "cube_hole.c3t"));
    }

    host::Pixels frame() {
        director->runWithScene(scene);
        director->drawScene();
        return readPixels();
    }

    testsupport::TempFolder folder{"sprite3d-frames", testsupport::TempFolder::Where::Program};
    gx::Scene* scene = nullptr;
};

TEST_F(Sprite3DFramesTest, ModelsUnlitAndLit) {
    const struct {
        const char* file;
        const char* golden;
        float scale;
        float turn;
    } cases[] = {
        {"cube.c3b", "cube", 110, 40},
        {"cube.c3t", "cube", 110, 40}, // the same model in JSON draws the same frames
        {"pair.obj", "pair", 80, 15},
        {"cube_hole.c3t", "cube", 110, 40}, // an extra part without indices draws nothing
    };
    writeCubeWithAnEmptyPart();
    for (const auto& c : cases) {
        for (bool lit : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (lit ? " lit" : " unlit"));
            scene = gx::Scene::create();
            gx::Sprite3D* sprite = gx::Sprite3D::create(folder / c.file);
            ASSERT_NE(sprite, nullptr);
            place(sprite, c.scale, c.turn);
            if (lit)
                addLights();
            EXPECT_TRUE(testsupport::matchesGolden(
                frame(), std::string("3d/sprite3d_") + c.golden + (lit ? "_lit" : "_unlit"), {2, 40}));
        }
    }
}

TEST_F(Sprite3DFramesTest, TransparentAfterOpaqueAndForce2DInALayer) {
    // A half-transparent cube in front of an opaque one, then a forced-2D cube in a layer.
    gx::Sprite3D* back = place(gx::Sprite3D::create(folder / "cube.c3b"));
    back->setPositionZ(-150);
    gx::Sprite3D* front = place(gx::Sprite3D::create(folder / "cube.c3b"), 70);
    front->setPosition3D(Vec3(420, 300, 100));
    front->setOpacity(128);
    gx::LayerColor* layer = gx::LayerColor::create(gx::Color4B(40, 40, 90, 255), 240, 200);
    layer->setPosition(40, 40);
    gx::Sprite3D* flat = gx::Sprite3D::create(folder / "cube.c3b");
    flat->setForce2DQueue(true);
    flat->setPosition3D(Vec3(120, 100, 0));
    flat->setRotation3D(Vec3(20, 30, 0));
    flat->setScale(60);
    layer->addChild(flat);
    scene->addChild(layer);
    EXPECT_TRUE(testsupport::matchesGolden(frame(), "3d/sprite3d_transparent_force2d", {2, 40}));
}

TEST_F(Sprite3DFramesTest, SkinnedStripPosedThroughItsBones) {
    modeltest::Model model;
    model.meshes.meshDatas.push_back(modeltest::quad(modeltest::TEXCOORD | modeltest::SKIN, {"strip"}));
    model.nodes.skeleton.push_back(modeltest::skeleton());
    model.nodes.nodes.push_back(modeltest::node("strip", gx::Mat4(), {{"strip", "", {"bone0", "bone1"}}}));
    model.nodes.nodes[0]->modelParts[0]->inverseBindPoses[1] = modeltest::translation(0, -2, 0);
    // A second node, so that the strip's part stays a mesh of the sprite through its bones.
    model.nodes.nodes.push_back(modeltest::node("origin", gx::Mat4()));
    gx::Sprite3D* strip = gx::Sprite3D::create();
    strip->initFrom(model.nodes, model.meshes, model.materials);
    ASSERT_EQ(strip->getMeshCount(), 1);
    strip->setTexture(folder / "checker.png");
    strip->setPosition3D(Vec3(480, 200, 0));
    strip->setScale(100);
    scene->addChild(strip);
    gx::AttachNode* hand = strip->getAttachNode("bone1");
    ASSERT_NE(hand, nullptr);
    gx::Sprite3D* cube = gx::Sprite3D::create(folder / "cube.c3b");
    cube->setScale(0.3f);
    cube->setRotation3D(Vec3(25, 40, 0));
    hand->addChild(cube);
    // bone1 turned 30 degrees about z and moved right: the strip's top edge and the cube follow.
    const float move[3] = {0.8f, 2, 0};
    const float turn[4] = {0, 0, 0.258819f, 0.965926f};
    strip->getSkeleton()->getBoneByName("bone1")->setAnimationValue(move, turn, nullptr);
    EXPECT_TRUE(testsupport::matchesGolden(frame(), "3d/sprite3d_skinned_attach", {2, 40}));
}

// Opaque meshes write depth: a far cube drawn after a near one stays behind it.
TEST_F(Sprite3DFramesTest, AFarCubeDrawnLaterStaysBehind) {
    gx::Sprite3D* nearCube = place(gx::Sprite3D::create(folder / "cube.c3b"), 110, 0);
    nearCube->setRotation3D(Vec3(0, 0, 0));
    nearCube->setPositionZ(100);
    gx::Sprite3D* farCube = place(gx::Sprite3D::create(folder / "cube.c3b"), 160, 0);
    farCube->setRotation3D(Vec3(0, 0, 0));
    farCube->setPositionZ(-200);
    farCube->setColor(gx::Color3B(255, 0, 0));
    const host::Pixels pixels = frame();
    // The cubes show the quadrant texture face on; tinted red, the far one's upper right
    // quadrant is red and the near one's is white.
    const std::uint8_t* near = pixels.at(535, 260);
    EXPECT_GT(int(near[1]) + int(near[2]), 400) << "the far red cube covers the near one";
    const std::uint8_t* far = pixels.at(615, 185);
    EXPECT_GT(int(far[0]), 200) << "the far cube shows beside the near one";
    EXPECT_EQ(int(far[1]) + int(far[2]), 0);
}
