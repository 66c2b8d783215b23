/*
 * Checks how a GL view maps a design resolution onto its frame, and how the director, the default
 * camera viewport and the GL scissor box follow. Most tests set the design size on a view and
 * compare the resulting scales and rectangles with numbers worked out beforehand. The first
 * fixture hands the director a surfaceless 2048 x 1536 view, enough for pure arithmetic. The
 * second builds views over headless surfaces, for the scissor box and the content scale, and pins
 * the screen's scale around each test. One test runs a director that has no view at all.
 */
#include <GLES2/gl2.h>

#include <cstdio>

#include "3d/Camera.h"
#include "engine/director/DirectorTestSupport.h"
#include "host/device/Screen.h"
#include "platform/EAGLView.h"
#include "platform/GLViewImpl.h"

namespace {

// A GL view without a surface whose frame size the test sets.
class SizedView : public gx::GLView {
public:
    // The frame size stands in for a surface's pixel size; every scale and viewport expected below
    // is derived from it.
    SizedView(float width, float height) { setFrameSize(width, height); }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// One row of the policy table. The design size is the one the view ends up with, which
// FIXED_HEIGHT and FIXED_WIDTH change: at scale 2.4 a width of 2048 needs 853.33 units, rounded up
// to 854, and that makes the viewport 854 * 2.4 = 2049.6 wide, starting at -0.8.
struct PolicyCase {
    gx::ResolutionPolicy policy;
    float scaleX, scaleY;
    float designW, designH;
    gx::Rect viewport;
    gx::Size visibleSize;
    gx::Vec2 visibleOrigin;
};

// A 2048 x 1536 surface showing a 1136 x 640 design, computed independently (float
// arithmetic as the view does it) by a short script.
const PolicyCase kPolicies[] = {
    {gx::ResolutionPolicy::EXACT_FIT,
     1.802817f,
     2.400000f,
     1136,
     640,
     {0, 0, 2048, 1536},
     {1136, 640},
     {0, 0}},
    {gx::ResolutionPolicy::NO_BORDER,
     2.400000f,
     2.400000f,
     1136,
     640,
     {-339.2001f, 0, 2726.4001f, 1536},
     {853.3333f, 640},
     {141.3333f, 0}},
    {gx::ResolutionPolicy::SHOW_ALL,
     1.802817f,
     1.802817f,
     1136,
     640,
     {0, 191.0986f, 2048, 1153.8027f},
     {1136, 640},
     {0, 0}},
    {gx::ResolutionPolicy::FIXED_HEIGHT,
     2.400000f,
     2.400000f,
     854,
     640,
     {-0.8f, 0, 2049.6001f, 1536},
     {854, 640},
     {0, 0}},
    {gx::ResolutionPolicy::FIXED_WIDTH,
     1.802817f,
     1.802817f,
     1136,
     852,
     {0, 0, 2048, 1536},
     {1136, 852},
     {0, 0}},
    {gx::ResolutionPolicy::NOT_SET, 1.802817f, 2.400000f, 1136, 640, {0, 0, 2048, 1536}, {1136, 640}, {0, 0}},
};

const char* policyName(gx::ResolutionPolicy policy) {
    // Indexed by the enumerator's value, so the names must stay in the enum's order and a new
    // policy needs an entry here, or the lookup runs past the end.
    static const char* const names[] = {"EXACT_FIT",    "NO_BORDER",   "SHOW_ALL",
                                        "FIXED_HEIGHT", "FIXED_WIDTH", "NOT_SET"};
    return names[static_cast<int>(policy)];
}

// The default tolerance covers table values written with four decimals. Passing 0 demands the very
// same floats, which is how a test shows that a rectangle was not touched.
void expectRect(const gx::Rect& actual, const gx::Rect& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

class GLViewResolution : public DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        view = new SizedView(2048, 1536);
        director->setOpenGLView(view);
        // Gives up the reference from new, so the director is what keeps the view alive. The raw
        // pointer is good only while the director holds this view.
        view->release();
    }
    SizedView* view = nullptr;
};

} // namespace

TEST_F(GLViewResolution, EveryPolicyGivesTheScalesViewportAndVisibleArea) {
    for (const PolicyCase& c : kPolicies) {
        SCOPED_TRACE(policyName(c.policy));
        // One view takes every policy in turn, so each row also shows that nothing of the previous
        // one lingers. The full 1136 x 640 is passed each time because a fixed policy replaces one
        // side of the stored design.
        view->setDesignResolutionSize(1136, 640, c.policy);
        const gx::Rect& vp = view->getViewPortRect();
        const gx::Rect visible = view->getVisibleRect();
        std::printf("%-12s scale %.6f x %.6f  design %g x %g  viewport (%.4f, %.4f, %.4f, %.4f)  "
                    "visible (%.4f, %.4f, %.4f, %.4f)\n",
                    policyName(c.policy), view->getScaleX(), view->getScaleY(),
                    view->getDesignResolutionSize().width, view->getDesignResolutionSize().height,
                    vp.origin.x, vp.origin.y, vp.size.width, vp.size.height, visible.origin.x,
                    visible.origin.y, visible.size.width, visible.size.height);

        EXPECT_EQ(view->getResolutionPolicy(), c.policy);
        // With NO_BORDER both scales are the larger of 2048 / 1136 = 1.802817 and 1536 / 640 =
        // 2.4, and with SHOW_ALL the smaller, which leaves (1536 - 640 * 1.802817) / 2 = 191.0986
        // pixels below the viewport.
        EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-6f);
        EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-6f);
        EXPECT_EQ(view->getDesignResolutionSize().width, c.designW);
        EXPECT_EQ(view->getDesignResolutionSize().height, c.designH);
        // NO_BORDER overflows the frame: 1136 * 2.4 = 2726.4 pixels across, hence a left edge at
        // (2048 - 2726.4) / 2 = -339.2. Only 2048 / 2.4 = 853.33 units of that show, starting
        // 141.33 units in.
        expectRect(vp, c.viewport);
        expectRect(visible,
                   gx::Rect(c.visibleOrigin.x, c.visibleOrigin.y, c.visibleSize.width, c.visibleSize.height));
        // The Director follows the view.
        EXPECT_EQ(director->getWinSize().width, c.designW);
        EXPECT_EQ(director->getWinSize().height, c.designH);
        expectRect(gx::Rect(director->getVisibleOrigin().x, director->getVisibleOrigin().y,
                            director->getVisibleSize().width, director->getVisibleSize().height),
                   visible);
    }
}

TEST_F(GLViewResolution, ZeroSidesAreIgnoredAndALaterFrameSizeLeavesTheDesign) {
    view->setDesignResolutionSize(1136, 640, gx::ResolutionPolicy::SHOW_ALL);
    // A copy, not a reference, so the comparisons further down are with the rectangle as it was
    // here.
    const gx::Rect before = view->getViewPortRect();
    // Both calls name another policy than the one in force, so a call that was only partly ignored
    // would show up in the policy check.
    view->setDesignResolutionSize(0, 640, gx::ResolutionPolicy::EXACT_FIT);
    view->setDesignResolutionSize(1136, 0, gx::ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(view->getResolutionPolicy(), gx::ResolutionPolicy::SHOW_ALL);
    expectRect(view->getViewPortRect(), before, 0);

    view->setFrameSize(1024, 768);
    EXPECT_EQ(view->getFrameSize().width, 1024);
    EXPECT_EQ(view->getDesignResolutionSize().width, 1136) << "the design stays";
    expectRect(view->getViewPortRect(), before, 0); // nothing is recomputed

    // A view whose frame is still zero keeps its unit scales.
    SizedView* empty = new SizedView(0, 0);
    // The design size is stored even though there is no frame to fit it to; only the scales stay
    // as they were.
    empty->setDesignResolutionSize(480, 320, gx::ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(empty->getScaleX(), 1.0f);
    EXPECT_EQ(empty->getDesignResolutionSize().width, 480);
    // This view was never given to the director, so the reference from new is the test's to drop.
    empty->release();
}

TEST_F(GLViewResolution, DesignChangeReappliesTheProjectionAndSetsTheCamerasViewportInPixels) {
    int projections = 0;
    // Counts events rather than noting that one came, so applying the projection twice for a
    // single design change would fail as well.
    director->getEventDispatcher()->addCustomEventListener(gx::Director::EVENT_PROJECTION_CHANGED,
                                                           [&](gx::EventCustom*) { ++projections; });
    view->setDesignResolutionSize(1136, 640, gx::ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(projections, 1);
    // The whole window in points, scaled and offset into the viewport.
    const gx::experimental::Viewport& vp = gx::Camera::getDefaultViewport();
    EXPECT_NEAR(vp._left, 0, 1e-3);
    EXPECT_NEAR(vp._bottom, 191.0986f, 1e-3);
    EXPECT_NEAR(vp._width, 2048, 1e-3);
    EXPECT_NEAR(vp._height, 1153.8027f, 1e-3);

    // Points are scaled and then shifted by the viewport's origin, while sizes are only scaled:
    // the bottom edge becomes 20 * 1.802817 + 191.0986 = 227.155 and the width 100 * 1.802817 =
    // 180.28.
    view->setViewPortInPoints(10, 20, 100, 50);
    EXPECT_NEAR(gx::Camera::getDefaultViewport()._left, 10 * 1.802817f, 1e-3);
    EXPECT_NEAR(gx::Camera::getDefaultViewport()._bottom, 20 * 1.802817f + 191.0986f, 1e-3);
    EXPECT_NEAR(gx::Camera::getDefaultViewport()._width, 180.2817f, 1e-3);
}

TEST(DirectorWithoutView, VisibleAreaIsZeroAndConversionsPassPointsThrough) {
    ScopedDataRoot dataRoot;
    gx::Director* director = gx::Director::getInstance();
    EXPECT_EQ(director->getVisibleOrigin().x, 0);
    EXPECT_EQ(director->getVisibleOrigin().y, 0);
    EXPECT_EQ(director->getVisibleSize().width, 0);
    const gx::Vec2 p = director->convertToGL(gx::Vec2(3, 4));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    // No fixture cleans up here, so the test destroys the director itself, while the data root is
    // still in scope.
    destroyDirector();
}

// Views over a real headless surface.
class GLViewOverSurface : public DirectorFixture {
protected:
    void SetUp() override {
        // Set before anything creates a view, because a view takes its pixels per point from the
        // screen. At 1.0 the sizes given to makeView are also pixel sizes.
        host::Screen::main().setScale(1.0);
        DirectorFixture::SetUp();
    }
    void TearDown() override {
        DirectorFixture::TearDown();
        // The screen is shared by the whole process, so the scale goes back once the director is
        // torn down, and the next test does not inherit it.
        host::Screen::main().reset();
    }
    // Gives null when the surface cannot be made, so callers assert on the result before using it.
    gx::GLViewImpl* makeView(float width, float height) {
        gx::EAGLView* eagl = gx::EAGLView::viewWithFrame(gx::Rect(0, 0, width, height),
                                                         gx::EAGLView::kColorFormatRGBA8, 0x88F0);
        return eagl ? gx::GLViewImpl::createWithEAGLView(eagl) : nullptr;
    }
};

TEST_F(GLViewOverSurface, ScissorInPointsComesBackInDesignUnits) {
    gx::GLViewImpl* view = makeView(200, 100);
    ASSERT_NE(view, nullptr);
    director->setOpenGLView(view);
    view->setDesignResolutionSize(100, 80, gx::ResolutionPolicy::SHOW_ALL); // scale 1.25, x offset 37.5
    EXPECT_FALSE(view->isScissorEnabled());
    // Going in, x is 10 * 1.25 + 37.5 = 50 and y is 8 * 1.25 = 10. Reading back undoes both steps,
    // (50 - 37.5) / 1.25 = 10 and 10 / 1.25 = 8, so this box survives the round trip exactly.
    view->setScissorInPoints(10, 8, 40, 20);
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view->isScissorEnabled());
    // The box went to GL truncated: (50, 10, 50, 25) pixels.
    expectRect(view->getScissorRect(), gx::Rect((50 - 37.5f) / 1.25f, 10 / 1.25f, 40, 20));
    // The scissor test is GL state, not the view's, so it is switched off again by hand.
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(GLViewOverSurface, ContentScaleSetsBothScalesAndRetinaMeansExactlyTwo) {
    gx::GLViewImpl* view = makeView(64, 48);
    ASSERT_NE(view, nullptr);
    director->setOpenGLView(view);
    EXPECT_FALSE(view->isRetinaDisplay());
    EXPECT_TRUE(view->setContentScaleFactor(3.0f));
    EXPECT_EQ(view->getScaleX(), 3.0f);
    EXPECT_EQ(view->getScaleY(), 3.0f);
    // Read after the first change of scale, so the difference below belongs to the second change
    // alone.
    const unsigned frames = director->getTotalFrames();
    view->setContentScaleFactor(1.0f);
    EXPECT_EQ(director->getTotalFrames(), frames + 1) << "the view's layout draws a frame at once";

    for (double scale : {2.0, 3.0}) {
        // Has to come before makeView, since the new view picks up the scale when it is made. The
        // 3.0 round shows that a denser screen does not count as retina.
        host::Screen::main().setScale(scale);
        gx::GLViewImpl* scaled = makeView(32, 24);
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(scaled->isRetinaDisplay(), scale == 2.0) << "scale " << scale;
    }
}
