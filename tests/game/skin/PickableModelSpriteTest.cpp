// Pick volumes, the face test and the pick over the registered models.
#include "game/skin/PickableModelSprite.h"

#include <string>

#include "3d/Animation3D.h"
#include "SkinSceneTest.h"
#include "actions/Animate3D.h"
#include "base/RefPtr.h"
#include "game/skin/ClipAnimate3D.h"
#include "game/skin/ModelTouchDispatcher.h"
#include "game/skin/PickVolume.h"
#include "game/skin/SkinAnimation3D.h"

using gx::Vec2;
using gx::Vec3;

TEST(PickVolumeFaceTest, ParallelogramAtTheFirstCornerHoldsThePoint) {
    // The face has corner a and edges to b and c, and the point is a plus s times one edge plus t
    // times the other. It hits when s and t both lie from 0 to 1, and depth is blended with the
    // same weights. For (1, 1) in the first row s is 0.5 and t is 0.25, so depth is 1 + 0.5 * 2 +
    // 0.25 * 4 = 3. Corners on one line span no area and count as a miss.
    const struct {
        Vec3 a, b, c;
        Vec2 point;
        bool hit;
        float depth;
        const char* what;
    } cases[] = {
        {{0, 0, 1}, {0, 2, 3}, {4, 0, 5}, {1, 1}, true, 3, "inside, depth from both edges"},
        {{0, 0, 1}, {0, 2, 3}, {4, 0, 5}, {0, 0}, true, 1, "the first corner"},
        {{0, 0, 1}, {0, 2, 3}, {4, 0, 5}, {4, 2}, true, 7, "the far corner"},
        {{0, 0, 1}, {0, 2, 3}, {4, 0, 5}, {5, 1}, false, 0, "past the edge along c"},
        {{0, 0, 1}, {0, 2, 3}, {4, 0, 5}, {1, -0.1f}, false, 0, "below the edge along c"},
        {{0, 0, 1}, {0, 2, 3}, {4, 0, 5}, {-0.1f, 1}, false, 0, "before the edge along b"},
        // A slanted face: inside its bounding rectangle but outside the parallelogram.
        {{0, 0, 0}, {1, 1, 2}, {2, 0, 0}, {2.9f, 0.95f}, true, 1.9f, "slanted, inside"},
        {{0, 0, 0}, {1, 1, 2}, {2, 0, 0}, {0.2f, 0.9f}, false, 0, "slanted, outside"},
        {{1, 0, 0}, {1, 2, 0}, {1, 5, 3}, {1, 1}, false, 0, "corners share one x"},
        {{0, 3, 0}, {2, 3, 1}, {5, 3, 0}, {1, 3}, false, 0, "corners share one y"},
    };
    for (const auto& c : cases) {
        // The starting value lies outside the expected depths, so a miss that wrote to it would
        // show.
        float depth = -100;
        EXPECT_EQ(PickVolume::faceHolds(c.a, c.b, c.c, c.point, depth), c.hit) << c.what;
        EXPECT_NEAR(depth, c.hit ? c.depth : -100, 1e-5f) << c.what;
    }
}

TEST(PickVolumeFaceTest, VolumeTestsTheFacesAroundTheFrontCorner) {
    PickVolume volume(gx::AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)), gx::Mat4::IDENTITY);
    gx::Mat4 moved;
    gx::Mat4::createTranslation(10, 20, 5, &moved);
    volume.setNodeMatrix(moved);
    float depth = 0;
    EXPECT_TRUE(volume.hitTest(Vec2(10.5f, 20.5f), depth));
    // The moved cube spans z from 4 to 6, and the reported depth is that of the front face: larger
    // z is nearer.
    EXPECT_FLOAT_EQ(depth, 6);
    depth = -100;
    EXPECT_FALSE(volume.hitTest(Vec2(12, 20), depth));
    EXPECT_EQ(depth, -100); // untouched by a miss
}

class PickableModelSpriteTest : public SkinSceneTest {
protected:
    void TearDown() override {
        // The list holds references of its own, so it is emptied before the base fixture takes the
        // scene down.
        figures.clear();
        SkinSceneTest::TearDown();
    }

    // The returned pointer is kept alive by the list and the scene. The load is checked with
    // EXPECT because ASSERT needs a function returning void, so a failed load is recorded and
    // placing goes on.
    PickableModelSprite* place(const std::string& model, const Vec3& at, float scale) {
        gx::RefPtr<PickableModelSprite> sprite(PickableModelSprite::create());
        EXPECT_TRUE(sprite->setModelPath(model));
        sprite->init();
        sprite->setPosition3D(at);
        sprite->setScale(scale);
        scene->addChild(sprite.get());
        figures.push_back(sprite);
        return sprite.get();
    }

    std::vector<gx::RefPtr<PickableModelSprite>> figures;
};

TEST_F(PickableModelSpriteTest, NearerOfTwoOverlappingCharactersWinsWithinTheKey) {
    PickableModelSprite* far = place("figure", Vec3(480, 200, 0), 60);
    PickableModelSprite* near = place("figure", Vec3(490, 200, 100), 60);
    far->setTouchEnabled(true);
    near->setTouchEnabled(true);
    near->setTouchEnabled(true); // a second registration changes nothing
    far->setTouchKey(7);
    // These tests draw a frame after placing or posing a model and before the hit tests that
    // depend on it.
    director->drawScene();

    ModelTouchDispatcher* dispatcher = ModelTouchDispatcher::getInstance();
    const Vec2 torso(484, 200 + 2.0f * 60);
    EXPECT_EQ(dispatcher->pickTarget(torso), near);
    EXPECT_EQ(dispatcher->pickTarget(torso, 0), near);
    // Key 7 leaves only the far sprite, which then wins although the other one covers it.
    EXPECT_EQ(dispatcher->pickTarget(torso, 7), far);
    EXPECT_EQ(dispatcher->pickTarget(torso, 3), nullptr);
    EXPECT_EQ(dispatcher->pickTarget(Vec2(100, 100)), nullptr);
    float depth = 0;
    ASSERT_TRUE(near->hitTestDepth(torso, depth));
    EXPECT_NEAR(depth, 100 + 0.2f * 60, 1e-3f); // the torso's front face

    near->setTouchEnabled(false);
    EXPECT_EQ(dispatcher->pickTarget(torso), far);
    // A destroyed sprite leaves the set.
    scene->removeChild(far);
    // The near sprite stays in the scene but is no longer registered. The far one has lost its
    // parent, and dropping the list and clearing the pool release the references that remain, so
    // it is destroyed while still registered.
    figures.clear();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(dispatcher->pickTarget(torso), nullptr);
}

TEST_F(PickableModelSpriteTest, RigidModelIsHitOnlyThroughItsPickBox) {
    PickableModelSprite* rock = place("rock", Vec3(300, 300, 0), 100);
    director->drawScene();
    // Without a pick box the rigid model has nothing to hit, even at its own position.
    EXPECT_FALSE(rock->hitTest(Vec2(300, 300)));
    EXPECT_FALSE(rock->hitTest(Vec2(300, 340)));

    // The box turns a quarter about x: its z from 0 to 1 becomes y from -1 to 0.
    rock->setPickBox(Vec3(-0.5f, -0.5f, 0), Vec3(0.5f, 0.5f, 1));
    director->drawScene();
    // At scale 100 around y 300 the turned box covers y from 200 to 300, so 250 is inside and 340
    // above it.
    EXPECT_TRUE(rock->hitTest(Vec2(300, 250)));
    EXPECT_FALSE(rock->hitTest(Vec2(300, 340)));
    rock->setPickBoxesVisible(true);

    // The boxes are still shown when the model is cleared. The point that was a hit a moment ago
    // must miss afterwards, so the pick box goes with the model.
    rock->clearModel();
    EXPECT_FALSE(rock->hitTest(Vec2(300, 250)));
}

TEST_F(PickableModelSpriteTest, BoneVolumeFollowsItsBone) {
    // Posed by the skinned node's clip action, and by the 3D animation action as a script
    // plays the clip file.
    for (bool script : {false, true}) {
        SCOPED_TRACE(script ? "Animate3D" : "ClipAnimate3D");
        PickableModelSprite* figure = place("figure", Vec3(480, 200, 0), 100);
        // Only one of the two is set in a pass. The test steps it by hand, so the pose changes
        // only through the advance helper below.
        gx::RefPtr<ClipAnimate3D> clip;
        gx::RefPtr<gx::Animate3D> action;
        if (script) {
            action.reset(gx::Animate3D::create(gx::Animation3D::create("figure/attack", "")));
            ASSERT_NE(action.get(), nullptr);
            action->setQuality(gx::Animate3D::HIGH);
            action->startWithTarget(figure);
        } else {
            clip.reset(ClipAnimate3D::create(figure));
            clip->playAnimation(SkinAnimation3D::create("figure", "attack"), 0);
            clip->setQuality(gx::Animate3D::NONE);
        }
        const auto advance = [&](float dt) {
            if (script)
                action->step(dt);
            else
                clip->advance(dt, 0);
        };
        // At scale 100 the hand rests at (430, 335) and the torso point is at (480, 400).
        const Vec2 restingHand(480 - 0.5f * 100, 200 + 1.35f * 100);
        const Vec2 torso(480, 200 + 2.0f * 100);

        // A step of zero time puts the figure into the clip's first frame, where the hand is still
        // at rest. The later 0.25 s is half of the 0.5 s clip.
        advance(0);
        director->drawScene();
        EXPECT_TRUE(figure->hitTest(restingHand));
        // Mid-swing the right arm is raised: nothing is left where the hand rested.
        advance(0.25f);
        director->drawScene();
        EXPECT_FALSE(figure->hitTest(restingHand));
        // The torso is still hit, so the miss above comes from the moved arm and not from the
        // figure having lost its volumes.
        EXPECT_TRUE(figure->hitTest(torso));
        scene->removeChild(figure);
    }
}
