/*
 * Checks the camera actions by the transform they leave on a node and by the eye position they
 * report. Expected matrices are put together by hand from a look-at and anchor shifts, then
 * compared element by element within 1e-4. The half-circle orbit runs through the action manager,
 * while the other tests start the actions directly. Eye distances are counted in units of
 * FLT_EPSILON, so a radius of 1 puts the eye that far from the centre.
 */
#include <cfloat>
#include <cmath>

#include "actions/ActionCamera.h"
#include "engine/actions/ActionTestSupport.h"
#include "math/Mat4.h"

namespace {

::testing::AssertionResult sameMatrix(const gx::Mat4& actual, const gx::Mat4& expected) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(actual.m[i] - expected.m[i]) > 1e-4f)
            return ::testing::AssertionFailure()
                   << "element " << i << " is " << actual.m[i] << ", expected " << expected.m[i];
    }
    return ::testing::AssertionSuccess();
}

gx::Mat4 lookAt(const gx::Vec3& eye, const gx::Vec3& center, const gx::Vec3& up) {
    gx::Mat4 m;
    gx::Mat4::createLookAt(eye, center, up, &m);
    return m;
}

} // namespace

class CameraActions : public ActionFixture {};

TEST_F(CameraActions, ANodeWithoutAnchorOffsetGetsTheLookAtAlone) {
    gx::Node* node = makeNode();
    auto* camera = gx::OrbitCamera::create(1.0f, 1, 0, 0, 90, 0, 0);
    camera->startWithTarget(node);
    camera->setCenter(gx::Vec3(1, 2, 3));
    camera->setUp(gx::Vec3(1, 0, 0));
    camera->setEye(5, 6, 7);
    EXPECT_TRUE(sameMatrix(node->getNodeToParentTransform(),
                           lookAt(gx::Vec3(5, 6, 7), gx::Vec3(1, 2, 3), gx::Vec3(1, 0, 0))));
}

TEST_F(CameraActions, OrbitTurnsAboutTheAnchorThroughHalfACircle) {
    gx::Node* node = makeNode();
    node->setContentSize(gx::Size(100, 60));
    node->setAnchorPoint(gx::Vec2(0.5f, 0.5f));
    node->setPosition(200, 100);
    // Read before the action is added, because the camera changes what getNodeToParentTransform
    // returns.
    const gx::Mat4 base = node->getNodeToParentTransform();

    auto* orbit = gx::OrbitCamera::create(2.0f, 1, 0, 0, 180, 0, 0);
    manager->addAction(orbit, node, false);
    frames({0.0f, 1.0f});
    // Half way, the eye is a quarter turn round: on the x axis, level with the centre.
    const gx::Vec3 eye = orbit->getEye();
    // FLT_EPSILON is about 1.2e-7, so the tolerance has to be far smaller to tell the eye's place
    // from zero.
    EXPECT_NEAR(eye.x, FLT_EPSILON, 1e-12);
    EXPECT_NEAR(eye.z, 0.0f, 1e-12);

    gx::Mat4 expected = base;
    gx::Mat4 shift;
    // The anchor at half of 100 x 60 lies at (50, 30). The look-at goes between a shift to that
    // point and one back, so the turn is about the anchor and not the node's origin.
    gx::Mat4::createTranslation(50, 30, 0, &shift);
    expected.multiply(shift);
    expected.multiply(lookAt(eye, gx::Vec3(), gx::Vec3(0, 1, 0)));
    gx::Mat4::createTranslation(-50, -30, 0, &shift);
    expected.multiply(shift);
    EXPECT_TRUE(sameMatrix(node->getNodeToParentTransform(), expected));

    frames({1.0f});
    EXPECT_NEAR(orbit->getEye().z, -FLT_EPSILON, 1e-12);
}

TEST_F(CameraActions, NaNStartsFromTheEyeAndIsKeptForClones) {
    auto* orbit = gx::OrbitCamera::create(1.0f, NAN, 2, NAN, 90, NAN, 0);
    float radius = 0, zenith = 0, azimuth = 0;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(radius, 1);
    EXPECT_EQ(zenith, 0);
    EXPECT_EQ(azimuth, 0);

    gx::Node* node = makeNode();
    orbit->startWithTarget(node);
    orbit->update(1.0f);
    // Radius 1 + 2 = 3 epsilons, turned from the pole down to the x axis.
    EXPECT_NEAR(orbit->getEye().x, 3 * FLT_EPSILON, 1e-12);
    // The clone is taken after the original has run, yet starts from radius 1 again. Starting from
    // the 3 already reached would end at 5.
    gx::OrbitCamera* copy = orbit->clone();
    copy->startWithTarget(makeNode());
    copy->update(1.0f);
    EXPECT_NEAR(copy->getEye().x, 3 * FLT_EPSILON, 1e-12);

    // The qualified call skips virtual dispatch and makes a plain camera action, with the default
    // eye and a duration of 0 rather than the orbit's 1.
    auto* plain = gx::OrbitCamera::create(1.0f, 1, 0, 0, 0, 0, 0)->ActionCamera::clone();
    EXPECT_EQ(plain->getEye().z, FLT_EPSILON);
    EXPECT_EQ(plain->getDuration(), 0.0f);
    EXPECT_NE(orbit->reverse(), nullptr);
}
