#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "host/surface/SurfaceFactory.h"
#include "host/surface/headless/HeadlessSurface.h"

namespace {

// Uses EXPECT because the ASSERT macros need a function that returns void. On failure it records
// the reason and hands back a null pointer, so callers have to stop on their own ASSERT_TRUE.
std::unique_ptr<host::Surface> headless(host::SurfaceConfig config) {
    std::string reason;
    std::unique_ptr<host::Surface> surface = host::HeadlessSurface::create(config, &reason);
    EXPECT_TRUE(surface) << reason;
    return surface;
}

// Width and height differ so that swapped axes would show in a read-back.
host::SurfaceConfig smallConfig(int samples) {
    host::SurfaceConfig config;
    config.width = 64;
    config.height = 48;
    config.samples = samples;
    return config;
}

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok);
    return shader;
}

// Draws a white triangle over the lower-left half of the surface (in GL terms).
void drawDiagonalTriangle() {
    const char* vs = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fs));
    // A bound location takes effect at the next link, so this has to come before glLinkProgram for
    // the pointer set on attribute 0 to feed p.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    glUseProgram(program);
    const GLfloat points[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
    // The pointer is to client memory, not an offset, which needs no buffer bound to
    // GL_ARRAY_BUFFER. GL reads the array at glDrawArrays, so points must still be in scope there.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, points);
    glEnableVertexAttribArray(0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
}

// Collects the distinct red values. Red alone is enough because the test that uses this draws
// white on black, where the three colour channels are equal.
std::set<int> greyLevels(const host::Pixels& pixels) {
    std::set<int> levels;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            levels.insert(pixels.at(x, y)[0]);
    return levels;
}

} // namespace

class GlHeadlessSurface : public ::testing::TestWithParam<int> {};

TEST_P(GlHeadlessSurface, ClearsAndReadsBackBeforeAndAfterPresent) {
    auto surface = headless(smallConfig(GetParam()));
    ASSERT_TRUE(surface);
    ASSERT_TRUE(surface->makeCurrent());
    EXPECT_STREQ(surface->backendName(), "headless");
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), surface->drawFramebuffer());
    // Name 0 is GL's default framebuffer, so a non-zero name shows that drawing goes to a
    // framebuffer object.
    EXPECT_NE(surface->drawFramebuffer(), 0u);

    // Top half red, bottom half blue: GL's y axis points up, the read-back's rows go down.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 24, 64, 24);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor stays on: resolving and reading must not be clipped by it.
    glScissor(0, 0, 1, 1);

    // The same picture is read twice, once while still being drawn and once after present, and
    // both reads must agree on it.
    host::Pixels drawn;
    ASSERT_TRUE(surface->readPixels(drawn));
    surface->present();
    host::Pixels presented;
    ASSERT_TRUE(surface->readPixels(presented));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);

    for (const host::Pixels* p : {&drawn, &presented}) {
        ASSERT_EQ(p->width, 64);
        ASSERT_EQ(p->height, 48);
        const std::uint8_t* top = p->at(10, 5);
        const std::uint8_t* bottom = p->at(60, 40);
        EXPECT_EQ(top[0], 255);
        EXPECT_EQ(top[2], 0);
        EXPECT_EQ(bottom[0], 0);
        EXPECT_EQ(bottom[2], 255);
        EXPECT_EQ(bottom[3], 255);
    }
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), surface->drawFramebuffer())
        << "present leaves the drawing target bound";

    // The presented frame reads the same twice; the next frame reads as it is drawn.
    host::Pixels again;
    ASSERT_TRUE(surface->readPixels(again));
    EXPECT_EQ(again.rgba, presented.rgba);
    surface->makeCurrent();
    // The scissor test was switched off above, so this clear reaches the whole surface, including
    // the pixel checked below.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    host::Pixels next;
    ASSERT_TRUE(surface->readPixels(next));
    EXPECT_EQ(next.at(10, 5)[1], 255);
    EXPECT_EQ(next.at(10, 5)[0], 0);
    // GL keeps an error flag until it is read, so this one check at the end also covers the calls
    // made earlier in the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(GlHeadlessSurface, HasDepthAndStencilForDrawing) {
    auto surface = headless(smallConfig(GetParam()));
    ASSERT_TRUE(surface);
    surface->makeCurrent();
    GLint depthBits = 0;
    GLint stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // smallConfig asks for no depth format, so 24 and 8 bits are what a surface gets by default,
    // with and without multisampling.
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);
}

// Runs the parameterised tests once without multisampling and once with four samples, where a read
// needs a resolve first.
INSTANTIATE_TEST_SUITE_P(Samples, GlHeadlessSurface, ::testing::Values(0, 4));

TEST(GlHeadlessSurfaceMsaa, FourSamplesSmoothEdgesAndNoSamplesDoNot) {
    for (int samples : {0, 4}) {
        auto surface = headless(smallConfig(samples));
        ASSERT_TRUE(surface);
        surface->makeCurrent();
        EXPECT_EQ(surface->samples(), samples);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawDiagonalTriangle();
        surface->present();
        host::Pixels pixels;
        ASSERT_TRUE(surface->readPixels(pixels));
        std::set<int> levels = greyLevels(pixels);
        // Without multisampling a pixel is either covered or not, which leaves just 0 and 255.
        // With four samples an edge pixel with one sample covered averages to about 64, so further
        // levels appear.
        if (samples == 0)
            EXPECT_EQ(levels, (std::set<int>{0, 255}));
        else
            EXPECT_GT(levels.size(), 2u) << "resolved edge pixels mix the two colours";
    }
}

TEST(GlHeadlessSurfaceMsaa, SampleCountIsCappedByTheDriver) {
    // The request is far above what drivers offer. The surface must still be created and report
    // the driver's limit instead of the number asked for.
    auto surface = headless(smallConfig(1024));
    ASSERT_TRUE(surface);
    surface->makeCurrent();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    EXPECT_EQ(surface->samples(), maxSamples);
}

TEST(GlHeadlessSurfaceConfig, ContentScaleAndFormats) {
    host::SurfaceConfig config = smallConfig(0);
    config.contentScale = 2.0f;
    config.pixelFormat = host::PixelFormat::RGB565;
    config.depthFormat = host::kDepth16;
    auto surface = headless(config);
    ASSERT_TRUE(surface);
    surface->makeCurrent();
    // Sizes in the configuration are points: 64 by 48 at scale 2 gives 128 by 96 pixels, while
    // pointWidth stays 64.
    EXPECT_EQ(surface->pixelWidth(), 128);
    EXPECT_EQ(surface->pixelHeight(), 96);
    EXPECT_DOUBLE_EQ(surface->pointWidth(), 64.0);
    EXPECT_FLOAT_EQ(surface->contentScale(), 2.0f);
    GLint depthBits = 0;
    // Starts at -1 because the expected answer is 0; a query that wrote nothing would otherwise
    // pass.
    GLint stencilBits = -1;
    GLint greenBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    glGetIntegerv(GL_GREEN_BITS, &greenBits);
    EXPECT_EQ(depthBits, 16);
    EXPECT_EQ(stencilBits, 0);
    EXPECT_EQ(greenBits, 6);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    host::Pixels pixels;
    ASSERT_TRUE(surface->readPixels(pixels));
    EXPECT_EQ(pixels.width, 128);
    // The last pixel of the scaled surface. Full green fills its 6 bits and must widen to 255, and
    // alpha must read as opaque although RGB565 stores none.
    EXPECT_EQ(pixels.at(127, 95)[1], 255);
    EXPECT_EQ(pixels.at(127, 95)[3], 255);
}

TEST(GlHeadlessSurfaceConfig, TwoSurfacesKeepTheirOwnFrames) {
    auto a = headless(smallConfig(4));
    auto b = headless(smallConfig(0));
    ASSERT_TRUE(a && b);
    a->makeCurrent();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    a->present();
    b->makeCurrent();
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    b->present();
    b.reset(); // the shared EGL display must outlive it for a
    host::Pixels pixels;
    // The context of b was the last one made current and is now gone, so the read has to reach a's
    // frame without a makeCurrent from the caller.
    ASSERT_TRUE(a->readPixels(pixels));
    EXPECT_EQ(pixels.at(0, 0)[0], 255);
    EXPECT_EQ(pixels.at(0, 0)[1], 0);
}

TEST(GlSurfaceFactory, ChoosesHeadlessWhenForcedOrWithoutDisplayAndReportsFailures) {
    host::SurfaceConfig config = smallConfig(0);
    config.forceHeadless = true;
    std::string reason;
    std::unique_ptr<host::Surface> forced = host::SurfaceFactory::create(config, &reason);
    ASSERT_TRUE(forced) << reason;
    EXPECT_STREQ(forced->backendName(), "headless");
    // The reason is filled in on success too, and tells why this backend was chosen.
    EXPECT_NE(reason.find("headless forced"), std::string::npos);
    forced.reset();

    // forceHeadless is still set, so the refusal must come from the headless backend, whose name
    // starts the message.
    config.width = 0;
    EXPECT_FALSE(host::SurfaceFactory::create(config, &reason));
    EXPECT_NE(reason.find("headless: bad surface size"), std::string::npos) << reason;
}
