// The animated camera over the writer's camera paths: sample counts, snapping and blending
// between samples (against the samples numpy works out), the end of the flight, refused
// paths, and golden frames of a flight over a few boxes.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "3d/Sprite3D.h"
#include "base/RefPtr.h"
#include "engine/2d/SpriteTestSupport.h"
#include "game/skin/AnimatedCamera.h"
#include "io/FileUtils.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"

namespace {

class AnimatedCameraTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(paths.path().empty());
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --camera " + paths.path() +
            " && /usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --sprites " +
            paths.path();
        ASSERT_EQ(std::system(command.c_str()), 0);
        gx::FileUtils::getInstance()->setSearchPaths({paths.slashed()});
        std::ifstream in(paths / "camera.json");
        std::stringstream text;
        text << in.rdbuf();
        expected.Parse(text.str().c_str());
        ASSERT_TRUE(expected.IsObject());
        // The scene enters, so that cameras added later are running at once.
        director->mainLoop(0);
    }
    void TearDown() override {
        if (scene != nullptr)
            scene->removeAllChildren();
        SceneGLTest::TearDown();
    }

    // Sample i of the file's camera (or target) track, as numpy works it out.
    gx::Vec3 sample(const char* file, const char* track, int i) const {
        const auto& point = expected[file][track][i];
        return gx::Vec3(point[0].GetFloat(), point[1].GetFloat(), point[2].GetFloat());
    }
    static void expectNear(const gx::Vec3& actual, const gx::Vec3& wanted, const char* what) {
        EXPECT_NEAR(actual.x, wanted.x, 1e-4f) << what;
        EXPECT_NEAR(actual.y, wanted.y, 1e-4f) << what;
        EXPECT_NEAR(actual.z, wanted.z, 1e-4f) << what;
    }
    // Where the camera looks: a point one unit along its view direction.
    static gx::Vec3 forward(AnimatedCamera* camera) {
        gx::Vec3 direction;
        camera->getNodeToWorldTransform().transformVector(gx::Vec3(0, 0, -1), &direction);
        direction.normalize();
        return direction;
    }
    static gx::Vec3 towards(const gx::Vec3& from, const gx::Vec3& to) {
        gx::Vec3 direction(to.x - from.x, to.y - from.y, to.z - from.z);
        direction.normalize();
        return direction;
    }

    testsupport::TempFolder paths{"vostel-camera"};
    rapidjson::Document expected;
};

} // namespace

TEST_F(AnimatedCameraTest, SamplesAboutThirtyTimesASecond) {
    for (const auto& [file, count] : {std::pair{"flight_1s.c3b", 30u}, std::pair{"flight_2s.c3b", 61u}}) {
        gx::RefPtr<AnimatedCamera> camera(AnimatedCamera::create());
        camera->playAnimation(file);
        EXPECT_TRUE(camera->isPlaying()) << file;
        ASSERT_EQ(camera->getCameraPositions().size(), count) << file;
        ASSERT_EQ(camera->getTargetPositions().size(), count) << file;
        for (unsigned i = 0; i < count; ++i) {
            expectNear(camera->getCameraPositions()[i], sample(file, "camera", static_cast<int>(i)), file);
            expectNear(camera->getTargetPositions()[i], sample(file, "target", static_cast<int>(i)), file);
        }
    }
}

// The step moves the camera by the elapsed time before adding dt: elapsed e puts it at the
// sample position e / duration x count.
TEST_F(AnimatedCameraTest, SnapsNearASampleAndBlendsBetweenThem) {
    AnimatedCamera* camera = AnimatedCamera::create();
    scene->addChild(camera);
    camera->playAnimation("flight_1s.c3b");
    // Position 0 at elapsed 0.
    camera->updateTrack(2.05f / 30.0f);
    expectNear(camera->getPosition3D(), sample("flight_1s.c3b", "camera", 0), "at 0");
    // Position 2.05: on sample 2, looking at target 2.
    camera->updateTrack(0.45f / 30.0f);
    expectNear(camera->getPosition3D(), sample("flight_1s.c3b", "camera", 2), "at 2.05");
    expectNear(forward(camera), towards(camera->getPosition3D(), sample("flight_1s.c3b", "target", 2)),
               "look 2.05");
    // Position 2.5: half way between samples 2 and 3.
    camera->updateTrack(0.0f);
    const gx::Vec3 a = sample("flight_1s.c3b", "camera", 2);
    const gx::Vec3 b = sample("flight_1s.c3b", "camera", 3);
    expectNear(camera->getPosition3D(), gx::Vec3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2),
               "at 2.5");
    const gx::Vec3 ta = sample("flight_1s.c3b", "target", 2);
    const gx::Vec3 tb = sample("flight_1s.c3b", "target", 3);
    expectNear(
        forward(camera),
        towards(camera->getPosition3D(), gx::Vec3((ta.x + tb.x) / 2, (ta.y + tb.y) / 2, (ta.z + tb.z) / 2)),
        "look 2.5");
}

TEST_F(AnimatedCameraTest, FlightEndsAtTheDurationAndKeepsTheLastPlace) {
    AnimatedCamera* camera = AnimatedCamera::create();
    scene->addChild(camera);
    camera->playAnimation("flight_1s.c3b");
    int steps = 0;
    while (camera->isPlaying() && steps < 100) {
        camera->updateTrack(0.1f);
        ++steps;
    }
    EXPECT_EQ(steps, 10);
    EXPECT_GE(camera->getElapsed(), camera->getDuration());
    const gx::Vec3 last = camera->getPosition3D();
    expectNear(last, sample("flight_1s.c3b", "camera", 27), "at 27");
    camera->updateTrack(0.1f);
    expectNear(camera->getPosition3D(), last, "stopped");

    // In the scene the step runs every frame; a new flight restarts from its start.
    camera->playAnimation("flight_2s.c3b");
    // A new timer's first pass only starts it.
    director->mainLoop(0.25f);
    director->mainLoop(0.25f);
    EXPECT_TRUE(camera->isPlaying());
    EXPECT_GT(camera->getElapsed(), 0.0f);
    expectNear(camera->getPosition3D(), sample("flight_2s.c3b", "camera", 0), "restart");
}

TEST_F(AnimatedCameraTest, UnusablePathsLeaveTheCameraStopped) {
    for (const char* file : {"camera_only.c3b", "flight_0s.c3b", "flight_nan.c3b", "flight_negative.c3b",
                             "flight_11min.c3b", "none.c3b"}) {
        gx::RefPtr<AnimatedCamera> camera(AnimatedCamera::create());
        camera->setPosition3D(gx::Vec3(1, 2, 3));
        camera->playAnimation(file);
        EXPECT_FALSE(camera->isPlaying()) << file;
        EXPECT_TRUE(camera->getCameraPositions().empty()) << file;
        camera->updateTrack(0.1f);
        expectNear(camera->getPosition3D(), gx::Vec3(1, 2, 3), file);
    }
    // A failed start also stops a flight in progress.
    gx::RefPtr<AnimatedCamera> camera(AnimatedCamera::create());
    camera->playAnimation("flight_1s.c3b");
    ASSERT_TRUE(camera->isPlaying());
    camera->playAnimation("camera_only.c3b");
    EXPECT_FALSE(camera->isPlaying());
}

TEST_F(AnimatedCameraTest, GoldenFlightOverBoxes) {
    AnimatedCamera* camera = AnimatedCamera::create();
    ASSERT_TRUE(camera->initPerspective(60, 960.0f / 640.0f, 0.5f, 200));
    camera->setCameraFlag(2);
    camera->setDepth(1); // after the scene's own camera
    scene->addChild(camera);
    const float spots[][3] = {{0, 0, 0}, {4, 0, -3}, {-3, 0, -6}, {6, 0, 4}};
    for (const auto& spot : spots) {
        gx::Sprite3D* box = gx::Sprite3D::create("cube.c3b");
        ASSERT_NE(box, nullptr);
        box->setPosition3D(gx::Vec3(spot[0], spot[1], spot[2]));
        scene->addChild(box);
        box->setCameraMask(2); // after addChild, which gives the parent's mask
    }
    camera->playAnimation("flight_1s.c3b");
    // The step's timer starts; then frames at elapsed 0, 0.35 and 0.7 s (sample
    // positions 0, 10.5 and 21).
    director->mainLoop(0);
    const char* goldens[] = {"skin/camera_flight_0", "skin/camera_flight_1", "skin/camera_flight_2"};
    for (int shot = 0; shot < 3; ++shot) {
        director->mainLoop(0.35f);
        EXPECT_TRUE(testsupport::matchesGolden(readPixels(), goldens[shot])) << shot;
    }
}
