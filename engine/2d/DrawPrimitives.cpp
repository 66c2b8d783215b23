/*
 * Draws points, lines, polygons, circles and curves at once with GL, sending vertices straight
 * from memory. The shape functions check or build their vertices and hand them to draw, which
 * selects the shared program, sets its uniforms and issues the call. Colour, point size and the
 * retained program live in one State, so a colour or size set here holds for later calls until it
 * is changed. The first draw fetches the program, and free drops it until the next draw.
 */
#include "2d/DrawPrimitives.h"

#include <GLES2/gl2.h>

#include "2d/DrawPrimitivesCurves.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace gx {
namespace DrawPrimitives {

namespace {

// The program and the two locations mean something only while initialized is true; colour and
// point size are valid from the start.
struct State {
    bool initialized = false;
    GLProgram* program = nullptr; // retained
    int colorLocation = -1;
    int pointSizeLocation = -1;
    Color4F color{1.0f, 1.0f, 1.0f, 1.0f};
    float pointSize = 1.0f;
};

// A function-local static is built on first use, so it does not depend on the order in which other
// files' globals are set up.
State& state() {
    static State s;
    return s;
}

// A failed lookup leaves initialized false, so that draw is skipped and the next one tries again.
bool lazyInit() {
    State& s = state();
    if (s.initialized)
        return true;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    if (!program)
        return false;
    // This reference keeps the program alive even if the cache lets go of it; free gives it back.
    program->retain();
    s.program = program;
    s.colorLocation = program->getUniformLocation("u_color");
    s.pointSizeLocation = program->getUniformLocation("u_pointSize");
    s.initialized = true;
    return true;
}

Mat4 modelView() {
    return Director::getInstance()->getMatrix(Director::MatrixStackType::MODELVIEW);
}

// Program, built-in uniforms, colour, then the positions from memory.
void draw(unsigned int mode, const Vec2* vertices, int count, const Color4F& color, bool points = false) {
    if (!lazyInit())
        return;
    State& s = state();
    // The program must be in use before its uniforms are set, because GL writes uniform values to
    // the current program.
    s.program->use();
    s.program->setUniformsForBuiltins(modelView());
    s.program->setUniformLocationWith4f(s.colorLocation, color.r, color.g, color.b, color.a);
    if (points)
        s.program->setUniformLocationWith1f(s.pointSizeLocation, s.pointSize);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // With no buffer bound, GL reads the last argument below as a memory address; with one bound
    // it would be an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 means tightly packed pairs, so Vec2 must be exactly two floats. GL reads the memory
    // during glDrawArrays, which is why callers may pass local arrays.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(mode, 0, count);
    // The counts are added by hand for each call: one drawRect adds 4 batches and 8 vertices.
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count);
    }
}

} // namespace

void drawPoint(const Vec2& point) {
    draw(GL_POINTS, &point, 1, state().color, true);
}

void drawPoints(const Vec2* points, unsigned int count) {
    if (!points || count == 0)
        return;
    draw(GL_POINTS, points, static_cast<int>(count), state().color, true);
}

void drawLine(const Vec2& origin, const Vec2& destination) {
    // The two ends are copied side by side because draw needs one contiguous array.
    const Vec2 vertices[] = {origin, destination};
    draw(GL_LINES, vertices, 2, state().color);
}

void drawRect(const Vec2& origin, const Vec2& destination) {
    drawLine(Vec2(origin.x, origin.y), Vec2(destination.x, origin.y));
    drawLine(Vec2(destination.x, origin.y), Vec2(destination.x, destination.y));
    drawLine(Vec2(destination.x, destination.y), Vec2(origin.x, destination.y));
    drawLine(Vec2(origin.x, destination.y), Vec2(origin.x, origin.y));
}

void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // The corners follow the outline, so the fan's triangles 0-1-2 and 0-2-3 fill the rectangle;
    // swapping two neighbours would make the outline cross itself.
    const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination,
                             Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

void gxDrawPoly(const Vec2* points, unsigned int count, bool closed) {
    if (!points || count < 2)
        return;
    // The loop mode adds the edge from the last point back to the first, so callers need not
    // repeat the first point.
    draw(closed ? GL_LINE_LOOP : GL_LINE_STRIP, points, static_cast<int>(count), state().color);
}

void drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color) {
    if (!points || count < 3)
        return;
    // The fan pivots on points[0], and n points give n - 2 triangles. It suits convex outlines; on
    // a concave one, triangles can cover area outside it.
    draw(GL_TRIANGLE_FAN, points, static_cast<int>(count), color);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY) {
    // The check comes first because circlePoints divides by the segment count.
    if (!drawableSegments("DrawPrimitives::drawCircle", segments))
        return;
    // With 32 segments this gives 33 points, or 34 with the centre, whose line starts at the rim
    // point lying at angle.
    std::vector<Vec2> points = circlePoints(center, radius, angle, segments, scaleX, scaleY);
    if (drawLineToCenter)
        points.push_back(center);
    draw(GL_LINE_STRIP, points.data(), static_cast<int>(points.size()), state().color);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter) {
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY) {
    if (!drawableSegments("DrawPrimitives::drawSolidCircle", segments))
        return;
    const std::vector<Vec2> points = circlePoints(center, radius, angle, segments, scaleX, scaleY);
    // The last rim point repeats the first, so the closing triangle has no area. One or two
    // segments pass the check but enclose nothing.
    draw(GL_TRIANGLE_FAN, points.data(), static_cast<int>(points.size()), state().color);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments) {
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f);
}

void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments) {
    if (!drawableSegments("DrawPrimitives::drawQuadBezier", segments))
        return;
    const std::vector<Vec2> points = quadBezierPoints(origin, control, destination, segments);
    draw(GL_LINE_STRIP, points.data(), static_cast<int>(points.size()), state().color);
}

void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments) {
    if (!drawableSegments("DrawPrimitives::drawCubicBezier", segments))
        return;
    const std::vector<Vec2> points = cubicBezierPoints(origin, control1, control2, destination, segments);
    draw(GL_LINE_STRIP, points.data(), static_cast<int>(points.size()), state().color);
}

void drawCardinalSpline(const std::vector<Vec2>& controlPoints, float tension, unsigned int segments) {
    // The list is tested first: cardinalSplinePoints divides by its size and clamps indices to its
    // last entry.
    if (controlPoints.empty() || !drawableSegments("DrawPrimitives::drawCardinalSpline", segments))
        return;
    const std::vector<Vec2> points = cardinalSplinePoints(controlPoints, tension, segments);
    draw(GL_LINE_STRIP, points.data(), static_cast<int>(points.size()), state().color);
}

void drawCatmullRom(const std::vector<Vec2>& controlPoints, unsigned int segments) {
    // The checks are left to drawCardinalSpline, so a rejected segment count is logged under that
    // name.
    drawCardinalSpline(controlPoints, 0.5f, segments);
}

void drawColor4F(float r, float g, float b, float a) {
    state().color = Color4F(r, g, b, a);
}

void drawColor4B(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // The float divisor matters: with an integer 255, each byte below 255 would become 0. Here 51
    // gives 0.2.
    state().color = Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void setPointSize(float pointSize) {
    // The scale is applied when the size is set, so a later change of the factor does not alter
    // the stored value. Size 5 at factor 2 is stored as 10.
    state().pointSize = pointSize * Director::getInstance()->getContentScaleFactor();
}

// Colour and point size survive. Clearing initialized makes the next lazyInit fetch the program
// and its locations again.
void free() {
    State& s = state();
    if (s.program)
        s.program->release();
    s.program = nullptr;
    s.colorLocation = -1;
    s.pointSizeLocation = -1;
    s.initialized = false;
}

} // namespace DrawPrimitives
} // namespace gx
