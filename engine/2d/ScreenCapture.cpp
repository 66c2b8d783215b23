#include "2d/ScreenCapture.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/RefPtr.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "io/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/CustomCommand.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "scheduler/AsyncTaskPool.h"

namespace gx {
namespace utils {

namespace {

using Callback = std::function<void(bool, const std::string&)>;

// Main thread only; kept for the process.
struct CaptureState {
    CustomCommand command;
    // The listener waiting for the end of the frame, and the dispatcher it waits in.
    RefPtr<EventListenerCustom> pendingListener;
    RefPtr<EventDispatcher> pendingDispatcher;
    // The capture between its pixel read and its completion (0: none). A completion that
    // never comes (its task dropped when the pool stopped) ends it too, from whichever thread
    // lets the task go, so later captures are not refused for ever.
    std::atomic<unsigned> inProgress{0};
    unsigned lastCapture = 0;
};

CaptureState& state() {
    static CaptureState* captureState = new CaptureState();
    return *captureState;
}

void endCapture(unsigned capture) {
    state().inProgress.compare_exchange_strong(capture, 0);
}

void onCaptureScreen(const Callback& afterCaptured, const std::string& filename) {
    CaptureState& capture = state();
    if (capture.inProgress.load() != 0) {
        if (afterCaptured)
            afterCaptured(false, filename);
        return;
    }
    if (++capture.lastCapture == 0)
        ++capture.lastCapture;
    const unsigned thisCapture = capture.lastCapture;
    capture.inProgress = thisCapture;

    GLView* view = Director::getInstance()->getOpenGLView();
    const Size frame = view ? view->getFrameSize() : Size();
    const int width = static_cast<int>(frame.width);
    const int height = static_cast<int>(frame.height);
    const auto fail = [thisCapture, &afterCaptured] {
        endCapture(thisCapture);
        if (afterCaptured)
            afterCaptured(false, std::string());
    };
    if (width <= 0 || height <= 0)
        return fail();

    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> flipped;
    try {
        pixels.resize(rowBytes * static_cast<std::size_t>(height));
        flipped.resize(pixels.size());
    } catch (const std::bad_alloc&) {
        return fail();
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL hands the bottom row first.
    for (int row = 0; row < height; ++row)
        std::memcpy(flipped.data() + static_cast<std::size_t>(height - 1 - row) * rowBytes,
                    pixels.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes);

    RefPtr<Image> image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (!image || !image->initWithRawData(flipped.data(), static_cast<ssize_t>(flipped.size()), width, height,
                                          8, false))
        return fail();

    FileUtils* files = FileUtils::getInstance();
    const std::string outputFile =
        files->isAbsolutePath(filename) ? filename : files->getWritablePath() + filename;
    auto saved = std::make_shared<bool>(false);
    const std::shared_ptr<void> ended(nullptr, [thisCapture](void*) { endCapture(thisCapture); });
    Image* raw = image.get();
    // The completion owns the image and releases it on the main thread, where reference
    // counts change; nothing here touches it once the task is queued.
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [afterCaptured, outputFile, saved, image = std::move(image), thisCapture, ended](void*) {
            endCapture(thisCapture);
            if (afterCaptured)
                afterCaptured(*saved, outputFile);
        },
        nullptr, [raw, outputFile, saved] { *saved = raw->saveToFile(outputFile, true); });
}

} // namespace

void captureScreen(const Callback& afterCaptured, const std::string& filename) {
    CaptureState& capture = state();
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    // A listener left in a dispatcher that is gone (the Director was rebuilt) never fires.
    if (capture.pendingListener && capture.pendingDispatcher.get() == dispatcher)
        return;
    capture.pendingListener = nullptr;

    capture.command.init(std::numeric_limits<float>::max());
    capture.command.func = [afterCaptured, filename] { onCaptureScreen(afterCaptured, filename); };
    capture.pendingDispatcher.reset(dispatcher);
    capture.pendingListener.reset(
        dispatcher->addCustomEventListener(Director::EVENT_AFTER_DRAW, [](EventCustom*) {
            CaptureState& current = state();
            Director* frameDirector = Director::getInstance();
            if (current.pendingDispatcher)
                current.pendingDispatcher->removeEventListener(current.pendingListener.get());
            current.pendingListener = nullptr;
            current.pendingDispatcher = nullptr;
            // The frame is still in the back buffer: draw only the capture step.
            Renderer* renderer = frameDirector->getRenderer();
            renderer->addCommand(&current.command);
            renderer->render();
        }));
}

} // namespace utils
} // namespace gx
