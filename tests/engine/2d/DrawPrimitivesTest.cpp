/*
 * Draws lines, shapes, curves and points and checks them in three ways: against a stored picture,
 * by reading uniforms back from the shader program, and by counting the batches and vertices the
 * renderer reports. The colour and the point size are shared between the drawing functions, so
 * SetUp puts both back to known values before each test. A uniform shows a new setting only after
 * a draw has passed it on, so the checks set, draw and then read.
 */
#include "2d/DrawPrimitives.h"
#include "engine/renderer/RendererTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "support/GoldenImage.h"

#include <vector>

using gx::Color4F;
using gx::Vec2;
namespace dp = gx::DrawPrimitives;

class DrawPrimitivesTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        director->loadIdentityMatrix(gx::Director::MatrixStackType::MODELVIEW);
        dp::drawColor4F(1, 1, 1, 1);
        dp::setPointSize(1);
    }

    // The shared program's uniform, as the last draw left it.
    std::vector<float> uniform(const char* name, int size) {
        gx::GLProgram* program = gx::GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
        // Four floats are room for the largest uniform read here; the resize keeps as many as were
        // asked for.
        std::vector<float> values(4, -1.0f);
        glGetUniformfv(program->getProgram(), program->getUniformLocation(name), values.data());
        values.resize(size);
        return values;
    }
};

TEST_F(DrawPrimitivesTest, ShapesMatchTheGolden) {
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glLineWidth(2);
    dp::drawColor4B(255, 255, 0, 255);
    dp::drawRect(Vec2(40, 440), Vec2(200, 600));
    dp::drawSolidRect(Vec2(60, 460), Vec2(180, 580), Color4F(0.2f, 0.4f, 1, 1));
    const Vec2 poly[] = {Vec2(260, 440), Vec2(420, 450), Vec2(400, 600), Vec2(300, 560)};
    dp::drawColor4F(0, 1, 0, 1);
    dp::gxDrawPoly(poly, 4, true);
    const Vec2 solid[] = {Vec2(480, 450), Vec2(600, 450), Vec2(640, 540), Vec2(540, 600)};
    dp::drawSolidPoly(solid, 4, Color4F(1, 0, 1, 1));
    dp::drawColor4F(1, 0.5f, 0, 1);
    dp::drawSolidCircle(Vec2(780, 520), 80, 0, 20, 1.0f, 0.7f);

    dp::drawColor4F(1, 1, 1, 1);
    dp::drawCircle(Vec2(120, 300), 80, 0.5f, 8, true);
    dp::drawColor4F(0, 1, 1, 1);
    dp::drawQuadBezier(Vec2(240, 220), Vec2(320, 420), Vec2(400, 220), 16);
    dp::drawColor4F(1, 0, 0, 1);
    dp::drawCubicBezier(Vec2(440, 220), Vec2(480, 420), Vec2(560, 100), Vec2(620, 380), 24);
    dp::drawColor4F(1, 1, 1, 1);
    dp::drawCatmullRom({Vec2(660, 220), Vec2(720, 380), Vec2(800, 240), Vec2(900, 400)}, 40);
    const Vec2 open[] = {Vec2(40, 60), Vec2(120, 140), Vec2(200, 60)};
    dp::gxDrawPoly(open, 3, false);

    dp::drawColor4F(0, 1, 0, 1);
    dp::setPointSize(8);
    const Vec2 points[] = {Vec2(300, 100), Vec2(340, 100), Vec2(380, 100)};
    dp::drawPoints(points, 3);
    dp::drawColor4F(1, 0, 0, 1);
    dp::setPointSize(16);
    dp::drawPoint(Vec2(460, 100));
    dp::drawColor4F(0.5f, 0.5f, 0.5f, 1);
    dp::drawLine(Vec2(20, 20), Vec2(940, 20));
    // The width of 2 was set on GL itself and would otherwise carry over into later drawing.
    glLineWidth(1);

    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "2d/draw_primitives", {3, 60}));
}

TEST_F(DrawPrimitivesTest, SharedColourAndPointSize) {
    // Bytes become the floats of the shared colour.
    dp::drawColor4B(255, 0, 0, 128);
    dp::drawPoint(Vec2(10, 10));
    const std::vector<float> color = uniform("u_color", 4);
    EXPECT_FLOAT_EQ(color[0], 1.0f);
    EXPECT_FLOAT_EQ(color[1], 0.0f);
    // 128 / 255 is 0.50196; dividing by 256 would give 0.5 and fail.
    EXPECT_NEAR(color[3], 0.50196f, 1e-5f);

    // A solid shape draws in its own colour and leaves the shared one as it was.
    dp::drawSolidRect(Vec2(0, 0), Vec2(4, 4), Color4F(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(uniform("u_color", 4)[2], 1.0f);
    // The line passes the shared colour to the program again: red returns to 1 and the solid
    // shape's blue is gone.
    dp::drawLine(Vec2(0, 0), Vec2(4, 4));
    EXPECT_FLOAT_EQ(uniform("u_color", 4)[0], 1.0f);
    EXPECT_FLOAT_EQ(uniform("u_color", 4)[2], 0.0f);

    // Sizes are in points: 3 at scale factor 2 draws 6-pixel points.
    director->setContentScaleFactor(2.0f);
    // The factor is applied when the size is set, not when the point is drawn: 3 * 2 = 6 is kept
    // although the factor is 1 again before the draw.
    dp::setPointSize(3);
    director->setContentScaleFactor(1.0f);
    dp::drawColor4F(1, 1, 1, 1);
    dp::drawPoint(Vec2(100.5f, 100.5f));
    EXPECT_FLOAT_EQ(uniform("u_pointSize", 1)[0], 6.0f);
    const host::Pixels frame = readPixels();
    int lit = 0;
    // The point covers six columns and six rows, hence 36. Rows count down from the top of the
    // 640-high frame, which puts it near row 539; the window leaves out the shapes drawn earlier
    // near the origin.
    for (int y = 530; y < 550; ++y)
        for (int x = 90; x < 110; ++x)
            lit += frame.at(x, y)[0] > 128 ? 1 : 0;
    EXPECT_EQ(lit, 36);
}

TEST_F(DrawPrimitivesTest, VerticesEachShapeSends) {
    // Static, so that the lambdas can use it without a capture and still convert to plain function
    // pointers.
    static const Vec2 three[] = {Vec2(0, 0), Vec2(10, 0), Vec2(5, 10)};
    struct Case {
        const char* what;
        void (*draw)();
        long long batches, vertices;
    };
    // A curve of n segments sends n + 1 points, and a circle repeats its first rim point to close:
    // 8 segments give 9. A rectangle goes out as four separate lines of 2 vertices, so 4 batches
    // and 8 vertices.
    const Case cases[] = {
        {"circle of 8 segments to the centre: 9 rim points and the centre",
         [] { dp::drawCircle(Vec2(50, 50), 10, 0, 8, true); }, 1, 10},
        {"circle of 8 segments", [] { dp::drawCircle(Vec2(50, 50), 10, 0, 8, false); }, 1, 9},
        {"solid circle pivots on the first rim point", [] { dp::drawSolidCircle(Vec2(50, 50), 10, 0, 8); }, 1,
         9},
        {"rectangle: four lines", [] { dp::drawRect(Vec2(), Vec2(5, 5)); }, 4, 8},
        {"Bezier of 6 segments", [] { dp::drawQuadBezier(Vec2(), Vec2(5, 9), Vec2(9, 0), 6); }, 1, 7},
        {"spline of 5 segments",
         [] {
             dp::drawCatmullRom({Vec2(), Vec2(5, 5), Vec2(9, 0)}, 5);
         },
         1, 6},
        {"circle of 0 segments", [] { dp::drawCircle(Vec2(50, 50), 10, 0, 0, true); }, 0, 0},
        {"Bezier of 0 segments", [] { dp::drawCubicBezier(Vec2(), Vec2(), Vec2(), Vec2(), 0); }, 0, 0},
        {"spline without control points", [] { dp::drawCardinalSpline({}, 0.5f, 4); }, 0, 0},
        {"filled polygon of two points", [] { dp::drawSolidPoly(three, 2, Color4F(1, 1, 1, 1)); }, 0, 0},
        {"polyline of one point", [] { dp::gxDrawPoly(three, 1, true); }, 0, 0},
    };
    for (const Case& c : cases) {
        // The renderer's counters keep running, so each case is judged by the difference its own
        // draw makes.
        const long long batches = renderer->getDrawnBatches();
        const long long vertices = renderer->getDrawnVertices();
        c.draw();
        EXPECT_EQ(renderer->getDrawnBatches() - batches, c.batches) << c.what;
        EXPECT_EQ(renderer->getDrawnVertices() - vertices, c.vertices) << c.what;
    }
}

TEST_F(DrawPrimitivesTest, FreeLeavesTheFunctionsUsable) {
    dp::drawLine(Vec2(0, 0), Vec2(10, 10));
    dp::free();
    // Counted after free, so only the second line can account for the one batch.
    const long long batches = renderer->getDrawnBatches();
    dp::drawColor4F(1, 0, 0, 1);
    dp::drawLine(Vec2(0, 0), Vec2(10, 10));
    EXPECT_EQ(renderer->getDrawnBatches() - batches, 1);
    EXPECT_FLOAT_EQ(uniform("u_color", 4)[0], 1.0f);
}
