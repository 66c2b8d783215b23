/*
 * Checks a camera's creation values, its conversions between world and window points, its
 * visibility test and its drawing into part of a frame buffer. Expected numbers come from the 960
 * x 640 window: project counts y from the top, projectGL from the bottom. The visibility test
 * works on a frustum the camera stores, so the order of turning the camera, fetching its view
 * matrix and asking matters. Cameras pass through keep, which holds them until TearDown.
 */
#include "3d/Camera.h"

#include <gtest/gtest.h>

#include "Vec3Near.h"

#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "director/Director.h"
#include "engine/renderer/RendererTestSupport.h"
#include "math/AABB.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Viewport.h"
#include "support/GoldenImage.h"

using gx::Camera;
using gx::Vec2;
using gx::Vec3;

// The Director's window is 960 x 640.
class CameraGLTest : public RendererGLTest {
protected:
    // Adds a reference, so the camera stays alive whatever happens to the one it was created with,
    // and returns it so that creation and keeping fit in one line.
    Camera* keep(Camera* camera) {
        camera->retain();
        kept.push_back(camera);
        return camera;
    }
    // Releases once per keep call, which balances the references taken there.
    void TearDown() override {
        for (Camera* camera : kept)
            camera->release();
        RendererGLTest::TearDown();
    }

    std::vector<Camera*> kept;
};

TEST_F(CameraGLTest, CreationSetsDepthOrderAndProjection) {
    Camera* made = keep(Camera::create());
    EXPECT_EQ(made->getDepth(), 0);
    EXPECT_EQ(made->getRenderOrder(), 0x7F00);
    Camera* perspective = keep(Camera::createPerspective(60, 1.5f, 1, 1000));
    EXPECT_EQ(perspective->getDepth(), -1);
    // The order moves with the depth: depth 0 gives 0x7F00 and depth -1 gives 0x7F00 - 1 = 0x7EFF.
    EXPECT_EQ(perspective->getRenderOrder(), 0x7EFF);
    EXPECT_EQ(perspective->getType(), Camera::Type::PERSPECTIVE);
    Camera* bare = keep(new Camera());
    // Gives up the reference from new. The one taken by keep still holds the camera for the next
    // line.
    bare->release();
    EXPECT_EQ(bare->getRenderOrder(), 0x7EFF);

    // Both projection settings give the orthographic camera over the window.
    for (const auto projection : {gx::Director::Projection::_2D, gx::Director::Projection::_3D}) {
        director->setProjection(projection);
        Camera* camera = keep(Camera::create());
        EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);
        EXPECT_EQ(camera->getNearPlane(), -10240.0f);
        EXPECT_EQ(camera->getFarPlane(), 10240.0f);
        // One world unit is one pixel on the z = 0 plane, so the window's far corner maps to
        // itself.
        const Vec2 corner = camera->projectGL(Vec3(960, 640, 0));
        EXPECT_NEAR(corner.x, 960, 1e-3f);
        EXPECT_NEAR(corner.y, 640, 1e-3f);
    }
}

TEST_F(CameraGLTest, ProjectAndUnprojectRoundTrip) {
    Camera* camera = keep(Camera::createPerspective(60, 960.0f / 640.0f, 1, 1000));
    camera->setPosition3D(Vec3(30, 40, 200));
    camera->lookAt(Vec3(0, 0, 0));

    // The point the camera looks at lands on the window centre.
    const Vec2 centre = camera->project(Vec3(0, 0, 0));
    EXPECT_NEAR(centre.x, 480, 1e-2f);
    EXPECT_NEAR(centre.y, 320, 1e-2f);

    const Vec3 points[] = {Vec3(0, 0, 0), Vec3(25, -10, 5), Vec3(-40, 30, -60), Vec3(10, 70, 20)};
    for (const Vec3& point : points) {
        const Vec2 down = camera->project(point);
        const Vec2 up = camera->projectGL(point);
        EXPECT_NEAR(down.x, up.x, 1e-3f);
        // Both calls give the same x, and their y values add up to the window height: 100 from the
        // top is 540 from the bottom.
        EXPECT_NEAR(down.y, 640 - up.y, 1e-3f);
        // The window point unprojects onto the ray through the world point.
        const Vec3 nearPoint = camera->unproject(Vec3(down.x, down.y, 0));
        const Vec3 farPoint = camera->unproject(Vec3(down.x, down.y, 1));
        // Window depth 0 lies on the near plane and 1 on the far plane, so the two unprojected
        // points span the ray. Only directions are compared, because the distance from the near
        // plane differs from point to point.
        Vec3 along(farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z);
        Vec3 toPoint(point.x - nearPoint.x, point.y - nearPoint.y, point.z - nearPoint.z);
        along.normalize();
        toPoint.normalize();
        expectVec3Near(toPoint, along, 1e-3f);
        Vec3 glNear;
        const Vec3 source(up.x, up.y, 0);
        // Takes y from the bottom, so it gets the projectGL point and must reach the same near
        // point as unproject did with the other one.
        camera->unprojectGL(gx::Size(960, 640), &source, &glNear);
        expectVec3Near(glNear, nearPoint, 1e-2f);
        // The depth of 0.5 is arbitrary: each point on the ray projects back to the window point
        // it came from.
        const Vec2 back = camera->project(camera->unproject(Vec3(down.x, down.y, 0.5f)));
        EXPECT_NEAR(back.x, down.x, 1e-2f);
        EXPECT_NEAR(back.y, down.y, 1e-2f);
    }
    // A point on the camera's own plane (clip w 0) has no window position.
    Camera* atOrigin = keep(Camera::createPerspective(60, 1.5f, 1, 1000));
    // For this camera clip w equals the distance ahead, which is 0 at z = 0, so the usual division
    // by w has no result. Both calls answer (0, 0) instead.
    for (const Vec2 onPlane : {atOrigin->project(Vec3(5, 3, 0)), atOrigin->projectGL(Vec3(5, 3, 0))}) {
        EXPECT_EQ(onPlane.x, 0.0f);
        EXPECT_EQ(onPlane.y, 0.0f);
    }
}

TEST_F(CameraGLTest, DepthInViewIsTheDistanceAhead) {
    Camera* camera = keep(Camera::createPerspective(60, 1.5f, 1, 1000));
    gx::Mat4 ahead;
    gx::Mat4::createTranslation(0, 0, -5, &ahead);
    EXPECT_FLOAT_EQ(camera->getDepthInView(ahead), 5.0f);
    camera->setPosition3D(Vec3(0, 0, 10));
    // From z = 10, looking down -z, a point at z = -5 is 10 - (-5) = 15 ahead.
    EXPECT_FLOAT_EQ(camera->getDepthInView(ahead), 15.0f);
}

// The frustum follows the view only through getViewMatrix, as every camera pass calls it.
TEST_F(CameraGLTest, TheFrustumIsRebuiltOnlyAfterTheViewChanged) {
    Camera* camera = keep(Camera::createPerspective(90, 1, 1, 100));
    // The boxes mirror each other about the camera, 9 to 11 units away and within the planes at 1
    // and 100, so half a turn swaps their answers.
    const gx::AABB ahead(Vec3(-1, -1, -11), Vec3(1, 1, -9));
    const gx::AABB behind(Vec3(-1, -1, 9), Vec3(1, 1, 11));
    EXPECT_TRUE(camera->isVisibleInFrustum(ahead));
    EXPECT_FALSE(camera->isVisibleInFrustum(behind));

    camera->setRotation3D(Vec3(0, 180, 0));
    // Not yet noticed: the frustum built before still answers.
    EXPECT_TRUE(camera->isVisibleInFrustum(ahead));
    EXPECT_FALSE(camera->isVisibleInFrustum(behind));
    camera->getViewMatrix();
    EXPECT_FALSE(camera->isVisibleInFrustum(ahead));
    EXPECT_TRUE(camera->isVisibleInFrustum(behind));

    // An initialiser marks it too.
    camera->initPerspective(90, 1, 1, 5);
    // The new far plane is at 5 and the box begins 9 ahead. The answer changes without a
    // getViewMatrix call in between.
    EXPECT_FALSE(camera->isVisibleInFrustum(behind));
}

// A camera given a frame buffer draws into its viewport's fractions of the frame buffer's
// size: the window's four coloured quarters, whole, in the right-hand bottom quarter.
TEST_F(CameraGLTest, GoldenAQuarterViewportOfTheFrameBuffer) {
    gx::experimental::FrameBuffer* target =
        gx::experimental::FrameBuffer::getOrCreateDefaultFBO(director->getOpenGLView());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getWidth(), 960u);
    EXPECT_EQ(target->getHeight(), 640u);
    gx::Scene* scene = gx::Scene::create();
    const gx::Color4B colours[4] = {
        {220, 40, 40, 255}, {40, 180, 60, 255}, {50, 80, 220, 255}, {230, 210, 40, 255}};
    // i % 2 picks the column and i / 2 the row. The last layer is 240 wide instead of 480 and
    // leaves x 720 to 960 uncovered, so the picture has no symmetry that could hide a flip.
    for (int i = 0; i < 4; ++i) {
        gx::LayerColor* quarter = gx::LayerColor::create(colours[i], i == 3 ? 240 : 480, 320);
        quarter->setPosition(480 * (i % 2), 320 * (i / 2));
        scene->addChild(quarter);
    }
    Camera* camera = scene->getDefaultCamera();
    camera->setFrameBufferObject(target);
    // Fractions of 960 x 640: the pass covers 480 x 320 pixels starting at x 480, y 0, and GL
    // counts y from the bottom.
    camera->setViewport(gx::experimental::Viewport(0.5f, 0.0f, 0.5f, 0.5f));
    director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1));
    director->runWithScene(scene);
    director->drawScene();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "3d/camera_quarter_viewport"));
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 960) << "put back after the pass";
    camera->setFrameBufferObject(nullptr);
}
