/*
 * Gives short accessors for a view's geometry, plus helpers for borders, corners, shadows and
 * views loaded by name. The geometry setters read the current frame or centre, change one part and
 * write the whole back, so nothing is stored here. Edge setters move the view and do not resize
 * it.
 */
#include "sdk/ui/ViewExtension.h"

#include "sdk/ui/layouts/UiLayouts.h"

#include "host/ui/BezierPath.h"
#include "host/ui/Layer.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/ShapeLayer.h"
#include "host/ui/View.h"

namespace sdk {

using host::Rect;

namespace {

// The new value travels as an argument because only a lambda without captures converts to a plain
// function pointer.
void changeFrame(host::View& view, void (*change)(Rect&, double), double value) {
    Rect frame = view.frame();
    change(frame, value);
    view.setFrame(frame);
}

} // namespace

double ViewExtension::x(const host::View& view) {
    return view.frame().x;
}
void ViewExtension::setX(host::View& view, double x) {
    changeFrame(
        view, [](Rect& f, double v) { f.x = v; }, x);
}
double ViewExtension::y(const host::View& view) {
    return view.frame().y;
}
void ViewExtension::setY(host::View& view, double y) {
    changeFrame(
        view, [](Rect& f, double v) { f.y = v; }, y);
}
double ViewExtension::width(const host::View& view) {
    return view.frame().width;
}
void ViewExtension::setWidth(host::View& view, double width) {
    changeFrame(
        view, [](Rect& f, double v) { f.width = v; }, width);
}
double ViewExtension::height(const host::View& view) {
    return view.frame().height;
}
void ViewExtension::setHeight(host::View& view, double height) {
    changeFrame(
        view, [](Rect& f, double v) { f.height = v; }, height);
}
host::Size ViewExtension::size(const host::View& view) {
    return view.frame().size();
}
void ViewExtension::setSize(host::View& view, host::Size size) {
    Rect frame = view.frame();
    frame.setSize(size);
    view.setFrame(frame);
}
host::Point ViewExtension::origin(const host::View& view) {
    return view.frame().origin();
}
void ViewExtension::setOrigin(host::View& view, host::Point origin) {
    Rect frame = view.frame();
    frame.setOrigin(origin);
    view.setFrame(frame);
}
double ViewExtension::centerX(const host::View& view) {
    return view.center().x;
}
void ViewExtension::setCenterX(host::View& view, double x) {
    // Moves the view along x alone; the size and the other coordinate stay.
    view.setCenter({x, view.center().y});
}
double ViewExtension::centerY(const host::View& view) {
    return view.center().y;
}
void ViewExtension::setCenterY(host::View& view, double y) {
    view.setCenter({view.center().x, y});
}
double ViewExtension::right(const host::View& view) {
    return view.frame().maxX();
}
void ViewExtension::setRight(host::View& view, double right) {
    // The width is kept: a view 50 wide with its right edge set to 200 gets x 150. When both
    // change, set the width first, since setWidth keeps x and so shifts the right edge.
    setX(view, right - width(view));
}
double ViewExtension::bottom(const host::View& view) {
    return view.frame().maxY();
}
void ViewExtension::setBottom(host::View& view, double bottom) {
    // Works like setRight on the other axis, so a new height is likewise set before the bottom.
    setY(view, bottom - height(view));
}

void ViewExtension::setLayerBorderWidth(host::View& view, double width, host::Color color) {
    view.layer().setBorderWidth(width);
    view.layer().setBorderColor(color);
}

void ViewExtension::setLayerCornerRadius(host::View& view, double radius) {
    view.layer().setCornerRadius(radius);
    // Clipping makes subviews follow the rounded corners too; the radius alone shapes only the
    // layer's own background and border.
    view.setClipsToBounds(true);
}

void ViewExtension::setShadowWithCornerRadius(host::View& view, double cornerRadius, double shadowRadius,
                                              host::Size offset) {
    host::Layer& layer = view.layer();
    layer.setShadowColor(host::Color::rgb(230, 230, 230));
    // A shadow falls outside the layer's bounds and masking would cut it off. The price is that
    // sublayers are not cut to the rounded corners.
    layer.setMasksToBounds(false);
    layer.setCornerRadius(cornerRadius);
    layer.setShadowRadius(shadowRadius);
    layer.setShadowOffset(offset);
    layer.setShadowOpacity(0.9);
}

void ViewExtension::setShadowWithRadius(host::View& view, double cornerRadius) {
    // A zero offset spreads the shadow evenly on all sides.
    setShadowWithCornerRadius(view, cornerRadius, 3.0, {0.0, 0.0});
}

void ViewExtension::setShadow(host::View& view) {
    setShadowWithCornerRadius(view, 5.0, 3.0, {0.0, 0.0});
}

void ViewExtension::setCornerRadius(host::View& view, double radius, unsigned corners) {
    // The mask is cut to the bounds of this moment and does not follow a later resize, so call
    // this after layout and again when the size changes. Unlike setLayerCornerRadius, it can round
    // chosen corners only.
    const Rect bounds = view.bounds();
    auto mask = std::make_shared<host::ShapeLayer>();
    mask->setFrame(bounds);
    mask->setPath(host::BezierPath::roundedRect(Rect(0, 0, bounds.width, bounds.height), radius, corners));
    view.layer().setMask(std::move(mask));
}

std::shared_ptr<host::View> ViewExtension::ViewFromXib(const std::string& className) {
    // Registration runs before each lookup, so callers need not prepare the registry themselves.
    UiLayouts::registerAll();
    return host::LayoutRegistry::shared().loadNibView(className);
}

} // namespace sdk
