/*
 * Lines up a layout's widgets from left to right, each starting at the right boundary the one
 * before it left behind. Children that are not widgets or carry no linear parameter are passed
 * over and take no room.
 */
#include "ui/LinearHorizontalLayoutManager.h"

#include <new>

#include "ui/LayoutProtocol.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/Widget.h"

namespace gx {
namespace ui {

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    auto* manager = new (std::nothrow) LinearHorizontalLayoutManager();
    if (manager)
        manager->autorelease();
    return manager;
}

// The top margin moves every gravity down, the bottom one included; the bottom margin is
// not used.
void LinearHorizontalLayoutManager::arrange(LayoutProtocol* layout) {
    const Size area = layout->getLayoutAreaSize();
    // A copy: each child is held until the pass ends, whatever a callback removes.
    const Vector<Node*> children = layout->getLayoutChildren();
    const bool contentSize = Widget::isContentSizeInsteadBoundingBox();
    float leftBoundary = 0.0f;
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
        // The position is that of the anchor point: at boundary 0, a width of 100, anchor 0.5 and
        // a left margin of 10 give x 60.
        const float x = leftBoundary + anchor.x * size.width + margin.left;
        float y;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::BOTTOM:
            y = anchor.y * size.height;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
            // In an area 200 high, a widget 40 high with anchor 0 gets y 80 and so spans 80 to
            // 120.
            y = area.height / 2 - (0.5f - anchor.y) * size.height;
            break;
        default:
            y = area.height - (1 - anchor.y) * size.height;
            break;
        }
        y -= margin.top;
        widget->setPosition(Vec2(x, y));
        // Read after setPosition, because the boundary follows from the place just given.
        leftBoundary = widget->getRightBoundary() + margin.right;
    }
}

} // namespace ui
} // namespace gx
