/*
 * Keeps the view tree and its geometry, and converts points between views. Position is stored as
 * centre, bounds and transform, from which frame is computed. Setters of animatable values call
 * recordChange while the old value is still in place, then store the new one and note the change.
 * Parents own their subviews through shared pointers, while the link back up is a raw pointer
 * cleared on removal or destruction. Layout runs from a view down through its subtree; window
 * lookup and conversion climb the superview links.
 */
#include "host/ui/View.h"

#include <algorithm>
#include <cmath>

#include "host/ui/ChangeCounter.h"
#include "host/ui/GestureRecognizer.h"
#include "host/ui/ViewAnimationState.h"
#include "host/ui/Window.h"

namespace host {

View::View() : _layer(new Layer) {}

View::View(Rect frame) : View() {
    setFrame(frame);
}

View::~View() {
    // A subview with another owner outlives this view, so its raw back pointer must be cleared.
    for (auto& sub : _subviews)
        sub->_superview = nullptr;
}

Rect View::frame() const {
    double w = _bounds.width, h = _bounds.height;
    // A 100 by 50 view centred at (100, 100) has the frame (50, 75, 100, 50); turned by a quarter,
    // the corner loop below gives (75, 50, 50, 100).
    if (_transform.isIdentity())
        return Rect(_center.x - w / 2, _center.y - h / 2, w, h);
    // The box around the transformed bounds, about the centre.
    Point corners[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (Point c : corners) {
        Point p = _transform.apply(c);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(_center.x + minX, _center.y + minY, maxX - minX, maxY - minY);
}

void View::setFrame(Rect frame) {
    recordChange(kAnimatesCenter | kAnimatesBounds);
    // Compared before _bounds is overwritten. A pure move leaves the subviews' layout valid, so
    // only a new size marks it.
    bool resized = frame.width != _bounds.width || frame.height != _bounds.height;
    _center = {frame.midX(), frame.midY()};
    _bounds.setSize(frame.size());
    if (resized)
        setNeedsLayout();
    ChangeCounter::note();
}

// The centre stays put, so a new size grows the view evenly on both sides: widening from 100 to
// 120 moves an untransformed frame's left edge by -10. A new origin alone shifts the content
// without a layout.
void View::setBounds(Rect bounds) {
    recordChange(kAnimatesBounds);
    bool resized = bounds.width != _bounds.width || bounds.height != _bounds.height;
    _bounds = bounds;
    if (resized)
        setNeedsLayout();
    ChangeCounter::note();
}

void View::setCenter(Point center) {
    recordChange(kAnimatesCenter);
    _center = center;
    ChangeCounter::note();
}

void View::setTransform(AffineTransform transform) {
    recordChange(kAnimatesTransform);
    _transform = transform;
    ChangeCounter::note();
}

void View::setAlpha(double alpha) {
    recordChange(kAnimatesAlpha);
    _alpha = std::clamp(alpha, 0.0, 1.0);
    ChangeCounter::note();
}

void View::setHidden(bool hidden) {
    _hidden = hidden;
    ChangeCounter::note();
}

void View::setBackgroundColor(Color color) {
    recordChange(kAnimatesBackground);
    _backgroundColor = color;
    ChangeCounter::note();
}

void View::setContentMode(ContentMode mode) {
    _contentMode = mode;
    ChangeCounter::note();
}

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
    // Adding an ancestor, or the view to itself, would close a ring of superview links, and the
    // climbing loops in window and isDescendantOf would not end.
    if (!view || view.get() == this || isDescendantOf(view.get()))
        return;
    std::shared_ptr<View> keep = view; // removing from the old superview may drop the last owner
    Window* oldWindow = keep->window();
    if (keep->_superview)
        keep->removeFromSuperview();
    // Clamped after the removal, which may have shortened this very list: re-adding the first of
    // three subviews asks for index 3 when only two remain.
    index = std::min(index, _subviews.size());
    _subviews.insert(_subviews.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->_superview = this;
    setNeedsLayout();
    if (keep->window() != oldWindow)
        keep->notifyWindowChange();
    ChangeCounter::note();
}

void View::addSubview(const std::shared_ptr<View>& view) {
    attach(view, _subviews.size());
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    std::size_t index = 0;
    while (index < _subviews.size() && _subviews[index].get() != sibling)
        ++index;
    // A sibling that is null or not found here puts the view last, in front of the others.
    attach(view, index == _subviews.size() ? _subviews.size() : index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    std::size_t index = 0;
    while (index < _subviews.size() && _subviews[index].get() != sibling)
        ++index;
    attach(view, index == _subviews.size() ? _subviews.size() : index + 1);
}

void View::bringSubviewToFront(const View* view) {
    for (auto it = _subviews.begin(); it != _subviews.end(); ++it) {
        if (it->get() == view) {
            // The copy keeps the view alive between erase and push_back. Both invalidate the
            // iterator, so the loop must return at once.
            std::shared_ptr<View> keep = *it;
            _subviews.erase(it);
            _subviews.push_back(keep);
            ChangeCounter::note();
            return;
        }
    }
}

void View::removeFromSuperview() {
    View* parent = _superview;
    if (!parent)
        return;
    // The parent's list may hold the last owner; without this reference the erase could destroy
    // the view in the middle of its own method.
    std::shared_ptr<View> keep = shared_from_this();
    Window* oldWindow = window();
    auto& list = parent->_subviews;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const std::shared_ptr<View>& v) { return v.get() == this; }),
               list.end());
    _superview = nullptr;
    parent->setNeedsLayout();
    // Told after the link is cleared, so didMoveToWindow no longer finds the old window.
    if (oldWindow)
        notifyWindowChange();
    ChangeCounter::note();
}

void View::notifyWindowChange() {
    didMoveToWindow();
    for (auto& sub : _subviews)
        sub->notifyWindowChange();
}

View* View::viewWithTag(int tag) {
    // Tags start at 0, so a search for 0 stops at the first view left untagged.
    if (_tag == tag)
        return this;
    for (auto& sub : _subviews)
        if (View* found = sub->viewWithTag(tag))
            return found;
    return nullptr;
}

Window* View::window() const {
    const View* v = this;
    while (v->_superview)
        v = v->_superview;
    // Only the root can be the window; a tree whose root is another kind of view gives null.
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->_superview)
        if (v == view)
            return true;
    return false;
}

void View::setNeedsLayout() {
    _needsLayout = true;
    ChangeCounter::note();
}

void View::layoutIfNeeded() {
    layoutTree();
}

void View::layoutTree() {
    if (_needsLayout) {
        // Cleared before the layout runs, so a setNeedsLayout made during it survives for the next
        // pass.
        _needsLayout = false;
        layoutSubviews();
    }
    // A layout may add or remove subviews: walk a copy.
    std::vector<std::shared_ptr<View>> subs = _subviews;
    // Subviews follow their parent, so those it has just resized are laid out in the same pass.
    // The walk goes on below unmarked views too, since a deeper one may be marked.
    for (auto& sub : subs)
        sub->layoutTree();
}

void View::layoutSubviews() {
    if (_layoutHook)
        _layoutHook(*this);
}

Size View::sizeThatFits(Size size) const {
    Size intrinsic = intrinsicContentSize();
    // A negative side means no natural size: the current size is then kept, and the offered one is
    // used only when both sides are zero.
    if (intrinsic.width < 0 || intrinsic.height < 0)
        return _bounds.width > 0 || _bounds.height > 0 ? _bounds.size() : size;
    return intrinsic;
}

void View::sizeToFit() {
    Size fits = sizeThatFits(_bounds.size());
    Rect f = frame();
    f.setSize(fits);
    setFrame(f);
}

void View::setDrawHook(std::function<void(cairo_t*, const Rect&)> hook) {
    _drawHook = std::move(hook);
    ChangeCounter::note();
}

void View::setNeedsDisplay() {
    ChangeCounter::note();
}

AffineTransform View::toSuperview() const {
    // Bounds point -> superview: move the bounds centre to the origin, transform, move to the centre.
    AffineTransform m =
        AffineTransform::translation(-_bounds.x - _bounds.width / 2, -_bounds.y - _bounds.height / 2);
    // With bounds (0, 100, 200, 300), centre (100, 150) and no transform, the point (0, 100) goes
    // to (-100, -150) and then to (0, 0): the scrolled origin lands on the frame's corner.
    return m.concat(_transform).concat(AffineTransform::translation(_center.x, _center.y));
}

Point View::convertTo(Point p, const View* view) const {
    for (const View* v = this; v && v != view; v = v->_superview)
        p = v->toSuperview().apply(p);
    // When the target is not an ancestor, the loop has climbed past the root and p is in screen
    // space. Passing null keeps convertFrom from calling back here.
    if (view && !isDescendantOf(view))
        return view->convertFrom(p, nullptr);
    return p;
}

Point View::convertFrom(Point p, const View* view) const {
    Point inWindow = view ? view->convertTo(p, nullptr) : p;
    // Up the chain from this view to the root, then the inverses top down. Null stands for
    // the screen: the root window's superview space.
    std::vector<const View*> chain;
    for (const View* v = this; v; v = v->_superview)
        chain.push_back(v);
    // The root's inverse comes first, because each step needs a point in that view's superview
    // space.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        inWindow = (*it)->toSuperview().inverted().apply(inWindow);
    }
    return inWindow;
}

} // namespace host
