/*
 * Tests a node that gathers shapes into three vertex arrays, for triangles, points and lines, and
 * draws each non-empty one with its own call. Pictures are compared with a stored image or
 * sampled, while exact vertex counts and capacities are read through a subclass that exposes the
 * arrays. A GL call counter shows when arrays are uploaded: after a change, and not on a frame
 * without one. Counts below are vertices, not shapes, so a line adds 2 and a triangle 3.
 */
#include "2d/DrawNode.h"
#include "2d/Scene.h"
#include "base/SizeCaps.h"
#include "engine/renderer/RendererTestSupport.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"

#include <cmath>
#include <vector>

using gx::Color4F;
using gx::Vec2;
using testsupport::GLCallCounter;

namespace {

// Opens the three arrays.
class DrawNodeProbe : public gx::DrawNode {
public:
    static DrawNodeProbe* create(float lineWidth = 2.0f) {
        auto* node = new DrawNodeProbe(lineWidth);
        node->init();
        node->autorelease();
        return node;
    }
    explicit DrawNodeProbe(float lineWidth) : DrawNode(lineWidth) {}
    const Buffer& triangles() const { return _triangles; }
    const Buffer& points() const { return _points; }
    const Buffer& lines() const { return _lines; }
};

const Color4F kRed(1, 0, 0, 1);
const Color4F kWhite(1, 1, 1, 1);

} // namespace

class DrawNodeTest : public RendererGLTest {
protected:
    // The node must not have a parent yet. The scene stays current afterwards, so a test can draw
    // further frames through the director without building it again.
    host::Pixels drawScene(gx::Node* node) {
        gx::Scene* scene = gx::Scene::create();
        scene->addChild(node);
        director->runWithScene(scene);
        director->drawScene();
        return readPixels();
    }
};

TEST_F(DrawNodeTest, ShapesMatchTheGolden) {
    gx::DrawNode* node = gx::DrawNode::create();

    // Filled shapes: a square with a thick border straddling its outline, a triangle with
    // a thin one, a solid circle and a solid rectangle, dots.
    const Vec2 square[] = {Vec2(60, 440), Vec2(220, 440), Vec2(220, 600), Vec2(60, 600)};
    node->drawPolygon(square, 4, Color4F(0.2f, 0.4f, 1, 1), 12, Color4F(1, 1, 0, 1));
    const Vec2 triangle[] = {Vec2(300, 440), Vec2(460, 440), Vec2(380, 600)};
    node->drawPolygon(triangle, 3, Color4F(0, 0.6f, 0, 1), 4, kWhite);
    // The last two factors scale the circle to 1.0 across and 0.6 up, giving an ellipse with half
    // axes of 70 and 42.
    node->drawSolidCircle(Vec2(580, 520), 70, 0, 24, 1.0f, 0.6f, Color4F(1, 0.5f, 0, 1));
    node->drawSolidRect(Vec2(700, 450), Vec2(900, 590), Color4F(0.5f, 0, 0.5f, 1));
    node->drawDot(Vec2(750, 520), 30, kWhite);
    node->drawTriangle(Vec2(820, 470), Vec2(890, 470), Vec2(855, 570), Color4F(0, 1, 1, 1));

    // Thick segments with round caps: level, steep and diagonal.
    node->drawSegment(Vec2(60, 340), Vec2(300, 340), 20, kRed);
    node->drawSegment(Vec2(380, 260), Vec2(380, 400), 12, Color4F(0, 1, 0, 1));
    node->drawSegment(Vec2(460, 260), Vec2(600, 400), 8, Color4F(0.3f, 0.3f, 1, 1));
    node->drawDot(Vec2(700, 330), 40, Color4F(1, 1, 1, 0.5f));

    // Lines and points.
    node->drawRect(Vec2(40, 40), Vec2(200, 200), kWhite);
    node->drawCircle(Vec2(320, 120), 70, 0.3f, 12, true, Color4F(1, 1, 0, 1));
    node->drawQuadBezier(Vec2(420, 40), Vec2(500, 240), Vec2(580, 40), 20, Color4F(0, 1, 1, 1));
    node->drawCubicBezier(Vec2(420, 60), Vec2(450, 220), Vec2(560, -80), Vec2(600, 200), 30, kRed);
    node->drawCatmullRom({Vec2(640, 40), Vec2(700, 200), Vec2(780, 60), Vec2(860, 220)}, 40, kWhite);
    const Vec2 dots[] = {Vec2(660, 240), Vec2(700, 240), Vec2(740, 240)};
    node->drawPoints(dots, 3, 9, Color4F(0, 1, 0, 1));
    node->drawPoint(Vec2(800, 250), 15, kRed);
    node->drawLine(Vec2(20, 20), Vec2(940, 20), Color4F(0.5f, 0.5f, 0.5f, 1));

    EXPECT_TRUE(testsupport::matchesGolden(drawScene(node), "2d/draw_node", {3, 60}));
}

TEST_F(DrawNodeTest, OpacityScalesEveryArrayThroughTheAlphaUniform) {
    gx::DrawNode* node = gx::DrawNode::create();
    node->drawSolidRect(Vec2(0, 0), Vec2(100, 100), kWhite);
    node->drawPoint(Vec2(200, 50), 20, kWhite);
    node->setOpacity(128);
    const host::Pixels frame = drawScene(node);
    // 128 / 255 of full white, premultiplied, over the black background.
    for (const int x : {50, 200}) {
        // Rows of the frame count from the top, while node coordinates count from the bottom. In a
        // picture 640 high, y 50 is row 589, which lies in both the rectangle and the point.
        const std::uint8_t* p = frame.at(x, 639 - 50);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(p[channel], 128, 1) << x;
    }
}

TEST_F(DrawNodeTest, ArraysGrowByTheLargerOfTheirCapacityAndTheRequest) {
    DrawNodeProbe* node = DrawNodeProbe::create();
    // Buffers have their starting capacity before any shape is drawn, and the sizes below build on
    // these numbers.
    EXPECT_EQ(node->triangles().capacity, 512);
    EXPECT_EQ(node->points().capacity, 64);
    EXPECT_EQ(node->lines().capacity, 256);

    // 128 lines fill the 256 line vertices; the 257th vertex doubles the array.
    for (int i = 0; i < 128; ++i)
        node->drawLine(Vec2(0, 0), Vec2(1, 1), kWhite);
    EXPECT_EQ(node->lines().capacity, 256);
    node->drawLine(Vec2(0, 0), Vec2(1, 1), kWhite);
    // The array grows by max(256, 2), so 256 becomes 512, although the line needed just two more
    // places.
    EXPECT_EQ(node->lines().capacity, 512);
    EXPECT_EQ(node->lines().count, 258);

    // An empty array at 256 asked for 600 vertices grows by the request.
    node->clear();
    DrawNodeProbe* fresh = DrawNodeProbe::create();
    std::vector<Vec2> polyline(301, Vec2(5, 5));
    fresh->drawPoly(polyline.data(), 301, false, kWhite);
    // An open run of 301 points has 300 segments and 600 vertices. The growth is max(256, 600) =
    // 600, which gives 256 + 600 = 856.
    EXPECT_EQ(fresh->lines().capacity, 856);
    EXPECT_EQ(fresh->lines().count, 600);
    // Earlier vertices survive a growth.
    fresh->drawLine(Vec2(7, 8), Vec2(9, 10), kWhite);
    EXPECT_EQ(fresh->lines().vertices[0].vertices.x, 5.0f);
    // The new line takes places 600 and 601 after the 600 vertices of the polyline, so 601 is its
    // end point (9, 10).
    EXPECT_EQ(fresh->lines().vertices[601].vertices.y, 10.0f);
}

TEST_F(DrawNodeTest, VertexCountsOfEachShape) {
    // These are static because the table's lambdas capture nothing, which lets them convert to
    // plain function pointers, and such a lambda can use only variables with static storage.
    static const Vec2 three[] = {Vec2(0, 0), Vec2(10, 0), Vec2(5, 10)};
    static const Vec2 two[] = {Vec2(0, 0), Vec2(10, 0)};
    static const Vec2 one[] = {Vec2(3, 4)};
    static const Color4F clear(1, 1, 1, 0);
    // A closed outline has one segment per point, so a circle of 4 segments with 5 rim points
    // gives 5 * 2 = 10 line vertices, and the line to the centre adds 2. A filled polygon of n
    // vertices is a fan of n - 2 triangles, and a border adds two per edge: for n = 3 that is 1 +
    // 6 = 7 triangles, or 21 vertices.
    struct Case {
        const char* what;
        void (*draw)(gx::DrawNode*);
        int triangles, lines, points;
    };
    // Degenerate input adds nothing where the counts would go negative or divide by zero.
    const Case cases[] = {
        {"open poly of one point", [](gx::DrawNode* n) { n->drawPoly(one, 1, false, kWhite); }, 0, 0, 0},
        {"closed poly of one point: one segment of length 0",
         [](gx::DrawNode* n) { n->drawPoly(one, 1, true, kWhite); }, 0, 2, 0},
        {"closed triangle outline", [](gx::DrawNode* n) { n->drawPoly(three, 3, true, kWhite); }, 0, 6, 0},
        {"circle of 4 segments: 5 rim points closed",
         [](gx::DrawNode* n) { n->drawCircle(Vec2(), 10, 0, 4, false, kWhite); }, 0, 10, 0},
        {"circle with the line to the centre",
         [](gx::DrawNode* n) { n->drawCircle(Vec2(), 10, 0, 4, true, kWhite); }, 0, 12, 0},
        {"circle of 0 segments", [](gx::DrawNode* n) { n->drawCircle(Vec2(), 10, 0, 0, false, kWhite); }, 0,
         0, 0},
        {"Bezier of 0 segments",
         [](gx::DrawNode* n) { n->drawQuadBezier(Vec2(), Vec2(1, 1), Vec2(2, 0), 0, kWhite); }, 0, 0, 0},
        {"cubic Bezier of 5 segments",
         [](gx::DrawNode* n) { n->drawCubicBezier(Vec2(), Vec2(1, 1), Vec2(2, 1), Vec2(3, 0), 5, kWhite); },
         0, 10, 0},
        {"spline of 0 segments",
         [](gx::DrawNode* n) {
             n->drawCatmullRom({Vec2(), Vec2(1, 1)}, 0, kWhite);
         },
         0, 0, 0},
        {"spline without control points", [](gx::DrawNode* n) { n->drawCardinalSpline({}, 0.2f, 8, kWhite); },
         0, 0, 0},
        {"rectangle outline", [](gx::DrawNode* n) { n->drawRect(Vec2(), Vec2(1, 1), kWhite); }, 0, 8, 0},
        {"polygon of two vertices", [](gx::DrawNode* n) { n->drawPolygon(two, 2, kWhite, 2, kWhite); }, 0, 0,
         0},
        {"triangle with a border: 7 triangles",
         [](gx::DrawNode* n) { n->drawPolygon(three, 3, kWhite, 2, kWhite); }, 21, 0, 0},
        {"transparent border: fill only", [](gx::DrawNode* n) { n->drawPolygon(three, 3, kWhite, 2, clear); },
         3, 0, 0},
        {"border of width 0: fill only", [](gx::DrawNode* n) { n->drawPolygon(three, 3, kWhite, 0, kWhite); },
         3, 0, 0},
        {"solid circle of 6 segments: a fan of 4",
         [](gx::DrawNode* n) { n->drawSolidCircle(Vec2(), 5, 0, 6, kWhite); }, 12, 0, 0},
        {"segment", [](gx::DrawNode* n) { n->drawSegment(Vec2(), Vec2(5, 0), 1, kWhite); }, 18, 0, 0},
        {"dot", [](gx::DrawNode* n) { n->drawDot(Vec2(), 1, kWhite); }, 6, 0, 0},
        {"points", [](gx::DrawNode* n) { n->drawPoints(three, 3, kWhite); }, 0, 0, 3},
    };
    for (const Case& c : cases) {
        // Each case gets an empty node, so its counts aren't added to those of the case before.
        DrawNodeProbe* node = DrawNodeProbe::create();
        c.draw(node);
        EXPECT_EQ(node->triangles().count, c.triangles) << c.what;
        EXPECT_EQ(node->lines().count, c.lines) << c.what;
        EXPECT_EQ(node->points().count, c.points) << c.what;
    }
}

// 4294967295 segments made segments + 1 wrap to no point, and the loop wrote through null;
// counts past the caps add nothing and say so, counts at them draw.
TEST_F(DrawNodeTest, CountsPastTheirCapsAddNothing) {
    // The cap itself is still allowed. The circle drawn with it has one rim point more than
    // segments and is closed, hence 2 * (cap + 1) line vertices.
    constexpr unsigned kMost = gx::SizeCaps::kCurveSegments;
    // This is the largest 32-bit unsigned value, so adding 1 gives 0.
    constexpr unsigned kPast = 4294967295u;
    struct Case {
        const char* what;
        void (*draw)(gx::DrawNode*);
        int triangles, lines;
    };
    const Case cases[] = {
        {"circle", [](gx::DrawNode* n) { n->drawCircle(Vec2(), 10, 0, kPast, true, kWhite); }, 0, 0},
        {"solid circle", [](gx::DrawNode* n) { n->drawSolidCircle(Vec2(), 10, 0, kPast, kWhite); }, 0, 0},
        {"Bezier", [](gx::DrawNode* n) { n->drawQuadBezier(Vec2(), Vec2(1, 1), Vec2(2, 0), kPast, kWhite); },
         0, 0},
        {"cubic Bezier",
         [](gx::DrawNode* n) {
             n->drawCubicBezier(Vec2(), Vec2(1, 1), Vec2(2, 1), Vec2(3, 0), kPast, kWhite);
         },
         0, 0},
        {"spline",
         [](gx::DrawNode* n) {
             n->drawCardinalSpline({Vec2(), Vec2(1, 1)}, 0.5f, kPast, kWhite);
         },
         0, 0},
        {"circle at the cap", [](gx::DrawNode* n) { n->drawCircle(Vec2(), 10, 0, kMost, false, kWhite); }, 0,
         2 * (kMost + 1)},
        {"polyline past the vertices an array keeps",
         [](gx::DrawNode* n) {
             // The outline is closed, so each point costs two vertices. Half the limit plus one
             // point therefore asks for more vertices than the limit allows, though the number of
             // points is far below it.
             const std::vector<Vec2> points(gx::SizeCaps::kDrawNodeVertices / 2 + 1, Vec2(1, 1));
             n->drawPoly(points.data(), static_cast<unsigned>(points.size()), true, kWhite);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        DrawNodeProbe* node = DrawNodeProbe::create();
        c.draw(node);
        // Both arrays are checked, since a refused shape must not leave part of itself in either.
        EXPECT_EQ(node->triangles().count, c.triangles) << c.what;
        EXPECT_EQ(node->lines().count, c.lines) << c.what;
    }
}

TEST_F(DrawNodeTest, CircleRepeatsItsFirstRimPointAtAFullTurn) {
    DrawNodeProbe* node = DrawNodeProbe::create();
    node->drawCircle(Vec2(100, 50), 10, 0, 4, false, 2.0f, 1.0f, kWhite);
    // Segment k occupies the places 2k and 2k + 1, so the fifth segment is at 8 and 9. The first
    // rim point is at x = 100 + 10 * 2 = 120.
    const auto& v = node->lines().vertices;
    EXPECT_FLOAT_EQ(v[0].vertices.x, 120.0f); // scale x applies to the rim
    EXPECT_FLOAT_EQ(v[0].vertices.y, 50.0f);
    // The fifth segment runs from the repeated first point back to the first point.
    EXPECT_NEAR(v[8].vertices.x, 120.0f, 1e-3f);
    // The repeated point is computed from a full turn and may be off by rounding, hence the
    // tolerance. The end of the segment is the first rim point itself and is compared more
    // strictly.
    EXPECT_NEAR(v[8].vertices.y, 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v[9].vertices.x, 120.0f);
    // Point colours are bytes truncated from the floats; sizes ride in u.
    node->drawPoint(Vec2(), 7, Color4F(0.999f, 0.5f, 0.0f, 1.0f));
    const gx::V2F_C4B_T2F& p = node->points().vertices[0];
    // 0.999 * 255 is about 254.7 and becomes 254, and 0.5 * 255 = 127.5 becomes 127; rounding
    // would give 255 and 128.
    EXPECT_EQ(p.colors.r, 254);
    EXPECT_EQ(p.colors.g, 127);
    EXPECT_EQ(p.texCoords.u, 7.0f);
}

TEST_F(DrawNodeTest, UploadsOnlyAfterAChangeAndClearKeepsCapacity) {
    DrawNodeProbe* node = DrawNodeProbe::create(3.0f);
    node->drawDot(Vec2(50, 50), 10, kWhite);
    node->drawLine(Vec2(), Vec2(100, 100), kWhite);
    // The first frame uploads the new arrays. It is drawn before the counter is reset, so those
    // uploads don't disturb the counts below.
    drawScene(node);

    // A frame without change draws both arrays and uploads neither.
    GLCallCounter::reset();
    director->drawScene();
    EXPECT_EQ(GLCallCounter::count("glDrawArrays"), 2) << GLCallCounter::describe();
    EXPECT_EQ(GLCallCounter::count("glBufferData"), 0);

    // A new point uploads its array only; the whole capacity goes up.
    node->drawPoint(Vec2(10, 10), 4, kWhite);
    GLCallCounter::reset();
    director->drawScene();
    // The point array is no longer empty, so it adds a third draw call to those for triangles and
    // lines.
    EXPECT_EQ(GLCallCounter::count("glDrawArrays"), 3);
    EXPECT_EQ(GLCallCounter::count("glBufferData"), 1);
    // The point array has room for 64 vertices of 20 bytes: 8 for the position, 4 for the colour
    // and 8 for the texture coordinates. That makes 1280 bytes, although one point is in use.
    EXPECT_EQ(GLCallCounter::bytes("glBufferData"), 64 * 20);

    node->setLineWidth(5);
    node->clear();
    // Clearing also brings back the line width given at creation, so 5 is dropped for 3.
    EXPECT_EQ(node->getLineWidth(), 3.0f);
    EXPECT_EQ(node->lines().count, 0);
    // The memory stays for reuse, so drawing about as much again after a clear needs no new
    // growth.
    EXPECT_EQ(node->lines().capacity, 256);
    // Empty arrays queue no command.
    GLCallCounter::reset();
    director->drawScene();
    EXPECT_EQ(GLCallCounter::count("glDrawArrays"), 0);
}
