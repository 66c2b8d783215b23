/*
 * Places widget children ahead of drawing. Changes to the children, the type or the size only set
 * _layoutDirty; visit then adapts the renderers, runs doLayout and picks a way to draw: near
 * children only, plain, stencil clipping or scissor clipping. doLayout sorts the children, sizes
 * the layout from them if asked, and lets the manager for the type arrange them by the parameters
 * that supplyLayoutParameter provides. The clipping stencil is a separate part, so enter, exit and
 * camera mask are passed on to it by hand.
 */
#include "ui/Layout.h"

#include <algorithm>
#include <new>

#include "2d/DrawNode.h"
#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "base/ObjectFactory.h"
#include "renderer/GroupCommand.h"
#include "renderer/StencilStateManager.h"
#include "ui/LayoutManager.h"
#include "ui/LinearHorizontalLayoutManager.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/LinearVerticalLayoutManager.h"
#include "ui/RelativeLayoutManager.h"
#include "ui/Margin.h"
#include "ui/RelativeLayoutParameter.h"
#include "ui/Scale9Sprite.h"

namespace gx {
namespace ui {

namespace {

const ObjectFactory::TInfo layoutFactoryEntry("Layout", &Layout::createInstance);

} // namespace

Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (layout && layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

Ref* Layout::createInstance() {
    return create();
}

Layout::Layout() : _stencilStateManager(new StencilStateManager()) {}

// Defined here because the unique_ptr members need the complete StencilStateManager and
// GroupCommand types to delete them, and the header only declares those.
Layout::~Layout() = default;

bool Layout::init() {
    if (!Widget::init())
        return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size());
    setAnchorPoint(Vec2());
    // The default choice, which callers may replace through the public member. It captures this,
    // so a copy of the callback must not outlive the layout.
    passFocusCallback = [this](FocusDirection direction, Widget* previous) {
        return nearestChildIndex(direction, previous);
    };
    return true;
}

bool Layout::initBox(Type type, const Size* size) {
    // The qualified call matters: a box's init override calls initBox, so a virtual init here
    // would recurse without end.
    if (!Layout::init())
        return false;
    setLayoutType(type);
    if (size)
        setContentSize(*size);
    return true;
}

std::string Layout::getDescription() const {
    return "Layout";
}

void Layout::supplyLayoutParameter(Node* child) {
    auto* widget = dynamic_cast<Widget*>(child);
    // The cast gives null for a null child as well as for a plain node, so neither needs a check
    // before this call.
    if (!widget)
        return;
    LayoutParameter::Type needed;
    switch (_layoutType) {
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        needed = LayoutParameter::Type::LINEAR;
        break;
    case Type::RELATIVE:
        needed = LayoutParameter::Type::RELATIVE;
        break;
    default:
        // An absolute layout arranges nothing, so its children keep whatever parameter they have.
        return;
    }
    const LayoutParameter* current = widget->getLayoutParameter();
    if (current && current->getLayoutType() == needed)
        return;
    // A parameter of the kind kept from an earlier type comes back with its margin,
    // gravity or alignment.
    if (LayoutParameter* stored = storedLayoutParameter(widget, needed)) {
        widget->setLayoutParameter(stored);
        return;
    }
    if (needed == LayoutParameter::Type::LINEAR)
        widget->setLayoutParameter(LinearLayoutParameter::create());
    else
        widget->setLayoutParameter(RelativeLayoutParameter::create());
}

void Layout::addChild(Node* child) {
    if (child)
        addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder) {
    if (child)
        addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    // Supplied before the child joins, so it never sits in a linear or relative layout without a
    // matching parameter.
    supplyLayoutParameter(child);
    Widget::addChild(child, localZOrder, tag);
    _layoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    supplyLayoutParameter(child);
    Widget::addChild(child, localZOrder, name);
    _layoutDirty = true;
}

void Layout::onChildDetached(Node* child) {
    Widget::onChildDetached(child);
    _layoutDirty = true;
}

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    // Fits out children added under an earlier type. Going from VERTICAL to HORIZONTAL leaves
    // their linear parameters alone, while going to RELATIVE gives each widget child a relative
    // one.
    for (Node* child : _children)
        supplyLayoutParameter(child);
    _layoutDirty = true;
}

// Null for ABSOLUTE, which doLayout takes as nothing to arrange.
LayoutManager* Layout::makeLayoutManager() {
    switch (_layoutType) {
    case Type::VERTICAL:
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    default:
        return nullptr;
    }
}

void Layout::forceDoLayout() {
    // Without the flag doLayout would return at once on a clean layout.
    requestDoLayout();
    doLayout();
}

void Layout::doLayout() {
    if (!_layoutDirty)
        return;
    // The manager reads the children through getLayoutChildren, so their order must be settled
    // first. Sizing comes next, because the area the manager works in is the content size.
    sortAllChildren();
    if (_autoSize)
        setContentSize(getAutoLayoutSize());
    if (LayoutManager* manager = makeLayoutManager())
        manager->arrange(this);
    // Cleared last: setContentSize above can lead to handleSizeChanged, which sets the flag again,
    // and clearing it earlier would cause a second pass on the next visit.
    _layoutDirty = false;
}

// Adds up sizes and margins along the layout's direction and takes the largest across it, then
// drops the margin after the last widget. Two children 50 and 30 wide in a row, each with side
// margins of 5, give 60 + 40 - 5 = 95. Types other than the linear ones return the current content
// size.
Size Layout::getAutoLayoutSize() {
    sortAllChildren();
    const bool horizontal = _layoutType == Type::HORIZONTAL;
    if (!horizontal && _layoutType != Type::VERTICAL)
        return _contentSize;
    Size total;
    float trailingMargin = 0.0f;
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget)
            continue;
        Size size;
        auto* layout = dynamic_cast<Layout*>(widget);
        // A nested auto-sized layout is asked for its layout size. Of the others, a widget that
        // follows its content counts with its renderer's size, the rest with their content size.
        if (layout && layout->_autoSize)
            size = layout->getLayoutSize();
        else
            size = widget->isIgnoreContentAdaptWithSize() ? widget->getVirtualRendererSize()
                                                          : widget->getContentSize();
        Margin margin;
        if (const LayoutParameter* parameter = widget->getLayoutParameter())
            margin = parameter->getMargin();
        size.width += margin.left + margin.right;
        size.height += margin.top + margin.bottom;
        // Overwritten by each widget child, so the last one's margin remains; this relies on the
        // sort at the top. Without widget children it stays 0 and the total is zero.
        trailingMargin = horizontal ? margin.right : margin.bottom;
        if (horizontal) {
            total.width += size.width;
            total.height = std::max(total.height, size.height);
        } else {
            total.width = std::max(total.width, size.width);
            total.height += size.height;
        }
    }
    if (horizontal)
        total.width -= trailingMargin;
    else
        total.height -= trailingMargin;
    return total;
}

void Layout::handleSizeChanged() {
    Widget::handleSizeChanged();
    // Stencil, background image and colour layers all copy the layout's size, so each is brought
    // up to date here, while placing children and computing the scissor box wait for their dirty
    // flags.
    updateStencilShape();
    _layoutDirty = true;
    _clippingRectDirty = true;
    fitBackGroundImage();
    if (_colorLayer)
        _colorLayer->setContentSize(_contentSize);
    if (_gradientLayer)
        _gradientLayer->setContentSize(_contentSize);
}

void Layout::onEnter() {
    Widget::onEnter();
    _layoutDirty = true;
    // The box is in world points and cut by the layouts above, so one cached under an earlier
    // parent may no longer hold.
    _clippingRectDirty = true;
}

void Layout::passToParts(LifeCyclePass pass, std::uint32_t call) {
    Widget::passToParts(pass, call);
    // The stencil takes part in enter and exit only, and is left out when this call is no longer
    // the current one after Widget has served its parts.
    if ((pass == LifeCyclePass::Enter || pass == LifeCyclePass::Exit) && _clippingStencil &&
        isCurrentLifeCycleCall(call))
        passTo(_clippingStencil.get(), pass);
}

void Layout::setCameraMask(unsigned short mask, bool applyChildren) {
    Widget::setCameraMask(mask, applyChildren);
    if (_clippingStencil)
        _clippingStencil->setCameraMask(mask, applyChildren);
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible)
        return;
    // Sizes and positions must be settled before the near region is looked up and children are
    // chosen or drawn.
    adaptRenderers();
    doLayout();
    Rect nearRegion;
    // This path returns before the merge and reset below, so flags missed by skipped children are
    // not lost here.
    if (_skipsFarChildren && findNearRegion(&nearRegion)) {
        nearChildrenVisit(renderer, parentTransform, parentFlags, nearRegion);
        return;
    }
    // Every child is visited here, with the flags it missed while skipped.
    parentFlags |= _flagsMissedBySkipped;
    _flagsMissedBySkipped = 0;
    if (!_clippingEnabled)
        Widget::visit(renderer, parentTransform, parentFlags);
    else if (_clippingType == ClippingType::STENCIL)
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    else
        scissorClippingVisit(renderer, parentTransform, parentFlags);
}

Widget* Layout::createCloneInstance() {
    return Layout::create();
}

// Not copied: the background image's colour and opacity and the auto-size flag.
void Layout::copyTypeSpecificProperties(Widget* model) {
    auto* layout = dynamic_cast<Layout*>(model);
    if (!layout)
        return;
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    setBackGroundImage(layout->_backGroundImageFileName, layout->_backGroundImageSource);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    setBackGroundColorType(layout->_colorType);
    setBackGroundColor(layout->_color);
    setBackGroundColor(layout->_startColor, layout->_endColor);
    setBackGroundColorOpacity(layout->_colorOpacity);
    setBackGroundColorVector(layout->_colorVector);
    // Going through the setter gives children already present a matching parameter and marks the
    // layout dirty.
    setLayoutType(layout->_layoutType);
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
    _interceptTouch = layout->_interceptTouch;
}

void Layout::followTouchingChild(TouchingChild& child, Widget* widget) {
    child.reset(widget);
}

// Climbs from the widget's parent, so the layout itself does not count as below itself. A living
// widget that was moved elsewhere is dropped like a destroyed one, and since the caller's tracker
// is cleared, it stays forgotten even if it returns.
const Widget* Layout::touchingChild(TouchingChild& child) const {
    const Widget* widget = child.get();
    if (!widget)
        return nullptr;
    bool below = false;
    for (const Node* node = widget ? widget->getParent() : nullptr; node && !below; node = node->getParent())
        below = node == this;
    if (!below) {
        child = TouchingChild();
        return nullptr;
    }
    return widget;
}

void Layout::dropInterceptionOfAGoneChild() {
    // A flag set with no tracked child is cleared too, because the lookup then gives null.
    if (_interceptTouch && !touchingChild(_interceptingChild))
        _interceptTouch = false;
}

void Layout::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    // Parts the layout does not have go in as null entries.
    holds.insert(holds.end(),
                 {_backGroundImage.get(), _colorLayer.get(), _gradientLayer.get(), _clippingStencil.get()});
}

} // namespace ui
} // namespace gx
