// The skinned character node: sources, textures and models that arrive later, parts on
// bones, whitening and flow programs, and its actions, against the model writer's figure.
#include "game/skin/SkinNode.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "3d/Camera.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "SkinSceneTest.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "game/skin/ClipAnimate3D.h"
#include "game/skin/SkinAnimation3D.h"
#include "game/skin/SkinAttachNode.h"
#include "game/skin/SkinFlowEffect.h"
#include "game/skin/SkinPrograms.h"
#include "io/ResourceManager.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "support/MissingResourceDouble.h"

namespace fs = std::filesystem;

// Drives one skinned node, made afresh for every test, through source changes, late downloads,
// attached parts, shader features, clip playback and drawing. The node's listener writes its
// reports into events as "name argument" and counts its own release in removed, so tests compare
// plain strings and numbers. A double stands in for the download service: install lists the paths
// that can be asked for, requested shows which were, and deliver brings a file in and wakes
// whoever still waits for it. Time moves through direct updateAnimation calls, or through the
// director when a test draws frames. The double and the flow texture unit count are shared state,
// so SetUp and TearDown both set them.
class SkinNodeTest : public SkinSceneTest {
protected:
    void SetUp() override {
        SkinSceneTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the lines below would go on to use a director that may not be there.
        if (HasFatalFailure())
            return;
        director->getEventDispatcher()->setEnabled(true);
        // The unit count limits how many layers a flow file yields, so it is fixed here before any
        // test reads one.
        SkinFlowEffect::setTextureUnits(8);
        testsupport::MissingResourceDouble::reset(folder.path());
        node.reset(SkinNode::create());
        // Both callbacks capture the fixture and write to its members. The second one runs when
        // the node lets go of the listener, which is what the removed counter records.
        node->setEventListener(
            [this](const std::string& name, const std::string& argument) {
                events.push_back(name + " " + argument);
            },
            [this] { ++removed; });
    }
    void TearDown() override {
        // The node goes first, while the director and the caches of the base fixture are still up.
        // A test that added it to the scene leaves the scene's own reference, which ends later.
        node.reset();
        SkinFlowEffect::setTextureUnits(0);
        testsupport::MissingResourceDouble::reset(folder.path());
        SkinSceneTest::TearDown();
    }
    // Black behind, the camera on the figure's height a few metres away.
    void lookAtTheFigure() {
        director->setClearColor(gx::Color4F(0, 0, 0, 1));
        gx::Camera* camera = scene->getDefaultCamera();
        camera->initPerspective(50, 960.0f / 640.0f, 10, 4000);
        camera->setPosition3D(gx::Vec3(0, 100, 600));
        camera->lookAt(gx::Vec3(0, 100, 0));
    }
    // A copy of the figure's model (and, when asked, its texture) in another folder.
    void copyFigure(const std::string& to, bool texture) {
        // Missing parent folders are made as well. copy_file throws when its target exists, so a
        // test can copy the figure into a given folder once.
        fs::create_directories(folder / to);
        fs::copy_file(folder / "figure/skin", folder / (to + "/skin"));
        // Without the texture the model still loads, but the node has to ask for figure.png as a
        // missing file.
        if (texture)
            fs::copy_file(folder / "figure/figure.png", folder / (to + "/figure.png"));
    }
    gx::GLProgram* programOf(gx::Mesh* mesh) { return mesh->getGLProgramState()->getGLProgram(); }
    // Tests compare programs by address, which works because asking again for the same feature
    // bits leads to the same program object.
    gx::GLProgram* skinProgram(long long bits) { return getSkinProgramState(bits)->getGLProgram(); }
    // What the mesh's program holds after its state is applied, read back from GL.
    float whiteRateOf(gx::Mesh* mesh) {
        // Applying the program and then its uniforms pushes the values held by the state into GL.
        // Reading the uniform without this could return what an earlier user of the program left
        // there.
        gx::GLProgramState* state = mesh->getGLProgramState();
        state->applyGLProgram(gx::Mat4::IDENTITY);
        state->applyUniforms();
        const unsigned program = state->getGLProgram()->getProgram();
        const GLint location = glGetUniformLocation(program, "u_whiteRate");
        // Stays at -1 when the program has no u_whiteRate, a value no test sets, so a missing
        // uniform can't pass for a rate.
        float value = -1.0f;
        if (location >= 0)
            glGetUniformfv(program, location, &value);
        return value;
    }
    // Gives the same object the node plays when folder and name match, so a pointer comparison
    // tells which clip is running.
    SkinAnimation3D* clip(const std::string& folderName, const std::string& name) {
        return SkinAnimation3D::create(folderName, name);
    }
    void step(float seconds) {
        // The small tolerance keeps rounding from adding a frame: step(1/30) makes exactly one
        // update, since the second pass would need 0.0333 < 0.0332, and step(0.9f) makes 27.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 1.0f / 30.0f)
            node->updateAnimation(1.0f / 30.0f);
    }

    gx::RefPtr<SkinNode> node;
    std::vector<std::string> events;
    int removed = 0;
    testsupport::MissingResourceDouble missing;
};

TEST_F(SkinNodeTest, SourceLoadsReportsAndResetsTheRotation) {
    EXPECT_FALSE(node->setSource("")) << "no source is no success";
    EXPECT_TRUE(events.empty());
    // A rotation set before the load has to be gone after it; the three near-zero checks below
    // would prove nothing from an unturned node.
    node->setRotation3D(gx::Vec3(10.0f, 20.0f, 30.0f));
    ASSERT_TRUE(node->setSource("figure"));
    EXPECT_TRUE(node->hasModel());
    EXPECT_EQ(events, std::vector<std::string>{"setSourceSuccess figure"});
    EXPECT_EQ(node->getMaterial(), "figure.png");
    const gx::Vec3 turned = node->getRotation3D();
    EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-5f);

    // Mesh and program state are kept as pointers, since a reload would build new ones and the
    // comparisons after the second setSource would fail.
    gx::Mesh* mesh = node->getMeshes().at(0);
    gx::GLProgramState* state = mesh->getGLProgramState();
    EXPECT_TRUE(node->setSource("figure"));
    EXPECT_EQ(events.size(), 2u) << "the same source reports again";
    EXPECT_EQ(node->getMeshes().at(0), mesh) << "without reloading";
    EXPECT_EQ(mesh->getGLProgramState(), state);

    EXPECT_TRUE(node->setSource("rock"));
    EXPECT_EQ(node->getSource(), "rock");
    // A failed source also takes away the model shown before it, so the rock doesn't stay behind.
    EXPECT_FALSE(node->setSource("nowhere"));
    EXPECT_FALSE(node->hasModel());
    // Two reports for the figure and one for the rock; the failed source adds none.
    EXPECT_EQ(events.size(), 3u);

    node->setEventListener(nullptr, nullptr);
    EXPECT_EQ(removed, 1) << "a replaced listener is released once";
}

TEST_F(SkinNodeTest, ListedMissingModelAndTextureArriveLater) {
    copyFigure("stage/late-model", true);
    copyFigure("Model/bare", false);
    // Model/never is left off this list on purpose: a path the list lacks fails without a request.
    missing.install(folder.path(), {"Model/late/skin", "Model/bare/figure.png", "Model/unheard/skin"});

    EXPECT_FALSE(node->setSource("Model/late"));
    // Asking again while the first wait is open must not send a second request, which the single
    // entry in requested() confirms below.
    EXPECT_FALSE(node->setSource("Model/late"));
    EXPECT_FALSE(node->setSource("Model/never")) << "an unlisted model";
    EXPECT_EQ(missing.requested(), std::vector<std::string>{"Model/late/skin"});
    missing.deliver("Model/late/skin", folder.path() + "/stage/late-model/skin");
    EXPECT_TRUE(events.empty()) << "the node turned to another source meanwhile";
    // The file is in place by now, so the same source that failed before loads at once, without a
    // wait.
    EXPECT_TRUE(node->setSource("Model/late"));

    gx::RefPtr<SkinNode> waiting(SkinNode::create());
    std::vector<std::string> heard;
    waiting->setEventListener(
        [&](const std::string& name, const std::string& argument) { heard.push_back(name + " " + argument); },
        nullptr);
    // This node stays on its source, so the delivery alone completes the load and reports it, with
    // no further setSource call.
    EXPECT_FALSE(waiting->setSource("Model/unheard"));
    missing.deliver("Model/unheard/skin", folder.path() + "/stage/late-model/skin");
    EXPECT_EQ(heard, std::vector<std::string>{"setSourceSuccess Model/unheard"});
    EXPECT_TRUE(waiting->hasModel());

    // A missing texture doesn't fail the source: the model loads, the call succeeds and the
    // texture is asked for separately.
    ASSERT_TRUE(node->setSource("Model/bare"));
    EXPECT_EQ(node->getMaterial(), "figure.png");
    ASSERT_EQ(missing.requested().back(), "Model/bare/figure.png");
    node->setMaterial("figure.png");
    // The three requests are the late model, the unheard model and the bare model's texture.
    EXPECT_EQ(missing.requested().size(), 3u) << "the current name again does nothing";
    missing.deliver("Model/bare/figure.png", folder.path() + "/figure/figure.png");
    gx::Texture2D* shown = node->getMeshes().at(0)->getTexture();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isDefaultTexture());
    EXPECT_EQ(shown->getPixelsWide(), 4);
}

// The download handler asked for a source's model sets another missing source on the same
// node: one wait is left in the node's slot, and none calls the node once it is gone.
TEST_F(SkinNodeTest, ASourceSetFromInsideTheDownloadHandlerLeavesNoWaitBehind) {
    copyFigure("stage/late-model", true);
    missing.install(folder.path(), {"Model/late/skin", "Model/later/skin"});
    gx::RefPtr<SkinNode> figure(SkinNode::create());
    // The handler runs inside setSource, before that call has returned, so the inner setSource for
    // the second path is nested in the outer one.
    gx::ResourceManager::getInstance()->addDownloadResEventHandler([&figure](const std::string& asked) {
        if (asked == "Model/late/skin")
            figure->setSource("Model/later");
    });
    EXPECT_FALSE(figure->setSource("Model/late"));
    // Dropping the test's reference and then clearing the pool, which still holds the one from
    // create, destroys the node while its downloads are open.
    figure.reset();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // Both files arrive after the node is gone, the inner request's first. There is nothing to
    // compare: a wait that still pointed at the node would touch freed memory here.
    for (const char* arrived : {"Model/later/skin", "Model/late/skin"})
        missing.deliver(arrived, folder.path() + "/stage/late-model/skin");
}

TEST_F(SkinNodeTest, PartsFollowTheirBonesAcrossSources) {
    ASSERT_TRUE(node->setSource("figure"));
    gx::RefPtr<gx::Node> sword(gx::Node::create());
    // Taken before the first attach and compared at the end, so a reference kept by the node or by
    // a leftover parent shows up as a higher count.
    const unsigned held = sword->getReferenceCount();
    node->attachPart(sword.get(), "hand_r");
    // Attaching the same part to the same bone twice must leave one child under the bone, not two.
    node->attachPart(sword.get(), "hand_r");
    auto* hand = dynamic_cast<gx::SkinAttachNode*>(sword->getParent());
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getChildrenCount(), 1);
    // The attach node carries a quarter turn about x of its own, which a part under it inherits.
    EXPECT_NEAR(hand->getRotation3D().x, 90.0f, 1e-4f);
    EXPECT_EQ(node->getAttachNode("hand_r"), hand);
    EXPECT_EQ(node->getAttachNode("no_such_bone"), nullptr);

    ASSERT_TRUE(node->setSource("rock"));
    // The part loses its parent but stays remembered with its bone name, so the next source that
    // has hand_r gets it back without another attachPart.
    EXPECT_EQ(sword->getParent(), nullptr) << "the rock has no hand";
    ASSERT_TRUE(node->setSource("figure"));
    ASSERT_NE(sword->getParent(), nullptr);
    EXPECT_EQ(sword->getParent(), node->getAttachNode("hand_r"));

    gx::RefPtr<gx::Node> stranger(gx::Node::create());
    // A part that was never attached is ignored, and the sword's place is not disturbed.
    node->detachPart(stranger.get());
    node->detachPart(sword.get());
    EXPECT_EQ(sword->getParent(), nullptr);
    EXPECT_EQ(sword->getReferenceCount(), held) << "the node let go of the part";
}

TEST_F(SkinNodeTest, ProgramsFollowTheFeaturesOfEachMesh) {
    ASSERT_TRUE(node->setSource("figure"));
    gx::Mesh* body = node->getMeshes().at(0);
    ASSERT_NE(body->getSkin(), nullptr);
    // The alpha test bit depends on the loaded texture, so it is taken from the node, while
    // skinning and specular are expected outright. Later checks add further bits to this base.
    const long long base =
        kSkinSkinned | (node->hasAlphaTexture() ? static_cast<long long>(kSkinAlphaTest) : 0) | kSkinSpecular;
    ASSERT_NE(node->getSpecularTexture(), nullptr) << "the figure has normals and a specular map";
    EXPECT_EQ(programOf(body), skinProgram(base));

    // Whitening needs a rate above 0.01: this value keeps the plain program, and 0.02 below
    // switches to the one with kSkinWrite.
    node->setWhiteRate(0.01f);
    EXPECT_EQ(programOf(body), skinProgram(base)) << "0.01 is off";
    node->setWhiteRate(0.02f);
    EXPECT_EQ(programOf(body), skinProgram(base | kSkinWrite));
    EXPECT_FLOAT_EQ(whiteRateOf(body), 0.02f);
    ASSERT_TRUE(node->setSource("rock"));
    ASSERT_TRUE(node->setSource("figure"));
    // The source changes replaced the meshes, so the old pointer must not be used and the body is
    // fetched again.
    body = node->getMeshes().at(0);
    EXPECT_EQ(programOf(body), skinProgram(base | kSkinWrite)) << "whitening survives a source change";
    EXPECT_FLOAT_EQ(whiteRateOf(body), 0.02f);
    // Turned off again so that the flow programs expected below are the base plus flow bits,
    // without kSkinWrite.
    node->setWhiteRate(0.0f);

    // The layers name glow.png without a folder, and this is the one place where the test puts it.
    fs::create_directories(folder / "EffectSystem/Texture");
    fs::copy_file(folder / "figure/figure.png", folder / "EffectSystem/Texture/glow.png");
    ziptest::writeFile(
        folder / "figure/flow.json",
        R"([{"texture": "glow.png", "mask": "figure.png"}, {"texture": "glow.png", "light": true}])");
    node->setFlowEffect("flow.json");
    // The bare file name is completed with the source folder, so the getter returns a different
    // string from the one that was set.
    EXPECT_EQ(node->getFlowEffect(), "figure/flow.json");
    // The first layer has a mask and gives kSkinFlow and kSkinFlowMask; the second is a light
    // layer and gives kSkinFlow2 and kSkinFlowLight2.
    EXPECT_EQ(programOf(body), skinProgram(base | kSkinFlow | kSkinFlowMask | kSkinFlow2 | kSkinFlowLight2));
    // Five layers at eight units: three are read, the program takes the first two.
    ziptest::writeFile(folder / "figure/five.json",
                       R"([{"texture": "glow.png"}, {"texture": "glow.png"}, {"texture": "glow.png"},
                           {"texture": "glow.png"}, {"texture": "glow.png"}])");
    SkinFlowEffect::setTextureUnits(8);
    node->setFlowEffect("five.json");
    // The count matters while the file is being read. Changing it afterwards leaves the three
    // layers in place, as the next check shows.
    SkinFlowEffect::setTextureUnits(0);
    EXPECT_EQ(node->getFlow().getTextureCount(), 3);
    EXPECT_EQ(programOf(body), skinProgram(base | kSkinFlow | kSkinFlow2));
    // Going to the rock and back makes the figure a new source. Unlike the white rate, the flow
    // effect does not come along.
    ASSERT_TRUE(node->setSource("rock"));
    ASSERT_TRUE(node->setSource("figure"));
    EXPECT_EQ(node->getFlowEffect(), "") << "a new source clears the flow";
}

TEST_F(SkinNodeTest, ActionsPlayAndHandOverToTheNext) {
    EXPECT_EQ(node->getActionTime(), 0.0f);
    // With no model there is no clip to play, so the node keeps the name and starts the action
    // when the source loads.
    node->setAction("idle", 0.0f);
    EXPECT_EQ(node->getAction(), "idle") << "kept for the source to come";
    ASSERT_TRUE(node->setSource("figure"));
    ASSERT_NE(node->getClipAction(), nullptr);
    step(1.0f / 30.0f);
    EXPECT_EQ(node->getClipAction()->getAnimation(), clip("figure", "idle"));

    node->setActionWithNext("attack", "", 0.1f, 0.2f);
    EXPECT_EQ(node->getAction(), "attack");
    // An empty next name stands for the action that was running, so attack returns to idle by
    // itself.
    EXPECT_EQ(node->getNextAction(), "idle");
    step(1.0f / 30.0f);
    EXPECT_EQ(node->getClipAction()->getAnimation(), clip("figure", "attack"));
    EXPECT_FLOAT_EQ(node->getClipAction()->getBlendTime(), 0.1f);
    // Steps until attack hands over, with a limit of 60 updates, two seconds of clip time, so that
    // a missing switch fails the check below and doesn't hang the test.
    for (int frame = 0; frame < 60 && node->getAction() == "attack"; ++frame)
        step(1.0f / 30.0f);
    EXPECT_EQ(node->getAction(), "idle");
    EXPECT_EQ(node->getNextAction(), "");
    EXPECT_EQ(node->getClipAction()->getAnimation(), clip("figure", "idle"));
    EXPECT_FLOAT_EQ(node->getClipAction()->getBlendTime(), 0.2f)
        << "the next action blends in over its own time";

    // A looping clip with a queued next one switches at the end of its first pass.
    node->setActionWithNext("walk", "attack", 0.0f, 0.0f);
    // 27 updates bring walk to 0.9 seconds, still in its first pass; the six that follow reach 1.1
    // seconds and cross its end, where attack takes over.
    step(0.9f);
    EXPECT_EQ(node->getAction(), "walk");
    step(0.2f);
    EXPECT_EQ(node->getAction(), "attack");

    // A source change plays the action and its next action again.
    node->setActionWithNext("walk", "idle", 0.0f, 0.0f);
    // The detour over the rock drops the figure's clips, so action and next action must both have
    // been kept as names on the node.
    ASSERT_TRUE(node->setSource("rock"));
    ASSERT_TRUE(node->setSource("figure"));
    EXPECT_EQ(node->getAction(), "walk");
    EXPECT_EQ(node->getNextAction(), "idle");
}

TEST_F(SkinNodeTest, SpeedSkipPauseAndPosition) {
    ASSERT_TRUE(node->setSource("figure"));
    node->setAction("idle", 0.0f);
    // Slow playback gets LOW and playback near normal speed gets NONE. The rows show that 0.98
    // already counts as normal, so the limit lies between 0.5 and 0.98.
    const struct {
        float speed;
        int quality;
    } speeds[] = {{0.5f, gx::Animate3D::LOW}, {0.98f, gx::Animate3D::NONE}, {1.0f, gx::Animate3D::NONE}};
    for (const auto& row : speeds) {
        node->setSpeed(row.speed);
        EXPECT_EQ(node->getClipAction()->getQuality(), row.quality) << row.speed;
    }
    node->setSpeed(0.5f);
    // An update of zero length lets the running action settle without moving it, so start is a
    // steady base for the differences below.
    node->updateAnimation(0.0f);
    const float start = node->getActionTime();
    node->skipActionTime(0.5f);
    node->updateAnimation(0.2f);
    // The skip is not scaled by the speed: 0.5 + 0.2 * 0.5 = 0.6. Scaling it too would give 0.35.
    EXPECT_NEAR(node->getActionTime() - start, 0.6f, 1e-3f) << "the skip plus the scaled update";
    node->updateAnimation(0.2f);
    EXPECT_NEAR(node->getActionTime() - start, 0.7f, 1e-3f) << "the skip counts once";
    node->pauseAction();
    node->updateAnimation(0.2f);
    // The paused update adds nothing, so the time stays at 0.7, and the one after resuming adds
    // its 0.1 again.
    EXPECT_NEAR(node->getActionTime() - start, 0.7f, 1e-3f);
    node->resumeAction();
    node->updateAnimation(0.2f);
    EXPECT_NEAR(node->getActionTime() - start, 0.8f, 1e-3f);
}

TEST_F(SkinNodeTest, ClipsComeFromTheModelFolderOrItsParent) {
    copyFigure("Model/hero", true);
    // walk lies in the parent folder alone, and attack, copied below, lies where no lookup goes
    // until it is delivered.
    fs::copy_file(folder / "figure/walk", folder / "Model/walk");
    fs::create_directories(folder / "stage");
    fs::copy_file(folder / "figure/attack", folder / "stage/attack");
    missing.install(folder.path(), {"Model/hero/attack"});
    ASSERT_TRUE(node->setSource("Model/hero"));

    node->setAction("walk", 0.0f);
    step(1.0f / 30.0f);
    // The clip is cached under the parent folder, spelled with its trailing slash, so models side
    // by side can share it.
    EXPECT_EQ(node->getClipAction()->getAnimation(), clip("Model/", "walk")) << "shared from the parent";

    node->setActionWithNext("attack", "walk", 0.0f, 0.0f);
    // The clip is listed under the model's own folder, so it is asked for there, and the running
    // walk goes on until it arrives.
    EXPECT_EQ(missing.requested(), std::vector<std::string>{"Model/hero/attack"});
    step(1.0f / 30.0f);
    EXPECT_EQ(node->getClipAction()->getAnimation(), clip("Model/", "walk")) << "still waiting";
    missing.deliver("Model/hero/attack", folder.path() + "/stage/attack");
    step(1.0f / 30.0f);
    EXPECT_EQ(node->getClipAction()->getAnimation(), clip("Model/hero", "attack"));
    // The wait kept the queued next action along with the clip name, so walk still follows the
    // late attack.
    EXPECT_EQ(node->getNextAction(), "walk");

    // Listed in neither folder: the next action plays at once.
    node->setActionWithNext("dance", "walk", 0.0f, 0.0f);
    EXPECT_EQ(node->getAction(), "walk");
    EXPECT_EQ(missing.requested().size(), 1u) << "nothing unlisted is asked for";
}

TEST_F(SkinNodeTest, DrawsThroughTheSkinPrograms) {
    lookAtTheFigure();
    // Entered before its source loads, as scripts do; a load sets the model's own transform.
    scene->addChild(node.get());
    ASSERT_TRUE(node->setSource("figure"));
    // Scaled after the load so that the model's transform doesn't replace it. The figure's box is
    // 3.2 units high, so it stands 256 high where the camera sees about 560 at its distance.
    node->setScale(80);
    director->drawScene();
    host::Pixels pixels = readPixels();
    int lit = 0;
    // Pixels are four bytes each and only red is tested; against the black clear colour, a value
    // above 60 has to come from the figure.
    for (size_t i = 0; i + 3 < pixels.rgba.size(); i += 4)
        if (pixels.rgba[i] > 60)
            ++lit;
    EXPECT_GT(lit, 2000);
}

// A source whose skinned part names a bone its skeleton lacks: that part is left out, with a
// line naming the file, and the rest is drawn (it once got a skin of no bones, whose empty
// palette reached the skinned program as a null pointer).
TEST_F(SkinNodeTest, APartNamingABoneTheSkeletonLacksIsLeftOut) {
    const std::string command =
        "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --bones " + folder.path();
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::create_directories(folder / "ghosted");
    // A source folder is expected to hold its model under the name skin, so the written file is
    // renamed on the way.
    fs::copy_file(folder / "skin_missing_bone.c3b", folder / "ghosted/skin");
    lookAtTheFigure();
    scene->addChild(node.get());
    testing::internal::CaptureStdout();
    // The result is held in a variable so that the capture ends before any assertion can leave the
    // test; the captured text then serves as the failure message.
    const bool loaded = node->setSource("ghosted");
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << log;
    EXPECT_NE(log.find("ghosted: the part \"strip_part\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"ghost\""), std::string::npos) << log;
    EXPECT_EQ(node->getMeshByName("strip"), nullptr);
    // Meshes without a skin are fine; one with a skin must have at least one bone to fill its
    // palette.
    for (gx::Mesh* mesh : node->getMeshes())
        EXPECT_TRUE(mesh->getSkin() == nullptr || mesh->getSkin()->getBoneCount() > 0);
    // No pixels are compared: the frame has to be drawn to its end with the remaining parts.
    director->drawScene();
}

TEST_F(SkinNodeTest, DrawnPoseFollowsTheClip) {
    lookAtTheFigure();
    scene->addChild(node.get());
    ASSERT_TRUE(node->setSource("figure"));
    node->setScale(80);
    // Drawn before any action is set, as the picture to compare with.
    director->drawScene();
    const host::Pixels still = readPixels();
    node->setAction("attack", 0.0f);
    // With no blend time, a quarter of a second takes the figure straight into the attack pose.
    node->updateAnimation(0.25f);
    director->drawScene();
    const host::Pixels struck = readPixels();
    int changed = 0;
    for (size_t i = 0; i + 3 < still.rgba.size(); i += 4)
        if (still.rgba[i] != struck.rgba[i])
            ++changed;
    EXPECT_GT(changed, 500) << "the raised arm";
}

// A replay poses the bones at the clip's start while the node is paused, when nothing
// advances the clip: the next frame draws that pose. Paused throughout, so that the frames'
// own clock moves nothing.
TEST_F(SkinNodeTest, APausedReplayDrawsTheStartAgain) {
    lookAtTheFigure();
    scene->addChild(node.get());
    ASSERT_TRUE(node->setSource("figure"));
    node->setScale(80);
    node->setAction("attack", 0.0f);
    // Paused before the first frame, so the reference picture shows the clip at time zero whatever
    // the frame's own time step is.
    node->pauseAction();
    director->drawScene(); // the clip's first pose
    const host::Pixels start = readPixels();
    node->resumeAction();
    node->updateAnimation(0.25f);
    node->pauseAction();
    director->drawScene();
    // Proves that the pose really moved; otherwise the comparison after the replay would pass even
    // if replaying did nothing.
    ASSERT_NE(readPixels().rgba, start.rgba) << "the raised arm";

    node->replayAction();
    EXPECT_EQ(node->getActionTime(), 0.0f);
    director->drawScene();
    const host::Pixels replayed = readPixels();
    int changed = 0;
    // Unlike the pose test above, this compares every byte, all four channels, and allows no
    // difference.
    for (size_t i = 0; i < start.rgba.size(); ++i)
        if (replayed.rgba[i] != start.rgba[i])
            ++changed;
    EXPECT_EQ(changed, 0) << "the arm lowered again";
}
