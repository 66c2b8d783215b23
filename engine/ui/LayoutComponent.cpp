/*
 * Keeps a node placed and sized relative to its parent, with separate rules for the horizontal and
 * the vertical axis. The setters for position and size write to the owner node and record the
 * matching margins and fractions of the parent's extent. When the parent's size changes,
 * refreshLayout runs the other way: it takes the recorded values as input, computes position and
 * size through refreshAxis, and then lays out what is below the owner. The margins must therefore
 * agree with the owner's geometry, so setters that move or resize it under a parent refresh them
 * afterwards. Percentages are fractions, with 1 for the parent's full extent.
 */
#include "ui/LayoutComponent.h"

#include "2d/Node.h"
#include "base/RefPtr.h"
#include "math/Rect.h"
#include "ui/Helper.h"
#include "ui/PageView.h"

#include <typeinfo>

namespace gx {
namespace ui {

namespace {

const char* const kLayoutComponentName = "__ui_layout";

} // namespace

LayoutComponent* LayoutComponent::create() {
    return createAutoreleased<LayoutComponent>();
}

// Returns the component already on the node if there is one, so repeated calls share the same
// rules. Null means that the node was null or did not accept a new component; a component that
// failed to attach is not handed out.
LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
    if (!node)
        return nullptr;
    if (auto* component = dynamic_cast<LayoutComponent*>(node->getComponent(kLayoutComponentName)))
        return component;
    LayoutComponent* component = create();
    if (component && node->addComponent(component))
        return component;
    return nullptr;
}

LayoutComponent::LayoutComponent() {
    // bindLayoutComponent looks the component up by this name, so it has to be set before the
    // component is added to a node.
    _name = kLayoutComponentName;
}

bool LayoutComponent::init() {
    return Component::init();
}

// A non-null result also proves that _owner is set, which is why callers use _owner after testing
// only the parent.
Node* LayoutComponent::ownerParent() const {
    return _owner ? _owner->getParent() : nullptr;
}

// An edge and a percentage position would both decide the same coordinate, so choosing an edge
// turns the percentage off, and setPositionPercentXEnabled does the reverse. Neither moves the
// node; the new rule takes effect at a later refresh or setter.
void LayoutComponent::setHorizontalEdge(HorizontalEdge edge) {
    _horizontalEdge = edge;
    if (edge != HorizontalEdge::NONE)
        _usingPositionPercentX = false;
}

void LayoutComponent::setVerticalEdge(VerticalEdge edge) {
    _verticalEdge = edge;
    if (edge != VerticalEdge::NONE)
        _usingPositionPercentY = false;
}

void LayoutComponent::setPositionPercentXEnabled(bool enabled) {
    _usingPositionPercentX = enabled;
    if (enabled)
        _horizontalEdge = HorizontalEdge::NONE;
}

void LayoutComponent::setPositionPercentYEnabled(bool enabled) {
    _usingPositionPercentY = enabled;
    if (enabled)
        _verticalEdge = VerticalEdge::NONE;
}

// Percentage and stretch both set the width, so enabling one here switches the other off.
// Disabling one does not bring the other back.
void LayoutComponent::setPercentWidthEnabled(bool enabled) {
    _usingPercentWidth = enabled;
    if (enabled)
        _usingStretchWidth = false;
}

void LayoutComponent::setPercentHeightEnabled(bool enabled) {
    _usingPercentHeight = enabled;
    if (enabled)
        _usingStretchHeight = false;
}

void LayoutComponent::setStretchWidthEnabled(bool enabled) {
    _usingStretchWidth = enabled;
    if (enabled)
        _usingPercentWidth = false;
}

void LayoutComponent::setStretchHeightEnabled(bool enabled) {
    _usingStretchHeight = enabled;
    if (enabled)
        _usingPercentHeight = false;
}

void LayoutComponent::setUsingPercentContentSize(bool enabled) {
    _usingPercentWidth = enabled;
    _usingPercentHeight = enabled;
}

void LayoutComponent::refreshHorizontalMargin() {
    Node* parent = ownerParent();
    if (!parent)
        return;
    const Vec2& position = _owner->getPosition();
    const Vec2& anchor = _owner->getAnchorPoint();
    const Size& size = _owner->getContentSize();
    // In a parent 400 wide, an owner 100 wide at x 150 with anchor 0.5 spans 100 to 200. The left
    // margin is 100 and the right one 400 - (150 + 50) = 200.
    _leftMargin = position.x - anchor.x * size.width;
    _rightMargin = parent->getContentSize().width - (position.x + (1 - anchor.x) * size.width);
}

void LayoutComponent::refreshVerticalMargin() {
    Node* parent = ownerParent();
    if (!parent)
        return;
    const Vec2& position = _owner->getPosition();
    const Vec2& anchor = _owner->getAnchorPoint();
    const Size& size = _owner->getContentSize();
    _bottomMargin = position.y - anchor.y * size.height;
    _topMargin = parent->getContentSize().height - (position.y + (1 - anchor.y) * size.height);
}

// The fraction is always stored but moves the node only when this axis is placed by fraction,
// which includes the CENTER edge. With a parent 400 wide, 0.25 puts it at x 100.
void LayoutComponent::setPositionPercentX(float percent) {
    _positionPercentX = percent;
    Node* parent = ownerParent();
    if (!parent || !(_usingPositionPercentX || _horizontalEdge == HorizontalEdge::CENTER))
        return;
    _owner->setPositionX(parent->getContentSize().width * percent);
    refreshHorizontalMargin();
}

void LayoutComponent::setPositionPercentY(float percent) {
    _positionPercentY = percent;
    Node* parent = ownerParent();
    if (!parent || !(_usingPositionPercentY || _verticalEdge == VerticalEdge::CENTER))
        return;
    _owner->setPositionY(parent->getContentSize().height * percent);
    refreshVerticalMargin();
}

void LayoutComponent::setPercentWidth(float percent) {
    _percentWidth = percent;
    Node* parent = ownerParent();
    if (!parent || !_usingPercentWidth)
        return;
    Size size = _owner->getContentSize();
    size.width = parent->getContentSize().width * percent;
    _owner->setContentSize(size);
    // The owner grows around its anchor point, so both margins may have changed though the
    // position did not.
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percent) {
    _percentHeight = percent;
    Node* parent = ownerParent();
    if (!parent || !_usingPercentHeight)
        return;
    Size size = _owner->getContentSize();
    size.height = parent->getContentSize().height * percent;
    _owner->setContentSize(size);
    refreshVerticalMargin();
}

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

// Besides moving the owner, records the position as a fraction of the parent, whether or not that
// rule is in use, so it can be switched on later without a jump. Without a parent there is nothing
// to measure against, and margins and fractions keep their old values.
void LayoutComponent::setPosition(const Vec2& position) {
    if (!_owner)
        return;
    Node* parent = ownerParent();
    if (!parent) {
        _owner->setPosition(position);
        return;
    }
    Vec2 point = position;
    const Size& parentSize = parent->getContentSize();
    if (parentSize.width != 0.0f) {
        _positionPercentX = point.x / parentSize.width;
    } else {
        // No fraction can be formed from a zero extent. If the axis is placed by fraction, the
        // coordinate becomes 0 as well, which is what refreshAxis would compute from a zero
        // parent.
        _positionPercentX = 0.0f;
        if (_usingPositionPercentX || _horizontalEdge == HorizontalEdge::CENTER)
            point.x = 0.0f;
    }
    if (parentSize.height != 0.0f) {
        _positionPercentY = point.y / parentSize.height;
    } else {
        _positionPercentY = 0.0f;
        if (_usingPositionPercentY || _verticalEdge == VerticalEdge::CENTER)
            point.y = 0.0f;
    }
    _owner->setPosition(point);
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

namespace {

// A component not attached to a node reads as a point of no size at the origin.
const Vec2 kNoPoint;
// The getters return references, so their fallback values must outlive the call.
const Size kNoSize;

} // namespace

const Vec2& LayoutComponent::getPosition() const {
    return _owner ? _owner->getPosition() : kNoPoint;
}

// Changes the anchor without moving the node on screen. A node 100 wide at x 50 with anchor 0
// spans 50 to 150; anchor 0.5 would shift it to 0 to 100, so 50 is added to x. Going through
// setPosition brings the fraction and margins up to date.
void LayoutComponent::setAnchorPosition(const Vec2& point) {
    if (!_owner)
        return;
    const Rect before = _owner->getBoundingBox();
    _owner->setAnchorPoint(point);
    const Rect after = _owner->getBoundingBox();
    setPosition(_owner->getPosition() + (before.origin - after.origin));
}

const Vec2& LayoutComponent::getAnchorPosition() const {
    return _owner ? _owner->getAnchorPoint() : kNoPoint;
}

void LayoutComponent::setSize(const Size& size) {
    if (!_owner)
        return;
    Node* parent = ownerParent();
    if (!parent) {
        _owner->setContentSize(size);
        return;
    }
    Size adjusted = size;
    const Size& parentSize = parent->getContentSize();
    if (parentSize.width != 0.0f) {
        _percentWidth = adjusted.width / parentSize.width;
    } else {
        _percentWidth = 0.0f;
        // Stretching under the CENTER edge is left out because refreshAxis takes that extent from
        // the margins, not from the fraction.
        if (_usingPercentWidth || (_horizontalEdge != HorizontalEdge::CENTER && _usingStretchWidth))
            adjusted.width = 0.0f;
    }
    if (parentSize.height != 0.0f) {
        _percentHeight = adjusted.height / parentSize.height;
    } else {
        _percentHeight = 0.0f;
        if (_usingPercentHeight || (_verticalEdge != VerticalEdge::CENTER && _usingStretchHeight))
            adjusted.height = 0.0f;
    }
    _owner->setContentSize(adjusted);
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

const Size& LayoutComponent::getSize() const {
    return _owner ? _owner->getContentSize() : kNoSize;
}

// Changes one axis only: the height is read back from the owner, and the vertical fraction and
// margins stay untouched.
void LayoutComponent::setSizeWidth(float width) {
    if (!_owner)
        return;
    Size size = _owner->getContentSize();
    size.width = width;
    if (Node* parent = ownerParent()) {
        const float parentWidth = parent->getContentSize().width;
        if (parentWidth != 0.0f) {
            _percentWidth = width / parentWidth;
        } else {
            _percentWidth = 0.0f;
            if (_usingPercentWidth)
                size.width = 0.0f;
        }
        _owner->setContentSize(size);
        refreshHorizontalMargin();
    } else {
        _owner->setContentSize(size);
    }
}

void LayoutComponent::setSizeHeight(float height) {
    if (!_owner)
        return;
    Size size = _owner->getContentSize();
    size.height = height;
    if (Node* parent = ownerParent()) {
        const float parentHeight = parent->getContentSize().height;
        if (parentHeight != 0.0f) {
            _percentHeight = height / parentHeight;
        } else {
            _percentHeight = 0.0f;
            if (_usingPercentHeight)
                size.height = 0.0f;
        }
        _owner->setContentSize(size);
        refreshVerticalMargin();
    } else {
        _owner->setContentSize(size);
    }
}

float LayoutComponent::getSizeWidth() const {
    return getSize().width;
}

float LayoutComponent::getSizeHeight() const {
    return getSize().height;
}

namespace {

// One axis of a refresh: the parent's extent, the anchor, the owner's extent and position,
// and the rules of that axis (edge 1 is the low side, 2 the high side, 3 the centre).
struct AxisRule {
    // The callers cast their edge enums to this number, so the enumerators must keep the order 0
    // for none, then low, high and centre.
    int edge;
    float lowMargin, highMargin;
    bool usingPositionPercent;
    float positionPercent;
    bool usingStretch;
    bool usingPercentSize;
    float percentSize;
};

// extent and position come in with the owner's present values and stay unchanged where no rule
// applies. With percentOnly set, only the plain percentages of edge 0 still act. Where the
// position depends on the extent, the extent is computed first.
void refreshAxis(const AxisRule& rule, bool percentOnly, float parentExtent, float anchor, float& extent,
                 float& position) {
    switch (rule.edge) {
    case 0:
        if (rule.usingStretch && !percentOnly) {
            extent = parentExtent * rule.percentSize;
            position = rule.lowMargin + anchor * extent;
        } else {
            if (rule.usingPositionPercent)
                position = parentExtent * rule.positionPercent;
            if (rule.usingPercentSize)
                extent = parentExtent * rule.percentSize;
        }
        break;
    case 1:
    case 2:
        if (percentOnly)
            break;
        if (rule.usingPercentSize || rule.usingStretch)
            extent = parentExtent * rule.percentSize;
        // Keeps the margin on the chosen side. With a parent of 400, an extent of 100, anchor 0.5
        // and a high margin of 20, the position is 400 - (20 + 50) = 330, so the owner ends at
        // 380.
        position = rule.edge == 1 ? rule.lowMargin + anchor * extent
                                  : parentExtent - (rule.highMargin + (1 - anchor) * extent);
        break;
    case 3:
        if (percentOnly)
            break;
        if (rule.usingStretch) {
            // Both margins are held and the extent takes the rest: a parent of 600 with margins
            // 100 and 200 gives 300. A parent of 250 would give -50, which becomes 0.
            extent = parentExtent - rule.lowMargin - rule.highMargin;
            if (extent <= 0.0f)
                extent = 0.0f;
            position = rule.lowMargin + anchor * extent;
        } else {
            if (rule.usingPercentSize)
                extent = parentExtent * rule.percentSize;
            // The stored fraction decides the place, so the owner sits in the middle only if that
            // fraction and its anchor say so.
            position = parentExtent * rule.positionPercent;
        }
        break;
    default:
        break;
    }
}

} // namespace

// Does nothing while the component is inactive or the owner has no parent.
void LayoutComponent::refreshLayout() {
    if (!_actived || !_owner)
        return;
    Node* parent = ownerParent();
    if (!parent)
        return;
    const Size& parentSize = parent->getContentSize();
    const Vec2& anchor = _owner->getAnchorPoint();
    // Size and position are copies that refreshAxis edits in place, one axis at a time, before
    // both are written back.
    Size size = _owner->getContentSize();
    Vec2 position = _owner->getPosition();

    refreshAxis({static_cast<int>(_horizontalEdge), _leftMargin, _rightMargin, _usingPositionPercentX,
                 _positionPercentX, _usingStretchWidth, _usingPercentWidth, _percentWidth},
                _isPercentOnly, parentSize.width, anchor.x, size.width, position.x);
    refreshAxis({static_cast<int>(_verticalEdge), _bottomMargin, _topMargin, _usingPositionPercentY,
                 _positionPercentY, _usingStretchHeight, _usingPercentHeight, _percentHeight},
                _isPercentOnly, parentSize.height, anchor.y, size.height, position.y);

    // Written straight to the owner and not through this component's setters, which would
    // overwrite the margins and fractions that serve as the input of the next refresh.
    _owner->setPosition(position);
    _owner->setContentSize(size);
    // A page view sizes and places its pages itself: they take the new size first, and then
    // what sits on each page is laid out against it.
    if (typeid(*_owner) == typeid(PageView)) {
        // typeid matches PageView itself and not classes derived from it, so the cast needs no
        // check; derived classes take the general path at the end.
        auto* pageView = static_cast<PageView*>(_owner);
        pageView->forceDoLayout();
        for (Layout* page : pageView->getPages())
            Helper::doLayout(page);
        return;
    }
    // Comes after the owner has its new size, since what lies below is laid out against that size.
    Helper::doLayout(_owner);
}

} // namespace ui
} // namespace gx
