/*
 * Tests how a skeleton is built from node records, how bones blend animation samples into
 * matrices, and how an AttachNode follows a bone. Records form trees that Skeleton3D flattens into
 * a list with children before their parent. A bone gathers samples through setAnimationValue, and
 * they take effect when its matrix is next computed, so the tests set values, update or mark
 * dirty, and then read world matrices. The attach test continues that path into the scene graph
 * and catches the final transform in a probe node.
 */
#include "3d/Skeleton3D.h"

#include <gtest/gtest.h>

#include "Vec3Near.h"

#include <memory>
#include <vector>

#include "2d/Node.h"
#include "3d/AttachNode.h"
#include "3d/Bone3D.h"
#include "3d/NodeData.h"
#include "base/RefPtr.h"
#include "math/Vec4.h"

using gx::Vec3;

namespace {

// One animation sample, with the rotation as a quaternion in x, y, z, w order. It has to precede
// BlendReferences.inc, whose table uses it.
struct BlendSample {
    float translation[3];
    float rotation[4];
    float scale[3];
    float weight;
};

#include "BlendReferences.inc"

std::unique_ptr<gx::NodeData> record(const std::string& id, const Vec3& translation = Vec3()) {
    auto node = std::make_unique<gx::NodeData>();
    node->id = id;
    gx::Mat4::createTranslation(translation, &node->transform);
    return node;
}

// root(a(a1, a2), b) and a second tree c: post-order a1 a2 a b root c.
std::vector<std::unique_ptr<gx::NodeData>> twoTrees() {
    // The translations are chosen to add up along one chain: root 10 in x, then a 1 in y, then a1
    // 1 in x, which puts a1 at (11, 1, 0) in the world.
    auto a = record("a", Vec3(0, 1, 0));
    a->children.push_back(record("a1", Vec3(1, 0, 0)));
    a->children.push_back(record("a2"));
    auto root = record("root", Vec3(10, 0, 0));
    root->children.push_back(std::move(a));
    // This child is named "a" as well, so the bone list holds two bones of one name, at indexes 2
    // and 3.
    root->children.push_back(record("a"));
    std::vector<std::unique_ptr<gx::NodeData>> records;
    records.push_back(std::move(root));
    records.push_back(record("c"));
    return records;
}

// Reads the translation elements of the matrix, that is, where it sends the point (0, 0, 0).
Vec3 origin(const gx::Mat4& m) {
    return Vec3(m.m[12], m.m[13], m.m[14]);
}

const float kNoTurn[4] = {0, 0, 0, 1};
const float kUnitScale[3] = {1, 1, 1};

} // namespace

TEST(Skeleton3D, BonesAreListedInPostOrderWithTheirRoots) {
    // The records are a temporary gone after this statement, so the names and poses checked below
    // have to live in the bones themselves.
    gx::RefPtr<gx::Skeleton3D> skeleton(gx::Skeleton3D::create(twoTrees()));
    ASSERT_EQ(skeleton->getBoneCount(), 6);
    const char* order[] = {"a1", "a2", "a", "a", "root", "c"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(skeleton->getBoneByIndex(i)->getName(), order[i]);
    // The shared name finds the earlier bone of the list.
    EXPECT_EQ(skeleton->getBoneByName("a"), skeleton->getBoneByIndex(2));
    EXPECT_EQ(skeleton->getBoneIndex(skeleton->getBoneByName("a")), 2);
    // Parent links follow the record tree, not the names: a1 belongs to the "a" at index 2, not
    // the one at index 3.
    EXPECT_EQ(skeleton->getBoneByName("a1")->getParentBone(), skeleton->getBoneByIndex(2));
    EXPECT_EQ(skeleton->getBoneByName("root")->getParentBone(), nullptr);

    ASSERT_EQ(skeleton->getRootCount(), 2);
    EXPECT_EQ(skeleton->getRootBone(0)->getName(), "root");
    EXPECT_EQ(skeleton->getRootBone(1)->getName(), "c");
    for (int index : {-1, 2})
        EXPECT_EQ(skeleton->getRootBone(index), nullptr);
    for (int index : {-1, 6})
        EXPECT_EQ(skeleton->getBoneByIndex(index), nullptr);
    EXPECT_EQ(skeleton->getBoneByName("none"), nullptr);
    // A valid bone that was never part of this skeleton gives -1, not a match by accident.
    gx::RefPtr<gx::Bone3D> stranger(gx::Bone3D::create("stranger"));
    EXPECT_EQ(skeleton->getBoneIndex(stranger.get()), -1);

    // Rest poses chain into world matrices.
    skeleton->updateBoneMatrix();
    expectVec3Near(origin(skeleton->getBoneByName("a1")->getWorldMat()), Vec3(11, 1, 0));

    // The root list has to be emptied along with the bone list, or it would still refer to removed
    // bones.
    skeleton->removeAllBones();
    EXPECT_EQ(skeleton->getBoneCount(), 0);
    EXPECT_EQ(skeleton->getRootCount(), 0);
}

TEST(Skeleton3D, RecordWithTwoChildrenListsTheParentLast) {
    auto parent = record("parent");
    parent->children.push_back(record("child 1"));
    parent->children.push_back(record("child 2"));
    std::vector<std::unique_ptr<gx::NodeData>> records;
    records.push_back(std::move(parent));
    gx::RefPtr<gx::Skeleton3D> skeleton(gx::Skeleton3D::create(records));
    EXPECT_EQ(skeleton->getBoneByIndex(0)->getName(), "child 1");
    EXPECT_EQ(skeleton->getBoneByIndex(1)->getName(), "child 2");
    EXPECT_EQ(skeleton->getBoneIndex(skeleton->getBoneByName("parent")), 2);

    // No records still give a usable skeleton with zero bones, not a null pointer.
    gx::RefPtr<gx::Skeleton3D> empty(gx::Skeleton3D::create({}));
    EXPECT_EQ(empty->getBoneCount(), 0);
}

TEST(Bone3D, BlendsSamplesByWeight) {
    gx::RefPtr<gx::Bone3D> bone(gx::Bone3D::create("bone"));
    // Only the addresses of these two variables matter: they are the keys that tell one
    // animation's samples from another's.
    int first = 0;
    int second = 0;
    // An earlier sample of the first animation is replaced, not blended.
    const float stale[3] = {100, 100, 100};
    // Uses the same key as the first real sample. If it were blended in rather than replaced, its
    // weight of 7 and translation of 100 would swamp the expected result.
    bone->setAnimationValue(stale, kNoTurn, kUnitScale, &first, 7.0f);
    for (int i = 0; i < 2; ++i) {
        const BlendSample& s = kBlendSamples[i];
        bone->setAnimationValue(s.translation, s.rotation, s.scale, i == 0 ? &first : &second, s.weight);
    }
    // The bone has no parent, so its world matrix equals its local one. Reading it is also what
    // blends the pending samples.
    const gx::Mat4& local = bone->getWorldMat();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(local.m[i], kBlendedLocal[i], 1e-5f) << i;
    // Translation 0.25 x first + 0.75 x second.
    expectVec3Near(origin(local), Vec3(4, -1, 6));

    // The samples were used up: without new ones the local matrix stays.
    bone->markWorldDirty();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(bone->getWorldMat().m[i], kBlendedLocal[i], 1e-5f) << i;
}

// With a total weight of zero the blend must yield plain zeros, not a division by zero or the rest
// pose. The translation (1, 2, 3) vanishes too, and only the last element stays 1.
TEST(Bone3D, ZeroWeightGivesAZeroScale) {
    gx::RefPtr<gx::Bone3D> bone(gx::Bone3D::create("bone"));
    const float move[3] = {1, 2, 3};
    bone->setAnimationValue(move, kNoTurn, kUnitScale, nullptr, 0.0f);
    const gx::Mat4& local = bone->getWorldMat();
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(local.m[i], 0.0f) << i;
    EXPECT_EQ(local.m[15], 1.0f);
}

TEST(Bone3D, NullValuesKeepTheDefaults) {
    gx::RefPtr<gx::Bone3D> parent(gx::Bone3D::create("parent"));
    gx::Bone3D* child = gx::Bone3D::create("child");
    // The two directions of the link are set separately here: the parent's child list, then the
    // child's parent pointer.
    parent->addChildBone(child);
    child->setParent(parent.get());
    const float scale[3] = {2, 2, 2};
    // Null stands for no translation and no turn here, and for unit scale in the child's call
    // below. Key and weight are left to their default arguments.
    parent->setAnimationValue(nullptr, nullptr, scale);
    const float move[3] = {1, 0, 0};
    child->setAnimationValue(move, nullptr, nullptr);
    parent->markWorldDirty();
    parent->refreshWorldMatrices();
    // The child's offset of 1 is scaled by its parent: 1 x 2 = 2. Its own scale is the default 1,
    // so its first matrix element shows just the parent's 2.
    expectVec3Near(origin(child->getWorldMat()), Vec3(2, 0, 0));
    EXPECT_EQ(child->getWorldMat().m[0], 2.0f);
    // A world matrix set directly stands until the bone is marked dirty again.
    parent->setWorldMat(gx::Mat4::IDENTITY);
    // Only the child is marked, so it is recomputed against the identity just given to the parent,
    // and its offset is 1 again.
    child->markWorldDirty();
    expectVec3Near(origin(child->getWorldMat()), Vec3(1, 0, 0));
}

namespace {

// Records the transform each draw receives.
class DrawProbe : public gx::Node {
public:
    // Never touches the renderer, which lets the test below visit with a null one, and copies the
    // transform so that it can be read after the visit.
    void draw(gx::Renderer* /*renderer*/, const gx::Mat4& transform, std::uint32_t /*flags*/) override {
        drawn = transform;
    }
    gx::Mat4 drawn;
};

} // namespace

TEST(AttachNode, FollowsItsBoneAndAppliesItsOwnTransformInTheBoneFrame) {
    gx::RefPtr<gx::Skeleton3D> skeleton(gx::Skeleton3D::create(twoTrees()));
    gx::Bone3D* bone = skeleton->getBoneByName("root");
    skeleton->updateBoneMatrix();

    gx::RefPtr<gx::Node> sprite(gx::Node::create());
    // The depth of -5 shows whether a transform includes the sprite: results in world space carry
    // it, and those relative to the sprite do not.
    sprite->setPosition3D(Vec3(0, 0, -5));
    gx::AttachNode* attach = gx::AttachNode::create(bone);
    sprite->addChild(attach);
    auto* probe = new DrawProbe();
    // Hands the reference from new to the autorelease pool, leaving the parent's reference to keep
    // the probe alive.
    probe->autorelease();
    attach->addChild(probe);
    attach->setPosition3D(Vec3(1, 0, 0));
    EXPECT_TRUE(attach->isCascadeColorEnabled());
    EXPECT_TRUE(attach->isCascadeOpacityEnabled());

    // Bone (10, 0, 0), own offset (1, 0, 0) and sprite (0, 0, -5) add up.
    expectVec3Near(origin(probe->getNodeToWorldTransform()), Vec3(11, 0, -5));

    // The bone moves and turns a quarter about z; the node's own x offset turns with it.
    const float move[3] = {3, 4, 0};
    // Sine and cosine of 45 degrees, the half angle that a quaternion uses for a 90 degree turn.
    // The offset (1, 0, 0) becomes (0, 1, 0), so the node lands at (3, 4 + 1).
    const float quarter[4] = {0, 0, 0.70710678f, 0.70710678f};
    bone->setAnimationValue(move, quarter, kUnitScale);
    skeleton->updateBoneMatrix();
    expectVec3Near(origin(probe->getNodeToWorldTransform()), Vec3(3, 5, -5));
    expectVec3Near(origin(attach->getNodeToParentTransform()), Vec3(3, 5, 0));

    // World to node is the inverse of node to world.
    const gx::Vec2 inside = attach->convertToNodeSpace(gx::Vec2(3, 6));
    EXPECT_NEAR(inside.x, 1.0f, 1e-4f);
    EXPECT_NEAR(inside.y, 0.0f, 1e-4f);

    // A visit recomputes the transforms even when the parent passes no dirty flags.
    attach->visit(nullptr, gx::Mat4::IDENTITY, 0);
    // The visit starts at the attach node with an identity parent, so the sprite's -5 is absent.
    expectVec3Near(origin(probe->drawn), Vec3(3, 5, 0));
    // Without the turn the offset points along x again, giving (3 + 1, 4). The second visit also
    // passes no flags, so a transform cached by the first would be caught here.
    bone->setAnimationValue(move, kNoTurn, kUnitScale);
    skeleton->updateBoneMatrix();
    attach->visit(nullptr, gx::Mat4::IDENTITY, 0);
    expectVec3Near(origin(probe->drawn), Vec3(4, 4, 0));
}
