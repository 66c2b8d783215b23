/*
 * Turns shapes into coloured vertices on the CPU and draws them with GL in up to three batches.
 * Each shape method reserves room with ensureCapacity, appends its vertices to the triangle, point
 * or line buffer and marks that buffer dirty. draw queues one command for each buffer that holds
 * vertices; when the renderer runs it, the matching onDraw method sets up a program and drawBuffer
 * uploads the buffer if dirty and draws it. The vertices stay until clear, so an unchanged drawing
 * costs no new upload. init has to run before the first draw, because it creates the GL buffers.
 */
#include "2d/DrawNode.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <new>

#include "2d/DrawPrimitivesCurves.h"
#include "base/ColorBytes.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace gx {

namespace {

Vec2 normalised(const Vec2& v) {
    return v.getNormalized();
}

// Position, colour and texture coordinates of the 20-byte vertex.
void setAttributePointers() {
    // With a buffer bound to GL_ARRAY_BUFFER, GL reads the last argument as a byte offset into it,
    // so drawBuffer binds before calling this. GL_TRUE on the colour makes bytes 0 to 255 reach
    // the shader as 0.0 to 1.0.
    const auto stride = static_cast<GLsizei>(sizeof(V2F_C4B_T2F));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, texCoords)));
}

// Each glDrawArrays counts as one batch. Without a director the draw still happens and is merely
// not counted.
void countDraw(int vertices) {
    if (!Director::exists())
        return;
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(vertices);
    }
}

// Called after the program has been applied or put to use, because a GL uniform call acts on the
// current program.
void setAlpha(GLProgram* program, float alpha) {
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), alpha);
}

} // namespace

bool DrawNode::Buffer::ensureCapacity(std::uint64_t n, const char* call) {
    // count and n are far below 2^63, so the sum cannot wrap.
    const std::uint64_t needed = static_cast<std::uint64_t>(count) + n;
    if (!withinCap(call, "the vertices kept", static_cast<double>(needed), SizeCaps::kDrawNodeVertices))
        return false;
    if (needed > static_cast<std::uint64_t>(capacity)) {
        // With capacity 512, count 510 and n 3, 513 are needed and the capacity doubles to 1024;
        // with n 2000 it becomes 2512. As count never exceeds capacity, the grown size always
        // covers what is needed, and cutting it to the cap still does, since the needed number has
        // passed the check above.
        const std::uint64_t grown =
            static_cast<std::uint64_t>(capacity) + std::max<std::uint64_t>(capacity, n);
        capacity = static_cast<int>(std::min<std::uint64_t>(grown, SizeCaps::kDrawNodeVertices));
        vertices.resize(static_cast<std::size_t>(capacity));
    }
    return true;
}

void DrawNode::Buffer::append(const Vec2& position, const Color4B& color, const Tex2F& texCoords) {
    // Writes by index without a bounds check, so the caller must first have reserved room for all
    // its vertices with ensureCapacity and given up if that failed.
    vertices[static_cast<std::size_t>(count++)] = V2F_C4B_T2F{position, color, texCoords};
}

DrawNode* DrawNode::create(float defaultLineWidth) {
    auto* node = new (std::nothrow) DrawNode(defaultLineWidth);
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Makes no GL calls: the buffers come from init, which create runs.
DrawNode::DrawNode(float defaultLineWidth)
    : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED), _lineWidth(defaultLineWidth),
      _defaultLineWidth(defaultLineWidth) {}

DrawNode::~DrawNode() {
    for (Buffer* buffer : {&_triangles, &_points, &_lines}) {
        // vbo stays 0 until init has run, so a node that was never initialised has nothing to
        // delete.
        if (buffer->vbo)
            glDeleteBuffers(1, &buffer->vbo);
    }
}

bool DrawNode::init() {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionLengthTextureColor"));
    // From an empty buffer the capacity grows by exactly the number asked for, so these are the
    // starting sizes.
    _triangles.ensureCapacity(512, "DrawNode::init");
    _points.ensureCapacity(64, "DrawNode::init");
    _lines.ensureCapacity(256, "DrawNode::init");
    // Vertex array objects are never used here: each draw binds its buffer and pointers.
    for (Buffer* buffer : {&_triangles, &_points, &_lines}) {
        glGenBuffers(1, &buffer->vbo);
        glBindBuffer(GL_ARRAY_BUFFER, buffer->vbo);
        // Sets aside GL storage for the starting capacity. The dirty flag below makes the first
        // draw upload again, by which time shapes may have been added.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F) * buffer->capacity),
                     buffer->vertices.data(), GL_STREAM_DRAW);
        buffer->dirty = true;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// The commands go out by kind, not in the order the shapes were added: a polygon added after a
// line is still queued before it. Each lambda copies the transform, because the caller's reference
// need not last until the renderer runs the command.
void DrawNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (_triangles.count > 0) {
        _customCommand.init(_globalZOrder, transform, flags);
        _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
        renderer->addCommand(&_customCommand);
    }
    if (_points.count > 0) {
        _customCommandGLPoint.init(_globalZOrder, transform, flags);
        _customCommandGLPoint.func = [this, transform, flags] { onDrawGLPoint(transform, flags); };
        renderer->addCommand(&_customCommandGLPoint);
    }
    if (_lines.count > 0) {
        _customCommandGLLine.init(_globalZOrder, transform, flags);
        _customCommandGLLine.func = [this, transform, flags] { onDrawGLLine(transform, flags); };
        renderer->addCommand(&_customCommandGLLine);
    }
}

// The shared last step of the three draws; the caller has already set up the program and its
// uniforms.
void DrawNode::drawBuffer(Buffer& buffer, unsigned int mode) {
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
    if (buffer.dirty) {
        // Uploads the whole capacity and not just count, which gives the GL buffer the new size
        // after the array has grown. Slots past count may hold leftovers from before a clear, but
        // glDrawArrays stops at count.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F) * buffer.capacity),
                     buffer.vertices.data(), GL_STREAM_DRAW);
        buffer.dirty = false;
    }
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    setAttributePointers();
    glDrawArrays(mode, 0, buffer.count);
    // Left bound, the buffer would make GL take a client memory pointer passed by later code for
    // an offset into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    countDraw(buffer.count);
}

// Only the triangles go through the node's own program state. Lines and points fetch their
// programs by name, so replacing the node's state leaves them as they are.
void DrawNode::onDraw(const Mat4& transform, std::uint32_t /*flags*/) {
    if (!_glProgramState)
        return;
    _glProgramState->apply(transform);
    // Opacity travels as a uniform and not in the vertices, so a fade needs no new upload: a
    // displayed opacity of 128 gives about 0.5.
    setAlpha(_glProgramState->getGLProgram(), uniformAlpha());
    drawBuffer(_triangles, GL_TRIANGLES);
}

void DrawNode::onDrawGLLine(const Mat4& transform, std::uint32_t /*flags*/) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionLengthTextureColor");
    if (!program)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);
    setAlpha(program, uniformAlpha());
    // The width holds for the whole batch: all lines take the value set at the time of drawing,
    // not the one in force when they were added. GL limits it to the range the device supports.
    glLineWidth(_lineWidth);
    drawBuffer(_lines, GL_LINES);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, std::uint32_t /*flags*/) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionColorTexAsPointsize");
    if (!program)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);
    setAlpha(program, uniformAlpha());
    drawBuffer(_points, GL_POINTS);
}

void DrawNode::drawPoint(const Vec2& position, float pointSize, const Color4F& color) {
    if (!_points.ensureCapacity(1, "DrawNode::drawPoint"))
        return;
    // The size travels with the vertex in the first texture coordinate, so points of different
    // sizes fit in one draw.
    _points.append(position, truncatedBytes(color), Tex2F(pointSize, 0));
    _points.dirty = true;
}

void DrawNode::drawPoints(const Vec2* positions, unsigned int count, const Color4F& color) {
    drawPoints(positions, count, 1.0f, color);
}

void DrawNode::drawPoints(const Vec2* positions, unsigned int count, float pointSize, const Color4F& color) {
    if (!positions || count == 0)
        return;
    // Room is reserved for the whole set at once, so a refusal adds none of the points.
    if (!_points.ensureCapacity(count, "DrawNode::drawPoints"))
        return;
    const Color4B bytes = truncatedBytes(color);
    for (unsigned int i = 0; i < count; ++i)
        _points.append(positions[i], bytes, Tex2F(pointSize, 0));
    _points.dirty = true;
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    if (!_lines.ensureCapacity(2, "DrawNode::drawLine"))
        return;
    const Color4B bytes = truncatedBytes(color);
    _lines.append(origin, bytes, Tex2F());
    _lines.append(destination, bytes, Tex2F());
    _lines.dirty = true;
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    drawRect(origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y), color);
}

// GL_LINES shares no vertices between segments, so each corner is stored twice and the outline
// takes 8 vertices.
void DrawNode::drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4,
                        const Color4F& color) {
    drawLine(p1, p2, color);
    drawLine(p2, p3, color);
    drawLine(p3, p4, color);
    drawLine(p4, p1, color);
}

void DrawNode::drawPoly(const Vec2* points, unsigned int count, bool closed, const Color4F& color) {
    if (!points || count == 0 || (!closed && count < 2))
        return;
    // Each segment stores both its ends: 4 points give 3 segments and 6 vertices when open, 4
    // segments and 8 vertices when closed. The 64-bit product keeps a huge count from wrapping
    // before the cap is checked.
    const std::uint64_t lineVertices = 2 * static_cast<std::uint64_t>(closed ? count : count - 1);
    if (!_lines.ensureCapacity(lineVertices, "DrawNode::drawPoly"))
        return;
    const int n = static_cast<int>(count);
    const Color4B bytes = truncatedBytes(color);
    for (int i = 0; i < n - 1; ++i) {
        _lines.append(points[i], bytes, Tex2F());
        _lines.append(points[i + 1], bytes, Tex2F());
    }
    if (closed) {
        _lines.append(points[n - 1], bytes, Tex2F());
        _lines.append(points[0], bytes, Tex2F());
    }
    _lines.dirty = true;
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color) {
    if (!DrawPrimitives::drawableSegments("DrawNode::drawCircle", segments))
        return;
    std::vector<Vec2> points = DrawPrimitives::circlePoints(center, radius, angle, segments, scaleX, scaleY);
    // The rim already ends where it began. With the centre added, the outline runs from the last
    // rim point to the centre and back to the first, covering the same radius twice; without it,
    // the closing segment has practically no length.
    if (drawLineToCenter)
        points.push_back(center);
    drawPoly(points.data(), static_cast<unsigned int>(points.size()), true, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, const Color4F& color) {
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
}

void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                              unsigned int segments, const Color4F& color) {
    if (!DrawPrimitives::drawableSegments("DrawNode::drawQuadBezier", segments))
        return;
    const std::vector<Vec2> points = DrawPrimitives::quadBezierPoints(origin, control, destination, segments);
    // A curve of that many segments has one more point than segments. The number is passed without
    // looking at the vector's size, so the helper must return at least that many; the same holds
    // for the other curves.
    drawPoly(points.data(), segments + 1, false, color);
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                               const Vec2& destination, unsigned int segments, const Color4F& color) {
    if (!DrawPrimitives::drawableSegments("DrawNode::drawCubicBezier", segments))
        return;
    const std::vector<Vec2> points =
        DrawPrimitives::cubicBezierPoints(origin, control1, control2, destination, segments);
    drawPoly(points.data(), segments + 1, false, color);
}

// segments is the total for the whole spline, not for each pair of control points: 20 segments
// give 21 points however many control points there are.
void DrawNode::drawCardinalSpline(const std::vector<Vec2>& controlPoints, float tension,
                                  unsigned int segments, const Color4F& color) {
    if (controlPoints.empty() || !DrawPrimitives::drawableSegments("DrawNode::drawCardinalSpline", segments))
        return;
    const std::vector<Vec2> points = DrawPrimitives::cardinalSplinePoints(controlPoints, tension, segments);
    drawPoly(points.data(), segments + 1, false, color);
}

void DrawNode::drawCatmullRom(const std::vector<Vec2>& controlPoints, unsigned int segments,
                              const Color4F& color) {
    // A Catmull-Rom spline is the cardinal spline whose tangents are half the difference of the
    // neighbouring points, hence 0.5.
    drawCardinalSpline(controlPoints, 0.5f, segments, color);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    if (!_triangles.ensureCapacity(6, "DrawNode::drawDot"))
        return;
    const Color4B bytes = truncatedBytes(color);
    // At position (10, 10) with radius 5 the corners are (5, 5), (5, 15), (15, 15) and (15, 5).
    // The texture coordinates measure the offset from the centre in radii: length 1 at the middle
    // of a side, about 1.41 at a corner, and whatever lies beyond 1 is cut away.
    const Vec2 a(position.x - radius, position.y - radius);
    const Vec2 b(position.x - radius, position.y + radius);
    const Vec2 c(position.x + radius, position.y + radius);
    const Vec2 d(position.x + radius, position.y - radius);
    _triangles.append(a, bytes, Tex2F(-1, -1));
    _triangles.append(b, bytes, Tex2F(-1, 1));
    _triangles.append(c, bytes, Tex2F(1, 1));
    _triangles.append(a, bytes, Tex2F(-1, -1));
    _triangles.append(c, bytes, Tex2F(1, 1));
    _triangles.append(d, bytes, Tex2F(1, -1));
    _triangles.dirty = true;
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // The corners go round the perimeter, as the fan in drawPolygon needs; swapping two neighbours
    // would fold the shape over itself.
    const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination,
                             Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

void DrawNode::drawPolygon(const Vec2* vertices, unsigned int count, const Color4F& fillColor,
                           float borderWidth, const Color4F& borderColor) {
    if (!vertices || count < 3)
        return;
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fill takes count - 2 triangles and the border two for each edge: a bordered square needs
    // 2 + 8 = 10, which is 3 * 4 - 2, so 30 vertices. The check for fewer than 3 vertices above
    // keeps the subtraction from wrapping.
    const std::uint64_t triangleCount = outline ? 3 * std::uint64_t{count} - 2 : std::uint64_t{count} - 2;
    if (!_triangles.ensureCapacity(3 * triangleCount, "DrawNode::drawPolygon"))
        return;
    const int n = static_cast<int>(count);

    const Color4B fill = truncatedBytes(fillColor);
    // The fan fills the outline correctly when it is convex; on a concave one, triangles can reach
    // outside it.
    for (int i = 0; i < n - 2; ++i) {
        _triangles.append(vertices[0], fill, Tex2F());
        _triangles.append(vertices[i + 1], fill, Tex2F());
        _triangles.append(vertices[i + 2], fill, Tex2F());
    }

    if (outline) {
        // Each corner moves along the bisector of its two edge normals, so the border keeps
        // its width along both edges.
        std::vector<Vec2> offsets(count);
        std::vector<Vec2> normals(count);
        for (int i = 0; i < n; ++i) {
            const Vec2& p = vertices[(i - 1 + n) % n];
            const Vec2& c = vertices[i];
            const Vec2& q = vertices[(i + 1) % n];
            const Vec2 na = normalised((c - p).getPerp());
            const Vec2 nb = normalised((q - c).getPerp());
            // Dividing by 1 plus the dot product makes the offset reach exactly 1 along both
            // normals. At a right angle with normals (1, 0) and (0, 1) the dot product is 0 and
            // the offset (1, 1); on a straight run it is 1 and the offset is the normal itself.
            // The sharper the corner, the longer the offset.
            offsets[i] = (na + nb) * (1.0f / (na.dot(nb) + 1.0f));
            // Kept for the edge that starts at this vertex, whose border quad below uses it as
            // texture coordinates.
            normals[i] = nb;
        }
        const Color4B border = truncatedBytes(borderColor);
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            // Each edge gets a quad of two triangles that share the diagonal from inner0 to
            // outer1. Neighbouring quads use the same offset at their common corner, so they meet
            // without a gap. Reversing the order of the vertices only swaps inner and outer, as
            // the border is equally wide on both sides.
            const Vec2 inner0 = vertices[i] - offsets[i] * borderWidth;
            const Vec2 inner1 = vertices[j] - offsets[j] * borderWidth;
            const Vec2 outer0 = vertices[i] + offsets[i] * borderWidth;
            const Vec2 outer1 = vertices[j] + offsets[j] * borderWidth;
            const Tex2F in(-normals[i].x, -normals[i].y);
            const Tex2F out(normals[i].x, normals[i].y);
            _triangles.append(inner0, border, in);
            _triangles.append(inner1, border, in);
            _triangles.append(outer1, border, out);
            _triangles.append(inner0, border, in);
            _triangles.append(outer0, border, out);
            _triangles.append(outer1, border, out);
        }
    }
    _triangles.dirty = true;
}

void DrawNode::drawSolidPoly(const Vec2* vertices, unsigned int count, const Color4F& color) {
    // A border width of 0 is enough to turn the outline off.
    drawPolygon(vertices, count, color, 0.0f, Color4F());
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               float scaleX, float scaleY, const Color4F& color) {
    if (!DrawPrimitives::drawableSegments("DrawNode::drawSolidCircle", segments))
        return;
    const std::vector<Vec2> points =
        DrawPrimitives::circlePoints(center, radius, angle, segments, scaleX, scaleY);
    // Passes segments and not the number of points, which leaves out the last rim point, a repeat
    // of the first. With 1 or 2 segments drawPolygon adds nothing.
    drawPolygon(points.data(), segments, color, 0.0f, Color4F());
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color) {
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (!_triangles.ensureCapacity(18, "DrawNode::drawSegment"))
        return;
    const Color4B bytes = truncatedBytes(color);
    const Vec2 n = normalised((to - from).getPerp());
    // Two quarter turns make a half turn, so t points from the end back towards the start, and
    // subtracting tw moves outwards past the end.
    const Vec2 t = n.getPerp();
    const Vec2 nw = n * radius;
    const Vec2 tw = t * radius;
    // From (0, 0) to (10, 0) with radius 2, A and B lie at x = 12, C and D at 10, E and F at 0, G
    // and H at -2, each pair at y = -2 and 2 in some order.
    const Vec2 A = to - (nw + tw);
    const Vec2 B = to + (nw - tw);
    const Vec2 C = to - nw;
    const Vec2 D = to + nw;
    const Vec2 E = from - nw;
    const Vec2 F = from + nw;
    const Vec2 G = from - (nw - tw);
    const Vec2 H = from + (nw + tw);
    auto tex = [](const Vec2& v) { return Tex2F(v.x, v.y); };
    // Across the band the coordinates run from -n to n and never exceed length 1. At the outer
    // corners A, B, G and H the length is about 1.41, so the square ends are cut to half circles
    // as in drawDot.
    const Tex2F tA = tex(-(n + t)), tB = tex(n - t), tC = tex(-n), tD = tex(n), tE = tex(-n), tF = tex(n);
    const Tex2F tG = tex(t - n), tH = tex(n + t);
    const struct {
        Vec2 p;
        // Six triangles in pairs: the cap at the end, the band between the points, then the cap at
        // the start.
        Tex2F t;
    } corners[18] = {{A, tA}, {B, tB}, {C, tC}, {D, tD}, {B, tB}, {C, tC}, {D, tD}, {E, tE}, {C, tC},
                     {D, tD}, {E, tE}, {F, tF}, {G, tG}, {E, tE}, {F, tF}, {G, tG}, {H, tH}, {F, tF}};
    for (const auto& corner : corners)
        _triangles.append(corner.p, bytes, corner.t);
    _triangles.dirty = true;
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    if (!_triangles.ensureCapacity(3, "DrawNode::drawTriangle"))
        return;
    const Color4B bytes = truncatedBytes(color);
    _triangles.append(p1, bytes, Tex2F());
    _triangles.append(p2, bytes, Tex2F());
    _triangles.append(p3, bytes, Tex2F());
    _triangles.dirty = true;
}

void DrawNode::clear() {
    for (Buffer* buffer : {&_triangles, &_points, &_lines}) {
        buffer->count = 0;
        buffer->dirty = true;
    }
    // A width given to setLineWidth lasts only until here and has to be set again after each
    // clear.
    _lineWidth = _defaultLineWidth;
}

} // namespace gx
