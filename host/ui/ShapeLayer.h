#pragma once

#include "host/ui/Layer.h"

namespace host {

// A layer that strokes and fills a path; strokeEnd draws only that fraction of the
// stroke's length (a progress ring). The path is in the layer's own frame, turned and
// scaled about the anchor point (a fraction of the frame's size).
class ShapeLayer : public Layer {
public:
    const BezierPath& path() const { return _path; }
    void setPath(BezierPath path);
    double strokeEnd() const { return _strokeEnd; }
    void setStrokeEnd(double end);
    double lineWidth() const { return _lineWidth; }
    void setLineWidth(double width);
    Color strokeColor() const { return _strokeColor; }
    void setStrokeColor(Color color);
    Color fillColor() const { return _fillColor; }
    void setFillColor(Color color);
    Point anchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(Point anchor);

    const char* className() const override { return "ShapeLayer"; }

protected:
    void drawContent(cairo_t* cr, double t) const override;

private:
    BezierPath _path;
    double _strokeEnd = 1.0;
    double _lineWidth = 1.0;
    Color _strokeColor = Color::clear();
    Color _fillColor = Color::black();
    Point _anchorPoint{0.5, 0.5};
};

} // namespace host
