/*
 * Draws textured quads that turn towards a camera and checks them by their matrices and by their
 * pixels. Each test places the camera, adds quads through add(), and then calls draw(). The
 * billboard transforms are read only after that frame, since they depend on the camera that visits
 * the quads. Expected values are worked out again from the camera's world matrix, read from the
 * table in BillboardReferences.inc, or held in a golden image. Camera, scene and texture belong to
 * the fixture and are made anew for each test.
 */
#include "3d/BillBoard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "2d/Scene.h"
#include "3d/Camera.h"
#include "engine/renderer/RendererTestSupport.h"
#include "renderer/Texture2D.h"
#include "support/GoldenImage.h"

using gx::BillBoard;
using gx::Vec3;
using Mode = BillBoard::Mode;

namespace {

// Red over blue on the left, yellow on the right, so a turned or mirrored quad shows.
gx::RefPtr<gx::Texture2D> quarters() {
    std::vector<unsigned char> texels(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Rows follow one another, four bytes to a texel: x = 3, y = 2 starts at byte (2 * 32
            // + 3) * 4 = 268.
            unsigned char* t = &texels[static_cast<std::size_t>((y * 32 + x) * 4)];
            const bool right = x >= 16, bottom = y >= 16;
            // Top left gives 255, 0, 0; bottom left 0, 0, 255; the right half 255, 255, 0 in both
            // rows, since `right` alone sets red and green and holds blue at 0.
            t[0] = !bottom || right ? 255 : 0;
            t[1] = right ? 255 : 0;
            t[2] = bottom && !right ? 255 : 0;
            t[3] = 255;
        }
    }
    auto texture = gx::RefPtr<gx::Texture2D>::adopt(new gx::Texture2D());
    texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size()), gx::PixelFormat::RGBA8888, 32,
                          32, gx::Size(32, 32));
    texture->setAliasTexParameters();
    return texture;
}

// Matrices are stored by columns, so column 2 is m[8], m[9], m[10]. Columns 0 to 2 are the images
// of the x, y and z axes and carry any scale, which is why callers normalize them before comparing
// directions.
Vec3 column(const gx::Mat4& m, int i) {
    return Vec3(m.m[4 * i], m.m[4 * i + 1], m.m[4 * i + 2]);
}

// The fourth component is 1, so the translation of the matrix applies and a corner of the quad
// comes out at its place in the world.
Vec3 point(const gx::Mat4& m, const Vec3& p) {
    Vec3 out;
    m.transformVector(p.x, p.y, p.z, 1.0f, &out);
    return out;
}

float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// One row of the table included below, which needs this type declared first. The mode is a plain
// int that the test casts to Mode, and the corners stand in the order (0,0), (32,0), (0,32),
// (32,32) of the quad's own coordinates.
struct BillboardCornerCase {
    float eye[3], target[3], up[3];
    int mode;
    float place[3];
    float scale;
    float corners[4][3];
};

#include "BillboardReferences.inc"

} // namespace

// A scene whose one user camera (flag 2) is the only one that sees the billboards.
class BillBoardTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        // A fatal failure in the base SetUp() only leaves that function, so this one has to stop
        // by itself before it uses the director.
        if (HasFatalFailure())
            return;
        director->setProjection(gx::Director::Projection::_3D);
        texture = quarters();
        scene = gx::Scene::create();
        camera = gx::Camera::createPerspective(60, 960.0f / 640.0f, 1, 1000);
        camera->setCameraFlag(2);
        scene->addChild(camera);
    }

    // The returned pointer is for setting up and reading the quad; the scene has it as a child, so
    // it must not be used after removal from the scene.
    BillBoard* add(Mode mode, const Vec3& position) {
        BillBoard* billboard = BillBoard::createWithTexture(texture.get(), mode);
        billboard->setPosition3D(position);
        scene->addChild(billboard);
        billboard->setCameraMask(2); // after addChild, which gives the parent's mask
        return billboard;
    }

    // Camera and quads must have their final position, rotation and scale before this call, or the
    // transforms read afterwards belong to an older state.
    void draw() {
        director->runWithScene(scene);
        director->drawScene();
    }

    gx::RefPtr<gx::Texture2D> texture;
    gx::Scene* scene = nullptr;
    gx::Camera* camera = nullptr;
};

// Under a turned camera: the quad keeps its centre and size and turns its face to the
// camera's place, or lies parallel to the camera's plane.
TEST_F(BillBoardTest, QuadFacesTheCameraPositionOrPlane) {
    camera->setPosition3D(Vec3(40, 30, 200));
    camera->setRotation3D(Vec3(10, 30, 5));
    // Both modes stand at the same two places. From the origin the direction to the camera is
    // about (0.19, 0.15, 0.97), which is not the z axis of the turned camera, so a mix-up of the
    // modes fails.
    const struct {
        Mode mode;
        Vec3 place;
    } cases[] = {
        {Mode::FACE_CAMERA_POSITION, Vec3(0, 0, 0)},
        {Mode::FACE_CAMERA_POSITION, Vec3(-120, 50, -80)},
        {Mode::FACE_CAMERA_PLANE, Vec3(0, 0, 0)},
        {Mode::FACE_CAMERA_PLANE, Vec3(-120, 50, -80)},
    };
    std::vector<BillBoard*> billboards;
    // Pushed in the order of the cases, so index i below names a quad and its case together.
    for (const auto& c : cases)
        billboards.push_back(add(c.mode, c.place));
    draw();

    const gx::Mat4 cameraWorld = camera->getNodeToWorldTransform();
    const Vec3 cameraPlace(cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]);
    const Vec3 cameraUp = column(cameraWorld, 1).getNormalized();
    for (size_t i = 0; i < billboards.size(); ++i) {
        SCOPED_TRACE(i);
        const gx::Mat4& b = billboards[i]->getBillboardTransform();
        const Vec3 place = cases[i].place;
        // Towards the camera's position this is the line from the quad to the camera and differs
        // from place to place. For the plane mode it is the camera's z axis, the same for each
        // quad, pointing back from the view direction.
        Vec3 facing;
        if (cases[i].mode == Mode::FACE_CAMERA_POSITION)
            Vec3::subtract(cameraPlace, place, &facing);
        else
            facing = column(cameraWorld, 2);
        expectNear(column(b, 2).getNormalized(), facing.getNormalized(), 1e-4f);
        // The quad's x axis lies across the camera's up direction.
        EXPECT_NEAR(dot(column(b, 0).getNormalized(), cameraUp), 0.0f, 1e-4f);
        // Corners: the centre stays in place, each corner 16 units along each axis.
        const Vec3 x = column(b, 0).getNormalized();
        const Vec3 y = column(b, 1).getNormalized();
        const Vec3 corners[4] = {Vec3(0, 0, 0), Vec3(32, 0, 0), Vec3(0, 32, 0), Vec3(32, 32, 0)};
        for (const Vec3& corner : corners) {
            // The quad's own coordinates run from 0 to 32 with the centre at 16, so 0 becomes -16
            // and 32 becomes +16: corner (32, 0) is expected at place + 16 * x - 16 * y.
            const float sx = corner.x > 0 ? 16.0f : -16.0f, sy = corner.y > 0 ? 16.0f : -16.0f;
            const Vec3 expected(place.x + x.x * sx + y.x * sy, place.y + x.y * sx + y.y * sy,
                                place.z + x.z * sx + y.z * sy);
            expectNear(point(b, corner), expected, 1e-3f);
        }
    }
}

// The world corners of the quad after a visit, against billboard_references.py, for both
// modes under cameras turned by lookAt.
TEST_F(BillBoardTest, QuadCornersMatchTheReferences) {
    for (const BillboardCornerCase& c : kBillboardCornerCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " place " << c.place[0] << " " << c.place[1]
                                        << " " << c.place[2] << " eye " << c.eye[0]);
        camera->setPosition3D(Vec3(c.eye[0], c.eye[1], c.eye[2]));
        // The position is set first, because lookAt takes only a target and an up vector and so
        // turns the camera from where it stands.
        camera->lookAt(Vec3(c.target[0], c.target[1], c.target[2]), Vec3(c.up[0], c.up[1], c.up[2]));
        BillBoard* billboard = add(static_cast<Mode>(c.mode), Vec3(c.place[0], c.place[1], c.place[2]));
        billboard->setScale(c.scale);
        draw();
        const Vec3 corners[4] = {Vec3(0, 0, 0), Vec3(32, 0, 0), Vec3(0, 32, 0), Vec3(32, 32, 0)};
        for (int i = 0; i < 4; ++i)
            expectNear(point(billboard->getBillboardTransform(), corners[i]),
                       Vec3(c.corners[i][0], c.corners[i][1], c.corners[i][2]), 2e-3f);
        // Taken out again so that the next case draws its own quad alone in the reused scene.
        billboard->removeFromParent();
    }
}

// A quad exactly at the camera has no direction to it: the difference is the zero vector, and
// dividing by its length would give NaN. The second quad stands apart from the camera and checks
// scale only.
TEST_F(BillBoardTest, AtTheCameraPlaceItFacesAlongTheCameraAxisAndKeepsItsScale) {
    camera->setPosition3D(Vec3(10, 20, 30));
    camera->setRotation3D(Vec3(0, 45, 0));
    BillBoard* atCamera = add(Mode::FACE_CAMERA_POSITION, Vec3(10, 20, 30));
    BillBoard* scaled = add(Mode::FACE_CAMERA_POSITION, Vec3(0, 0, -100));
    scaled->setScale(2);
    draw();

    const gx::Mat4 cameraWorld = camera->getNodeToWorldTransform();
    const Vec3 cameraZ = column(cameraWorld, 2).getNormalized();
    // The direction is the camera's z axis; the quad's own z points against it.
    expectNear(column(atCamera->getBillboardTransform(), 2).getNormalized(),
               Vec3(-cameraZ.x, -cameraZ.y, -cameraZ.z), 1e-4f);
    EXPECT_FALSE(std::isnan(atCamera->getBillboardTransform().m[0]));

    const gx::Mat4& b = scaled->getBillboardTransform();
    // A length of 1 would mean that the scale was lost on that axis, and 4 that it was applied
    // twice.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(column(b, i).length(), 2.0f, 1e-4f) << "column " << i;
    EXPECT_FLOAT_EQ(scaled->getScaleX(), 2.0f);
}

// The default anchor of 0.5 on both axes is what keeps the centre in place in the corner tests
// above.
TEST_F(BillBoardTest, ModeAndAnchor) {
    BillBoard* billboard = BillBoard::create();
    ASSERT_NE(billboard, nullptr);
    EXPECT_EQ(billboard->getMode(), Mode::FACE_CAMERA_POSITION);
    EXPECT_FLOAT_EQ(billboard->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(billboard->getAnchorPoint().y, 0.5f);
    billboard->setMode(Mode::FACE_CAMERA_PLANE);
    EXPECT_EQ(billboard->getMode(), Mode::FACE_CAMERA_PLANE);
}

// Both modes under a camera turned to the side, in front of a grey backdrop.
TEST_F(BillBoardTest, FramesOfBothModes) {
    director->setClearColor(gx::Color4F(0.3f, 0.3f, 0.3f, 1));
    camera->setPosition3D(Vec3(0, 0, 300));
    camera->setRotation3D(Vec3(0, 20, 0));
    for (int i = 0; i < 3; ++i) {
        // For i = 0, 1, 2 the quads stand at x = -150, -50, 50 and z = 0, -50, -100, the upper row
        // facing the camera's position and the lower row its plane. Scale 2 makes each 64 units
        // wide.
        add(Mode::FACE_CAMERA_POSITION, Vec3(-150.0f + 100 * i, 60, -50.0f * i))->setScale(2);
        add(Mode::FACE_CAMERA_PLANE, Vec3(-150.0f + 100 * i, -60, -50.0f * i))->setScale(2);
    }
    draw();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "3d/billboards", {2, 40}));
}
