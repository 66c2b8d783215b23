#include "host/ui/View.h"

#include "host/ui/GestureRecognizer.h"

namespace host {

bool View::pointInside(Point p) const {
    return _bounds.contains(p);
}

View* View::hitTest(Point p) {
    // What the phone skips: hidden, nearly transparent, not interactive.
    if (_hidden || _alpha < 0.01 || !_interaction)
        return nullptr;
    if (!pointInside(p))
        return nullptr;
    for (auto it = _subviews.rbegin(); it != _subviews.rend(); ++it) {
        View* sub = it->get();
        Point local = sub->toSuperview().inverted().apply(p);
        if (View* hit = sub->hitTest(local))
            return hit;
    }
    return this;
}

// A view that does not handle touches passes them up the chain, as the phone's
// responders do.
void View::touchesBegan(const std::vector<Touch>& touches) {
    if (_superview)
        _superview->touchesBegan(touches);
}
void View::touchesMoved(const std::vector<Touch>& touches) {
    if (_superview)
        _superview->touchesMoved(touches);
}
void View::touchesEnded(const std::vector<Touch>& touches) {
    if (_superview)
        _superview->touchesEnded(touches);
}
void View::touchesCancelled(const std::vector<Touch>& touches) {
    if (_superview)
        _superview->touchesCancelled(touches);
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer)
        return;
    _recognizers.push_back(std::move(recognizer));
}

} // namespace host
