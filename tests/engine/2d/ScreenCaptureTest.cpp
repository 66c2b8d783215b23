#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "2d/ScreenCapture.h"
#include "base/RefPtr.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Image.h"
#include "scheduler/AsyncTaskPool.h"

using gx::Color4B;

namespace {

struct Capture {
    int calls = 0;
    bool succeeded = false;
    std::string path;
};

std::function<void(bool, const std::string&)> recordInto(Capture& capture) {
    return [&capture](bool succeeded, const std::string& path) {
        ++capture.calls;
        capture.succeeded = succeeded;
        capture.path = path;
    };
}

} // namespace

class ScreenCaptureTest : public WritableFolderGLTest {
protected:
    void SetUp() override {
        WritableFolderGLTest::SetUp();
        if (HasFatalFailure())
            return;
        // Red on top, blue below.
        gx::Scene* scene = gx::Scene::create();
        gx::LayerColor* top = gx::LayerColor::create(Color4B(255, 0, 0, 255), 960, 320);
        top->setPosition(0, 320);
        scene->addChild(top);
        scene->addChild(gx::LayerColor::create(Color4B(0, 0, 255, 255), 960, 320));
        director->runWithScene(scene);
    }

    // Frames until the capture called back (the file is written on the I/O worker).
    void drawUntilCalled(const Capture& capture) {
        for (int i = 0; i < 500 && capture.calls == 0; ++i) {
            director->drawScene();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

// The frame just drawn lands in the file, top row first; a second request in the same
// frame is dropped without a call.
TEST_F(ScreenCaptureTest, WritesTheLastFrameUnderTheWritablePath) {
    Capture first;
    Capture second;
    gx::utils::captureScreen(recordInto(first), "shot.png");
    gx::utils::captureScreen(recordInto(second), "other.png");
    drawUntilCalled(first);
    ASSERT_EQ(first.calls, 1);
    EXPECT_TRUE(first.succeeded);
    EXPECT_EQ(first.path, folder / "shot.png");
    EXPECT_EQ(second.calls, 0);

    gx::RefPtr<gx::Image> image = gx::RefPtr<gx::Image>::adopt(new gx::Image());
    ASSERT_TRUE(image->initWithImageFile(first.path));
    ASSERT_EQ(image->getWidth(), 960);
    ASSERT_EQ(image->getHeight(), 640);
    EXPECT_FALSE(image->hasAlpha());
    const unsigned char* topLeft = image->getData();
    const unsigned char* bottomLeft = image->getData() + static_cast<std::size_t>(639) * 960 * 3;
    EXPECT_EQ(topLeft[0], 255);
    EXPECT_EQ(topLeft[2], 0);
    EXPECT_EQ(bottomLeft[0], 0);
    EXPECT_EQ(bottomLeft[2], 255);

    // An absolute name is used as it is; a folder that is missing fails with its path.
    Capture absolute;
    gx::utils::captureScreen(recordInto(absolute), folder / "absolute.jpg");
    drawUntilCalled(absolute);
    EXPECT_TRUE(absolute.succeeded);
    EXPECT_EQ(absolute.path, folder / "absolute.jpg");
    Capture missing;
    gx::utils::captureScreen(recordInto(missing), "missing/shot.png");
    drawUntilCalled(missing);
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.path, folder / "missing/shot.png");
}

// While a capture's file is still being written, the next capture fails at once with the
// name it was given.
TEST_F(ScreenCaptureTest, FailsWhileThePreviousFileIsBeingWritten) {
    // Holds the I/O worker, so the first capture's write waits behind it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    gx::AsyncTaskPool::getInstance()->enqueue(gx::AsyncTaskPool::TaskType::TASK_IO, nullptr, nullptr,
                                              [released] { released.wait(); });
    Capture first;
    gx::utils::captureScreen(recordInto(first), "first.png");
    director->drawScene();
    Capture second;
    gx::utils::captureScreen(recordInto(second), "second.png");
    director->drawScene();
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(second.succeeded);
    EXPECT_EQ(second.path, "second.png");
    EXPECT_EQ(first.calls, 0);

    release.set_value();
    drawUntilCalled(first);
    EXPECT_TRUE(first.succeeded);
}

// A capture whose write was dropped (the I/O tasks were stopped) does not block the next.
TEST_F(ScreenCaptureTest, ADroppedWriteDoesNotRefuseLaterCaptures) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    gx::AsyncTaskPool* pool = gx::AsyncTaskPool::getInstance();
    pool->enqueue(gx::AsyncTaskPool::TaskType::TASK_IO, nullptr, nullptr, [released] { released.wait(); });
    Capture dropped;
    gx::utils::captureScreen(recordInto(dropped), "dropped.png");
    director->drawScene();
    pool->stopTasks(gx::AsyncTaskPool::TaskType::TASK_IO);
    release.set_value();

    Capture next;
    gx::utils::captureScreen(recordInto(next), "next.png");
    drawUntilCalled(next);
    EXPECT_EQ(dropped.calls, 0);
    ASSERT_EQ(next.calls, 1);
    EXPECT_TRUE(next.succeeded);
    EXPECT_EQ(next.path, folder / "next.png");
}
