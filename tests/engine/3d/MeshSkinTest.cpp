/*
 * Checks how a skin turns the bones of a skeleton into a matrix palette, three Vec4 rows per bone,
 * each bone's world matrix multiplied by its inverse bind pose. Tests build a skeleton from loose
 * bones or from node records, create a skin over named bones, and compare the rows. The palette is
 * cached: writing a bone marks it dirty, and getMatrixPalette rebuilds it and clears the mark.
 * Tests must therefore look at isPaletteDirty before they read the palette.
 */
#include "3d/MeshSkin.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "3d/Bone3D.h"
#include "3d/NodeData.h"
#include "3d/Skeleton3D.h"
#include "Vec3Near.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"

using gx::Mat4;
using gx::Vec4;

namespace {

// A skeleton of loose bones with the given names and world matrices.
gx::Skeleton3D* skeletonOf(const std::vector<std::string>& names, const std::vector<Mat4>& worlds) {
    // The reference from new is handed to the autorelease pool, so tests never release a skeleton
    // themselves. TearDown empties that pool.
    auto* skeleton = new gx::Skeleton3D();
    skeleton->autorelease();
    for (size_t i = 0; i < names.size(); ++i) {
        gx::Bone3D* bone = gx::Bone3D::create(names[i]);
        // Bones beyond the end of worlds get the identity, so an empty list gives a skeleton at
        // rest in the origin.
        bone->setWorldMat(i < worlds.size() ? worlds[i] : Mat4::IDENTITY);
        skeleton->addBone(bone);
    }
    return skeleton;
}

Mat4 translation(float x, float y, float z) {
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

// Mat4 stores its columns one after another, so row r is found at r, r + 4, r + 8 and r + 12. The
// translation ends up in each row's w. The fourth matrix row is not part of the palette.
void expectRows(const Vec4* rows, const Mat4& m) {
    for (int r = 0; r < 3; ++r) {
        EXPECT_FLOAT_EQ(rows[r].x, m.m[r]) << "row " << r;
        EXPECT_FLOAT_EQ(rows[r].y, m.m[r + 4]) << "row " << r;
        EXPECT_FLOAT_EQ(rows[r].z, m.m[r + 8]) << "row " << r;
        EXPECT_FLOAT_EQ(rows[r].w, m.m[r + 12]) << "row " << r;
    }
}

class MeshSkinTest : public ::testing::Test {
protected:
    // Frees what each test autoreleased, so no skeleton or skin carries over to the next one.
    void TearDown() override { gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear(); }
};

} // namespace

TEST_F(MeshSkinTest, SixtyIdentityBonesGiveOneHundredEightyIdentityRows) {
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i)
        names.push_back("bone" + std::to_string(i));
    // The poses are default-built matrices, which are the identity, and skeletonOf fills in
    // identity worlds, so each product is the identity as well.
    gx::MeshSkin* skin = gx::MeshSkin::create(skeletonOf(names, {}), names, std::vector<Mat4>(60));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getBoneCount(), 60);
    EXPECT_EQ(skin->getMatrixPaletteSize(), 180);
    const Vec4* palette = skin->getMatrixPalette();
    // Bone i starts at row 3 * i, and 60 * 3 gives the 180 rows counted above.
    for (int i = 0; i < 60; ++i)
        expectRows(palette + 3 * i, Mat4::IDENTITY);
}

TEST_F(MeshSkinTest, MissingNamesShiftLaterBonesAndPosesPairByPosition) {
    const Mat4 worldA = translation(1, 2, 3);
    Mat4 worldB;
    Mat4::createRotationZ(0.5f, &worldB);
    gx::Skeleton3D* skeleton = skeletonOf({"a", "b"}, {worldA, worldB});
    const Mat4 poseA = translation(0, -1, 0);
    Mat4 poseB;
    Mat4::createScale(2, 3, 4, &poseB);
    // "missing" is dropped, so "b" moves from index 2 to 1 and takes the second pose. A pose list
    // with a gap for the missing name would pair "b" with the wrong matrix.
    gx::MeshSkin* skin = gx::MeshSkin::create(skeleton, {"a", "missing", "b"}, {poseA, poseB});
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->getBoneCount(), 2);
    EXPECT_EQ(skin->getBoneByIndex(1)->getName(), "b");
    EXPECT_EQ(skin->getBoneByIndex(2), nullptr);
    Mat4 expectedA, expectedB;
    Mat4::multiply(worldA, poseA, &expectedA);
    // World times pose, in this order. A turn and an uneven scale do not commute, so a swapped
    // product would give other rows here, while the two translations of "a" would hide it.
    Mat4::multiply(worldB, poseB, &expectedB);
    const Vec4* palette = skin->getMatrixPalette();
    expectRows(palette, expectedA);
    expectRows(palette + 3, expectedB);

    // The pose of a bone the skin does not hold is the identity.
    EXPECT_EQ(skin->getInvBindPose(skin->getBoneByIndex(1)).m[0], 2.0f);
    // This bone shares its name with one in the skin but is a different object, so the pose lookup
    // must go by the bone and not by its name.
    gx::Bone3D* stranger = gx::Bone3D::create("a");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(skin->getInvBindPose(stranger).m[i], Mat4::IDENTITY.m[i]);
}

TEST_F(MeshSkinTest, ThePaletteIsRecomputedOncePerNewPose) {
    gx::Skeleton3D* skeleton = skeletonOf({"a"}, {translation(1, 0, 0)});
    gx::MeshSkin* skin = gx::MeshSkin::create(skeleton, {"a"}, {Mat4::IDENTITY});
    ASSERT_NE(skin, nullptr);
    // The w of row 0 is the x translation. This first read also builds the palette, which is why
    // the mark is off right after it.
    EXPECT_EQ(skin->getMatrixPalette()[0].w, 1.0f);
    EXPECT_FALSE(skin->isPaletteDirty());

    // Reading the pose is no new pose: a draw of it would rebuild nothing.
    gx::Bone3D* bone = skeleton->getBoneByName("a");
    bone->getWorldMat();
    skin->getMatrixPalette();
    EXPECT_FALSE(skin->isPaletteDirty());

    bone->setWorldMat(translation(5, 0, 0));
    EXPECT_TRUE(skin->isPaletteDirty());
    EXPECT_EQ(skin->getMatrixPalette()[0].w, 5.0f);
    EXPECT_FALSE(skin->isPaletteDirty());

    // A mark without a new pose, for a program state that needs the palette again.
    skin->setPaletteDirty();
    EXPECT_TRUE(skin->isPaletteDirty());
    EXPECT_EQ(skin->getMatrixPalette()[0].w, 5.0f);
    EXPECT_FALSE(skin->isPaletteDirty());
}

// Whatever writes a bone marks the palettes over its skeleton, the bones below it included:
// no caller has to mark them.
TEST_F(MeshSkinTest, EveryWriteOfABoneReachesThePalette) {
    // "arm" one up from the origin, "hand" one along x from the arm.
    auto hand = std::make_unique<gx::NodeData>();
    hand->id = "hand";
    hand->transform = translation(1, 0, 0);
    auto arm = std::make_unique<gx::NodeData>();
    arm->id = "arm";
    arm->transform = translation(0, 1, 0);
    // The hand is filled in before it is moved into the arm. After the move the local pointer is
    // empty, and the same holds for arm once it goes into records.
    arm->children.push_back(std::move(hand));
    std::vector<std::unique_ptr<gx::NodeData>> records;
    records.push_back(std::move(arm));
    gx::Skeleton3D* skeleton = gx::Skeleton3D::create(records);
    // Identity poses make each palette entry equal to the bone's world matrix, so the rows show
    // the bones' positions directly.
    gx::MeshSkin* skin = gx::MeshSkin::create(skeleton, {"arm", "hand"}, {Mat4::IDENTITY, Mat4::IDENTITY});
    ASSERT_NE(skin, nullptr);
    gx::Bone3D* armBone = skeleton->getBoneByName("arm");
    gx::Bone3D* handBone = skeleton->getBoneByName("hand");
    const float raised[3] = {0, 0, 2};
    const float noTurn[4] = {0, 0, 0, 1};
    const float unitScale[3] = {1, 1, 1};
    // The rows run in order, each on the pose the one before it left. The raised arm at (0, 0, 2)
    // carries the hand to (1, 0, 2), and the direct write then moves the hand alone. The dirty
    // mark drops that write, so the hand is worked out from the arm again and returns to (1, 0,
    // 2). The rest pose brings both back to their start.
    const struct {
        const char* what;
        std::function<void()> write;
        gx::Vec3 arm;
        gx::Vec3 hand;
    } writes[] = {
        {"an animation's sample",
         [&] { armBone->setAnimationValue(raised, noTurn, unitScale); },
         {0, 0, 2},
         {1, 0, 2}},
        {"a world matrix set directly",
         [&] { handBone->setWorldMat(translation(5, 5, 5)); },
         {0, 0, 2},
         {5, 5, 5}},
        {"a dirty mark", [&] { handBone->markWorldDirty(); }, {0, 0, 2}, {1, 0, 2}},
        {"the rest pose", [&] { armBone->restoreRestPose(); }, {0, 1, 0}, {1, 1, 0}},
    };
    // The translation column of a bone's three rows.
    const auto moved = [skin](int bone) {
        // The palette is fetched anew on each call, so a pending write is worked in first and the
        // dirty mark is cleared.
        const Vec4* rows = skin->getMatrixPalette() + 3 * bone;
        return gx::Vec3(rows[0].w, rows[1].w, rows[2].w);
    };
    expectVec3Near(moved(0), gx::Vec3(0, 1, 0));
    expectVec3Near(moved(1), gx::Vec3(1, 1, 0));
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        // Holds because the moved calls before it read the palette. Without a clean start, the
        // mark seen after the write could be an old one.
        ASSERT_FALSE(skin->isPaletteDirty());
        w.write();
        EXPECT_TRUE(skin->isPaletteDirty());
        expectVec3Near(moved(0), w.arm);
        expectVec3Near(moved(1), w.hand);
    }
}

// Two bones found with a single pose give no skin, nor does a null skeleton. In the last case one
// of two names is found, so one pose is enough.
TEST_F(MeshSkinTest, TooFewPosesOrNoSkeletonGiveNull) {
    gx::Skeleton3D* skeleton = skeletonOf({"a", "b"}, {});
    EXPECT_EQ(gx::MeshSkin::create(skeleton, {"a", "b"}, {Mat4::IDENTITY}), nullptr);
    EXPECT_EQ(gx::MeshSkin::create(nullptr, {"a"}, {Mat4::IDENTITY}), nullptr);
    // Poses are counted against the bones found, not the names given.
    EXPECT_NE(gx::MeshSkin::create(skeleton, {"a", "gone"}, {Mat4::IDENTITY}), nullptr);
}
