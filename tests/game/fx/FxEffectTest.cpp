// The effect node: its state at construction, the 30-frames-a-second timeline with frame,
// end and shake callbacks, loops and start frames, drawing by opacity, models and bones,
// callbacks that remove the node, the tilt-aware rotations, and empty nodes.
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "3d/AttachNode.h"
#include "3d/Sprite3D.h"
#include "FxSceneTest.h"
#include "base/RefPtr.h"
#include "base/RefTracker.h"
#include "game/fx/BatchBufferCallbacks.h"
#include "game/fx/BatchRenderer.h"
#include "game/fx/EmptyLayer.h"
#include "renderer/Renderer.h"
#include "support/ReusedAddress.h"

using namespace fxtest;
using gx::fx::FxEffect;

namespace {

// A model with one bone attach node, "hand".
class HandModel : public gx::Sprite3D {
public:
    static HandModel* create() { return gx::createAutoreleased<HandModel>(); }
    bool init() override {
        // The hand is an ordinary child of the model, so a model without an effect already counts
        // one child.
        hand = gx::AttachNode::create(nullptr);
        addChild(hand);
        return gx::Sprite3D::init();
    }
    // Null for other names, which is how a layer asking for the bone "tail" finds no place to
    // hang.
    gx::AttachNode* getAttachNode(const std::string& boneName) override {
        return boneName == "hand" ? hand : nullptr;
    }
    gx::AttachNode* hand = nullptr;
};

// A hang layer, visible throughout, whose X is the frame number.
std::string counting(const std::string& uid, int frames, const std::string& more = "") {
    // The keys run straight from 0 at frame 0 to frames at the last frame, so at frame 7 the X is
    // 7 and a test can read the shown frame off the layer. The text in more is put in as raw JSON
    // fields.
    return layer(parentLayer("hang", uid, "", more),
                 "[" + motion("X", {{0, 0}, {frames, float(frames)}}) + "]");
}

// Callbacks write to log through note, so one comparison covers both which callbacks ran and in
// what order.
class FxEffectTest : public FxSceneTest {
protected:
    std::vector<std::string> log;
    void note(const std::string& line) { log.push_back(line); }
    // Reads the first layer below the root, so it needs an effect whose file was found and has a
    // layer. Rounding hides float error in the interpolated position.
    static int xOf(FxEffect* effect) {
        return static_cast<int>(std::lround(effect->getRoot()->getChildLayers()[0]->getPositionX()));
    }
};

} // namespace

TEST_F(FxEffectTest, ANewNodeIsTiltedAndWaits) {
    gx::RefPtr<FxEffect> effect(FxEffect::create(writeEffect(effectFile(10, {counting("a", 10)}))));
    EXPECT_EQ(effect->getLoopCount(), 1);
    EXPECT_EQ(effect->getStartFrame(), 0);
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_FLOAT_EQ(effect->getTiltAngle(), 0.611f);
    const gx::Quaternion q = effect->getRotationQuat();
    // The tilt is a turn about x, and a quaternion holds half the angle: sin(0.3055) ≈ 0.301 and
    // cos(0.3055) ≈ 0.954.
    EXPECT_NEAR(q.x, std::sin(0.611f / 2), 1e-6);
    EXPECT_NEAR(q.w, std::cos(0.611f / 2), 1e-6);
    EXPECT_EQ(effect->getMaxKeyFrame(), 10);
    EXPECT_EQ(effect->getOption(), 0);
    EXPECT_FALSE(effect->initWithArchetype(effect->getArchetype())) << "bound once only";

    gx::Node* space = gx::Node::create();
    space->retain();
    effect->setParticleSpaceNode(space);
    EXPECT_EQ(effect->getParticleSpaceNode(), space);
    space->release();
    // Drops the last reference to the space node. The effect does not keep it alive, and
    // afterwards must give null rather than the old pointer.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(effect->getParticleSpaceNode(), nullptr);
}

// A node of another class made since at the dead space node's address (the tracker knows it
// too) is not the space node.
TEST_F(FxEffectTest, AnotherNodeAtADeadParticleSpaceNodesAddressIsNotTheSpace) {
    gx::RefPtr<FxEffect> effect(FxEffect::create(writeEffect(effectFile(10, {counting("a", 10)}))));
    auto* space = new testsupport::AtReusedAddress<gx::Node>();
    effect->setParticleSpaceNode(space);
    space->release();
    auto* stranger = new testsupport::AtReusedAddress<gx::Sprite>();
    ASSERT_TRUE(stranger->init());
    // Without the same address the test would prove nothing. With it, and with the tracker knowing
    // the new node, a lookup by address alone would take the sprite for the space node.
    ASSERT_EQ(static_cast<void*>(stranger), testsupport::ReusedAddress::address());
    gx::RefTracker::track(stranger);
    EXPECT_EQ(effect->getParticleSpaceNode(), nullptr);
    stranger->release();
}

TEST_F(FxEffectTest, TheTimelineShowsEachFrameAndEndsInOrder) {
    const std::string shake = R"({"blur": false, "direction": false, "type": 0, "shakeStrength": 1,
        "keyFrames": [{"index": 8, "attributes": 2, "isLineTween": true}, {"index": 10, "attributes": 2, "isLineTween": true}]})";
    gx::RefPtr<FxEffect> effect(FxEffect::create(writeEffect(effectFile(10, {counting("a", 10)}, shake))));
    FxEffect* node = effect.get();
    node->setEndCallBack([this, node] { note("end x" + std::to_string(xOf(node))); });
    node->insertCallBack(-1, [this, node] { note("frame -1 x" + std::to_string(xOf(node))); });
    node->insertCallBack(9, [this, node] { note("frame 9 at " + std::to_string(node->getCurrentFrame())); });
    node->insertCallBack(10, [this] { note("frame 10"); });
    node->setShakeCallBack([this, node](float v) {
        note("shake " + std::to_string(int(v)) + " x" + std::to_string(xOf(node)));
    });
    node->play();
    std::vector<int> shown;
    // The first update shows frame 0 and time moves on after that, so a 10-frame effect needs 11
    // updates to show frames 0 to 10. It is still playing with its last frame on show; the end
    // comes with the next update.
    for (int update = 0; update < 11; ++update) {
        node->update(kFrame);
        shown.push_back(node->getCurrentFrame());
        EXPECT_EQ(xOf(node), node->getCurrentFrame());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(node->isPlaying());
    log.push_back("--");
    node->update(kFrame);
    EXPECT_FALSE(node->isPlaying());
    // Frame callbacks run before the layers move and once their frame lies behind, so the one for
    // 9 is heard at frame 10 and the one for 10 not at all. The shake comes after the layers and
    // one frame late: the key at 8 is heard at x 9. The end callback still sees x 10. Then the
    // effect goes back to frame 0, which calls frame -1 again while the layers are at 10, and
    // reports shake 0 once they are at 0.
    EXPECT_EQ(log, (std::vector<std::string>{"frame -1 x0", "shake 2 x9", "frame 9 at 10", "--", "end x10",
                                             "frame -1 x10", "shake 0 x0"}));
}

TEST_F(FxEffectTest, LoopsAndStartFrames) {
    const std::string file = writeEffect(effectFile(10, {counting("a", 10)}));
    // With count 3 there are three passes and one end. Count 0 loops without end, so the cap below
    // stops it: 110 updates at 11 a pass make 10 passes.
    for (const auto& [count, passes, ends] : {std::tuple{3, 3, 1}, std::tuple{0, 10, 0}}) {
        gx::RefPtr<FxEffect> effect(FxEffect::create(file));
        int starts = 0, ended = 0;
        effect->insertCallBack(-1, [&starts] { ++starts; });
        effect->setEndCallBack([&ended] { ++ended; });
        effect->setLoopCount(count);
        effect->play();
        // The scheduler stops calling once the effect ends.
        for (int update = 0; update < 11 * 10 && effect->isPlaying(); ++update)
            effect->update(kFrame);
        // The return to frame 0 after the end calls the -1 callback once more: 3 + 1 = 4 starts
        // for count 3, and 10 + 0 = 10 for count 0.
        EXPECT_EQ(starts, passes + ends)
            << "loop count " << count << ": each pass, then frame 0 after the end";
        EXPECT_EQ(ended, ends) << count;
    }

    gx::RefPtr<FxEffect> late(FxEffect::create(writeEffect(effectFile(20, {counting("a", 20)}))));
    std::vector<int> frames;
    for (int frame : {-1, 0, 7, 14, 15})
        late->insertCallBack(frame, [&frames, frame] { frames.push_back(frame); });
    late->setStartFrame(15);
    late->play();
    late->update(kFrame);
    EXPECT_EQ(late->getCurrentFrame(), 15);
    // Starting at 15 does not skip the callbacks of earlier frames: they all run in the first
    // update, in frame order. The one for 15 waits until that frame lies behind.
    EXPECT_EQ(frames, (std::vector<int>{-1, 0, 7, 14}));
    EXPECT_EQ(xOf(late.get()), 15);
}

TEST_F(FxEffectTest, TheShakeIsReportedOnceItChanges) {
    const std::string shake = R"({"blur": false, "direction": false, "type": 0, "shakeStrength": 2,
        "keyFrames": [{"index": 4, "attributes": 1, "isLineTween": true}, {"index": 5, "attributes": 3, "isLineTween": true}]})";
    gx::RefPtr<FxEffect> effect(FxEffect::create(writeEffect(effectFile(10, {counting("a", 10)}, shake))));
    std::vector<float> reported;
    effect->setShakeCallBack([&reported](float v) { reported.push_back(v); });
    effect->play();
    effect->update(5.5f / 30.0f); // shows frame 0
    effect->update(0.0f);         // the clock at 5.5 frames
    effect->update(0.0f);         // the same value again
    ASSERT_EQ(reported.size(), 1u);
    // The shake is read one frame behind the clock: 5.5 - 1 = 4.5 lies halfway between the keys 1
    // at frame 4 and 3 at frame 5, giving 2, and shakeStrength 2 makes it 4. The first update
    // reports nothing, as the value is still 0, and the third nothing, as it has not changed.
    EXPECT_NEAR(reported[0], 4.0f, 1e-4);
}

TEST_F(FxEffectTest, DrawsByOpacityAndNotBeforePlaying) {
    FxEffect* effect = placed(effectFile(
        10, {layer(parentLayer("geometry", "p", "", material("grid.png", 1) + ", " + plane(100, 60)))}));
    director->mainLoop(kFrame);
    EXPECT_EQ(renderer->getDrawnBatches(), 0) << "not played";
    effect->play();
    director->mainLoop(kFrame);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // The limit lies between 2/255 ≈ 0.008 and 3/255 ≈ 0.012; below it the effect is not drawn at
    // all.
    effect->setOpacity(2);
    director->mainLoop(kFrame);
    EXPECT_EQ(renderer->getDrawnBatches(), 0) << "opacity 2 of 255";
    effect->setOpacity(3);
    director->mainLoop(kFrame);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
}

// After the end the layers show frame 0 and still queue at each visit; the effect drops what
// they queue instead of letting it pile up.
TEST_F(FxEffectTest, AnEndedEffectDropsWhatItsLayersQueue) {
    FxEffect* effect = placed(
        effectFile(1, {layer(parentLayer("geometry", "r", "",
                                         material("grid.png", 2) + ", " + cylinder(20, 20, 20, 8, false)))}));
    auto* callbacks = effect->getBatchRenderer()->getBuffer<gx::fx::BatchBufferCallbacks>(2);
    effect->play();
    // Frames 0 and 1 and the end take three updates, so six loops leave several visits after the
    // end in which a queue could grow.
    for (int i = 0; i < 6; ++i)
        director->mainLoop(kFrame);
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
    EXPECT_EQ(callbacks->getQueued(), 0u);
}

TEST_F(FxEffectTest, AttachingHangsLayersOnBonesOnce) {
    HandModel* model = HandModel::create();
    scene->addChild(model);
    // The three cases of hanging: a bone the model has, a bone it lacks, and no wish to hang. Only
    // the first layer leaves the root.
    FxEffect* effect =
        effectOf(effectFile(10, {counting("held", 10, R"("hangToTemple": true, "hangBoneName": "hand")"),
                                 counting("free", 10, R"("hangToTemple": true, "hangBoneName": "tail")"),
                                 counting("plain", 10)}));
    effect->attachToModel(model);
    EXPECT_TRUE(effect->isAttachedToModel());
    EXPECT_EQ(effect->getParent(), model);
    EXPECT_EQ(effect->getLocalZOrder(), 2);
    ASSERT_EQ(model->hand->getChildren().size(), 1u);
    EXPECT_EQ(model->hand->getRotation3D().x, 90.0f);
    EXPECT_EQ(effect->getRoot()->getChildren().size(), 2u) << "free and plain stay";
    effect->attachToModel(model);
    EXPECT_EQ(model->hand->getChildren().size(), 1u) << "moved once";
    // The hand and the effect; attaching again must not add the effect a second time.
    EXPECT_EQ(model->getChildren().size(), 2u);

    // The hung layer still takes its frames.
    effect->play();
    effect->update(kFrame);
    // The second update shows frame 1, hence the X of 1 below. The layer is no longer under the
    // root, so the effect has to reach it without going through the root's children.
    effect->update(kFrame);
    EXPECT_EQ(static_cast<gx::fx::EmptyLayer*>(model->hand->getChildren().at(0))->getPositionX(), 1.0f);

    effect->removeFromModel();
    EXPECT_TRUE(model->hand->getChildren().empty());
    EXPECT_FALSE(effect->isAttachedToModel());
    EXPECT_EQ(model->getChildren().size(), 1u);
    // Played again by hand: the layer taken off the bone is still there to update.
    effect->play();
    effect->update(kFrame);

    // An effect that goes without removeFromModel takes its hung layers along: they draw
    // through its buffers.
    FxEffect* dropped =
        effectOf(effectFile(10, {layer(parentLayer("geometry", "held", "",
                                                   R"("hangToTemple": true, "hangBoneName": "hand", )" +
                                                       material("grid.png", 1) + ", " + plane(10, 10)))}));
    dropped->attachToModel(model);
    dropped->play();
    ASSERT_EQ(model->hand->getChildren().size(), 1u);
    director->mainLoop(kFrame);
    // Taken off the model without removeFromModel, so cleaning the bone is left to the effect's
    // own end when the pool is emptied.
    dropped->removeFromParent();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(model->hand->getChildren().empty());
    // Draws the model once more: a layer left on the hand would now draw through buffers that are
    // gone.
    director->mainLoop(kFrame);
}

TEST_F(FxEffectTest, CallbacksMayRemoveTheNode) {
    FxEffect* effect = placed(effectFile(10, {counting("a", 10)}));
    int after = 0;
    // Runs in the middle of the node's own update, which must cope with the node having left the
    // scene. It is called when frame 3 is shown, in the fourth update, so four loops are enough.
    effect->insertCallBack(2, [effect] { effect->removeFromParent(); });
    effect->setShakeCallBack([&after](float) { ++after; });
    effect->setEndCallBack([effect] { effect->removeFromParent(); });
    effect->play();
    for (int i = 0; i < 4; ++i)
        director->mainLoop(kFrame);
    EXPECT_EQ(scene->getChildren().size(), 1u) << "only the default camera";
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();

    // Ending on a node the scene alone held.
    FxEffect* second = placed(effectFile(1, {counting("a", 1)}));
    second->setEndCallBack([second] { second->removeFromParent(); });
    second->play();
    // Takes away the pool's hold on the node, so removing it from the scene in the end callback
    // drops the last reference while its update is still running.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    for (int i = 0; i < 4; ++i)
        director->mainLoop(kFrame);
    EXPECT_EQ(scene->getChildren().size(), 1u);
}

// setRotation3D with x ≠ 0 tilts by x more than the base tilt and drops y and z; setRotation
// turns about the tilted up axis.
TEST_F(FxEffectTest, RotationsKeepTheTilt) {
    struct Case {
        const char* name;
        gx::Vec3 rotation3D;
        float rotation;
        float tilt;
        gx::Quaternion expected;
    };
    const float half = 0.611f / 2;
    // Ten degrees are 0.1745 radians, which with the base tilt of 0.611 make 0.7855; the
    // quaternion takes half of that.
    const float tilted = (10 * 3.1415927f / 180 + 0.611f) / 2;
    // setRotation(0): yaw = acos(0) = π/2, sign(cos 0) = 1: no turn left.
    // setRotation(90): (1, 0, 0) normalised, yaw 0, sign(cos) = -1 in float: a turn of -π/2.
    const float quarter = -1.5707964f / 2;
    // A rotation of 0 means that setRotation is not called, so "turn 0" uses 0.0001 to get the
    // call with next to no turn. For "turn 90" the expected value is the tilt multiplied by the
    // turn, in that order: about (0.213, -0.674, -0.213, 0.674). The other order would flip the
    // sign of z. The quaternion given for "x 0 leaves the tilt" is not compared.
    const Case cases[] = {
        {"x 10", {10, 50, 60}, 0, 0.611f + 10 * 3.1415927f / 180, {std::sin(tilted), 0, 0, std::cos(tilted)}},
        {"x 0 leaves the tilt", {0, 50, 0}, 0, 0.611f, {0, 0, 0, 1}},
        {"turn 0", {0, 0, 0}, 0.0001f, 0.611f, {std::sin(half), 0, 0, std::cos(half)}},
        {"turn 90",
         {0, 0, 0},
         90,
         0.611f,
         {std::sin(half) * std::cos(quarter), std::cos(half) * std::sin(quarter),
          std::sin(half) * std::sin(quarter), std::cos(half) * std::cos(quarter)}},
    };
    for (const Case& c : cases) {
        // No layers are needed, as the rotation belongs to the effect node itself.
        gx::RefPtr<FxEffect> effect(FxEffect::create(writeEffect(effectFile(1, {}))));
        effect->setRotation3D(c.rotation3D);
        if (c.rotation != 0)
            effect->setRotation(c.rotation);
        EXPECT_NEAR(effect->getTiltAngle(), c.tilt, 1e-5) << c.name;
        if (std::string(c.name) == "x 0 leaves the tilt")
            continue; // the node's own rotation then: y 50 as the node turns it
        const gx::Quaternion q = effect->getRotationQuat();
        EXPECT_NEAR(q.x, c.expected.x, 1e-4) << c.name;
        EXPECT_NEAR(q.y, c.expected.y, 1e-4) << c.name;
        EXPECT_NEAR(q.z, c.expected.z, 1e-4) << c.name;
        EXPECT_NEAR(q.w, c.expected.w, 1e-4) << c.name;
    }
    // The same screen angle again changes nothing.
    gx::RefPtr<FxEffect> effect(FxEffect::create(writeEffect(effectFile(1, {}))));
    effect->setRotation(30);
    const gx::Quaternion first = effect->getRotationQuat();
    effect->setRotation(30);
    // A turn added on top of the last one would change y here. The angle also reads back negated,
    // 30 as -30.
    EXPECT_EQ(effect->getRotationQuat().y, first.y);
    EXPECT_EQ(effect->getRotation(), -30.0f);
}

TEST_F(FxEffectTest, AMissingFileGivesANodeThatEndsOnceAndDrawsNothing) {
    FxEffect* effect = FxEffect::create("EffectSystem/missing.json");
    scene->addChild(effect);
    // The node has no root, so code that walks the layers must test for null first.
    EXPECT_EQ(effect->getRoot(), nullptr);
    EXPECT_EQ(effect->getMaxKeyFrame(), 0);
    int ended = 0, frames = 0;
    effect->setEndCallBack([&ended] { ++ended; });
    effect->insertCallBack(-1, [&frames] { ++frames; });
    effect->play();
    // More loops than the effect needs, to show that the end is called once and not again at each
    // update. With no timeline, even the -1 callback stays silent.
    for (int i = 0; i < 5; ++i)
        director->mainLoop(kFrame);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
}
