/*
 * Positions the widget children of a layout in repeated sweeps. arrange has collectWidgets list
 * them, then takes each unplaced widget through computePosition, applyMargin and setPosition, in
 * that order, before marking it placed. The current widget, the position being built and the
 * sibling's parameter pass between these methods in fields, so the private methods only make sense
 * inside arrange. The y axis points up: top is the larger y.
 */
#include "ui/RelativeLayoutManager.h"

#include <new>

#include "ui/LayoutProtocol.h"
#include "ui/RelativeLayoutParameter.h"
#include "ui/Widget.h"

namespace gx {
namespace ui {

namespace {

using Align = RelativeLayoutParameter::RelativeAlign;

// A widget whose current parameter is of another kind takes no part in the pass.
RelativeLayoutParameter* relativeParameterOf(const Widget* widget) {
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

} // namespace

RelativeLayoutManager* RelativeLayoutManager::create() {
    auto* manager = new (std::nothrow) RelativeLayoutManager();
    if (manager)
        manager->autorelease();
    return manager;
}

void RelativeLayoutManager::arrange(LayoutProtocol* layout) {
    collectWidgets(layout);
    // Suppose the children are listed c, b, a, with c placed beside b and b beside a. The first
    // sweep places only a, the second b, the third c, so three widgets can need three sweeps.
    // Widgets without a relative parameter count too and merely add sweeps.
    while (_unlayoutChildCount > 0) {
        for (Widget* widget : _widgetChildren) {
            _widget = widget;
            RelativeLayoutParameter* parameter = relativeParameterOf(widget);
            if (!parameter || parameter->isPlaced())
                continue;
            if (!computePosition(layout))
                continue;
            // The flag must come last: once it is set, siblings measure from this widget's
            // boundaries, which are right only after setPosition.
            applyMargin(parameter);
            widget->setPosition(Vec2(_finalPositionX, _finalPositionY));
            parameter->setPlaced(true);
        }
        --_unlayoutChildCount;
    }
    // Nothing from the pass is kept, so no pointer to a widget or parameter lingers until the next
    // one.
    _widget = nullptr;
    _relativeWidgetParameter = nullptr;
    _widgetChildren.clear();
}

void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout) {
    _widgetChildren.clear();
    _unlayoutChildCount = 0;
    for (Node* child : layout->getLayoutChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget)
            continue;
        // A flag left from an earlier pass would make arrange skip the widget and let siblings
        // measure from its old position.
        if (RelativeLayoutParameter* parameter = relativeParameterOf(widget))
            parameter->setPlaced(false);
        ++_unlayoutChildCount;
        _widgetChildren.pushBack(widget);
    }
}

Widget* RelativeLayoutManager::findRelativeWidget(const RelativeLayoutParameter* parameter) {
    _relativeWidgetParameter = nullptr;
    const std::string& name = parameter->getRelativeToWidgetName();
    // Without this, an empty target would match a sibling whose own name was never set.
    if (name.empty())
        return nullptr;
    // The first match in child order wins when names repeat. The current widget is in the list as
    // well, so one that names itself finds itself, still unplaced.
    for (Widget* sibling : _widgetChildren) {
        RelativeLayoutParameter* siblingParameter = relativeParameterOf(sibling);
        if (siblingParameter && siblingParameter->getRelativeName() == name) {
            _relativeWidgetParameter = siblingParameter;
            return sibling;
        }
    }
    return nullptr;
}

bool RelativeLayoutManager::computePosition(LayoutProtocol* layout) {
    // Not checked for null, because arrange skips widgets without a relative parameter before
    // calling this.
    const RelativeLayoutParameter* parameter = relativeParameterOf(_widget);
    const bool contentSize = Widget::isContentSizeInsteadBoundingBox();
    const Vec2& anchor = _widget->getAnchorPoint();
    // ax * w is the distance from the left edge to the anchor and (1 - ax) * w from the anchor to
    // the right edge; heights work alike. These offsets turn an edge into the anchor position.
    const float ax = anchor.x, ay = anchor.y;
    const Size size = contentSize ? _widget->getContentSize() : _widget->getBoundingBox().size;
    const float w = size.width, h = size.height;
    const Size area = layout->getLayoutAreaSize();
    const float lw = area.width, lh = area.height;
    _finalPositionX = 0.0f;
    _finalPositionY = 0.0f;

    const int align = static_cast<int>(parameter->getAlign());
    // Values 1 to 9 form a grid of three columns and three rows. PARENT_RIGHT_CENTER is 6, so
    // column 5 % 3 = 2 and row 5 / 3 = 1; a 40 by 20 widget with anchor 0.5 in a 200 by 100 area
    // lands at 180, 50. NONE needs its own case, since -1 % 3 is -1, outside the arrays.
    if (align <= static_cast<int>(Align::PARENT_BOTTOM_RIGHT)) {
        // Against the layout: column, then row.
        const int column = align == 0 ? 0 : (align - 1) % 3;
        const int row = align == 0 ? 0 : (align - 1) / 3;
        const float xs[3] = {ax * w, lw / 2 - (0.5f - ax) * w, lw - (1 - ax) * w};
        const float ys[3] = {lh - (1 - ay) * h, lh / 2 - (0.5f - ay) * h, ay * h};
        _finalPositionX = xs[column];
        _finalPositionY = ys[row];
        return true;
    }
    if (align > static_cast<int>(Align::BELOW_SIBLING_RIGHT))
        return true;

    Widget* sibling = findRelativeWidget(parameter);
    // With no such sibling the position stays at 0, 0 before the margin and counts as final, so
    // there is no retry.
    if (!sibling)
        return true;
    if (!_relativeWidgetParameter->isPlaced())
        return false;
    const Size siblingSize = contentSize ? sibling->getContentSize() : sibling->getBoundingBox().size;
    const float rw = siblingSize.width, rh = siblingSize.height;
    const float left = sibling->getLeftBoundary(), right = sibling->getRightBoundary();
    const float top = sibling->getTopBoundary(), bottom = sibling->getBottomBoundary();
    switch (static_cast<Align>(align)) {
    case Align::ABOVE_SIBLING_LEFT:
        _finalPositionX = left + ax * w;
        _finalPositionY = top + ay * h;
        break;
    case Align::ABOVE_SIBLING_CENTER:
        // Lines up the two centres: left 100, rw 60, w 40 and ax 0.5 give 100 + 30 + 20 - 20 =
        // 130, the sibling's middle.
        _finalPositionX = left + rw / 2 + ax * w - w / 2;
        _finalPositionY = top + ay * h;
        break;
    case Align::ABOVE_SIBLING_RIGHT:
        _finalPositionX = right - (1 - ax) * w;
        _finalPositionY = top + ay * h;
        break;
    case Align::LEFT_OF_SIBLING_TOP:
        _finalPositionX = left - (1 - ax) * w;
        _finalPositionY = top - (1 - ay) * h;
        break;
    case Align::LEFT_OF_SIBLING_CENTER:
        _finalPositionX = left - (1 - ax) * w;
        _finalPositionY = bottom + rh / 2 + ay * h - h / 2;
        break;
    case Align::LEFT_OF_SIBLING_BOTTOM:
        _finalPositionX = left - (1 - ax) * w;
        _finalPositionY = bottom + ay * h;
        break;
    case Align::RIGHT_OF_SIBLING_TOP:
        _finalPositionX = right + ax * w;
        _finalPositionY = top - (1 - ay) * h;
        break;
    case Align::RIGHT_OF_SIBLING_CENTER:
        _finalPositionX = right + ax * w;
        _finalPositionY = bottom + rh / 2 + ay * h - h / 2;
        break;
    case Align::RIGHT_OF_SIBLING_BOTTOM:
        _finalPositionX = right + ax * w;
        _finalPositionY = bottom + ay * h;
        break;
    case Align::BELOW_SIBLING_LEFT:
        _finalPositionX = left + ax * w;
        _finalPositionY = bottom - (1 - ay) * h;
        break;
    case Align::BELOW_SIBLING_CENTER:
        _finalPositionX = left + rw / 2 + ax * w - w / 2;
        _finalPositionY = bottom - (1 - ay) * h;
        break;
    case Align::BELOW_SIBLING_RIGHT:
        _finalPositionX = right - (1 - ax) * w;
        _finalPositionY = bottom - (1 - ay) * h;
        break;
    default:
        break;
    }
    return true;
}

// Shifts the position away from the edges the alignment refers to; a centred axis gets no margin.
// ABOVE_SIBLING_LEFT with left 5 and bottom 8 moves the widget 5 right and 8 up.
void RelativeLayoutManager::applyMargin(const RelativeLayoutParameter* parameter) {
    const Margin& margin = parameter->getMargin();
    switch (parameter->getAlign()) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
    case Align::RIGHT_OF_SIBLING_TOP:
    case Align::BELOW_SIBLING_LEFT:
        _finalPositionX += margin.left;
        _finalPositionY -= margin.top;
        break;
    case Align::PARENT_TOP_CENTER:
    case Align::BELOW_SIBLING_CENTER:
        _finalPositionY -= margin.top;
        break;
    case Align::PARENT_TOP_RIGHT:
    case Align::LEFT_OF_SIBLING_TOP:
    case Align::BELOW_SIBLING_RIGHT:
        _finalPositionX -= margin.right;
        _finalPositionY -= margin.top;
        break;
    case Align::PARENT_LEFT_CENTER:
    case Align::RIGHT_OF_SIBLING_CENTER:
        _finalPositionX += margin.left;
        break;
    case Align::CENTER_IN_PARENT:
        break;
    case Align::PARENT_RIGHT_CENTER:
    case Align::LEFT_OF_SIBLING_CENTER:
        _finalPositionX -= margin.right;
        break;
    case Align::PARENT_BOTTOM_LEFT:
    case Align::ABOVE_SIBLING_LEFT:
    case Align::RIGHT_OF_SIBLING_BOTTOM:
        _finalPositionX += margin.left;
        _finalPositionY += margin.bottom;
        break;
    case Align::PARENT_BOTTOM_CENTER:
    case Align::ABOVE_SIBLING_CENTER:
        _finalPositionY += margin.bottom;
        break;
    case Align::PARENT_BOTTOM_RIGHT:
    case Align::ABOVE_SIBLING_RIGHT:
    case Align::LEFT_OF_SIBLING_BOTTOM:
        _finalPositionX -= margin.right;
        _finalPositionY += margin.bottom;
        break;
    default:
        break;
    }
}

} // namespace ui
} // namespace gx
