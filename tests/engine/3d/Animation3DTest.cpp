// Animations built from animation records and loaded through the process-wide cache from
// small JSON model files.

#include "3d/Animation3D.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "3d/Animation3DCache.h"
#include "3d/Animation3DData.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "io/FileUtils.h"
#include "support/TempFolder.h"

using gx::Animation3D;

namespace {

// "sweep" moves and turns bone "upper"; "twist" only turns bone "wrist".
const char* const kArm = R"({"version": "0.3", "animations": [
  {"id": "sweep", "length": 2.0, "bones": [
    {"boneId": "upper", "keyframes": [
      {"keytime": 0.0, "translation": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
      {"keytime": 1.0, "translation": [4, 0, 0], "rotation": [0, 0, 1, 0], "scale": [2, 2, 2]}]}]},
  {"id": "twist", "length": 0.5, "bones": [
    {"boneId": "wrist", "keyframes": [
      {"keytime": 0.0, "rotation": [0, 0, 0, 1]}, {"keytime": 1.0, "rotation": [1, 0, 0, 0]}]}]}]})";

// Writes the model file for each test and empties the autorelease pool afterwards. The cache
// itself is not emptied, so what one test loads can still be there in the next.
class Animation3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test reads it.
        std::ofstream(folder / "arm.c3t") << kArm;
    }
    void TearDown() override { gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear(); }

    testsupport::TempFolder folder{"animation3d"};
};

} // namespace

// The cache key is the full path, "#" and the animation's name. Equal pointers therefore mean a
// cache hit, not just equal content.
TEST_F(Animation3DTest, CreateCachesByFullPathAndName) {
    const std::string path = folder / "arm.c3t";
    Animation3D* sweep = Animation3D::create(path, "sweep");
    ASSERT_NE(sweep, nullptr);
    EXPECT_FLOAT_EQ(sweep->getDuration(), 2.0f);
    EXPECT_EQ(Animation3D::create(path, "sweep"), sweep);

    // Lets the bare file name resolve to the same full path, and so to the same key.
    gx::FileUtils::getInstance()->addSearchPath(folder.path());
    EXPECT_EQ(Animation3D::create("arm.c3t", "sweep"), sweep) << "a relative path shares the animation";

    Animation3D* twist = Animation3D::create(path, "twist");
    ASSERT_NE(twist, nullptr);
    EXPECT_NE(twist, sweep);
    EXPECT_FLOAT_EQ(twist->getDuration(), 0.5f);

    // Without a name the file's first animation is loaded, here "sweep" again, but as a second
    // object because its key has nothing after the "#".
    Animation3D* first = Animation3D::create(path);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, sweep) << "its own entry, under the key ending in #";
    EXPECT_EQ(gx::Animation3DCache::getInstance()->getAnimation(path + "#"), first);
    EXPECT_FLOAT_EQ(first->getDuration(), 2.0f) << "the file's first animation";

    // The cache keeps them past the autorelease pool.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // Once the pool has let go, only the cache's own reference can have kept this object alive.
    EXPECT_EQ(Animation3D::create(path, "sweep"), sweep);
}

TEST_F(Animation3DTest, FailuresGiveNullAndCacheNothing) {
    // One name that has to be looked up on the search paths and one that is a full path already.
    for (const std::string& name : {std::string("missing.c3t"), folder / "missing.c3t"})
        EXPECT_EQ(Animation3D::create(name, "sweep"), nullptr) << name;
    // The file loads, but has no animation of that name.
    EXPECT_EQ(Animation3D::create(folder / "arm.c3t", "jump"), nullptr);
    // Division binds tighter than plus, so this is the file's path with "#jump" added, the key a
    // cached failure would have.
    EXPECT_EQ(gx::Animation3DCache::getInstance()->getAnimation(folder / "arm.c3t" + "#jump"), nullptr);
    // The name is left empty in the create call, so the failure comes from the JSON and not from a
    // name that is not there.
    std::ofstream(folder / "broken.c3t") << "{not json";
    EXPECT_EQ(Animation3D::create(folder / "broken.c3t", ""), nullptr);
}

TEST_F(Animation3DTest, CurvesFollowTheKeyListsAndAbsentChannelsStayAbsent) {
    Animation3D* twist = Animation3D::create(folder / "arm.c3t", "twist");
    ASSERT_NE(twist, nullptr);
    // Only bones listed in the animation get curves: "upper" belongs to "sweep" and is not found
    // in "twist".
    EXPECT_EQ(twist->getBoneCurves().size(), 1u);
    const Animation3D::BoneCurves* wrist = twist->getBoneCurveByName("wrist");
    ASSERT_NE(wrist, nullptr);
    EXPECT_EQ(wrist->translation, nullptr);
    EXPECT_EQ(wrist->scale, nullptr);
    ASSERT_NE(wrist->rotation, nullptr);
    EXPECT_EQ(wrist->rotation->getCount(), 2);
    EXPECT_EQ(twist->getBoneCurveByName("upper"), nullptr);

    Animation3D* sweep = Animation3D::create(folder / "arm.c3t", "sweep");
    ASSERT_NE(sweep, nullptr);
    const Animation3D::BoneCurves* upper = sweep->getBoneCurveByName("upper");
    ASSERT_NE(upper, nullptr);
    ASSERT_TRUE(upper->translation && upper->rotation && upper->scale);
    float move[3] = {};
    // From 0 at key 0 to 4 at key 1, a quarter of the way gives 1. Were the keys read as seconds
    // of the 2-second length, it would be 0.5.
    upper->translation->evaluate(0.25f, move, gx::CurveEvaluation::LINEAR);
    EXPECT_EQ(move[0], 1.0f) << "key times are fractions of the duration, taken as they are";
}

// A bad channel is dropped alone: the call still succeeds and the bone keeps its rotation.
TEST(Animation3DRecordsTest, DescendingKeyTimesLeaveThatChannelOut) {
    gx::Animation3DData data;
    data.totalTime = 1;
    // The times go up to 0.8 and back to 0.4, which rules out this list.
    data.translationKeys["bone"] = {
        {0.0f, gx::Vec3(0, 0, 0)}, {0.8f, gx::Vec3(1, 0, 0)}, {0.4f, gx::Vec3(2, 0, 0)}};
    data.rotationKeys["bone"] = {{0.0f, gx::Quaternion()}, {1.0f, gx::Quaternion()}};
    data.scaleKeys["other"] = {};
    // Takes over the reference from new without adding one, so the animation is freed here and
    // needs no pool.
    auto animation = gx::RefPtr<Animation3D>::adopt(new Animation3D());
    EXPECT_TRUE(animation->init(data));
    const Animation3D::BoneCurves* bone = animation->getBoneCurveByName("bone");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->translation, nullptr);
    EXPECT_NE(bone->rotation, nullptr);
    const Animation3D::BoneCurves* other = animation->getBoneCurveByName("other");
    ASSERT_NE(other, nullptr) << "a bone with an empty key list still gets its set";
    EXPECT_EQ(other->scale, nullptr);
}
