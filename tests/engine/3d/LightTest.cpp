/*
 * Checks how lights store their direction, what the four kinds report, and when a scene lists
 * them. A light is a node whose direction is carried by its rotation, so setting a direction turns
 * the node, and a parent's rotation changes the direction in the world. The first tests need no
 * window. The scene test runs a scene through the director, because lights join the list only
 * while their scene is running.
 */
#include "3d/BaseLight.h"

#include <gtest/gtest.h>

#include "Vec3Near.h"

#include <cmath>

#include "2d/Scene.h"
#include "3d/AmbientLight.h"
#include "3d/DirectionLight.h"
#include "3d/PointLight.h"
#include "3d/SpotLight.h"
#include "engine/renderer/RendererTestSupport.h"

using gx::Vec3;

namespace {

const gx::Color3B kRed(255, 0, 0);

} // namespace

TEST(Light, DirectionTurnsTheLightsLocalMinusZ) {
    const struct {
        Vec3 direction;
        Vec3 rotation;
    } cases[] = {
        {Vec3(0, 0, -1), Vec3(0, 0, 0)},
        {Vec3(1, 0, 0), Vec3(0, -90, 0)},
        {Vec3(0, -2, -2), Vec3(-45, 0, 0)},
    };
    // The length of the direction does not matter: (0, -2, -2) becomes (0, -0.707, -0.707), which
    // is the local -Z pitched down by 45 degrees.
    for (const auto& c : cases) {
        gx::DirectionLight* light = gx::DirectionLight::create(c.direction, kRed);
        expectVec3Near(light->getRotation3D(), c.rotation, 1e-4f);
        expectVec3Near(light->getDirection(), c.direction.getNormalized());
    }
    gx::SpotLight* spot = gx::SpotLight::create(Vec3(1, 0, 0), Vec3(1, 2, 3), kRed, 0.1f, 0.2f, 50);
    // Points the spot exactly against its local -Z, and the position given at creation must
    // survive the turn.
    spot->setDirection(Vec3(0, 0, 2));
    expectVec3Near(spot->getDirection(), Vec3(0, 0, 1));
    expectVec3Near(spot->getPosition3D(), Vec3(1, 2, 3));
}

TEST(Light, DirectionInWorldFollowsTheParents) {
    gx::RefPtr<gx::Node> parent(gx::Node::create());
    parent->setRotation3D(Vec3(0, -90, 0));
    parent->setPosition3D(Vec3(5, 5, 5));
    gx::DirectionLight* light = gx::DirectionLight::create(Vec3(0, 0, -1), kRed);
    parent->addChild(light);
    expectVec3Near(light->getDirection(), Vec3(0, 0, -1));
    // The parent's turn is the one that points -Z at +X, and its move does not count.
    expectVec3Near(light->getDirectionInWorld(), Vec3(1, 0, 0));
}

TEST(Light, KindsFieldsAndDefaults) {
    gx::SpotLight* spot = gx::SpotLight::create(Vec3(0, 0, -1), Vec3(), kRed, 0.0f, 0.0f, 10);
    // The setters take radians and the getters return cosines: cos(pi / 6) = 0.866 and cos(pi / 3)
    // = 0.5.
    spot->setInnerAngle(static_cast<float>(M_PI / 6));
    EXPECT_FLOAT_EQ(spot->getCosInnerAngle(), 0.8660254f);
    spot->setOuterAngle(static_cast<float>(M_PI / 3));
    EXPECT_FLOAT_EQ(spot->getCosOuterAngle(), 0.5f);
    EXPECT_FLOAT_EQ(spot->getRange(), 10.0f);

    gx::PointLight* point = gx::PointLight::create(Vec3(1, 2, 3), gx::Color3B(1, 2, 3), 7);
    expectVec3Near(point->getPosition3D(), Vec3(1, 2, 3));
    EXPECT_EQ(point->getColor().b, 3);
    EXPECT_FLOAT_EQ(point->getRange(), 7.0f);

    gx::AmbientLight* ambient = gx::AmbientLight::create(kRed);
    EXPECT_EQ(ambient->getDisplayedColor().r, 255);
    EXPECT_EQ(ambient->getIntensity(), 1.0f);
    EXPECT_EQ(ambient->getLightFlag(), 1u);
    EXPECT_TRUE(ambient->isEnabled());

    // The array follows the numeric values of the light types, direction 0, point 1, spot 2,
    // ambient 3, because the loop compares each type with its index.
    const gx::BaseLight* lights[] = {gx::DirectionLight::create(Vec3(0, 0, -1), kRed), point, spot, ambient};
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(static_cast<int>(lights[kind]->getLightType()), kind);
}

class LightSceneTest : public RendererGLTest {};

TEST_F(LightSceneTest, LightsAreListedExactlyWhileTheirSceneRuns) {
    gx::Scene* scene = gx::Scene::create();
    gx::Node* holder = gx::Node::create();
    gx::AmbientLight* ambient = gx::AmbientLight::create(kRed);
    gx::PointLight* point = gx::PointLight::create(Vec3(), kRed, 1);
    holder->addChild(ambient);
    scene->addChild(holder);
    scene->addChild(point);
    EXPECT_TRUE(scene->getLights().empty()) << "the scene is not running yet";

    director->runWithScene(scene);
    director->drawScene();
    ASSERT_TRUE(scene->isRunning());
    // The ambient light comes first although it sits one level deeper, since its holder was added
    // to the scene before the point light.
    ASSERT_EQ(scene->getLights().size(), 2u);
    EXPECT_EQ(scene->getLights()[0], ambient);
    EXPECT_EQ(scene->getLights()[1], point);

    // A light added to the running scene joins at once; one removed leaves, the rest keep
    // their order.
    gx::SpotLight* spot = gx::SpotLight::create(Vec3(0, 0, -1), Vec3(), kRed, 0, 0, 1);
    scene->addChild(spot);
    // Removing the holder takes the ambient light below it off the list as well. The holder may
    // have been the light's last owner, so ambient is not used after this.
    holder->removeFromParent();
    ASSERT_EQ(scene->getLights().size(), 2u);
    EXPECT_EQ(scene->getLights()[0], point);
    EXPECT_EQ(scene->getLights()[1], spot);
}
