#pragma once

#include <cstdint>
#include <vector>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/SizeCaps.h"
#include "renderer/BlendFunc.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

namespace gx {

// Accumulates vector shapes into three vertex arrays (filled triangles, points, lines)
// until clear, and draws each non-empty array with one command a frame. An array goes
// to its GL buffer again only after it changed.
//
// Degenerate input adds nothing: fewer than 2 points for a polyline, fewer than 3 for a
// polygon, fewer than 1 segment for circles and curves.
class DrawNode : public Node {
public:
    // Autoreleased; clear brings the line width back to defaultLineWidth.
    static DrawNode* create(float defaultLineWidth = 2.0f);

    explicit DrawNode(float defaultLineWidth = 2.0f);
    ~DrawNode() override;

    bool init() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    void drawPoint(const Vec2& position, float pointSize, const Color4F& color);
    void drawPoints(const Vec2* positions, unsigned int count, const Color4F& color);
    void drawPoints(const Vec2* positions, unsigned int count, float pointSize, const Color4F& color);
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color);
    // Closed, a single point gives one segment of length 0.
    void drawPoly(const Vec2* points, unsigned int count, bool closed, const Color4F& color);
    // Closed over the rim points, the first repeated at a full turn.
    void drawCircle(const Vec2& center, float radius, float angle,
                    GX_AT_MOST(gx::SizeCaps::kCurveSegments) unsigned int segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle,
                    GX_AT_MOST(gx::SizeCaps::kCurveSegments) unsigned int segments, bool drawLineToCenter,
                    const Color4F& color);
    void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                        GX_AT_MOST(gx::SizeCaps::kCurveSegments) unsigned int segments, const Color4F& color);
    void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                         const Vec2& destination,
                         GX_AT_MOST(gx::SizeCaps::kCurveSegments) unsigned int segments,
                         const Color4F& color);
    void drawCardinalSpline(const std::vector<Vec2>& controlPoints, float tension,
                            GX_AT_MOST(gx::SizeCaps::kCurveSegments) unsigned int segments,
                            const Color4F& color);
    void drawCatmullRom(const std::vector<Vec2>& controlPoints,
                        GX_AT_MOST(gx::SizeCaps::kCurveSegments) unsigned int segments, const Color4F& color);

    // A square whose fragments outside the inscribed circle are cut away.
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A fan from the first vertex; the border straddles the outline, borderWidth each side.
    void drawPolygon(const Vec2* vertices, unsigned int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPoly(const Vec2* vertices, unsigned int count, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle,
                         GX_AT_MOST(gx::SizeCaps::kCurveSegments) unsigned int segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle,
                         GX_AT_MOST(gx::SizeCaps::kCurveSegments) unsigned int segments,
                         const Color4F& color);
    // A band of the given half-width with round caps.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);

    // Empties the arrays, keeping their capacity and buffers.
    void clear();

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    float getLineWidth() const { return _lineWidth; }
    void setLineWidth(float lineWidth) { _lineWidth = lineWidth; }

    // The three draws the commands run.
    virtual void onDraw(const Mat4& transform, std::uint32_t flags);
    virtual void onDrawGLLine(const Mat4& transform, std::uint32_t flags);
    virtual void onDrawGLPoint(const Mat4& transform, std::uint32_t flags);

protected:
    // One vertex array with its GL buffer.
    struct Buffer {
        std::vector<V2F_C4B_T2F> vertices; // sized to the capacity
        int capacity = 0;
        int count = 0;
        unsigned int vbo = 0;
        bool dirty = false;

        // Room for n more vertices: the capacity grows by the larger of itself and n. False,
        // with a log line naming the call, past SizeCaps::kDrawNodeVertices.
        bool ensureCapacity(std::uint64_t n, const char* call);
        void append(const Vec2& position, const Color4B& color, const Tex2F& texCoords);
    };

    void drawBuffer(Buffer& buffer, unsigned int mode);
    float uniformAlpha() const { return _displayedOpacity / 255.0f; }

    Buffer _triangles;
    Buffer _points;
    Buffer _lines;
    BlendFunc _blendFunc;
    CustomCommand _customCommand;
    CustomCommand _customCommandGLPoint;
    CustomCommand _customCommandGLLine;
    float _lineWidth;
    float _defaultLineWidth;
};

} // namespace gx
