// Effect data without GL: materials, motions, texture-coordinate transforms, loader
// refusals and the archetype cache. The numbers the loaders bake are checked against an
// independent reading by check_fx.py.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "2d/Node.h"
#include "TestPaths.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/EffectConstants.h"
#include "game/fx/EffectMaterial.h"
#include "game/fx/FxArchetypeCache.h"
#include "game/fx/FxJson.h"
#include "game/fx/Motion.h"
#include "game/fx/MotionState.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/RandomTable.h"
#include "game/fx/TexCoordTransform.h"
#include "io/FileUtils.h"
#include "support/TempFolder.h"

using namespace gx::fx;

namespace {

// A folder holding the fixture constants, with files the test writes beside them.
class FxDataTest : public ::testing::Test {
protected:
    // The temporary folder is listed ahead of the shared data folder, so a test can add files
    // beside the fixtures without writing into them. The constants are loaded last because their
    // file is found through these search paths.
    void SetUp() override {
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed(), VOSTEL_TEST_DATA "/"});
        EffectConstants::load();
        // A failed assertion here keeps the test body from running, so no test goes on without the
        // constants.
        ASSERT_TRUE(EffectConstants::isLoaded());
    }
    // Runs before the fixture's members are destroyed, so the singleton with its search paths is
    // gone before the temporary folder they name.
    void TearDown() override { gx::FileUtils::destroyInstance(); }

    // Writes a file into the temporary folder under a name the loaders can ask for. Writing the
    // same name again replaces the text, which the refusal tests rely on.
    void write(const std::string& name, const std::string& text) {
        // Creates the sub-folders first: for "EffectSystem/Particle/p.json" that is everything
        // before the last slash, "EffectSystem/Particle". A bare name such as "bad.json" needs
        // none.
        if (name.find('/') != std::string::npos)
            gx::FileUtils::getInstance()->createDirectory(folder / name.substr(0, name.rfind('/')));
        gx::FileUtils::getInstance()->writeStringToFile(text, folder / name);
    }

    testsupport::TempFolder folder{"vostel-test", testsupport::TempFolder::Where::Program};
};

// Parse copies the strings into the document, so the text may be a temporary. Parse errors are not
// looked at here: a literal must be well-formed for a refusal to mean what its case says.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    return document;
}

// Wraps one layer in an effect with frames 0 to 4. Both arguments are pasted in as raw JSON, so
// they must be whole values: an object for the layer, an array for its motions.
std::string withLayer(const std::string& parentLayer, const std::string& childLayers = "[]") {
    return R"({"maxKeyFrame": 4, "layers": [{"parentLayer": )" + parentLayer + R"(, "childLayers": )" +
           childLayers + "}]}";
}

// A layer the loader accepts, as the last check of the nesting test shows, so a motion case built
// on it is refused for its motion.
const char* const kHang = R"({"type": "hang", "uid": "a", "hangObjId": ""})";

} // namespace

TEST_F(FxDataTest, MaterialDefaultsAndKeys) {
    EffectMaterial plain;
    ASSERT_TRUE(
        plain.readFromJson(parse(R"({"blendType": "none", "isDepthWrite": true, "materialIsDblFace": false,
        "materialAlpha": 0.25, "materialBright": 1, "uvScaleX": 5})")));
    EXPECT_EQ(plain.texturePath, "");
    EXPECT_EQ(plain.uniqueKey.substr(0, 1), "_");
    // Type "none" gives GL_ONE and GL_ZERO: the source replaces what is in the target.
    EXPECT_EQ(plain.srcFactor, 1u);
    EXPECT_EQ(plain.dstFactor, 0u);
    EXPECT_EQ(plain.uvScale.x, 1.0f) << "scale off: (1, 1) whatever the numbers say";
    EXPECT_TRUE(plain.depthTest);
    EXPECT_TRUE(plain.uvRepeat);
    // Brightness is 1 here, so the 0.25 in x comes from alpha: it reaches the colour channels as
    // well as w.
    EXPECT_EQ(plain.color.x, 0.25f);
    EXPECT_EQ(plain.color.w, 0.25f);

    // Differs from the first material in alpha and in having no uvScaleX. Equal keys therefore
    // also show that a scale which is switched off stays out of the key.
    EffectMaterial other;
    ASSERT_TRUE(
        other.readFromJson(parse(R"({"blendType": "none", "isDepthWrite": true, "materialIsDblFace": false,
        "materialAlpha": 0.75, "materialBright": 1})")));
    EXPECT_EQ(other.uniqueKey, plain.uniqueKey) << "alpha is not part of the key";

    // The mask is switched on without a texture of its own, which is accepted and leaves the path
    // empty. The rotation is given in degrees and kept in radians, so 180 becomes pi.
    EffectMaterial masked;
    ASSERT_TRUE(masked.readFromJson(parse(R"({"blendType": "alpha3", "isDepthWrite": false,
        "materialIsDblFace": false, "isOpenMaterialMask": true, "materialMaskU": 0.5,
        "materialMaskRotation": 180, "disableDepthCompare": true})")));
    EXPECT_EQ(masked.maskTexturePath, "");
    EXPECT_EQ(masked.maskU, 0.5f);
    EXPECT_FLOAT_EQ(masked.maskRotation, 3.14159265f);
    EXPECT_FALSE(masked.depthTest);
    // Pins the whole key as text, so adding, dropping or reordering a field fails here. Blend
    // factors appear in decimal: 771 is 0x303, the value the factor test below expects for
    // one_minus_src_alpha.
    EXPECT_EQ(masked.uniqueKey, "___771_770_0_0_0_1_0_1_0_0_0_0");

    struct Refusal {
        const char* json;
        const char* why;
    };
    // Blend type, depth write and double face are enough for a material, as the masked one above
    // shows, so each text here is refused for the one thing its note names. A number does not pass
    // for a boolean, and texture paths may neither climb with ".." nor start at the root.
    const Refusal refusals[] = {
        {R"({"isDepthWrite": true, "materialIsDblFace": false})", "no blend type"},
        {R"({"blendType": "none", "isDepthWrite": 1, "materialIsDblFace": false})", "a number as a flag"},
        {R"({"blendType": "none", "isDepthWrite": true, "materialIsDblFace": false, "materialUrl": "../x.png"})",
         "a texture outside the texture folder"},
        {R"({"blendType": "none", "isDepthWrite": true, "materialIsDblFace": false, "useSecondRoll": true,
             "secFileName": "/etc/x"})",
         "an absolute second texture"},
    };
    for (const Refusal& refusal : refusals) {
        EffectMaterial material;
        EXPECT_FALSE(material.readFromJson(parse(refusal.json))) << refusal.why;
    }
}

TEST(FxBlend, FactorNames) {
    // Lower and upper case names both resolve. A name without an entry gives 1, which is GL_ONE,
    // so the caller gets a usable factor and no sign of an error.
    EXPECT_EQ(blendFactorFromName("one_minus_src_alpha"), 0x303u);
    EXPECT_EQ(blendFactorFromName("ONE_MINUS_DST_COLOR"), 1u) << "no entry";
    EXPECT_EQ(blendFactorFromName("CONSTANT_ALPHA"), 0x8003u);
    // Both strings are input as well as output: an unknown blend word must leave the text a caller
    // put there before the call.
    std::string source = "SRC_ALPHA", destination = "ZERO";
    blendTypeToFactorNames("\x01 no such word", source, destination);
    EXPECT_EQ(source + " " + destination, "SRC_ALPHA ZERO") << "outputs holding text stay";
}

TEST(FxTexCoord, Mappings) {
    struct Case {
        const char* name;
        gx::Vec2 scale, offset;
        float rotation;
        gx::Vec2 origin, axisU, axisV;
    };
    // Read each result as origin + u * axisU + v * axisV. Identity sends (u, v) to (u, 1 - v), a
    // flip of v. The quarter turn gives (v, u), which is that flip turned about the centre (0.5,
    // 0.5). In the last case the scale works from the corner, so origin y is 2 * 1 = 2, while the
    // offset of 0.5 is added unscaled to x.
    const Case cases[] = {
        {"identity", {1, 1}, {0, 0}, 0.0f, {0, 1}, {1, 0}, {0, -1}},
        {"quarter turn", {1, 1}, {0, 0}, 1.5707964f, {0, 0}, {0, 1}, {1, 0}},
        {"scale and offset", {2, 2}, {0.5f, 0}, 0.0f, {0.5f, 2}, {2, 0}, {0, -2}},
    };
    for (const Case& c : cases) {
        TexCoordTransform t;
        t.reset();
        t.scale = c.scale;
        t.offset = c.offset;
        t.rotation = c.rotation;
        // The inputs are filled in by hand here, sine and cosine beside the angle, and rebuild
        // turns them into the origin and axes.
        t.cosRotation = std::cos(c.rotation);
        t.sinRotation = std::sin(c.rotation);
        t.textureSize = gx::Vec2(256, 256);
        t.rebuild();
        // Compared with a tolerance because the cosine of the float nearest to a quarter turn is
        // not exactly 0.
        EXPECT_NEAR(t.origin.x, c.origin.x, 1e-6) << c.name;
        EXPECT_NEAR(t.origin.y, c.origin.y, 1e-6) << c.name;
        EXPECT_NEAR(t.axisU.x, c.axisU.x, 1e-6) << c.name;
        EXPECT_NEAR(t.axisU.y, c.axisU.y, 1e-6) << c.name;
        EXPECT_NEAR(t.axisV.x, c.axisV.x, 1e-6) << c.name;
        EXPECT_NEAR(t.axisV.y, c.axisV.y, 1e-6) << c.name;
    }

    EffectMaterial material;
    material.uvScale = gx::Vec2(1, 1);
    material.vSpeed = 64.0f;
    TexCoordTransform scroll;
    scroll.reset();
    // The motion state is optional: with null the material alone decides, and its speed is enough
    // to switch scrolling on.
    scroll.setUpMain(material, nullptr);
    EXPECT_TRUE(scroll.scrolling);
    scroll.advance(1.0f);
    // After one second the shift is 3.75. The three whole turns are dropped and 0.75 is left, and
    // vSpeed moves the x of the origin.
    EXPECT_NEAR(scroll.origin.x, 0.75f, 1e-5) << "3.75 per second, the fraction counts";

    MotionState state;
    // The zoom is 1 / (1 + scale): a state of 1 gives 1 / 2 = 0.5, and the axis shrinks with it.
    state.uvScaleU = state.uvScaleV = 1.0f;
    TexCoordTransform zoomed;
    zoomed.reset();
    zoomed.setUpMain(material, &state);
    EXPECT_FLOAT_EQ(zoomed.zoom.x, 0.5f);
    EXPECT_NEAR(zoomed.axisU.x, 0.5f, 1e-6);
    // With -1 the divisor 1 + scale is 0. The zoom is then written as 1; the 0.5 from the call
    // before does not linger, so the same transform can be set up again from a changed state.
    state.uvScaleU = -1.0f;
    zoomed.setUpMain(material, &state);
    EXPECT_EQ(zoomed.zoom.x, 1.0f) << "no division by zero";
}

TEST(FxMotion, KindsBindApplyAndRestore) {
    // values 1, 2, 3, 4, 5 over frames 0 .. 4; the last key at frame 3
    MotionArchetype archetype;
    // One baked value per frame, so frame n reads values[n]. The values run one frame beyond the
    // last key, which the alpha checks below depend on.
    archetype.values = {1, 2, 3, 4, 5};
    archetype.lastKeyFrame = 3;
    // Sets the kind on the shared archetype, then goes through the order a motion needs: target,
    // bind, update. The caller owns the result and deletes it without a restore, so what it did to
    // the node stays for the next check.
    auto run = [&](int type, int frame, gx::Node* node, MotionState& state) {
        archetype.type = type;
        Motion* motion = Motion::create(&archetype);
        motion->setTarget(node, &state);
        motion->bind();
        motion->update(frame);
        return motion;
    };
    gx::Node* node = gx::Node::create();
    // Keeps the node alive for the whole test and is paired with the release on its last line.
    node->retain();
    MotionState state;
    node->setPosition3D(gx::Vec3(10, 20, 30));
    node->setRotation3D(gx::Vec3(40, 50, 60));
    // Frame 2 holds the value 3, so x becomes 10 + 3 = 13. The next two kinds subtract it: z is 30
    // - 3 = 27 and the y rotation 50 - 3 = 47, with the x rotation untouched.
    delete run(0, 2, node, state);
    EXPECT_EQ(node->getPositionX(), 13.0f) << "X adds";
    delete run(2, 2, node, state);
    EXPECT_EQ(node->getPositionZ(), 27.0f) << "Z subtracts";
    delete run(4, 2, node, state);
    EXPECT_EQ(node->getRotation3D().y, 47.0f) << "rotations subtract";
    EXPECT_EQ(node->getRotation3D().x, 40.0f);

    // Each frame is measured from the scale found at bind, 2: frame 0 gives 2 + 1 = 3 and frame 1
    // gives 2 + 2 = 4, not 3 + 2 = 5. Restore puts the 2 back.
    node->setScaleX(2.0f);
    archetype.type = 7;
    Motion* scale = Motion::create(&archetype);
    scale->setTarget(node, &state);
    scale->bind();
    EXPECT_EQ(node->getScaleX(), 3.0f) << "ScaleX applies frame 0 at bind";
    scale->update(1);
    EXPECT_EQ(node->getScaleX(), 4.0f);
    scale->restore();
    EXPECT_EQ(node->getScaleX(), 2.0f);
    delete scale;

    // This kind writes to the motion state and leaves the node alone. The changed flag is raised
    // together with the offset.
    delete run(15, 2, node, state);
    EXPECT_EQ(state.maskUOffset, -3.0f) << "MaskU negates";
    EXPECT_TRUE(state.maskChanged);
    // A copy taken before the next motion runs, since the state already carries the mark of the
    // earlier ones.
    const MotionState before = state;
    delete run(14, 2, node, state);
    EXPECT_EQ(state.textureRotationOffset, before.textureRotationOffset) << "UVRotate changes nothing";
    EXPECT_EQ(state.textureChanged, before.textureChanged);

    // Past its last key a motion applies once more, then nothing until the effect restarts.
    archetype.type = 10;
    Motion* alpha = Motion::create(&archetype);
    alpha->setTarget(node, &state);
    std::vector<float> seen;
    for (int frame = 0; frame <= 4; ++frame) {
        // -1 is none of the archetype's values, so an update that writes nothing would show up in
        // the list.
        state.alphaOffset = -1;
        alpha->update(frame);
        seen.push_back(state.alphaOffset);
    }
    // The last key is at frame 3, yet frame 4 is still applied and gives the 5.
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 3, 4, 5}));
    state.alphaOffset = -1;
    alpha->update(4);
    EXPECT_EQ(state.alphaOffset, 5.0f) << "the same frame again applies";
    // Records that the effect has already stood past the last key. From here an update is skipped
    // until the current frame is set back, as the restart below does.
    alpha->setCurrentFrame(4);
    // Gives frame 5 a value of its own, so the silence that follows comes from the last key and
    // not from the end of the array.
    archetype.values.push_back(6);
    state.alphaOffset = -1;
    alpha->update(5);
    EXPECT_EQ(state.alphaOffset, -1.0f) << "past the last key nothing more";
    alpha->setCurrentFrame(0);
    alpha->update(0);
    EXPECT_EQ(state.alphaOffset, 1.0f) << "after a restart";
    delete alpha;
    // Create answers a null archetype, and a type number without a kind, with null, so its result
    // has to be tested before use.
    EXPECT_EQ(Motion::create(nullptr), nullptr);
    archetype.type = 22;
    EXPECT_EQ(Motion::create(&archetype), nullptr);
    node->release();
}

TEST_F(FxDataTest, LoaderRefusesBrokenFiles) {
    struct Case {
        const char* name;
        std::string json;
    };
    // Each case reaches a different check, from the JSON itself down to single motion keys. A key
    // with isLineTween false asks for a curve and must bring its handles, while a straight key
    // needs none. Model and particle files may not lie outside their folders.
    const Case cases[] = {
        {"not JSON", "{"},
        {"no layers", R"({"maxKeyFrame": 4})"},
        {"frames as text", R"({"maxKeyFrame": "4", "layers": []})"},
        {"negative length", R"({"maxKeyFrame": -1, "layers": []})"},
        {"unknown layer type", withLayer(R"({"type": "lamp", "uid": "a", "hangObjId": ""})")},
        {"no uid", withLayer(R"({"type": "hang", "hangObjId": ""})")},
        {"unknown motion", withLayer(kHang, R"([{"type": "Wobble", "frameBlock": {"keyFrames": [
              {"index": 0, "attributes": 1, "isLineTween": true}]}}])")},
        {"motion without keys", withLayer(kHang, R"([{"type": "X", "frameBlock": {"keyFrames": []}}])")},
        {"motion key without handles", withLayer(kHang, R"([{"type": "X", "frameBlock": {"keyFrames": [
              {"index": 0, "attributes": 1, "isLineTween": false}]}}])")},
        {"mesh outside the model folder",
         withLayer(
             R"({"type": "model", "uid": "a", "hangObjId": "", "blendType": "none", "isDepthWrite": true,
                       "materialIsDblFace": true, "layerSpecialAttribute": {"meshUrl": "../../x.FBX",
                       "isCirclePlay": false, "actionName": ""}})")},
        {"particle file outside its folder",
         withLayer(R"({"type": "particle", "uid": "a", "hangObjId": "", "blendType": "none",
                       "isDepthWrite": true, "materialIsDblFace": true,
                       "layerSpecialAttribute": {"particleName": "../curves.json"}})")},
    };
    for (const Case& c : cases) {
        // The same name is used for every case, so the loader has to read the file afresh each
        // time.
        write("bad.json", c.json);
        EXPECT_EQ(EffectArchetype::loadFromFile("bad.json", 0), nullptr) << c.name;
    }

    // Life is the divisor of the pool size, count * (life + variation) / life, so 0 gives no size
    // at all.
    write("EffectSystem/Particle/p.json",
          R"({"formation": "panel", "emitType": "burst", "emitCountType": "count",
        "birth_count": 5, "life": 0, "emitPlace": "centre", "motionType": "random", "isUseAnimationColor": false,
        "isUseAnimationAlpha": false, "frictionEnabled": false, "useForce": false, "useLixinForce": false,
        "isUseAutoRoation": false})");
    EXPECT_EQ(loadParticleArchetype("EffectSystem/Particle/p.json", false), nullptr) << "life 0";
    // The same formula gives 100 * (1 + 100) / 1 = 10,100 slots from small numbers, so the bound
    // has to be on the result and not on each field.
    write("EffectSystem/Particle/p.json",
          R"({"formation": "panel", "emitType": "burst", "emitCountType": "count",
        "birth_count": 100, "life": 1, "life_variation": 100, "emitPlace": "centre", "motionType": "random",
        "isUseAnimationColor": false, "isUseAnimationAlpha": false, "frictionEnabled": false, "useForce": false,
        "useLixinForce": false, "isUseAutoRoation": false})");
    EXPECT_EQ(loadParticleArchetype("EffectSystem/Particle/p.json", false), nullptr) << "a pool of 10,100";
    // One birth with a life of 1 needs a pool of 1, so the size cannot be what refuses this file.
    // The stepped texture animation has no columns to step through.
    write("EffectSystem/Particle/p.json", R"({"particleType": "mesh", "particleMesh": "fx/ring.FBX",
        "formation": "panel", "emitType": "burst", "emitCountType": "count", "birth_count": 1, "life": 1,
        "emitPlace": "centre", "motionType": "random", "isUseAnimationColor": false, "isUseAnimationAlpha": false,
        "frictionEnabled": false, "useForce": false, "useLixinForce": false, "isUseAutoRoation": false,
        "uvStepAnim": true, "uNum": 0, "vNum": 1, "uvSpeed": 1})");
    EXPECT_EQ(loadParticleArchetype("EffectSystem/Particle/p.json", false), nullptr) << "uNum 0";
}

// Arrays and objects nested past the limit are refused before anything walks them (a 400 KB
// file of "[" overflowed the stack); brackets inside strings do not count, and nesting within
// the limit is read as before.
TEST_F(FxDataTest, NestingPastTheLimitIsRefused) {
    // Gives depth opening brackets and as many closing ones: nested(2) is "[[]]".
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    std::string keys;
    for (int i = 0; i < 100000; ++i)
        keys += "{\"a\":";
    // The first two would take a recursive reader hundreds of thousands or 100,000 levels down, so
    // a late check shows as a crash. In the third, one object and 128 arrays make 129 levels.
    const std::pair<const char*, std::string> files[] = {
        {"400 KB of [", std::string(400000, '[')},
        {"objects in objects", keys},
        {"balanced, one past the limit", "{\"a\": " + nested(128) + "}"},
    };
    for (const auto& file : files) {
        // The loaders hand their result to the caller; the smart pointer frees an archetype that
        // loads against expectation.
        EXPECT_EQ(std::unique_ptr<EffectArchetype>(EffectArchetype::loadFromText(file.second, 0)), nullptr)
            << file.first;
        EXPECT_EQ(std::unique_ptr<ParticleArchetype>(loadParticleArchetypeFromText(file.second, false)),
                  nullptr)
            << file.first;
    }
    // One object and 127 arrays make exactly 128 levels, which still passes. The 1000 brackets in
    // the string add nothing to the depth, and members the loader does not know are ignored.
    const std::string kept = R"({"deep": )" + nested(127) + R"(, "brackets": ")" + std::string(1000, '[') +
                             R"(", "maxKeyFrame": 4, "layers": [{"parentLayer": )" + kHang +
                             R"(, "childLayers": []}]})";
    EXPECT_NE(std::unique_ptr<EffectArchetype>(EffectArchetype::loadFromText(kept, 0)), nullptr);
}

// Long effects and keys past the last frame are read; only what a file would make the loader
// bake is bounded.
TEST_F(FxDataTest, LongEffectsAndKeysPastTheEndAreRead) {
    // A straight line from 0 at frame 0 to 8 at frame 8, one per frame, used for both the motion
    // and the shake in an effect that ends at frame 4.
    const std::string keys = R"([{"index": 0, "attributes": 0, "isLineTween": true},
                                 {"index": 8, "attributes": 8, "isLineTween": true}])";
    const std::string shake = R"("gameAttr": {"shake": {"blur": false, "direction": false, "type": 0,
                                 "keyFrames": )" +
                              keys + "}}, ";
    const std::string layer = R"({"parentLayer": {"type": "hang", "uid": "a", "hangObjId": "",
        "baseLayerAttributes": [], "frameBlock": {"keyFrames": [{"index": 6, "attributes": 1}]}},
        "childLayers": [{"type": "X", "frameBlock": {"keyFrames": )" +
                              keys + "}}]}";
    std::unique_ptr<EffectArchetype> effect(
        EffectArchetype::loadFromText(R"({"maxKeyFrame": 4, )" + shake + R"("layers": [)" + layer + "]}", 0));
    ASSERT_NE(effect, nullptr);
    const LayerArchetype& read = *effect->layers[0];
    // The first key is at frame 6, so the layer is hidden before it. The list runs up to that key,
    // beyond the effect's last frame.
    EXPECT_EQ(read.visibility, std::vector<bool>({false, false, false, false, false, false, true}));
    // The segment is baked as far as the effect goes, on its full slope.
    EXPECT_EQ(read.motions[0].values, std::vector<float>({0, 1, 2, 3, 4}));
    // Only the baked values stop at the effect's end; the last key keeps its own frame number.
    EXPECT_EQ(read.motions[0].lastKeyFrame, 8);
    // The shake track follows its own keys beyond the effect's 4 frames, and reading it after its
    // last key gives 0.
    EXPECT_FLOAT_EQ(effect->shakeTrack.at(8), 8.0f);
    EXPECT_FLOAT_EQ(effect->shakeTrack.at(9), 0.0f);

    std::unique_ptr<EffectArchetype> longer(EffectArchetype::loadFromText(
        R"({"maxKeyFrame": 20000, "layers": [{"parentLayer": {"type": "hang", "uid": "a", "hangObjId": ""},
            "childLayers": [{"type": "X", "frameBlock": {"keyFrames": [
            {"index": 20000, "attributes": 5, "isLineTween": true}]}}]}]})",
        0));
    ASSERT_NE(longer, nullptr) << "longer than 10,000 frames";
    // Frames 0 and 20000 are both included, hence one value more than maxKeyFrame.
    EXPECT_EQ(longer->layers[0]->motions[0].values.size(), 20001u);

    // Far frame numbers that would bake more than a file may.
    const std::string far = "2000000000";
    // 2,000,000,000 still fits a 32-bit int, so these are refused for the amount to bake and not
    // for an unreadable number; one float per frame would take 8 GB. The amount comes from the
    // effect's length for the motion, and from the keys themselves for visibility and shake.
    const struct {
        const char* what;
        std::string json;
    } hostile[] = {
        {"a motion over a huge effect",
         R"({"maxKeyFrame": )" + far + R"(, "layers": [{"parentLayer": {"type": "hang", "uid": "a",
             "hangObjId": ""}, "childLayers": [{"type": "X", "frameBlock": {"keyFrames": [
             {"index": 0, "attributes": 1, "isLineTween": true}]}}]}]})"},
        {"a far visibility key", withLayer(R"({"type": "hang", "uid": "a", "hangObjId": "",
             "baseLayerAttributes": [], "frameBlock": {"keyFrames": [{"index": )" +
                                           far + R"(, "attributes": 1}]}})")},
        {"far shake keys", R"({"maxKeyFrame": 4, "gameAttr": {"shake": {"blur": false, "direction": false,
             "type": 0, "keyFrames": [{"index": 0, "attributes": 0, "isLineTween": true},
             {"index": )" + far +
                               R"(, "attributes": 1, "isLineTween": true}]}}, "layers": []})"},
    };
    for (const auto& c : hostile)
        EXPECT_EQ(std::unique_ptr<EffectArchetype>(EffectArchetype::loadFromText(c.json, 0)), nullptr)
            << c.what;
}

// The pool holds emitCount x (life + variation) / life particles, the variation with its sign;
// a negative total leaves no slot. A seed of its own: tables are shared by key process-wide.
TEST_F(FxDataTest, ThePoolFollowsTheLifeVariationWithItsSign) {
    // Worked through: 100 * 30 / 20 = 150, 100 * 15 / 20 = 75, 7 * 30 / 30 = 7, and 10 * -10 / 10
    // = -10, which becomes 0. An empty pool is still a valid archetype, not a refusal.
    const struct {
        int count;
        int life;
        int variation;
        int pool;
    } cases[] = {{100, 20, 10, 150}, {100, 20, -5, 75}, {7, 30, 0, 7}, {10, 10, -20, 0}};
    for (const auto& c : cases) {
        const std::string text =
            R"({"formation": "panel", "emitType": "burst", "emitCountType": "count",
            "birth_count": )" +
            std::to_string(c.count) + R"(, "life": )" + std::to_string(c.life) + R"(, "life_variation": )" +
            std::to_string(c.variation) +
            R"(, "emitPlace": "centre", "motionType": "random", "isUseAnimationColor": false,
            "isUseAnimationAlpha": false, "frictionEnabled": false, "useForce": false, "useLixinForce": false,
            "isUseAutoRoation": false, "randomValue": 90001})";
        std::unique_ptr<ParticleArchetype> particle(loadParticleArchetypeFromText(text, false));
        ASSERT_NE(particle, nullptr) << c.variation;
        EXPECT_EQ(particle->poolSize, c.pool) << c.life << " " << c.variation;
    }
}

// Seed 0 draws from the C library's generator.
TEST_F(FxDataTest, SeedZeroTablesTakeTheCLibrarysSequence) {
    // Both runs start from the same seed, so the table must see the numbers collected here. A call
    // to rand between the second srand and the table would shift the sequence.
    std::srand(4242);
    std::vector<float> expected;
    for (int i = 0; i < 3; ++i)
        expected.push_back(static_cast<float>(std::rand()) * (1.0f / 2147483648.0f));
    std::srand(4242);
    // An offset no particle file uses: the table is new.
    EXPECT_EQ(getRandomTable(0, 7919, 3)->values, expected);
}

TEST_F(FxDataTest, CachePerModeAndModelFiles) {
    FxArchetypeCache* cache = FxArchetypeCache::getInstance();
    // Mode 0 only parses, mode 1 also loads what the layers refer to. Results are kept per path
    // and mode, so the second request returns the same pointer.
    const EffectArchetype* parsed = cache->getEffectArchetype("EffectSystem/curves.json", 0);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(cache->getEffectArchetype("EffectSystem/curves.json", 0), parsed);
    ASSERT_EQ(parsed->layers.size(), 5u);
    const auto* model = dynamic_cast<const ModelLayerArchetype*>(parsed->layers[3].get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->modelPath, "EffectSystem/Model/fire.c3b");
    const auto* particle = dynamic_cast<const ParticleLayerArchetype*>(parsed->layers[4].get());
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->particle, nullptr) << "parse only";
    // The texture roll belongs to the particle file, so it stays off until a full load has read
    // that file.
    EXPECT_FALSE(particle->material.uvRoll);
    EXPECT_EQ(parsed->layers[4]->scale.x, 1.0f) << "independent scale ignores the scale entries";
    const LayerArchetype& root = *parsed->layers[0];
    EXPECT_EQ(root.position.x, 6.0f) << "a later entry wins";
    EXPECT_EQ(root.position.z, -3.0f);
    EXPECT_EQ(root.scale.x, 0.05f);
    EXPECT_EQ(root.rotation.y, -30.0f);
    EXPECT_EQ(parsed->layers[1]->scale.x, 0.0f) << "no base attributes";
    EXPECT_TRUE(parsed->layers[1]->visibility.empty());

    // Full load: the model must exist; once it does, the particle file is loaded too.
    EXPECT_EQ(cache->getEffectArchetype("EffectSystem/curves.json", 1), nullptr) << "no find fire.c3b";
    // The same path and mode now succeed, so the failed request was not remembered. The content is
    // no real model: at this stage the file only has to exist.
    write("EffectSystem/Model/fire.c3b", "model");
    const EffectArchetype* full = cache->getEffectArchetype("EffectSystem/curves.json", 1);
    ASSERT_NE(full, nullptr);
    EXPECT_NE(full, parsed);
    const auto* loaded = dynamic_cast<const ParticleLayerArchetype*>(full->layers[4].get());
    // Loading the particle also fills in the layer's material from it, which the two checks below
    // look at.
    ASSERT_NE(loaded->particle, nullptr);
    EXPECT_TRUE(loaded->material.uvRoll);
    EXPECT_FLOAT_EQ(loaded->material.uvRotation, 1.5707964f) << "the particle file's UV rotation";

    // Only what follows the last dot is replaced. A name without a dot gives an empty string.
    EXPECT_EQ(gx::fx::modelFileName("a.b.c"), "a.b.c3b");
    EXPECT_EQ(gx::fx::modelFileName("nodot"), "");
}

TEST(FxParticleWords, MixerPiecesAndDecimals) {
    // Leading, trailing and doubled separators yield no empty pieces.
    EXPECT_EQ(splitMixerList(";1;;22;"), (std::vector<std::string>{"1", "22"}));
    struct Case {
        const char* text;
        bool parsed;
        int64_t value;
    };
    // The output starts at 99, so a refused text must leave it untouched. The last number is
    // beyond the range of int64_t and is refused, not wrapped or clamped.
    const Case cases[] = {{"42", true, 42},
                          {"-7", true, -7},
                          {"+8", true, 8},
                          {"4x", false, 99},
                          {"", false, 99},
                          {"-", false, 99},
                          {"99999999999999999999", false, 99}};
    for (const Case& c : cases) {
        int64_t out = 99;
        EXPECT_EQ(parseDecimal(c.text, out), c.parsed) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

// In a fresh process (the constants are process-wide): a constants file that fails to parse
// is read again at the next load, and the words it then gives take effect.
// The constants file is read as every JSON file of game data, within the nesting limit.
TEST(FxConstantsDeathTest, NestingPastTheLimitFailsTheFile) {
    // This style starts the test program anew for the child, so constants loaded by earlier tests
    // are not there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit status: 0 when the file was refused, 1 when it was
    // accepted. A stack overflow would end it by a signal and fail the check too.
    EXPECT_EXIT(
        {
            bool refused = false;
            {
                testsupport::TempFolder folder;
                gx::FileUtils* files = gx::FileUtils::getInstance();
                files->setSearchPaths({folder.slashed()});
                files->createDirectory(folder / "EffectSystem/Common");
                files->writeStringToFile(std::string(400000, '['),
                                         folder / "EffectSystem/Common/EffectVunConst.json");
                EffectConstants::load();
                refused = !EffectConstants::isLoaded();
            }
            std::exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The first file breaks off after the colon, so the load fails and a lookup gives an empty string.
// The cached entries are purged after the second write, so that the second load does not meet what
// was kept from the first.
TEST(FxConstantsDeathTest, AFailedFileIsReadAgain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit status 0 needs both halves: the first load failed, and the second one delivered the new
    // word.
    EXPECT_EXIT(
        {
            bool readAgain = false;
            {
                // Gone before the exit, which runs no destructors of this scope.
                testsupport::TempFolder folder("vostel-test", testsupport::TempFolder::Where::Program);
                gx::FileUtils* files = gx::FileUtils::getInstance();
                files->setSearchPaths({folder.slashed()});
                files->createDirectory(folder / "EffectSystem/Common");
                files->writeStringToFile("{\"BLEND_ALPHA3\": ",
                                         folder / "EffectSystem/Common/EffectVunConst.json");
                EffectConstants::load();
                const bool failedFirst =
                    !EffectConstants::isLoaded() && EffectConstants::lookup("BLEND_ALPHA3").empty();
                files->writeStringToFile("{\"BLEND_ALPHA3\": \"soft\"}",
                                         folder / "EffectSystem/Common/EffectVunConst.json");
                files->purgeCachedEntries();
                EffectConstants::load();
                readAgain = failedFirst && EffectConstants::lookup("BLEND_ALPHA3") == "soft";
            }
            std::exit(readAgain ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
