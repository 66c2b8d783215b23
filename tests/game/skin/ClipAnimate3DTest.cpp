// The clip action: switching, blending from the captured pose, looping with carry, end
// reports and the choice between curves and baked frames, against poses worked out by the
// model writer.
#include "game/skin/ClipAnimate3D.h"

#include <fstream>
#include <sstream>
#include <string>

#include <rapidjson/document.h>

#include "3d/Bone3D.h"
#include "3d/Skeleton3D.h"
#include "SkinSceneTest.h"
#include "base/RefPtr.h"
#include "game/skin/ModelSpriteCache.h"
#include "game/skin/SkinAnimation3D.h"
#include "game/skin/SkinModelSprite.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

} // namespace

class ClipAnimate3DTest : public SkinSceneTest {
protected:
    void SetUp() override {
        SkinSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        figure.reset(SkinModelSprite::create());
        ASSERT_TRUE(figure->setModelPath("figure"));
        action.reset(ClipAnimate3D::create(figure.get()));
        action->setClipEndCallback([this] { ++ends; });
        walk.reset(SkinAnimation3D::create("figure", "walk"));
        attack.reset(SkinAnimation3D::create("figure", "attack"));
        ASSERT_NE(walk.get(), nullptr);
        ASSERT_NE(attack.get(), nullptr);
        std::ifstream in(folder / "figure_clips.json");
        std::stringstream text;
        text << in.rdbuf();
        cases.Parse(text.str().c_str());
        ASSERT_TRUE(cases.IsObject());
    }

    void TearDown() override {
        action.reset();
        figure.reset();
        walk.reset();
        attack.reset();
        SkinSceneTest::TearDown();
    }

    void play(SkinAnimation3D* clip, float blend, int quality = gx::Animate3D::NONE) {
        action->playAnimation(clip, blend);
        action->setQuality(quality);
    }

    // Every bone's world matrix against the writer's matrix of that limb.
    void expectPose(const rapidjson::Value& bones, const std::string& what) {
        gx::Skeleton3D* skeleton = figure->getSkeleton();
        for (int i = 0; i < skeleton->getBoneCount(); ++i) {
            gx::Bone3D* bone = skeleton->getBoneByIndex(i);
            const rapidjson::Value& expected = bones[bone->getName().c_str()];
            const gx::Mat4& actual = bone->getWorldMat();
            for (int k = 0; k < 16; ++k)
                ASSERT_NEAR(actual.m[k], expected[k].GetDouble(), 2e-4)
                    << what << " " << bone->getName() << "[" << k << "]";
        }
    }

    gx::RefPtr<SkinModelSprite> figure;
    gx::RefPtr<ClipAnimate3D> action;
    gx::RefPtr<SkinAnimation3D> walk;
    gx::RefPtr<SkinAnimation3D> attack;
    rapidjson::Document cases;
    int ends = 0;
};

TEST_F(ClipAnimate3DTest, SwitchBlendsTheCapturedPoseIntoTheNewClipWithRisingWeights) {
    // The first clip never blends: its first frame shows at once.
    play(walk.get(), 0.2f);
    for (int i = 0; i < 9; ++i)
        action->advance(kFrame, 0);
    EXPECT_NEAR(action->getElapsed(), 0.3f, 1e-5f);

    play(attack.get(), 0.2f);
    for (const auto& step : cases["switch"].GetArray()) {
        action->advance(kFrame, 0);
        expectPose(step["bones"], "step " + std::to_string(step["step"].GetInt()));
    }
    EXPECT_EQ(ends, 0);
}

TEST_F(ClipAnimate3DTest, LoopCarriesTheOvershootAndTheOwnersExtraTime) {
    play(walk.get(), 0);
    action->advance(0.9f, 0);
    action->advance(0.3f, 0);
    // The last frame shows: elapsed 1.2 s, time clamped to 1.
    EXPECT_FLOAT_EQ(action->getLastTime(), 1.0f);
    EXPECT_EQ(ends, 0);
    action->advance(0.05f, 0.1f);
    EXPECT_NEAR(action->getElapsed(), 0.2f + 0.05f + 0.1f, 1e-5f);
    EXPECT_EQ(ends, 1);

    // At 2.85 s, 1.85 s past the end: only the remainder of a clip length is carried.
    action->advance(2.5f, 0);
    action->advance(0.05f, 0);
    EXPECT_NEAR(action->getElapsed(), 0.85f + 0.05f, 1e-4f);
    EXPECT_EQ(ends, 2);
}

TEST_F(ClipAnimate3DTest, EndedClipWithoutLoopReportsAtEveryAdvance) {
    action->setLoop(false);
    play(attack.get(), 0);
    action->advance(0.6f, 0);
    EXPECT_EQ(ends, 0);
    for (int i = 1; i <= 3; ++i) {
        action->advance(kFrame, 0);
        EXPECT_EQ(ends, i);
    }
    EXPECT_NEAR(action->getElapsed(), 0.6f, 1e-6f);

    // setLoop(true): the next advance restarts it.
    action->setLoop(true);
    action->advance(kFrame, 0);
    EXPECT_NEAR(action->getElapsed(), 0.1f + kFrame, 1e-5f);
}

TEST_F(ClipAnimate3DTest, SameClipGoesOnAndStoppedActionDoesNothing) {
    play(walk.get(), 0.2f);
    action->advance(0.3f, 0);
    play(walk.get(), 0.2f);
    action->advance(0.1f, 0);
    EXPECT_NEAR(action->getElapsed(), 0.4f, 1e-6f);

    action->stopPlaying();
    action->advance(0.1f, 0);
    EXPECT_NEAR(action->getElapsed(), 0.4f, 1e-6f);
    // Playing the same clip again only resumes it.
    play(walk.get(), 0.2f);
    action->advance(0.1f, 0);
    EXPECT_NEAR(action->getElapsed(), 0.5f, 1e-6f);
}

TEST_F(ClipAnimate3DTest, HighFollowsTheCurvesLowTheBakedFrames) {
    play(walk.get(), 0, gx::Animate3D::HIGH);
    action->advance(0.3125f, 0);
    figure->getSkeleton()->updateBoneMatrix();
    expectPose(cases["curve"], "curves");
    EXPECT_EQ(walk->getClipData("figure"), nullptr); // nothing baked

    for (int quality : {gx::Animate3D::LOW, gx::Animate3D::NONE}) {
        gx::RefPtr<SkinModelSprite> other(SkinModelSprite::create());
        ASSERT_TRUE(other->setModelPath("figure"));
        gx::RefPtr<ClipAnimate3D> baked(ClipAnimate3D::create(other.get()));
        baked->playAnimation(walk.get(), 0);
        baked->setQuality(quality);
        baked->advance(0.3125f, 0);
        ASSERT_NE(walk->getClipData("figure"), nullptr);
        figure.reset(other.get());
        expectPose(cases["frames"], "baked frames, quality " + std::to_string(quality));
    }
}

TEST_F(ClipAnimate3DTest, FramesBakedForAnotherSkeletonOfTheFolderAreNotApplied) {
    // Frames of "walk" baked for the figure's twelve bones.
    play(walk.get(), 0, gx::Animate3D::LOW);
    action->advance(0.3125f, 0);
    ASSERT_NE(walk->getClipData("figure"), nullptr);
    ASSERT_EQ(walk->getClipData("figure")->boneCount, 12);

    // The folder's model changes after its record was dropped: now the two-bone rig, whose
    // bones no curve of "walk" names.
    ModelSpriteCache::getInstance()->removeSprite3DData("figure");
    std::ifstream rigFile(folder / "skin_08.c3b", std::ios::binary);
    std::ofstream(folder / "figure/skin", std::ios::binary | std::ios::trunc) << rigFile.rdbuf();
    gx::RefPtr<SkinModelSprite> rig(SkinModelSprite::create());
    ASSERT_TRUE(rig->setModelPath("figure"));
    gx::RefPtr<SkinModelSprite> rest(SkinModelSprite::create());
    ASSERT_TRUE(rest->setModelPath("figure"));
    const int count = static_cast<int>(rig->getSkeleton()->getBoneCount());
    ASSERT_GT(count, 0);
    ASSERT_LT(count, 12);

    gx::RefPtr<ClipAnimate3D> other(ClipAnimate3D::create(rig.get()));
    other->playAnimation(walk.get(), 0);
    other->setQuality(gx::Animate3D::LOW);
    other->advance(0.3125f, 0);
    // The rig stays in its rest pose rather than taking the figure's matrices.
    rest->getSkeleton()->updateBoneMatrix();
    for (int i = 0; i < count; ++i) {
        const gx::Mat4& actual = rig->getSkeleton()->getBoneByIndex(i)->getWorldMat();
        const gx::Mat4& expected = rest->getSkeleton()->getBoneByIndex(i)->getWorldMat();
        for (int k = 0; k < 16; ++k)
            ASSERT_FLOAT_EQ(actual.m[k], expected.m[k]) << "bone " << i << "[" << k << "]";
    }
}
