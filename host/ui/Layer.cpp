/*
 * Keeps a tree of layers, draws it with cairo and works out scale animations from a clock time
 * passed in by the caller. Parents own their sublayers through shared pointers, while the way back
 * up is a raw pointer that `addSublayer()`, `removeFromSuperlayer()` and the destructor keep in
 * step. `draw()` sets up position, scale and opacity, then calls `drawContent()` and
 * `drawSublayers()`, which recurses with the same time. Changes are reported to `ChangeCounter`.
 */
#include "host/ui/Layer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "host/ui/AnimationCurve.h"
#include "host/ui/ChangeCounter.h"
#include "host/ui/ShapeLayer.h"

namespace host {

// Returns false, leaving `scale` untouched, when there is no duration or all cycles have run. From
// 1 to 2 linearly over 2 s, 3 cycles, begun at 10: at t = 15, 5 s of 6 have passed, the phase is
// fmod(5, 2) / 2 = 0.5 and the scale 1.5.
bool ScaleAnimation::valueAt(double t, double& scale) const {
    if (duration <= 0.0)
        return false;
    double elapsed = t - beginTime;
    // The default repeat count of 0 still plays once; infinity makes the end below unreachable.
    double cycles = std::max(1.0, repeatCount);
    if (elapsed >= duration * cycles)
        return false;
    if (elapsed < 0)
        elapsed = 0; // not begun: the from value, as a layer animation shows
    double phase = std::fmod(elapsed, duration) / duration;
    double p = phase;
    switch (timing) {
    case MediaTiming::Linear:
        break;
    case MediaTiming::EaseIn:
        p = AnimationCurve::easeIn(phase);
        break;
    case MediaTiming::EaseOut:
        p = AnimationCurve::easeOut(phase);
        break;
    case MediaTiming::EaseInEaseOut:
        p = AnimationCurve::easeInOut(phase);
        break;
    }
    scale = from + (to - from) * p;
    return true;
}

Layer::Layer() = default;
// Sublayers are shared and may outlive this layer, so their raw back pointers are cleared.
Layer::~Layer() {
    for (auto& sub : _sublayers)
        sub->_superlayer = nullptr;
}

void Layer::setCornerRadius(double radius) {
    _cornerRadius = std::max(0.0, radius);
    ChangeCounter::note();
}
void Layer::setMasksToBounds(bool masks) {
    _masksToBounds = masks;
    ChangeCounter::note();
}
void Layer::setBorderWidth(double width) {
    _borderWidth = std::max(0.0, width);
    ChangeCounter::note();
}
void Layer::setBorderColor(Color color) {
    _borderColor = color;
    ChangeCounter::note();
}
void Layer::setShadowColor(Color color) {
    _shadowColor = color;
    ChangeCounter::note();
}
void Layer::setShadowOpacity(double opacity) {
    _shadowOpacity = std::clamp(opacity, 0.0, 1.0);
    ChangeCounter::note();
}
void Layer::setShadowRadius(double radius) {
    _shadowRadius = std::max(0.0, radius);
    ChangeCounter::note();
}
void Layer::setShadowOffset(Size offset) {
    _shadowOffset = offset;
    ChangeCounter::note();
}
void Layer::setMask(std::shared_ptr<ShapeLayer> mask) {
    _mask = std::move(mask);
    ChangeCounter::note();
}
void Layer::setFrame(Rect frame) {
    _frame = frame;
    ChangeCounter::note();
}
void Layer::setHidden(bool hidden) {
    _hidden = hidden;
    ChangeCounter::note();
}
void Layer::setOpacity(double opacity) {
    _opacity = std::clamp(opacity, 0.0, 1.0);
    ChangeCounter::note();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
    if (!layer || layer.get() == this)
        return;
    // Keeps a layer in one parent's list at a time. Adding it again to the same parent moves it to
    // the end; the shared pointer held here keeps it alive meanwhile.
    layer->removeFromSuperlayer();
    layer->_superlayer = this;
    _sublayers.push_back(std::move(layer));
    ChangeCounter::note();
}

void Layer::removeFromSuperlayer() {
    Layer* parent = _superlayer;
    if (!parent)
        return;
    // Cleared before the erase, after which no member may be touched.
    _superlayer = nullptr;
    auto& list = parent->_sublayers;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == this) {
            list.erase(it); // may destroy this
            break;
        }
    }
    ChangeCounter::note();
}

// A replaced animation keeps its place in the list, and that place decides which one wins in
// `presentationScale()`.
void Layer::addScaleAnimation(const std::string& key, ScaleAnimation animation) {
    for (auto& entry : _animations) {
        if (entry.first == key) {
            entry.second = animation;
            ChangeCounter::note();
            return;
        }
    }
    _animations.emplace_back(key, animation);
    ChangeCounter::note();
}

void Layer::removeAllAnimations() {
    _animations.clear();
    ChangeCounter::note();
}

// An animation still waiting for its begin time counts too, because `valueAt()` already answers
// with its from value.
bool Layer::isAnimating(double t) const {
    double ignored;
    for (const auto& entry : _animations)
        if (entry.second.valueAt(t, ignored))
            return true;
    for (const auto& sub : _sublayers)
        if (sub->isAnimating(t))
            return true;
    return false;
}

double Layer::presentationScale(double t) const {
    double scale = 1.0;
    for (const auto& entry : _animations) {
        double value;
        if (entry.second.valueAt(t, value))
            scale = value; // the last added key wins, as layered animations of one key path do
    }
    return scale;
}

void Layer::draw(cairo_t* cr, double t) const {
    if (_hidden || _opacity <= 0.0)
        return;
    cairo_save(cr);
    cairo_translate(cr, _frame.x, _frame.y);
    double scale = presentationScale(t);
    if (scale != 1.0) {
        // Scaled about the frame's centre.
        cairo_translate(cr, _frame.width / 2, _frame.height / 2);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -_frame.width / 2, -_frame.height / 2);
    }
    // Content and sublayers are drawn into one group and faded together; fading each by itself
    // would let overlapping parts show through one another.
    bool group = _opacity < 1.0;
    if (group)
        cairo_push_group(cr);
    drawContent(cr, t);
    drawSublayers(cr, t);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, _opacity);
    }
    cairo_restore(cr);
}

void Layer::drawContent(cairo_t* cr, double t) const {
    (void)t;
    if (_borderWidth > 0 && _borderColor.a > 0) {
        // A stroke is centred on its path, so the path is inset by half the border. With a frame
        // 100 wide and a border of 4, it runs from 2 to 98 and the ink covers 0 to 100; a corner
        // radius of 10 becomes 8 on the path.
        Rect inner(_borderWidth / 2, _borderWidth / 2, _frame.width - _borderWidth,
                   _frame.height - _borderWidth);
        BezierPath::roundedRect(inner, std::max(0.0, _cornerRadius - _borderWidth / 2)).apply(cr);
        cairo_set_source_rgba(cr, _borderColor.r, _borderColor.g, _borderColor.b, _borderColor.a);
        cairo_set_line_width(cr, _borderWidth);
        cairo_stroke(cr);
    }
}

void Layer::drawSublayers(cairo_t* cr, double t) const {
    // Later sublayers are painted over earlier ones.
    for (const auto& sub : _sublayers)
        sub->draw(cr, t);
}

} // namespace host
