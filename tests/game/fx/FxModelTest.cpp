// Mesh layers and their effect model sprites: the model file's own animation, the upright
// turn of boneless models, hiding by alpha, rim light, layers hung on bones, golden frames.
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "3d/AttachNode.h"
#include "3d/Skeleton3D.h"
#include "FxSceneTest.h"
#include "game/fx/BatchBufferCallbacks.h"
#include "game/fx/BatchRenderer.h"
#include "game/fx/EffectPrograms.h"
#include "game/fx/EmptyLayer.h"
#include "game/fx/FxModelSprite.h"
#include "game/fx/MeshLayer.h"
#include "game/fx/ParticleLayer.h"
#include "game/fx/ParticleModel.h"
#include "game/fx/ParticleRendererModel.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "support/GoldenImage.h"

using namespace fxtest;
using gx::fx::FxEffect;
using gx::fx::MeshLayer;

namespace {

// The models of the model writer under "EffectSystem/Model/": the animated arm of eight
// bones ("shoulder" .. "tip"), the same arm with 132 bones and the boneless cube.
class FxModelTest : public FxSceneTest {
protected:
    // A fatal failure in the base class's SetUp() ends only that function, hence the check before
    // going on. The models are written anew for each test into its folder, which needs Python 3 at
    // the fixed path; a failed writer stops the test here rather than at some missing model later.
    void SetUp() override {
        FxSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->createDirectory(folder / "EffectSystem/Model");
        const std::string command = "/usr/bin/python3 " VOSTEL_SOURCE_DIR
                                    "/tests/support/model_writer.py --fx " +
                                    folder / "EffectSystem/Model";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Returns the batches drawn by one director step. Tests of models mostly ask for zero or more
    // than zero, as the number of batches a model takes is not what they are about.
    long long frame(float dt = kFrame) {
        director->mainLoop(dt);
        return static_cast<long long>(renderer->getDrawnBatches());
    }

    // A model layer; more is appended to its parent layer's fields.
    static std::string modelLayer(const std::string& uid, const std::string& mesh, const std::string& action,
                                  const std::string& materialFields, const std::string& more = "") {
        // The action goes in even when empty, since an empty name is a case of its own. Further
        // fields land after the closing brace of the special attributes, so the text in "more" has
        // to start with a comma.
        return layer(parentLayer("model", uid, "",
                                 materialFields + R"(, "layerSpecialAttribute": {"meshUrl": ")" + mesh +
                                     R"(", "isCirclePlay": true, "actionName": ")" + action + "\"}" + more));
    }
    // Gives the same scale on all three axes and a turn about x in degrees. The text starts with a
    // comma, ready to be passed as the last argument of modelLayer().
    static std::string scaled(float scale, float rotationX = 0.0f) {
        const std::string s = std::to_string(scale);
        return R"(, "baseLayerAttributes": [{"name": "ScaleX", "value": )" + s +
               R"(}, {"name": "ScaleY", "value": )" + s + R"(}, {"name": "ScaleZ", "value": )" + s +
               R"(}, {"name": "RotationX", "value": )" + std::to_string(rotationX) + "}]";
    }
    // A mesh particle file made from the count fixture: its values replaced, or added.
    std::string writeParticles(const std::string& name,
                               const std::vector<std::pair<std::string, std::string>>& values) {
        // The fixture is edited as text, without a JSON parser, so the steps below rely on how it
        // is laid out.
        std::string text = gx::FileUtils::getInstance()->getStringFromFile(
            VOSTEL_TEST_DATA "/EffectSystem/Particle/count.json");
        for (const auto& value : values) {
            // Matches only a key followed by a colon and exactly one space; written otherwise, the
            // field would count as absent and be added a second time.
            const std::string key = "\"" + value.first + "\": ";
            const std::size_t at = text.find(key);
            if (at == std::string::npos) {
                // Goes in before the last closing brace, so the new field belongs to the outermost
                // object.
                text.insert(text.rfind('}'), ", " + key + value.second);
                continue;
            }
            // The old value ends at the next comma or brace, so only plain values can be replaced,
            // not lists, objects or strings with a comma in them. The new value is free of that
            // limit: the one for particleType brings a whole particleMesh field along after its
            // own comma.
            const std::size_t end = text.find_first_of(",}", at);
            text.replace(at, end - at, key + value.second);
        }
        // The name is handed back so that the result can go straight into particleLayer().
        gx::FileUtils::getInstance()->createDirectory(folder / "EffectSystem/Particle");
        gx::FileUtils::getInstance()->writeStringToFile(text, folder / ("EffectSystem/Particle/" + name));
        return name;
    }
    // The material's number 4 is also the number of the batch buffer the models queue in, which is
    // why the peak test asks for buffer 4.
    static std::string particleLayer(const std::string& file, const std::string& more = "") {
        return layer(parentLayer("particle", "p", "",
                                 material("grid.png", 4) +
                                     R"(, "layerSpecialAttribute": {"particleName": ")" + file + "\"}" +
                                     more));
    }
    // Indices follow name order. An index out of range throws, while a layer that is no mesh layer
    // gives null.
    static MeshLayer* meshLayer(FxEffect* effect, std::size_t index = 0) {
        return dynamic_cast<MeshLayer*>(effect->getRoot()->getChildLayers().at(index).get());
    }
};

TEST_F(FxModelTest, TheModelFilesOwnAnimationPlaysOnlyWhenAnActionIsNamed) {
    struct Case {
        const char* action;
        bool plays;
    } const cases[] = {
        {"sweep", true}, // the name only says that the file's animation plays
        {"", false},     // no name: the pose stays, although the file has an animation
    };
    for (const Case& c : cases) {
        // No frame is run: the model, its bones and its clip action are all there once the effect
        // is built.
        FxEffect* effect =
            effectOf(effectFile(10, {modelLayer("arm", "arm.FBX", c.action, material("grid.png", 1))}));
        MeshLayer* layer = meshLayer(effect);
        ASSERT_NE(layer, nullptr);
        gx::fx::FxModelSprite* model = layer->getModel();
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(model->hasModel());
        EXPECT_TRUE(model->hasBones());
        // Skinning depends on the bones and not on the action, so the bit is set in both cases.
        EXPECT_NE(model->getFeatureBits() & gx::fx::kFxSkinned, 0u);
        EXPECT_EQ(model->getClipAction() != nullptr, c.plays) << c.action;
    }
}

TEST_F(FxModelTest, ABonelessModelIsTurnedUpright) {
    // The cube comes first in the file, but "arm" sorts before "cube", so the cube is layer 1.
    FxEffect* effect = effectOf(effectFile(10, {modelLayer("cube", "cube.FBX", "", material("grid.png", 1)),
                                                modelLayer("arm", "arm.FBX", "", material("grid.png", 2))}));
    gx::fx::FxModelSprite* cube = meshLayer(effect, 1)->getModel();
    gx::fx::FxModelSprite* arm = meshLayer(effect, 0)->getModel();
    ASSERT_TRUE(cube->hasModel());
    EXPECT_FALSE(cube->hasBones());
    EXPECT_EQ(cube->getFeatureBits() & gx::fx::kFxSkinned, 0u);
    gx::Vec3 up(0.0f, 1.0f, 0.0f);
    // Transformed as a direction, so a translation in the matrix would not count. Turning (0, 1,
    // 0) by -90 degrees about x gives (0, cos, sin) = (0, 0, -1).
    cube->modelMatrix(gx::Mat4::IDENTITY).transformVector(&up);
    EXPECT_NEAR(up.x, 0.0f, 1e-6f);
    EXPECT_NEAR(up.y, 0.0f, 1e-6f);
    EXPECT_NEAR(up.z, -1.0f, 1e-6f) << "-90 degrees about x";
    // A model with bones gets the matrix it was given back unchanged, so all sixteen elements are
    // compared exactly.
    const gx::Mat4 kept = arm->modelMatrix(gx::Mat4::IDENTITY);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(kept.m[i], gx::Mat4::IDENTITY.m[i]);
}

TEST_F(FxModelTest, AnAlphaBelowOneHundredthHidesTheModel) {
    struct Case {
        float materialAlpha;
        float offset;
        bool drawn;
    } const cases[] = {
        {1.0f, 0.0f, true},
        {1.0f, -0.98f, true},   // 0.02 still shows
        {1.0f, -0.995f, false}, // 0.005
        {0.5f, -1.5f, false},   // a negative sum is not clamped into view
    };
    // The alpha tested against 0.01 is the sum of material alpha and offset: 1 - 0.98 = 0.02 is
    // drawn, 1 - 0.995 = 0.005 is not.
    for (const Case& c : cases) {
        FxEffect* effect =
            placed(effectFile(10, {modelLayer("cube", "cube.FBX", "",
                                              material("grid.png", 1) + R"(, "materialAlpha": )" +
                                                  std::to_string(c.materialAlpha),
                                              scaled(60))}));
        // Written straight into the motion state before playing; the layer has no alpha motion
        // that would set it to something else.
        meshLayer(effect)->getMotionState().alphaOffset = c.offset;
        effect->play();
        EXPECT_EQ(frame() > 0, c.drawn) << c.materialAlpha << " " << c.offset;
        // Taken out of the scene, so that the next case counts only its own batches.
        effect->removeFromParent();
    }
}

TEST_F(FxModelTest, AStoppedEffectQueuesNoModelDraws) {
    FxEffect* effect =
        placed(effectFile(2, {modelLayer("cube", "cube.FBX", "", material("grid.png", 1), scaled(60))}));
    // Buffer 1 belongs to the material's number 1, and the model queues its draw callbacks there.
    auto* queue = effect->getBatchRenderer()->getBuffer<gx::fx::BatchBufferCallbacks>(1);
    effect->play();
    // Ends because the effect is not set to loop; with endless looping this would never return.
    while (effect->isPlaying())
        frame();
    // The stopped effect leaves its layer visible, so the zero counts below come from the stop and
    // not from a hidden layer.
    ASSERT_TRUE(meshLayer(effect)->isVisibleNow()) << "frame 0 shows the model";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame(), 0);
    // Batches alone would not show callbacks that are queued and never drawn; those would pile up
    // frame after frame.
    EXPECT_EQ(queue->getQueued(), 0u);
}

TEST_F(FxModelTest, RimLightIgnoresTheTexture) {
    const std::string rim = R"(, "useRimlight": true, "rimColorValue": 3368703)";
    host::Pixels frames[2];
    const char* textures[] = {"grid.png", "white.png"};
    // Both passes differ in the texture alone: same cube, same turn, same frame. Each effect is
    // removed after its picture, so the second picture does not hold two cubes.
    for (int i = 0; i < 2; ++i) {
        FxEffect* effect = placed(effectFile(
            10, {modelLayer("cube", "cube.FBX", "", material(textures[i], 1) + rim, scaled(80, 30))}));
        effect->play();
        frame();
        frames[i] = readPixels();
        effect->removeFromParent();
    }
    // Two empty pictures would be equal too, so the middle of the cube is first checked to differ
    // from the background.
    EXPECT_FALSE(at(frames[0], 480, 320, 51, 51, 51)) << "the cube shows";
    // Compared without any tolerance, since the texture must not enter the colour at all.
    EXPECT_TRUE(frames[0].rgba == frames[1].rgba);
}

TEST_F(FxModelTest, LayersHangOnTheModelsBones) {
    const std::string hung = material("white.png", 2) + ", " + plane(10, 10);
    // The loop covers an option on each side of the limit checked below: 0 leaves the bone's node
    // unturned, 2 turns it.
    for (int option : {0, 2}) {
        FxEffect* effect = effectOf(
            effectFile(10,
                       {modelLayer("arm", "arm.FBX", "sweep", material("grid.png", 1)),
                        layer(parentLayer("geometry", "onBone", "arm", hung + R"(, "hangBoneName": "tip")")),
                        layer(parentLayer("geometry", "noBone", "arm", hung + R"(, "hangBoneName": "none")")),
                        layer(parentLayer("geometry", "plain", "arm", hung))}),
            option);
        MeshLayer* arm = meshLayer(effect);
        ASSERT_NE(arm, nullptr);
        ASSERT_EQ(arm->getChildLayers().size(), 3u);
        // Gives the node the layers were hung on, so its address can be compared with their
        // parent.
        gx::AttachNode* tip = arm->getModel()->getAttachNode("tip");
        ASSERT_NE(tip, nullptr);
        // Name order: noBone, onBone, plain.
        EXPECT_EQ(arm->getChildLayers()[0]->getParent(), arm) << "no such bone";
        // The layer stays in the arm's list of child layers while its parent node is the bone's
        // node: the layer tree and the node tree differ here, and a walk over child nodes of the
        // arm would miss it.
        EXPECT_EQ(arm->getChildLayers()[1]->getParent(), tip);
        EXPECT_EQ(arm->getChildLayers()[2]->getParent(), arm) << "no bone named";
        const gx::Vec3 turned = tip->getRotation3D();
        if (option > 1) {
            // Above option 1 the node itself carries the turn, so whatever hangs on the bone is
            // turned with it.
            EXPECT_FLOAT_EQ(turned.x, 90.0f);
            EXPECT_FLOAT_EQ(turned.y, 0.0001f);
        } else {
            EXPECT_FLOAT_EQ(turned.x, 0.0f);
        }
    }
}

TEST_F(FxModelTest, ModelsMadeAtAPeakStayAndOnlyLiveParticlesDraw) {
    // With no variation in their life, the 20 particles born in the first frame are all alive
    // after it.
    const std::string file =
        writeParticles("peak.json", {{"particleType", "\"mesh\", \"particleMesh\": \"cube.FBX\""},
                                     {"birth_count", "20"},
                                     {"life", "90"},
                                     {"life_variation", "0"}});
    FxEffect* effect = placed(effectFile(60, {particleLayer(file)}));
    auto* layer = dynamic_cast<gx::fx::ParticleLayer*>(effect->getRoot()->getChildLayers().at(0).get());
    ASSERT_NE(layer, nullptr);
    auto* models = dynamic_cast<gx::fx::ParticleRendererModel*>(layer->getRenderer());
    ASSERT_NE(models, nullptr);
    auto* queue = effect->getBatchRenderer()->getBuffer<gx::fx::BatchBufferCallbacks>(4);
    effect->play();
    frame();
    ASSERT_EQ(layer->getLiveCount(), 20);
    // One model was made for each particle of the peak.
    EXPECT_EQ(models->getModelCount(), 20u);
    EXPECT_TRUE(models->getModel(0)->hasModel());

    // All but three die in the next step.
    for (std::size_t i = 3; i < 20; ++i)
        layer->getParticles()[i].age = 2.0f;
    // Stepped by hand with a very short time, so the three survivors hardly age.
    layer->stepParticles(0.001f);
    ASSERT_EQ(layer->getLiveCount(), 3);
    // Called outside a frame, so nothing draws the queue before it is counted: three callbacks for
    // three live particles, although 20 models exist.
    models->draw(renderer, gx::Mat4::IDENTITY, 0);
    EXPECT_EQ(queue->getQueued(), 3u);
    EXPECT_EQ(models->getModelCount(), 20u) << "kept for the next particles";
    // The callbacks queued by hand are dropped, so that they do not linger after the test.
    queue->reset();
}

TEST_F(FxModelTest, AMeshParticleWhoseModelDoesNotLoadDrawsNothing) {
    // The model file is there for the loader's check but is no model.
    gx::FileUtils::getInstance()->writeStringToFile("not a model", folder / "EffectSystem/Model/broken.c3b");
    const std::string file =
        writeParticles("broken.json", {{"particleType", "\"mesh\", \"particleMesh\": \"broken.FBX\""},
                                       {"birth_count", "4"},
                                       {"life", "90"},
                                       {"life_variation", "0"}});
    FxEffect* effect = placed(effectFile(60, {particleLayer(file)}));
    auto* layer = dynamic_cast<gx::fx::ParticleLayer*>(effect->getRoot()->getChildLayers().at(0).get());
    ASSERT_NE(layer, nullptr);
    effect->play();
    // Nothing is drawn, yet the particles live on: a missing model must not stop their simulation.
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(layer->getLiveCount(), 4);
    auto* models = dynamic_cast<gx::fx::ParticleRendererModel*>(layer->getRenderer());
    // A model object is still made for each of the four particles; it just holds no model.
    ASSERT_EQ(models->getModelCount(), 4u);
    EXPECT_FALSE(models->getModel(0)->hasModel());
}

// Cubes thrown out of a box, coloured by their particles, at two effect frames.
TEST_F(FxModelTest, GoldenMeshParticles) {
    // Force, stepped texture frames and the size variation are switched off, so the pictures show
    // birth places, speed and particle colour only.
    const std::string file =
        writeParticles("cubes.json", {{"particleType", "\"mesh\", \"particleMesh\": \"cube.FBX\""},
                                      {"birth_count", "8"},
                                      {"life", "90"},
                                      {"life_variation", "0"},
                                      {"emitter_width", "300"},
                                      {"emitter_height", "200"},
                                      {"emitter_length", "100"},
                                      {"speed", "3"},
                                      {"useForce", "false"},
                                      {"uvStepAnim", "false"},
                                      {"size", "20"},
                                      {"size_variation", "0"}});
    FxEffect* effect = placed(effectFile(60, {particleLayer(file)}));
    effect->play();
    // The two samples come from one run, 5 frames and then 15 more, which makes 20.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "fx/mesh_particles_frame5", {3, 20}));
    for (int i = 0; i < 15; ++i)
        frame();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "fx/mesh_particles_frame20", {3, 20}));
}

// The arm sweeping (texture from the grid) with a small plane on its tip, at two effect
// frames: the plane follows the tip.
TEST_F(FxModelTest, GoldenArmWithAPlaneOnItsTip) {
    // The plane is only 1.2 wide because it hangs below a layer scaled by 30: 1.2 · 30 = 36,
    // before any scale of the bone. It faces the camera, so it follows the tip's place but not its
    // turn.
    FxEffect* effect =
        placed(effectFile(60, {modelLayer("arm", "arm.FBX", "sweep", material("grid.png", 1), scaled(30)),
                               layer(parentLayer("geometry", "flag", "arm",
                                                 material("white.png", 2) + ", " + plane(1.2f, 1.2f, true) +
                                                     R"(, "hangBoneName": "tip")"))}));
    effect->setPosition(gx::Vec2(360, 260));
    effect->play();
    // Frame counts add up: 10, then 20 more for the picture named frame 30.
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "fx/arm_frame10", {3, 20}));
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "fx/arm_frame30", {3, 20}));
}

// Two effects showing the same model file at once, sampled in the clip's first pass and at
// the same clip time of its second loop: both arms move, in step, and a loop shows again
// what the first pass showed. A pass of the 2 s clip takes 61 frames: its time reaches the
// end a little short of 2 s, and the last pose shows once more before the loop.
TEST_F(FxModelTest, GoldenTwoArmsOverTwoLoops) {
    // 150 frames outlast the 71 that are run, so the effect's own loop does not mix with the
    // clip's.
    const std::string text =
        effectFile(150, {modelLayer("arm", "arm.FBX", "sweep", material("grid.png", 1), scaled(25))});
    FxEffect* left = placed(text);
    // Built from the same text, so a clip time shared between the two effects by mistake would
    // show as arms out of step.
    FxEffect* right = placed(text);
    left->setPosition(gx::Vec2(180, 260));
    right->setPosition(gx::Vec2(560, 260));
    left->play();
    right->play();
    for (int i = 0; i < 10; ++i)
        frame();
    const host::Pixels firstPass = readPixels();
    EXPECT_TRUE(testsupport::matchesGolden(firstPass, "fx/two_arms_frame10", {3, 20}));
    for (int i = 0; i < 35; ++i)
        frame();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "fx/two_arms_frame45", {3, 20}));
    // 10 + 35 + 26 = 71 frames, which is 61 for one pass and 10 more. The picture is therefore
    // held against the golden image of frame 10 and has none of its own.
    for (int i = 0; i < 26; ++i)
        frame();
    const host::Pixels secondLoop = readPixels();
    EXPECT_TRUE(testsupport::matchesGolden(secondLoop, "fx/two_arms_frame10", {3, 20}))
        << "clip frame 10 again";
}

// The arm with 132 bones, more than a clip bakes frames for: its clip samples the curves, so
// the arm sweeps as the baked one does, frame for frame, rather than keeping its first pose.
TEST_F(FxModelTest, GoldenArmOfTooManyBonesToBakePlaysItsCurves) {
    // Used for both meshes, so that scale, place and start are equal and their pictures can be
    // compared pixel by pixel. The scene holds the effect; the caller removes it.
    const auto sweeping = [this](const std::string& mesh) {
        FxEffect* effect =
            placed(effectFile(60, {modelLayer("arm", mesh, "sweep", material("grid.png", 1), scaled(30))}));
        effect->setPosition(gx::Vec2(360, 260));
        effect->play();
        return effect;
    };
    // Pixels that differ by more than a rounding step in some channel.
    const auto differing = [](const host::Pixels& a, const host::Pixels& b) {
        // Counts pixels, not channels: the first of red, green and blue that is off by more than 3
        // counts the pixel and ends its check. Alpha is left out. The walk follows the size of a,
        // so b must be at least as large.
        int count = 0;
        for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 3) {
                    ++count;
                    break;
                }
        return count;
    };
    FxEffect* curves = sweeping("arm_many_bones.FBX");
    gx::fx::FxModelSprite* model = meshLayer(curves)->getModel();
    // Everything below rests on this number; with fewer bones the clip could be baked and the
    // curves would go untested.
    ASSERT_EQ(model->getSkeleton()->getBoneCount(), 132);
    std::vector<host::Pixels> shown;
    // The steps add up, so the pictures are of frames 10 and 30.
    for (int frames : {10, 20}) {
        for (int i = 0; i < frames; ++i)
            frame();
        shown.push_back(readPixels());
    }
    EXPECT_TRUE(testsupport::matchesGolden(shown[0], "fx/arm_curves_frame10", {3, 20}));
    EXPECT_TRUE(testsupport::matchesGolden(shown[1], "fx/arm_curves_frame30", {3, 20}));
    // Holds the two pictures against each other, because golden images alone would also pass if
    // they had been made from an arm that stands still.
    EXPECT_GT(differing(shown[0], shown[1]), 2000) << "the arm kept its first pose";
    // Removed first, so that the baked arm is alone in its picture.
    curves->removeFromParent();

    FxEffect* baked = sweeping("arm.FBX");
    for (int i = 0; i < 10; ++i)
        frame();
    // A few pixels may differ, as the one arm takes baked frames and the other samples its curves;
    // 20 is far below the more than 2000 by which two poses differ.
    EXPECT_LE(differing(readPixels(), shown[0]), 20) << "the baked arm's pose at frame 10";
    baked->removeFromParent();
}

} // namespace
