/*
 * Checks the Director's projection matrices, the conversion between window and GL coordinates, its
 * matrix stacks, and the defaults taken from the configuration. The fixture installs a 960 x 640
 * view without a surface, so the expected matrices can be fixed numbers. Matrices are compared
 * element by element, with a tolerance or exactly. The last test builds its own director with a
 * real GL view and follows the configuration through to its destruction.
 */
#include <cmath>

#include "engine/director/DirectorTestSupport.h"
#include "host/device/Screen.h"
#include "renderer/Configuration.h"
#include "platform/EAGLView.h"
#include "platform/GLViewImpl.h"

namespace {

using Stack = gx::Director::MatrixStackType;

// A GL view without a surface whose frame size the test sets.
class SizedView : public gx::GLView {
public:
    SizedView(float width, float height) { setFrameSize(width, height); }
    // Drops a reference, so the view may be gone when this returns.
    void end() override { release(); }
    // Says yes without a context behind it, which lets a test use this view wherever readiness is
    // asked for.
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// Computed independently (in double) by a short script, for a 960 x 640 window.
const float kPerspective960x640[16] = {
    1.154701f,    0,           0,          0, 0, 1.732051f, 0, 0, 0, 0, -1.023141f, -1.0f, -554.256258f,
    -554.256258f, 546.851066f, 554.256277f};
// The scales are 2 / 960 and 2 / 640, which map the window to a range of width 2. The translation
// of -1 in x and y then puts the origin in the lower left corner. The z scale is -2 / 2048, a
// depth of 2048 centred on 0.
const float kOrtho960x640[16] = {0.00208333f,   0, 0,     0,     0, 0.003125f, 0, 0, 0, 0,
                                 -0.000976563f, 0, -1.0f, -1.0f, 0, 1.0f};

// Both conversions flip y against the window height: (100, 50) becomes (100, 590), since 640 - 50
// is 590. The flip is its own inverse, so the two results of a row are equal.
struct Conversion {
    float x, y;     // the point given
    float glX, glY; // convertToGL of it
    float uiX, uiY; // convertToUI of it
};
// The same for both projections: the conversions land on the z = 0 plane.
const Conversion kConversions[] = {
    {0, 0, 0, 640, 0, 640},     {480, 320, 480, 320, 480, 320},     {100, 50, 100, 590, 100, 590},
    {960, 640, 960, 0, 960, 0}, {12.5f, 600, 12.5f, 40, 12.5f, 40},
};

::testing::AssertionResult matrixNear(const gx::Mat4& actual, const float* expected, float relative) {
    for (int i = 0; i < 16; ++i) {
        // The tolerance grows with the expected value but not below that for 1: with 1e-5, an
        // element of 554 may be off by about 0.0055 and a zero by 0.00001. Passing 0 as relative
        // demands exact equality.
        const float tolerance = relative * std::max(1.0f, std::fabs(expected[i]));
        if (std::fabs(actual.m[i] - expected[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "element " << i << " is " << actual.m[i] << ", expected " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

gx::Mat4 matrixOf(const float* columns) {
    gx::Mat4 m;
    m.set(columns);
    return m;
}

// Compares exactly, so it suits matrices that were set to the identity, not ones computed to come
// close to it.
bool isIdentity(const gx::Mat4& m) {
    return std::equal(m.m, m.m + 16, gx::Mat4::IDENTITY.m);
}

class DirectorProjection : public DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        view = new SizedView(960, 640);
        director->setOpenGLView(view);
        // Gives up the test's own reference from new. From here on the pointer is good for as long
        // as the director keeps the view.
        view->release();
    }
    SizedView* view = nullptr;
};

} // namespace

TEST_F(DirectorProjection, ThreeDimensionalIsTheDefaultWithTheEyeAtZEye) {
    EXPECT_EQ(director->getProjection(), gx::Director::Projection::_3D);
    EXPECT_NEAR(director->getZEye(), 554.2563f, 1e-3);
    const gx::Mat4 projection = director->getMatrix(Stack::PROJECTION);
    EXPECT_TRUE(matrixNear(projection, kPerspective960x640, 1e-5f));
    // Near 10 and far z-eye + height / 2, read back from the matrix (its look-at part moves
    // the eye back by z-eye).
    const float a = projection.m[10];
    const float b = projection.m[14] + a * director->getZEye();
    EXPECT_NEAR(b / (a - 1), 10.0f, 1e-3);
    // The wider tolerance is needed because a + 1 is a small difference of nearly equal numbers,
    // which magnifies the rounding of a float.
    EXPECT_NEAR(b / (a + 1), 874.2563f, 0.05);
    EXPECT_TRUE(isIdentity(director->getMatrix(Stack::MODELVIEW)));

    for (const Conversion& c : kConversions) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const gx::Vec2 gl = director->convertToGL(gx::Vec2(c.x, c.y));
        const gx::Vec2 ui = director->convertToUI(gx::Vec2(c.x, c.y));
        EXPECT_NEAR(gl.x, c.glX, 1e-2);
        EXPECT_NEAR(gl.y, c.glY, 1e-2);
        EXPECT_NEAR(ui.x, c.uiX, 1e-2);
        EXPECT_NEAR(ui.y, c.uiY, 1e-2);
    }
}

TEST_F(DirectorProjection, TwoDimensionalIsOrthographicAndEachChangeIsAnnounced) {
    std::vector<gx::Director::Projection> announced;
    // The listener reads the projection while the event is being sent, so the test also requires
    // that the new value is in place before the announcement.
    director->getEventDispatcher()->addCustomEventListener(gx::Director::EVENT_PROJECTION_CHANGED,
                                                           [&](gx::EventCustom* event) {
                                                               EXPECT_EQ(event->getUserData(), director);
                                                               announced.push_back(director->getProjection());
                                                           });
    // Any matrix other than the identity will do here: it shows that setProjection resets the
    // model-view.
    director->loadMatrix(Stack::MODELVIEW, matrixOf(kOrtho960x640));
    director->setProjection(gx::Director::Projection::_2D);
    EXPECT_TRUE(matrixNear(director->getMatrix(Stack::PROJECTION), kOrtho960x640, 1e-6f));
    EXPECT_TRUE(isIdentity(director->getMatrix(Stack::MODELVIEW)));
    for (const Conversion& c : kConversions) {
        const gx::Vec2 gl = director->convertToGL(gx::Vec2(c.x, c.y));
        const gx::Vec2 ui = director->convertToUI(gx::Vec2(c.x, c.y));
        EXPECT_NEAR(gl.x, c.glX, 1e-3);
        EXPECT_NEAR(gl.y, c.glY, 1e-3);
        EXPECT_NEAR(ui.x, c.uiX, 1e-3);
        EXPECT_NEAR(ui.y, c.uiY, 1e-3);
    }

    // Custom leaves the matrices to the listeners.
    const gx::Mat4 mine = matrixOf(kPerspective960x640);
    // Loaded before the switch, and different from the orthographic matrix in place, so a
    // projection rebuilt by setProjection would be noticed.
    director->loadMatrix(Stack::PROJECTION, mine);
    director->setProjection(gx::Director::Projection::CUSTOM);
    EXPECT_TRUE(matrixNear(director->getMatrix(Stack::PROJECTION), kPerspective960x640, 0));
    EXPECT_EQ(announced, (std::vector<gx::Director::Projection>{gx::Director::Projection::_2D,
                                                                gx::Director::Projection::CUSTOM}));

    // A window with a zero side changes nothing.
    SizedView* flat = new SizedView(0, 0);
    director->setOpenGLView(flat);
    flat->release();
    // The call is refused as a whole: the projection stays CUSTOM and no event is sent, so the
    // list keeps its two entries.
    director->setProjection(gx::Director::Projection::_2D);
    EXPECT_EQ(director->getProjection(), gx::Director::Projection::CUSTOM);
    EXPECT_EQ(announced.size(), 2u);
}

TEST_F(DirectorProjection, MatrixStacksPushPopLoadAndMultiply) {
    // Brings the stacks back to a single matrix, which the refused pop further down depends on.
    director->resetMatrixStack();
    gx::Mat4 translate;
    gx::Mat4::createTranslation(1, 2, 3, &translate);
    gx::Mat4 scale;
    gx::Mat4::createScale(2, 2, 2, &scale);

    for (Stack type : {Stack::MODELVIEW, Stack::PROJECTION, Stack::TEXTURE}) {
        SCOPED_TRACE(static_cast<int>(type));
        director->loadMatrix(type, translate);
        // The push duplicates the top, so the multiplication works on a copy and the pop brings
        // back the untouched matrix.
        director->pushMatrix(type);
        director->multiplyMatrix(type, scale);
        // The order of the product matters, since one of the two orders would also double the
        // translation 1, 2, 3. The expected matrix is built in the same order as the director's
        // calls.
        gx::Mat4 expected = translate;
        expected.multiply(scale);
        EXPECT_TRUE(matrixNear(director->getMatrix(type), expected.m, 0));
        director->popMatrix(type);
        EXPECT_TRUE(matrixNear(director->getMatrix(type), translate.m, 0)) << "the copy under it";
        director->popMatrix(type); // refused: it is the last one
        EXPECT_TRUE(matrixNear(director->getMatrix(type), translate.m, 0));
        director->loadIdentityMatrix(type);
        EXPECT_TRUE(isIdentity(director->getMatrix(type)));
    }

    // An unknown type changes nothing and reads the model-view top.
    director->loadMatrix(Stack::MODELVIEW, scale);
    director->loadMatrix(static_cast<Stack>(7), translate);
    EXPECT_TRUE(matrixNear(director->getMatrix(static_cast<Stack>(7)), scale.m, 0));

    // Makes two separate projection stacks, selected by index. The work below is done on index 1,
    // and index 0 has to stay the identity.
    director->initProjectionMatrixStack(2);
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 2u);
    director->loadProjectionMatrix(translate, 1);
    director->pushProjectionMatrix(1);
    director->multiplyProjectionMatrix(scale, 1);
    director->popProjectionMatrix(1);
    EXPECT_TRUE(matrixNear(director->getProjectionMatrix(1), translate.m, 0));
    EXPECT_TRUE(isIdentity(director->getProjectionMatrix(0)));
    // Beyond the list: refused, nothing written past it.
    director->loadProjectionMatrix(translate, 2);
    // Reading with an index past the list gives the identity, not the matrix that was just offered
    // for it.
    EXPECT_TRUE(isIdentity(director->getProjectionMatrix(2)));
    director->resetMatrixStack();
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);
    EXPECT_TRUE(isIdentity(director->getProjectionMatrix(1))) << "refused: there is one stack";
}

TEST_F(DirectorProjection, EachFramePushesTheModelViewAndPopsItAfterDrawing) {
    // Element 0 starts at about 0.002, so the value 3 expected twice below can come from nowhere
    // but the listener.
    director->loadMatrix(Stack::MODELVIEW, matrixOf(kOrtho960x640));
    gx::Mat4 during;
    director->getEventDispatcher()->addCustomEventListener(
        gx::Director::EVENT_BEFORE_DRAW, [&](gx::EventCustom*) {
            gx::Mat4 scale;
            gx::Mat4::createScale(3, 3, 3, &scale);
            director->loadMatrix(Stack::MODELVIEW, scale); // before the push: it stays
        });
    director->getEventDispatcher()->addCustomEventListener(
        gx::Director::EVENT_AFTER_DRAW, [&](gx::EventCustom*) {
            during = director->getMatrix(Stack::MODELVIEW);
            director->loadIdentityMatrix(Stack::MODELVIEW); // inside the push: undone by the pop
        });
    director->mainLoop(0.02f);
    // The sequence is: the listener loads 3, the frame pushes a copy, the after-draw listener
    // reads 3 and loads the identity over the copy, and the pop uncovers the 3 again.
    EXPECT_EQ(during.m[0], 3.0f);
    EXPECT_EQ(director->getMatrix(Stack::MODELVIEW).m[0], 3.0f);
}

TEST(DirectorDefaults, ComeFromTheConfigurationWhichDiesWithTheDirector) {
    // This test does not use the fixture, so the director below still has its defaults when they
    // are read.
    ScopedDataRoot dataRoot;
    host::Screen::main().setScale(1.0);
    gx::Director* director = gx::Director::getInstance();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getProjection(), gx::Director::Projection::_3D);
    EXPECT_EQ(director->getContentScaleFactor(), 1.0f);
    // Set while there is no view, so the size in pixels is 0. The factor is kept and applies once
    // a view arrives: 64 x 48 points then give 128 x 96 pixels.
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(director->getWinSizeInPixels().width, 0.0f);

    gx::EAGLView* eagl =
        gx::EAGLView::viewWithFrame(gx::Rect(0, 0, 64, 48), gx::EAGLView::kColorFormatRGBA8, 0x88F0);
    ASSERT_NE(eagl, nullptr);
    director->setOpenGLView(gx::GLViewImpl::createWithEAGLView(eagl));
    // The fallback for a missing key. It reads as an empty string, which is how the checks tell a
    // gathered entry from an absent one.
    const gx::Value none;
    EXPECT_NE(gx::Configuration::getInstance()->getValue("gl.vendor", none).asString(), "")
        << "the GPU information is gathered with the view's context current";
    EXPECT_GT(gx::Configuration::getInstance()->getMaxTextureSize(), 0);
    EXPECT_EQ(director->getWinSizeInPixels().width, 128.0f);
    EXPECT_EQ(director->getWinSizeInPixels().height, 96.0f);
    EXPECT_TRUE(gx::Director::getInstance()->getEventDispatcher()->isEnabled());

    destroyDirector();
    EXPECT_FALSE(gx::Director::exists());
    // Asking for the instance creates a fresh configuration, as the old one went with the
    // director.
    EXPECT_EQ(gx::Configuration::getInstance()->getValue("gl.vendor", none).asString(), "")
        << "a new configuration until the next Director gathers again";
    // Removes the configuration that the check above created, so the next test does not inherit
    // it. The screen is reset for the same reason, as its scale was changed at the start.
    gx::Configuration::destroyInstance();
    host::Screen::main().reset();
}
