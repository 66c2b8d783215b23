/*
 * Turns touches into a highlight and into events for registered actions. Each setter stores its
 * flag, calls stateChanged so that a subclass can update, and notes a change for redrawing, even
 * if the value stays the same.
 */
#include "host/ui/Control.h"

#include "host/ui/ChangeCounter.h"

namespace host {

void Control::setEnabled(bool enabled) {
    _enabled = enabled;
    stateChanged();
    ChangeCounter::note();
}

void Control::setSelected(bool selected) {
    _selected = selected;
    stateChanged();
    ChangeCounter::note();
}

void Control::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    stateChanged();
    ChangeCounter::note();
}

// The flags combine: a disabled, selected control gives 2 | 4 = 6.
unsigned Control::state() const {
    unsigned s = kControlStateNormal;
    if (_highlighted)
        s |= kControlStateHighlighted;
    if (!_enabled)
        s |= kControlStateDisabled;
    if (_selected)
        s |= kControlStateSelected;
    return s;
}

void Control::addTarget(unsigned events, Action action) {
    _actions.emplace_back(events, std::move(action));
}

void Control::sendActions(unsigned events) {
    // An action may add targets or drop this control: walk a copy, the control held.
    std::shared_ptr<View> hold = weak_from_this().lock();
    // Targets added by an action are first called at the next send.
    auto actions = _actions;
    for (auto& entry : actions)
        if ((entry.first & events) && entry.second)
            entry.second(*this);
}

View* Control::hitTest(Point p) {
    if (!_enabled)
        return nullptr;
    return View::hitTest(p);
}

bool Control::inside(const Touch& touch) const {
    // The phone keeps a finger "inside" a little beyond the bounds.
    Point p = convertFrom(touch.location, nullptr);
    Rect b = bounds();
    // Bounds of 100 by 40 at the origin accept x from -70 up to 170 and y from -70 up to 110.
    Rect grown(b.x - 70, b.y - 70, b.width + 140, b.height + 140);
    return grown.contains(p);
}

void Control::touchesBegan(const std::vector<Touch>& touches) {
    setHighlighted(true);
    sendActions(kControlEventTouchDown);
    (void)touches;
}

void Control::touchesMoved(const std::vector<Touch>& touches) {
    // Sliding out clears the highlight and sliding back restores it; only the first touch counts.
    setHighlighted(inside(touches.front()));
}

void Control::touchesEnded(const std::vector<Touch>& touches) {
    bool in = inside(touches.front());
    // The highlight goes before the actions run, so they see the control already released.
    setHighlighted(false);
    sendActions(in ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void Control::touchesCancelled(const std::vector<Touch>& touches) {
    (void)touches;
    setHighlighted(false);
}

} // namespace host
