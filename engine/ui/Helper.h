#pragma once

#include <string>

#include "math/Rect.h"

namespace gx {

class Node;

namespace ui {

class Widget;

// Static functions over widget trees: searches, the cascade of layout components and its
// switch, a UTF-8 substring, nine-slice inset clamping and a node's screen rectangle.
class Helper {
public:
    // Depth first through the children that are widgets, the root first; null when none
    // matches (or for a null root).
    static Widget* seekWidgetByTag(Widget* root, int tag);
    static Widget* seekWidgetByName(Widget* root, const std::string& name);
    static Widget* seekActionWidgetByActionTag(Widget* root, int tag);

    // Refreshes the layout component of each child that has one (which cascades on down).
    static void doLayout(Node* rootNode);
    // Off stops every cascade of doLayout.
    static void changeLayoutSystemActiveState(bool active);

    // At most `length` characters from character `start`; empty when the text is not UTF-8
    // or start is beyond its end.
    static std::string getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                                std::string::size_type length);
    // Insets wider or taller than the texture shrink to its middle point.
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);
    // The node's rectangle in the view's frame, origin top left.
    static Rect convertBoundingBoxToScreen(Node* node);
};

} // namespace ui
} // namespace gx
