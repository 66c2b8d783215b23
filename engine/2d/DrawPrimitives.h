#pragma once

#include <cstdint>
#include <vector>

#include "base/Types.h"
#include "math/Vec2.h"

namespace gx {

// Immediate drawing with GL while a frame is drawn, under the Director's current
// model-view matrix, in one shared colour through one shared program. Nothing is kept:
// every call uploads its vertices from memory and draws at once. Main thread only, with
// a current context.
//
// Degenerate input draws nothing: no points, fewer than 2 points for a polyline, fewer
// than 3 for a filled polygon, fewer than 1 segment for circles and curves.
namespace DrawPrimitives {

void drawPoint(const Vec2& point);
void drawPoints(const Vec2* points, unsigned int count);
void drawLine(const Vec2& origin, const Vec2& destination);
// Four lines, each its own draw call.
void drawRect(const Vec2& origin, const Vec2& destination);
// In its own colour; the shared colour is left alone.
void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
// A line loop when closed, else a line strip.
void gxDrawPoly(const Vec2* points, unsigned int count, bool closed);
void drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color);
// A strip over the rim, its first point repeated at a full turn, and on to the centre
// when asked.
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
// A fan that pivots on the first rim point.
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments);
void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments);
void drawCardinalSpline(const std::vector<Vec2>& controlPoints, float tension, unsigned int segments);
void drawCatmullRom(const std::vector<Vec2>& controlPoints, unsigned int segments);

void drawColor4F(float r, float g, float b, float a);
// Each byte ÷ 255.
void drawColor4B(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
// In points: the stored size is times the content scale factor.
void setPointSize(float pointSize);

// Releases the program; the next call loads it again. The Director calls it at its reset.
void free();

} // namespace DrawPrimitives
} // namespace gx
