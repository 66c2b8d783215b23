#pragma once

// What the frame-timing benchmarks share: a clock, the median, and a view that lets the
// Director draw into a headless surface's frame buffer.

#include <algorithm>
#include <chrono>
#include <vector>

#include "director/Director.h"
#include "platform/GLView.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class HeadlessView : public gx::GLView {
public:
    HeadlessView(int width, int height) {
        setFrameSize(static_cast<float>(width), static_cast<float>(height));
    }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// Gives the Director a headless view of that size with an exact-fit design resolution.
inline void useHeadlessView(int width, int height) {
    auto* view = new HeadlessView(width, height);
    view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                  gx::ResolutionPolicy::EXACT_FIT);
    gx::Director::getInstance()->setOpenGLView(view);
    view->release();
}

} // namespace bench
