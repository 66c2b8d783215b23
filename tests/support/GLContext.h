#pragma once

// One headless OpenGL ES 2.0 context per test process, with a 960 x 640 target that
// tests draw into and read back. Made on first use, kept until the process ends.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/surface/Pixels.h"
#include "host/surface/Surface.h"

namespace testsupport {

class GLContext {
public:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 640;

    static GLContext& instance();

    // Null when no headless context could be made; reason() tells why.
    host::Surface* surface() const { return surface_.get(); }
    const std::string& reason() const { return reason_; }

    // Makes the context current and points drawing at the whole target.
    bool makeCurrent();
    // The target as drawn so far, top row first.
    host::Pixels read();

private:
    GLContext();

    std::unique_ptr<host::Surface> surface_;
    std::string reason_;
};

// A test that draws into the shared context. SetUp makes it current and puts back the GL
// defaults a test may have changed (program, blending, depth, stencil, scissor, culling,
// bound buffers and textures, attribute arrays), except the active texture unit, which
// state caches keep across resets. The target is cleared to transparent black.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    host::Pixels readPixels() { return GLContext::instance().read(); }
};

} // namespace testsupport
