#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ui/BezierPath.h"
#include "host/ui/Color.h"
#include "host/ui/Geometry.h"

namespace host {

class ShapeLayer;

// Timing curves of layer animations.
enum class MediaTiming { Linear, EaseIn, EaseOut, EaseInEaseOut };

// A basic animation of "transform.scale": from, to, duration, timing and repeat count
// (infinity repeats without end), started at a main-queue clock time.
struct ScaleAnimation {
    double from = 1.0;
    double to = 1.0;
    double duration = 0.0;
    MediaTiming timing = MediaTiming::Linear;
    double repeatCount = 0.0;
    double beginTime = 0.0;

    // The scale at clock time t; empty (no value) once the animation is over.
    bool valueAt(double t, double& scale) const;
};

// What the phone's layers carry: rounded corners, clipping, a border, a shadow and a mask,
// and sublayers (shape and replicator layers) drawn between a view's content and its
// subviews. Frames of sublayers are in the owner's bounds.
class Layer {
public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    double cornerRadius() const { return _cornerRadius; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return _masksToBounds; }
    void setMasksToBounds(bool masks);
    double borderWidth() const { return _borderWidth; }
    void setBorderWidth(double width);
    Color borderColor() const { return _borderColor; }
    void setBorderColor(Color color);

    Color shadowColor() const { return _shadowColor; }
    void setShadowColor(Color color);
    double shadowOpacity() const { return _shadowOpacity; }
    void setShadowOpacity(double opacity);
    double shadowRadius() const { return _shadowRadius; }
    void setShadowRadius(double radius);
    Size shadowOffset() const { return _shadowOffset; }
    void setShadowOffset(Size offset);

    // A shape layer whose filled path (in its frame) is all of this layer that shows.
    const std::shared_ptr<ShapeLayer>& mask() const { return _mask; }
    void setMask(std::shared_ptr<ShapeLayer> mask);

    // Sublayers' own geometry.
    Rect frame() const { return _frame; }
    void setFrame(Rect frame);
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden);
    double opacity() const { return _opacity; }
    void setOpacity(double opacity);

    void addSublayer(std::shared_ptr<Layer> layer);
    void removeFromSuperlayer();
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return _sublayers; }
    Layer* superlayer() const { return _superlayer; }

    // "transform.scale" animations by key; a new one under a key replaces the old.
    void addScaleAnimation(const std::string& key, ScaleAnimation animation);
    void removeAllAnimations();
    // Whether a scale animation is under way at clock time t.
    bool isAnimating(double t) const;
    // The drawn scale at clock time t (1 without a running animation).
    double presentationScale(double t) const;

    // Draws this sublayer and its sublayers into cr, whose origin is the owner's bounds
    // origin; t is the clock time (earlier for a replicator's later instances).
    virtual void draw(cairo_t* cr, double t) const;
    virtual const char* className() const { return "Layer"; }

    void drawSublayers(cairo_t* cr, double t) const;

protected:
    virtual void drawContent(cairo_t* cr, double t) const;

private:
    double _cornerRadius = 0.0;
    bool _masksToBounds = false;
    double _borderWidth = 0.0;
    Color _borderColor = Color::black();
    Color _shadowColor = Color::black();
    double _shadowOpacity = 0.0;
    double _shadowRadius = 3.0;
    Size _shadowOffset{0.0, -3.0};
    std::shared_ptr<ShapeLayer> _mask;
    Rect _frame;
    bool _hidden = false;
    double _opacity = 1.0;
    std::vector<std::shared_ptr<Layer>> _sublayers;
    Layer* _superlayer = nullptr;
    std::vector<std::pair<std::string, ScaleAnimation>> _animations;
};

} // namespace host
