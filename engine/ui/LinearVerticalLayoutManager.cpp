/*
 * Stacks a layout's widgets from the top of its area downward, each below the one before it.
 * Children that are not widgets or carry no linear parameter are passed over and take no room.
 */
#include "ui/LinearVerticalLayoutManager.h"

#include <new>

#include "ui/LayoutProtocol.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/Widget.h"

namespace gx {
namespace ui {

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    auto* manager = new (std::nothrow) LinearVerticalLayoutManager();
    if (manager)
        manager->autorelease();
    return manager;
}

void LinearVerticalLayoutManager::arrange(LayoutProtocol* layout) {
    const Size area = layout->getLayoutAreaSize();
    // A copy: each child is held until the pass ends, whatever a callback removes.
    const Vector<Node*> children = layout->getLayoutChildren();
    const bool contentSize = Widget::isContentSizeInsteadBoundingBox();
    // Starts at the full height since y grows upward; each placed widget lowers it.
    float topBoundary = area.height;
    for (Node* child : children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget)
            continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
        if (!parameter)
            continue;
        const Vec2& anchor = widget->getAnchorPoint();
        const Size size = contentSize ? widget->getContentSize() : widget->getBoundingBox().size;
        const Margin& margin = parameter->getMargin();
        float x;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::RIGHT:
            x = area.width - (1 - anchor.x) * size.width;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
            x = area.width / 2 - (0.5f - anchor.x) * size.width;
            break;
        default:
            x = anchor.x * size.width;
            break;
        }
        // The left margin moves every gravity to the right, RIGHT included; the right margin is
        // not used.
        x += margin.left;
        // With the boundary at 300, a height of 50, anchor 0.5 and a top margin of 10, y is 265
        // and the widget spans 240 to 290.
        const float y = topBoundary - (1 - anchor.y) * size.height - margin.top;
        widget->setPosition(Vec2(x, y));
        // Height and position are read again after setPosition, so the next widget follows what
        // this one has become.
        const float height =
            contentSize ? widget->getContentSize().height : widget->getBoundingBox().size.height;
        topBoundary = widget->getPosition().y - anchor.y * height - margin.bottom;
    }
}

} // namespace ui
} // namespace gx
