/*
 * Searches widget trees, refreshes layout components, cuts text by character and works out
 * rectangles. The three searches differ only in the predicate they hand to one recursive template.
 * Nothing is kept between calls except the file-wide switch that doLayout reads.
 */
#include "ui/Helper.h"

#include "2d/Node.h"
#include "base/StringUtils.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "ui/LayoutComponent.h"
#include "ui/Widget.h"

namespace gx {
namespace ui {

namespace {

bool s_layoutSystemActive = true;

// The first widget at or below root, depth first, for which matches holds.
template <class Matches> Widget* seekWidget(Widget* root, const Matches& matches) {
    if (!root)
        return nullptr;
    if (matches(root))
        return root;
    // A child that is no widget casts to null and ends that branch, so widgets below a plain node
    // are not found.
    for (Node* child : root->getChildren()) {
        if (Widget* found = seekWidget(dynamic_cast<Widget*>(child), matches))
            return found;
    }
    return nullptr;
}

} // namespace

Widget* Helper::seekWidgetByTag(Widget* root, int tag) {
    return seekWidget(root, [tag](Widget* widget) { return widget->getTag() == tag; });
}

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name) {
    return seekWidget(root, [&name](Widget* widget) { return widget->getName() == name; });
}

Widget* Helper::seekActionWidgetByActionTag(Widget* root, int tag) {
    return seekWidget(root, [tag](Widget* widget) { return widget->getActionTag() == tag; });
}

void Helper::doLayout(Node* rootNode) {
    if (!s_layoutSystemActive || !rootNode)
        return;
    for (Node* child : rootNode->getChildren()) {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent("__ui_layout"));
        if (component && child->getParent())
            component->refreshLayout();
    }
}

void Helper::changeLayoutSystemActiveState(bool active) {
    s_layoutSystemActive = active;
}

std::string Helper::getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                             std::string::size_type length) {
    std::u32string utf32;
    if (!StringUtils::UTF8ToUTF32(str, utf32))
        return std::string();
    // A start equal to the character count passes and gives an empty string; a larger one would
    // make substr throw. A length running past the end is cut by substr.
    if (start > utf32.size())
        return std::string();
    std::string result;
    if (!StringUtils::UTF32ToUTF8(utf32.substr(start, length), result))
        return std::string();
    return result;
}

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize) {
    float x = capInsets.origin.x;
    float y = capInsets.origin.y;
    float width = capInsets.size.width;
    float height = capInsets.size.height;
    // Each axis is handled alone, and its origin moves only when its length does not fit: insets
    // 50 wide on a texture 40 wide become x 20 and width 1, while a height that fits stays with
    // its y.
    if (textureSize.width < width) {
        x = textureSize.width / 2;
        width = textureSize.width > 0 ? 1.0f : 0.0f;
    }
    if (textureSize.height < height) {
        y = textureSize.height / 2;
        height = textureSize.height > 0 ? 1.0f : 0.0f;
    }
    return Rect(x, y, width, height);
}

Rect Helper::convertBoundingBoxToScreen(Node* node) {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!node || !view)
        return Rect();
    const Size frame = view->getFrameSize();
    const Size window = director->getWinSize();
    const float scaleX = view->getScaleX();
    const float scaleY = view->getScaleY();
    const Size& size = node->getContentSize();
    const Vec2 leftBottom = node->convertToWorldSpace(Vec2());
    const Vec2 rightTop = node->convertToWorldSpace(Vec2(size.width, size.height));
    // Offsets are taken from the window's middle, which maps to the frame's middle. World y grows
    // upwards and frame y downwards, so the top edge comes from rightTop and is subtracted: with a
    // frame 800 high, a window 400 high and scaleY 2, a top at 300 gives 400 - (300 - 200) * 2 =
    // 200.
    return Rect(frame.width / 2 + (leftBottom.x - window.width / 2) * scaleX,
                frame.height / 2 - (rightTop.y - window.height / 2) * scaleY,
                (rightTop.x - leftBottom.x) * scaleX, (rightTop.y - leftBottom.y) * scaleY);
}

} // namespace ui
} // namespace gx
