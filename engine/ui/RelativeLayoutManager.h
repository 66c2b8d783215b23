#pragma once

#include "base/Vector.h"
#include "ui/LayoutManager.h"
#include "ui/Widget.h"

namespace gx {
namespace ui {

class RelativeLayoutParameter;

// Places each widget child with a relative parameter against the layout or against the
// sibling its parameter names. A widget waits while its sibling is not placed yet; there
// are as many sweeps as widgets, so a chain resolves in any child order, and widgets in a
// cycle (or referring to themselves) are never placed and keep their positions.
class RelativeLayoutManager : public LayoutManager {
public:
    // Autoreleased.
    static RelativeLayoutManager* create();
    void arrange(LayoutProtocol* layout) override;

private:
    // Fills the list and clears the placed flags.
    void collectWidgets(LayoutProtocol* layout);
    // The sibling the current widget is placed against, or null.
    Widget* findRelativeWidget(const RelativeLayoutParameter* parameter);
    // False when the widget must wait for its sibling.
    bool computePosition(LayoutProtocol* layout);
    void applyMargin(const RelativeLayoutParameter* parameter);

    long _unlayoutChildCount = 0;
    Vector<Widget*> _widgetChildren;
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetParameter = nullptr;
};

} // namespace ui
} // namespace gx
