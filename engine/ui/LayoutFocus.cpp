/*
 * Finds the widget that gets the focus when it moves in a direction from a widget in a layout. A
 * layout entered by the focus hands it to a child picked by distance between world centres, or
 * passes it to its parent layout. Otherwise a move along the layout's axis steps through the child
 * list past focus-disabled widgets, and a move across it is left to the layouts above. The flag
 * _focusPassing joins the two: a caller sets it on the layout it is about to ask, and the same
 * method then takes the entering branch. The edge and loop tests decide whether a step off the end
 * goes on upward or stops.
 */
#include "ui/Layout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "2d/CalloutHold.h"
#include "ui/FocusSearch.h"
#include "ui/LayoutParameter.h"

namespace gx {
namespace ui {

namespace {

Layout* layoutParentOf(Node* node) {
    return node ? dynamic_cast<Layout*>(node->getParent()) : nullptr;
}

// Counts all child nodes, not just widgets. The answer -1 for a node that is no direct child acts
// like the first child in previousFocusTarget and makes nextFocusTarget start at 0.
int indexAmongChildren(const Node* parent, const Node* child) {
    const auto& children = parent->getChildren();
    for (ssize_t i = 0; i < children.size(); ++i) {
        if (children.at(i) == child)
            return static_cast<int>(i);
    }
    return -1;
}

bool isHorizontalMove(Widget::FocusDirection direction) {
    return direction == Widget::FocusDirection::LEFT || direction == Widget::FocusDirection::RIGHT;
}

bool isVerticalMove(Widget::FocusDirection direction) {
    return direction == Widget::FocusDirection::UP || direction == Widget::FocusDirection::DOWN;
}

} // namespace

// In the entering mode the focus comes to this layout as a whole; in the stepping mode current is
// the place the move starts from. Calls recurse up and down the tree, and current comes back when
// the move leads nowhere.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    FocusSearch search;
    // The search calls the owner's callbacks and focus listeners, which may take this layout or
    // any widget of it away: each one the search stands on lives to the frame's end, so the
    // widget it answers is still there for the caller.
    const CalloutHold keep(this);
    // Focus is entering or leaving this layout itself.
    if (_focusPassing || isFocused()) {
        // The flag stands for a single request: left set, the next plain step through this layout
        // would be taken for an entry.
        _focusPassing = false;
        if (!FocusSearch::enter(this))
            return focusStays(current);
        Layout* parent = layoutParentOf(this);
        if (!_passFocusToChild) {
            if (!parent)
                return this;
            parent->_focusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        // A layout as the answer means that no plain widget took the focus, for instance this
        // layout itself when it has no focus-enabled child, so the search goes on in the parent.
        Widget* child = handFocusToChild(direction, current);
        if (child && dynamic_cast<Layout*>(child) && parent) {
            parent->_focusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        return child;
    }
    // A step needs a start that is a layout or holds the focus; a null current is given back as
    // null.
    if (!dynamic_cast<Layout*>(current) && !(current && current->isFocused()))
        return current;

    const bool horizontal = _layoutType == Type::HORIZONTAL;
    if (!horizontal && _layoutType != Type::VERTICAL)
        return current;
    // Back means toward index 0, which is the left end of a horizontal layout and the top of a
    // vertical one.
    const FocusDirection back = horizontal ? FocusDirection::LEFT : FocusDirection::UP;
    const FocusDirection forward = horizontal ? FocusDirection::RIGHT : FocusDirection::DOWN;
    if (direction == back)
        return previousFocusTarget(direction, current);
    if (direction == forward)
        return nextFocusTarget(direction, current);
    // What remains here is a move across the axis or a direction that is none of the four; the
    // latter moves nothing.
    if (horizontal ? !isVerticalMove(direction) : !isHorizontalMove(direction))
        return current;
    // Across the layout's own axis: the layouts above decide, unless nothing lies beyond.
    if (!isAtContainerEdge(this, direction) || ancestorLoopsFocus(current, direction))
        return continueFocusSearch(direction, this);
    return current;
}

// Walks toward index 0 until focusCandidate gives an answer. At the first child it wraps to the
// last when _loopFocus is set, and otherwise leaves the layout or keeps the focus. With children
// 0, 1 and 2, of which 1 is disabled, a start at 2 tries 1, gets null, makes it current and then
// tries 0.
Widget* Layout::previousFocusTarget(FocusDirection direction, Widget* current) {
    Widget* const start = current;
    // Focus-disabled candidates already passed: meeting one again means no way on.
    std::vector<Widget*> skipped;
    for (;;) {
        const int index = indexAmongChildren(this, current);
        Widget* candidate = nullptr;
        if (index >= 1) {
            candidate = childWidgetAtOrAfter(index - 1);
        } else if (!_loopFocus) {
            if (!isAtContainerEdge(current, direction) || ancestorLoopsFocus(this, direction))
                return continueFocusSearch(direction, this);
            return focusStays(current);
        } else {
            // A focus-enabled child is also a widget, so past this test the wrap finds a candidate
            // and focusCandidate is not handed null.
            if (!hasFocusEnabledChild())
                return focusStays(current);
            candidate = childWidgetAtOrAfter(static_cast<int>(getChildrenCount()) - 1);
        }
        if (Widget* answer = focusCandidate(direction, current, candidate))
            return answer;
        // The answer is built from start because current is by now one of the skipped candidates.
        if (std::find(skipped.begin(), skipped.end(), candidate) != skipped.end())
            return focusStays(start);
        skipped.push_back(candidate);
        current = candidate;
    }
}

// Mirrors previousFocusTarget toward the higher indices, wrapping from the last child to index 0.
Widget* Layout::nextFocusTarget(FocusDirection direction, Widget* current) {
    Widget* const start = current;
    std::vector<Widget*> skipped;
    for (;;) {
        const int index = indexAmongChildren(this, current) + 1;
        Widget* candidate = nullptr;
        if (index < static_cast<int>(getChildrenCount())) {
            candidate = childWidgetAtOrAfter(index);
            // The lookup itself wraps round, so null means that no child is a widget at all.
            if (!candidate)
                return current;
        } else if (!_loopFocus) {
            if (!isAtContainerEdge(current, direction) || ancestorLoopsFocus(this, direction))
                return continueFocusSearch(direction, this);
            return focusStays(current);
        } else {
            if (!hasFocusEnabledChild())
                return focusStays(current);
            candidate = childWidgetAtOrAfter(0);
        }
        if (Widget* answer = focusCandidate(direction, current, candidate))
            return answer;
        if (std::find(skipped.begin(), skipped.end(), candidate) != skipped.end())
            return focusStays(start);
        skipped.push_back(candidate);
        current = candidate;
    }
}

// Null tells the calling loop to step on from the candidate, which must not be null itself. A
// layout is entered through its flag and may answer with a widget elsewhere in the tree; for a
// plain widget the focus event is sent here.
Widget* Layout::focusCandidate(FocusDirection direction, Widget* current, Widget* candidate) {
    if (!candidate->isFocusEnabled())
        return nullptr;
    // The caller's loop goes on from the candidate when no widget takes the focus.
    const CalloutHold hold(candidate);
    if (auto* layout = dynamic_cast<Layout*>(candidate)) {
        layout->_focusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, candidate);
    return candidate;
}

// The loops may have moved current onto a disabled widget, so for a plain widget the answer is the
// focused one instead.
Widget* Layout::focusStays(Widget* current) {
    return dynamic_cast<Layout*>(current) ? current : _focusedWidget;
}

// Enters the picked child when it is a layout and sends the focus event when it is a plain widget.
// Returning this layout reports that no child can take the focus.
Widget* Layout::handFocusToChild(FocusDirection direction, Widget* current) {
    if (!hasFocusEnabledChild())
        return this;
    Widget* previous = _focusedWidget;
    int index = 0;
    // Without a plain widget below there is nothing to measure from.
    if (!firstNonLayoutWidget()) {
        index = firstFocusEnabledChildIndex();
    } else {
        // May replace passFocusCallback, so it has to run before the copy is taken.
        chooseChildSearch(direction, previous);
        const auto callback = passFocusCallback; // a copy: it may replace itself
        index = callback ? callback(direction, previous) : firstFocusEnabledChildIndex();
    }
    Widget* child = childWidgetAtOrAfter(index);
    if (auto* layout = dynamic_cast<Layout*>(child)) {
        layout->_focusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, child);
    return child;
}

// Searches from index to the end, then from 0 up to index. With four children of which just 0 is a
// widget, index 2 tries 2, 3 and then 0. A negative index starts at 0.
Widget* Layout::childWidgetAtOrAfter(int index) const {
    const auto& children = getChildren();
    const int count = static_cast<int>(children.size());
    for (int i = std::max(index, 0); i < count; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(children.at(i)))
            return widget;
    }
    for (int i = 0; i < std::min(index, count); ++i) {
        if (auto* widget = dynamic_cast<Widget*>(children.at(i)))
            return widget;
    }
    return nullptr;
}

bool Layout::hasFocusEnabledChild() const {
    for (Node* child : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled())
            return true;
    }
    return false;
}

int Layout::firstFocusEnabledChildIndex() const {
    const auto& children = getChildren();
    for (ssize_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (widget && widget->isFocusEnabled())
            return static_cast<int>(i);
    }
    return 0;
}

// Compares the centre of base with that of the first plain widget below, y growing upward. A move
// toward that widget enters at the nearest child, a move away from it at the farthest, as after a
// wrap. With children at x 100, 200 and 300, LEFT from 400 picks 300 as the nearest, and LEFT from
// 50 picks 300 as the farthest. Without a base the callback stays as it was.
void Layout::chooseChildSearch(FocusDirection direction, Widget* base) {
    Widget* first = firstNonLayoutWidget();
    if (!base || !first)
        return;
    const Vec2 p = worldCenterOf(base);
    const Vec2 q = worldCenterOf(first);
    bool nearest = false;
    switch (direction) {
    case FocusDirection::LEFT:
        nearest = p.x > q.x;
        break;
    case FocusDirection::RIGHT:
        nearest = !(p.x > q.x);
        break;
    case FocusDirection::UP:
        nearest = p.y < q.y;
        break;
    case FocusDirection::DOWN:
        nearest = p.y > q.y;
        break;
    default:
        return;
    }
    // Both lambdas keep a bare pointer to this layout, so a copy of the callback must not be
    // called once the layout is gone.
    if (nearest)
        passFocusCallback = [this](FocusDirection d, Widget* previous) {
            return nearestChildIndex(d, previous);
        };
    else
        passFocusCallback = [this](FocusDirection d, Widget* previous) {
            return farthestChildIndex(d, previous);
        };
}

// Searches depth first in child order. Focus-disabled widgets count too, as the result is a point
// to measure from and not a target.
Widget* Layout::firstNonLayoutWidget() const {
    for (Node* child : getChildren()) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* found = layout->firstNonLayoutWidget())
                return found;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

// Sums the children's sizes, plain widgets with half their margins, then divides the sum across
// the layout's axis by the number of plain widgets. Three widgets of 100 x 40 without margins in a
// vertical layout add up to 300 x 120 and come out as 100 x 120. Nested layouts add to the sum but
// not to the divisor.
Size Layout::accumulatedLayoutSize() const {
    Size total;
    int plainWidgets = 0;
    for (Node* child : getChildren()) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            const Size size = layout->accumulatedLayoutSize();
            total.width += size.width;
            total.height += size.height;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            const LayoutParameter* parameter = widget->getLayoutParameter();
            const Margin margin = parameter ? parameter->getMargin() : Margin();
            total.width += widget->getContentSize().width + (margin.left + margin.right) / 2.0f;
            total.height += widget->getContentSize().height + (margin.top + margin.bottom) / 2.0f;
            ++plainWidgets;
        }
    }
    if (plainWidgets > 0) {
        const float n = static_cast<float>(plainWidgets);
        if (_layoutType == Type::VERTICAL)
            total.width -= total.width / n * (n - 1.0f);
        else if (_layoutType == Type::HORIZONTAL)
            total.height -= total.height / n * (n - 1.0f);
    }
    return total;
}

// World space makes the centres of widgets under different parents comparable. A layout is
// measured by what its children add up to, not by its content size.
Vec2 Layout::worldCenterOf(Widget* widget) {
    auto* layout = dynamic_cast<Layout*>(widget);
    const Size size = layout ? layout->accumulatedLayoutSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

// On a tie the earlier child wins. A nested layout counts with its nearest widget; one without an
// enabled widget answers FLT_MAX, which is not below the starting value, so it is not picked.
int Layout::nearestChildIndex(FocusDirection direction, Widget* base) const {
    if (!base || base == this)
        return firstFocusEnabledChildIndex();
    if (static_cast<int>(direction) < 0 || static_cast<int>(direction) > 3)
        return 0;
    const Vec2 p = worldCenterOf(base);
    int best = 0;
    float bestDistance = FLT_MAX;
    const auto& children = getChildren();
    for (ssize_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (!widget || !widget->isFocusEnabled())
            continue;
        auto* layout = dynamic_cast<Layout*>(widget);
        const float distance = layout ? layout->nearestDistanceTo(base) : worldCenterOf(widget).distance(p);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Starting at -FLT_MAX lets even a distance of 0 win, while a nested layout without an enabled
// widget answers that same value and is not picked.
int Layout::farthestChildIndex(FocusDirection direction, Widget* base) const {
    if (!base || base == this)
        return firstFocusEnabledChildIndex();
    if (static_cast<int>(direction) < 0 || static_cast<int>(direction) > 3)
        return 0;
    const Vec2 p = worldCenterOf(base);
    int best = 0;
    float bestDistance = -FLT_MAX;
    const auto& children = getChildren();
    for (ssize_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (!widget || !widget->isFocusEnabled())
            continue;
        auto* layout = dynamic_cast<Layout*>(widget);
        const float distance = layout ? layout->farthestDistanceTo(base) : worldCenterOf(widget).distance(p);
        if (distance > bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

float Layout::nearestDistanceTo(Widget* base) const {
    const Vec2 p = worldCenterOf(base);
    float best = FLT_MAX;
    for (Node* child : getChildren()) {
        float distance = 0.0f;
        if (auto* layout = dynamic_cast<Layout*>(child))
            distance = layout->nearestDistanceTo(base);
        else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled())
            distance = worldCenterOf(widget).distance(p);
        else
            continue;
        // The fraction is cut off, so widgets at 120.2 and 120.9 both count as 120.
        best = std::min(best, std::trunc(distance));
    }
    return best;
}

float Layout::farthestDistanceTo(Widget* base) const {
    const Vec2 p = worldCenterOf(base);
    float best = -FLT_MAX;
    for (Node* child : getChildren()) {
        float distance = 0.0f;
        if (auto* layout = dynamic_cast<Layout*>(child))
            distance = layout->farthestDistanceTo(base);
        else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled())
            distance = worldCenterOf(widget).distance(p);
        else
            continue;
        best = std::max(best, std::trunc(distance));
    }
    return best;
}

// Climbs from the widget through the layouts above it. A horizontal layout limits LEFT and RIGHT,
// a vertical one UP and DOWN, and the other axis passes freely. The last button of a row that is
// itself the first of two in a horizontal layout is not at the edge for RIGHT: the row's index 0
// differs from the last index 1.
bool Layout::isAtContainerEdge(Widget* widget, FocusDirection direction) {
    for (Node* node = widget; node;) {
        Layout* parent = layoutParentOf(node);
        if (!parent)
            return true;
        const int index = indexAmongChildren(parent, node);
        const int last = static_cast<int>(parent->getChildrenCount()) - 1;
        switch (parent->getLayoutType()) {
        case Type::HORIZONTAL:
            if ((direction == FocusDirection::LEFT && index != 0) ||
                (direction == FocusDirection::RIGHT && index != last))
                return false;
            if (!isHorizontalMove(direction) && !isVerticalMove(direction))
                return false;
            break;
        case Type::VERTICAL:
            if ((direction == FocusDirection::UP && index != 0) ||
                (direction == FocusDirection::DOWN && index != last))
                return false;
            if (!isHorizontalMove(direction) && !isVerticalMove(direction))
                return false;
            break;
        // Other layout types have no order along an axis, so the answer is false and the callers
        // search on upward.
        default:
            return false;
        }
        node = parent;
    }
    return true;
}

// Starts at the widget's parent, so the widget's own loop setting does not count. A looping layout
// of the other axis is passed over, but a looping one that is neither vertical nor horizontal ends
// the climb.
bool Layout::ancestorLoopsFocus(Widget* widget, FocusDirection direction) {
    for (Layout* layout = layoutParentOf(widget); layout; layout = layoutParentOf(layout)) {
        if (!layout->isLoopFocus())
            continue;
        switch (layout->getLayoutType()) {
        case Type::VERTICAL:
            if (isVerticalMove(direction))
                return true;
            break;
        case Type::HORIZONTAL:
            if (isHorizontalMove(direction))
                return true;
            break;
        default:
            return false;
        }
    }
    return false;
}

} // namespace ui
} // namespace gx
