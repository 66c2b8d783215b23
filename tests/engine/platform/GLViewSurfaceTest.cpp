/*
 * Checks the drawing surface behind a GL view: its formats, size in pixels, multisampling,
 * clearing, shutdown and the touches it passes on. Most tests make a 64 x 48 point headless
 * surface view and either wrap it in a GL view or give the director a recording view in its place.
 * Rendering is judged by running the director's main loop and reading the pixels back. The
 * screen's scale has to be set before a view is made, so the fixture pins it to 1.0 first and
 * resets it last.
 */
#include <GLES3/gl3.h>

#include <cstdio>

#include "base/Types.h"
#include "engine/director/DirectorTestSupport.h"
#include "host/app/FrameClock.h"
#include "host/surface/Pixels.h"
#include "host/device/Screen.h"
#include "host/surface/Surface.h"
#include "platform/EAGLView.h"
#include "platform/GLViewImpl.h"

namespace {

// Needs a current GL context. The string must start like "OpenGL ES 3.2", which gives 3 and 2; a
// null string or another layout counts as not ES 3.
bool contextIsEs3() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    return version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2 && major >= 3;
}

// A sample count of 0 also turns the multisampling flag off, so one number selects both arguments.
gx::EAGLView* headlessView(unsigned samples) {
    return gx::EAGLView::viewWithFrame(gx::Rect(0, 0, 64, 48), gx::EAGLView::kColorFormatRGBA8, 0x88F0, false,
                                       samples > 0, samples);
}

// Every pixel of the last frame has this colour (within one step of rounding).
::testing::AssertionResult frameIs(gx::EAGLView* view, int r, int g, int b) {
    host::Pixels pixels;
    if (!view->getSurface()->readPixels(pixels))
        return ::testing::AssertionFailure() << "no read-back";
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint8_t* p = pixels.at(x, y);
            // Colours may differ by one step because a float channel is rounded to 8 bits, but
            // alpha has to be exactly 255. The first pixel that is off ends the scan and is named
            // in the failure.
            if (std::abs(p[0] - r) > 1 || std::abs(p[1] - g) > 1 || std::abs(p[2] - b) > 1 || p[3] != 255)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << int(p[0]) << " " << int(p[1]) << " "
                       << int(p[2]) << " " << int(p[3]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Records the raw reports the surface hands on.
class ReportView : public gx::GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void setIMEKeyboardState(bool) override {}
    void swapBuffers() override {}
    // Replaces the base handling instead of extending it, so no touches are tracked and the ids
    // appear just as the surface sent them. Reads element 0 without a check, so a report must hold
    // at least one touch.
    void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) override {
        began.assign(ids, ids + num);
        xs0 = xs[0];
        ys0 = ys[0];
    }
    // The overload that also carries force. Declaring it hides the base's other handleTouchesMove
    // by name, which the using declaration below brings back.
    void handleTouchesMove(int num, intptr_t ids[], float[], float[], float fs[], float ms[]) override {
        moved.assign(ids, ids + num);
        force = fs[0];
        maxForce = ms[0];
    }
    using gx::GLView::handleTouchesMove;
    std::vector<intptr_t> began;
    std::vector<intptr_t> moved;
    float xs0 = 0, ys0 = 0, force = 0, maxForce = 0;
};

// Views on a screen of one pixel per point unless a test says otherwise.
class GLViewSurface : public DirectorFixture {
protected:
    void SetUp() override {
        host::Screen::main().setScale(1.0);
        DirectorFixture::SetUp();
    }
    // The director goes first and the screen's scale after it, so nothing is torn down under a
    // different scale than it was made with.
    void TearDown() override {
        DirectorFixture::TearDown();
        host::Screen::main().reset();
    }
};

} // namespace

TEST(GLViewFormats, ContextAttributesBecomeTheNextViewsFormats) {
    struct Case {
        gx::GLContextAttrs attrs;
        const char* pixelFormat;
        unsigned depthFormat;
    };
    // Each case starts from the formats the one before left.
    const Case cases[] = {
        {{8, 8, 8, 8, 24, 8}, gx::EAGLView::kColorFormatRGBA8, 0x88F0},
        {{8, 8, 8, 0, 16, 0}, gx::EAGLView::kColorFormatRGBA8, 0x88F0},
        {{5, 6, 5, 0, 0, 0}, gx::EAGLView::kColorFormatRGB565, 0},
        {{8, 8, 8, 0, 16, 0}, gx::EAGLView::kColorFormatRGB565, 0},
    };
    for (const Case& c : cases) {
        gx::GLContextAttrs attrs = c.attrs;
        gx::GLView::setGLContextAttrs(attrs);
        // Setting the attributes does not touch the formats by itself; this step derives them, and
        // the getters below read its result.
        gx::GLViewImpl::convertAttributes();
        EXPECT_EQ(gx::GLViewImpl::getPixelFormat(), c.pixelFormat);
        EXPECT_EQ(gx::GLViewImpl::getDepthFormat(), c.depthFormat);
    }
    gx::GLContextAttrs defaults = {8, 8, 8, 8, 24, 8};
    // The attributes are static and outlive the test, so they go back to the values of the first
    // row.
    gx::GLView::setGLContextAttrs(defaults);
    EXPECT_EQ(gx::EAGLView::convertPixelFormat(gx::EAGLView::kColorFormatRGB565), 0x8D62u);
    // A name the conversion does not know gives a fallback format instead of an error.
    EXPECT_EQ(gx::EAGLView::convertPixelFormat("anything else"), 0x8058u);
}

TEST_F(GLViewSurface, EachFrameClearsTheSurfaceToTheClearColour) {
    gx::EAGLView* eagl = headlessView(4);
    ASSERT_NE(eagl, nullptr);
    gx::GLViewImpl* view = gx::GLViewImpl::createWithEAGLView(eagl);
    director->setOpenGLView(view);
    EXPECT_EQ(view->getFrameSize().width, 64);
    // No design size has been set yet, so it equals the frame size.
    EXPECT_EQ(view->getDesignResolutionSize().height, 48);
    EXPECT_EQ(director->getWinSize().width, 64);
    EXPECT_EQ(eagl->getWidth(), 64);
    EXPECT_EQ(eagl->getHeight(), 48);

    // The channels are whole 255ths, so the expected bytes follow directly: 51 / 255 comes back as
    // 51.
    director->setClearColor(gx::Color4F(1.0f, 51.0f / 255, 204.0f / 255, 1.0f));
    director->mainLoop(1.0f / 60);
    EXPECT_TRUE(frameIs(eagl, 255, 51, 204));
    // A second, different colour shows that each frame clears anew; a surface cleared only once
    // would still hold the first one.
    director->setClearColor(gx::Color4F(0.0f, 128.0f / 255, 64.0f / 255, 1.0f));
    director->mainLoop(1.0f / 60);
    EXPECT_TRUE(frameIs(eagl, 0, 128, 64));
}

TEST_F(GLViewSurface, SurfaceHasTheScreensPixelsPerPoint) {
    // Set before the view is made: 64 x 48 points at 2 pixels each give the 128 x 96 surface
    // expected below.
    host::Screen::main().setScale(2.0);
    gx::EAGLView* eagl = headlessView(0);
    ASSERT_NE(eagl, nullptr);
    EXPECT_EQ(eagl->getContentScaleFactor(), 2.0f);
    EXPECT_EQ(eagl->getWidth(), 128);
    EXPECT_EQ(eagl->getHeight(), 96);
    gx::GLViewImpl* view = gx::GLViewImpl::createWithEAGLView(eagl);
    EXPECT_EQ(view->getContentScaleFactor(), 2.0f);
    EXPECT_EQ(view->getFrameSize().width, 128) << "the frame size is in surface pixels";
    gx::Vec2 p = eagl->convertPointFromViewToSurface(gx::Vec2(32, 24));
    EXPECT_EQ(p.x, 64.0f);
    EXPECT_EQ(p.y, 48.0f);

    // No value stands for a screen without a known scale, and one pixel per point is assumed then.
    // The fixture's teardown undoes this.
    host::Screen::main().setScale(std::nullopt);
    EXPECT_EQ(gx::EAGLView::mainScreenScale(), 1.0f) << "a screen that does not answer";
}

TEST_F(GLViewSurface, MultisamplingUsesTheSamplesAskedForCappedByTheDriver) {
    // Made before the GL queries below, which need a current context. Its own check comes ahead of
    // the skip, so it runs on an ES 2 host too.
    gx::EAGLView* single = headlessView(0);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getSamples(), 0);
    if (!contextIsEs3())
        GTEST_SKIP() << "multisampling needs OpenGL ES 3 on this host";
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    gx::EAGLView* four = headlessView(4);
    // Four times the driver's limit, to force the cap: with a limit of 8 this asks for 32 and must
    // get 8, while the view above still gets its 4.
    gx::EAGLView* many = headlessView(static_cast<unsigned>(maxSamples) * 4);
    ASSERT_NE(four, nullptr);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(four->getSamples(), std::min(4, static_cast<int>(maxSamples)));
    EXPECT_EQ(many->getSamples(), maxSamples);
    EXPECT_TRUE(many->isMultiSampling());
}

TEST_F(GLViewSurface, EndStopsTheFrameCallerAndTakesTheSurfaceAway) {
    gx::EAGLView* eagl = headlessView(0);
    ASSERT_NE(eagl, nullptr);
    // Keeps the surface view alive past end(), so it can still be asked about its surface.
    eagl->retain();
    gx::GLViewImpl* view = gx::GLViewImpl::createWithEAGLView(eagl);
    view->retain();
    gx::DirectorCaller::getInstance()->startMainLoop();
    ASSERT_TRUE(gx::DirectorCaller::getInstance()->clock().isRunning());

    view->end(); // drops the retain above
    EXPECT_FALSE(gx::DirectorCaller::getInstance()->clock().isRunning());
    EXPECT_EQ(eagl->getSurface(), nullptr);
    // With its surface gone the view cannot be made current, and says so by returning false.
    EXPECT_FALSE(eagl->makeCurrent());
    eagl->release();
}

TEST_F(GLViewSurface, SurfaceHandsOnAtMostTenTouchesOfAReport) {
    gx::EAGLView* eagl = headlessView(0);
    ASSERT_NE(eagl, nullptr);
    ReportView* view = new ReportView();
    // Nothing links the surface view to this one directly; the touches find it through the
    // director.
    director->setOpenGLView(view);
    view->release();

    std::vector<host::TouchPoint> points;
    // Twelve points with ids 1 to 12, two more than a report may carry. The first lies at (5, 7),
    // which is what the view must see unscaled.
    for (int i = 0; i < 12; ++i)
        points.push_back(host::TouchPoint{i + 1, 10.0f * i + 5, 2.0f * i + 7, 0.5f, 2.0f});
    eagl->handleTouches(host::TouchPhase::Began, points.data(), points.size());
    EXPECT_EQ(view->began, (std::vector<intptr_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(view->xs0, 5.0f) << "host positions are surface pixels already";
    EXPECT_EQ(view->ys0, 7.0f);

    eagl->handleTouches(host::TouchPhase::Moved, points.data(), 1);
    EXPECT_EQ(view->moved, (std::vector<intptr_t>{1}));
    EXPECT_EQ(view->force, 0.5f);
    EXPECT_EQ(view->maxForce, 2.0f);

    // At one pixel per point the conversion changes nothing, unlike in the test with a scale of 2.
    gx::Vec2 p = eagl->convertPointFromViewToSurface(gx::Vec2(32, 24));
    EXPECT_EQ(p.x, 32.0f);
    EXPECT_EQ(p.y, 24.0f);
}
