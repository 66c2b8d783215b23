#pragma once

#include <memory>
#include <string>

#include "host/ui/Color.h"
#include "host/ui/Geometry.h"

namespace host {
class View;
}

namespace sdk {

// Frame accessors and decoration of views, and views loaded from the SDK's nibs. Setters
// keep the parts of the frame they do not name.
class ViewExtension {
public:
    static double x(const host::View& view);
    static void setX(host::View& view, double x);
    static double left(const host::View& view) { return x(view); }
    static void setLeft(host::View& view, double x) { setX(view, x); }
    static double y(const host::View& view);
    static void setY(host::View& view, double y);
    static double top(const host::View& view) { return y(view); }
    static void setTop(host::View& view, double y) { setY(view, y); }
    static double width(const host::View& view);
    static void setWidth(host::View& view, double width);
    static double height(const host::View& view);
    static void setHeight(host::View& view, double height);
    static host::Size size(const host::View& view);
    static void setSize(host::View& view, host::Size size);
    static host::Point origin(const host::View& view);
    static void setOrigin(host::View& view, host::Point origin);
    static double centerX(const host::View& view);
    static void setCenterX(host::View& view, double x);
    static double centerY(const host::View& view);
    static void setCenterY(host::View& view, double y);
    static double right(const host::View& view);
    // Moves the view so that its right edge is at `right`, size kept.
    static void setRight(host::View& view, double right);
    static double bottom(const host::View& view);
    static void setBottom(host::View& view, double bottom);

    static void setLayerBorderWidth(host::View& view, double width, host::Color color);
    // Corner radius, clipping to the bounds.
    static void setLayerCornerRadius(host::View& view, double radius);
    // A light grey shadow (230/255) of opacity 0.9 that the bounds do not clip.
    static void setShadowWithCornerRadius(host::View& view, double cornerRadius, double shadowRadius,
                                          host::Size offset);
    static void setShadowWithRadius(host::View& view, double cornerRadius);
    static void setShadow(host::View& view);
    // Rounds only the given corners (host::RectCorner) with a mask over the bounds as they are now: call it
    // after layout.
    static void setCornerRadius(host::View& view, double radius, unsigned corners);

    // The last top-level view of the nib named `className`, or null.
    static std::shared_ptr<host::View> ViewFromXib(const std::string& className);
};

} // namespace sdk
