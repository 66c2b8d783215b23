#pragma once

#include "base/Vector.h"
#include "math/Size.h"

namespace gx {

class Node;

namespace ui {

class LayoutManager;

// What a layout manager sees of the layout it places.
class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;
    // A new, autoreleased manager for the layout type; null for absolute placement.
    virtual LayoutManager* makeLayoutManager() = 0;
    virtual Size getLayoutAreaSize() const = 0;
    virtual const Vector<Node*>& getLayoutChildren() const = 0;
    virtual void doLayout() = 0;
};

} // namespace ui
} // namespace gx
