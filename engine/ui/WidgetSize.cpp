// Widget: sizes and positions relative to the parent, boundaries, flips and layout parameters.
#include "ui/Widget.h"

#include "ui/LayoutComponent.h"

namespace gx {
namespace ui {

namespace {

// One flag for all widgets: switching it changes what the four boundary getters report for each of
// them at once.
bool s_contentSizeInsteadBoundingBox = false;

// part / whole, or 0 where the whole is not above 0.
float fractionOf(float part, float whole) {
    // The test keeps a zero parent out of the division: 50 of 200 gives 0.25, while 50 of 0 gives
    // 0 instead of infinity.
    return whole > 0.0f ? part / whole : 0.0f;
}

} // namespace

// A widget without a parent measures against a zero size, so its size fractions come out as 0.
Size Widget::parentContentSize() const {
    return _parent ? _parent->getContentSize() : Size();
}

void Widget::setContentSize(const Size& contentSize) {
    // An equal size leaves _customSize, the percentage and the children untouched. Callers that
    // need _customSize written in any case, such as setSizePercent, assign it themselves
    // afterwards.
    if (contentSize.equals(_contentSize))
        return;
    ProtectedNode::setContentSize(contentSize);
    _customSize = contentSize;
    // With _ignoreSize the requested size survives only in _customSize, and the content size
    // becomes the renderer's. _unifySize overrules that and keeps the requested size.
    if (!_unifySize && _ignoreSize)
        ProtectedNode::setContentSize(getVirtualRendererSize());
    // The fraction comes from _customSize, not from the content size, which may be the renderer's.
    // A custom size of 50 x 20 in a 200 x 100 parent gives (0.25, 0.2). Outside a running scene
    // the stored percentage is kept for a later update.
    if (!_layoutComponentEnabled && _running) {
        const Size parentSize = parentContentSize();
        _sizePercent = Vec2(fractionOf(_customSize.width, parentSize.width),
                            fractionOf(_customSize.height, parentSize.height));
    }
    handleSizeChanged();
}

// Carries a size change down the tree: each child widget recomputes itself against the new size
// and, if its own size changes, does the same for its children through setContentSize. Children
// that are not widgets are skipped.
void Widget::handleSizeChanged() {
    if (_layoutComponentEnabled)
        return;
    // By index: a child's update may reach back into this widget's children.
    for (ssize_t i = 0; i < _children.size(); ++i) {
        if (auto* child = dynamic_cast<Widget*>(_children.at(i)))
            child->updateSizeAndPosition();
    }
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    // Under _unifySize the argument is dropped and _ignoreSize stays as it was.
    if (_unifySize) {
        setContentSize(_customSize);
        return;
    }
    if (_ignoreSize == ignore)
        return;
    // The flag must change before the calls below, because setContentSize reads it. With the old
    // value still set, turning the option off would put the renderer's size straight back.
    _ignoreSize = ignore;
    if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
    else
        setContentSize(_customSize);
}

// Takes the renderer's size only where the content is meant to follow it; otherwise the custom
// size is applied again, which does nothing if it is already in force.
void Widget::applyRendererSize(const Size& rendererSize) {
    if (_unifySize || _ignoreSize)
        setContentSize(rendererSize);
    else
        setContentSize(_customSize);
}

LayoutComponent* Widget::ensureLayoutComponent() {
    return LayoutComponent::bindLayoutComponent(this);
}

// Without a layout component this only records the type; the size itself changes at the next
// updateSizeAndPosition.
void Widget::setSizeType(SizeType type) {
    _sizeType = type;
    if (_layoutComponentEnabled)
        ensureLayoutComponent()->setUsingPercentContentSize(type == SizeType::PERCENT);
}

void Widget::setPositionType(PositionType type) {
    _positionType = type;
    if (_layoutComponentEnabled) {
        LayoutComponent* component = ensureLayoutComponent();
        component->setPositionPercentXEnabled(type != PositionType::ABSOLUTE);
        component->setPositionPercentYEnabled(type != PositionType::ABSOLUTE);
    }
}

// With a layout component the percentage goes to the component alone, and getSizePercent reads it
// back from there. Otherwise it is turned into a size at once when the widget runs under a parent;
// if not, the percentage is stored and the custom size stays.
void Widget::setSizePercent(const Vec2& percent) {
    if (_layoutComponentEnabled) {
        LayoutComponent* component = ensureLayoutComponent();
        component->setUsingPercentContentSize(true);
        component->setPercentContentSize(percent);
        component->refreshLayout();
        return;
    }
    _sizePercent = percent;
    Size size = _customSize;
    if (_running && _parent) {
        const Size parentSize = parentContentSize();
        size = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
    else
        setContentSize(size);
    // Needed after setContentSize, which stores the renderer's size here when _ignoreSize is set
    // and stores nothing when the size did not change.
    _customSize = size;
}

void Widget::updateSizeAndPosition() {
    updateSizeAndPosition(parentContentSize());
}

// The type decides which value is the source and which is derived. ABSOLUTE keeps the size or
// position and refreshes its percentage; PERCENT computes it from the percentage. In a 200 x 100
// parent, a position percentage of (0.5, 0.5) gives (100, 50).
void Widget::updateSizeAndPosition(const Size& parentSize) {
    switch (_sizeType) {
    case SizeType::ABSOLUTE:
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        _sizePercent = Vec2(fractionOf(_customSize.width, parentSize.width),
                            fractionOf(_customSize.height, parentSize.height));
        break;
    case SizeType::PERCENT: {
        const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
        _customSize = size;
        break;
    }
    }

    Vec2 position = getPosition();
    switch (_positionType) {
    case PositionType::ABSOLUTE:
        // Unlike the size fractions, which are guarded per axis, one empty parent dimension zeroes
        // both position percentages.
        if (parentSize.width <= 0.0f || parentSize.height <= 0.0f)
            _positionPercent = Vec2();
        else
            _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
        break;
    case PositionType::PERCENT:
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
        break;
    }
    setPosition(position);
}

// Keeps the position percentage in step with the position, but only in a running scene under a
// parent that is itself a widget; otherwise the old percentage stays.
void Widget::setPosition(const Vec2& position) {
    if (!_layoutComponentEnabled && _running) {
        if (auto* parent = dynamic_cast<Widget*>(_parent)) {
            const Size& parentSize = parent->getContentSize();
            if (parentSize.width <= 0.0f || parentSize.height <= 0.0f)
                _positionPercent = Vec2();
            else
                _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
        }
    }
    // The node's float form: its vector form calls back into this one.
    ProtectedNode::setPosition(position.x, position.y);
}

void Widget::setPosition(float x, float y) {
    setPosition(Vec2(x, y));
}

// The field is refreshed from the layout component on each call, so the returned reference shows
// later changes too.
const Vec2& Widget::getSizePercent() {
    if (_layoutComponentEnabled)
        _sizePercent = ensureLayoutComponent()->getPercentContentSize();
    return _sizePercent;
}

const Vec2& Widget::getPositionPercent() {
    if (_layoutComponentEnabled) {
        LayoutComponent* component = ensureLayoutComponent();
        _positionPercent = Vec2(component->getPositionPercentX(), component->getPositionPercentY());
    }
    return _positionPercent;
}

void Widget::setPositionPercent(const Vec2& percent) {
    if (_layoutComponentEnabled) {
        LayoutComponent* component = ensureLayoutComponent();
        component->setPositionPercentX(percent.x);
        component->setPositionPercentY(percent.y);
        component->refreshLayout();
        return;
    }
    _positionPercent = percent;
    // Until the widget runs the percentage is only stored; updateSizeAndPosition can apply it
    // later if the position type is PERCENT.
    if (!_running)
        return;
    if (auto* parent = dynamic_cast<Widget*>(_parent)) {
        const Size& parentSize = parent->getContentSize();
        setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
    }
}

// The world position of the anchor point, not of the corner: an anchor of (0.5, 0.5) on an 80 x 40
// widget converts the local point (40, 20).
Vec2 Widget::getWorldPosition() const {
    return convertToWorldSpace(
        Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height));
}

void Widget::setContentSizeInsteadBoundingBox(bool enabled) {
    s_contentSizeInsteadBoundingBox = enabled;
}

bool Widget::isContentSizeInsteadBoundingBox() {
    return s_contentSizeInsteadBoundingBox;
}

// The content size branch leaves scale and rotation out. At x 100 with anchor 0.5 and width 80 the
// left edge is 60, and getRightBoundary adds the width to give 140.
float Widget::getLeftBoundary() const {
    if (s_contentSizeInsteadBoundingBox)
        return _position.x - _anchorPoint.x * _contentSize.width;
    return getBoundingBox().origin.x;
}

float Widget::getBottomBoundary() const {
    if (s_contentSizeInsteadBoundingBox)
        return _position.y - _anchorPoint.y * _contentSize.height;
    return getBoundingBox().origin.y;
}

float Widget::getRightBoundary() const {
    if (s_contentSizeInsteadBoundingBox)
        return getLeftBoundary() + _contentSize.width;
    return getLeftBoundary() + getBoundingBox().size.width;
}

float Widget::getTopBoundary() const {
    if (s_contentSizeInsteadBoundingBox)
        return getBottomBoundary() + _contentSize.height;
    return getBottomBoundary() + getBoundingBox().size.height;
}

// The scale is read under the old flag and written under the new one, so callers see the same
// scale while the node's sign turns: 2 is stored as -2 and still read as 2. Setting the flag first
// would cancel the mirroring.
void Widget::setFlippedX(bool flippedX) {
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Widget::setScaleX(float scaleX) {
    ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX);
}

float Widget::getScaleX() const {
    const float scale = ProtectedNode::getScaleX();
    return _flippedX ? -scale : scale;
}

void Widget::setScaleY(float scaleY) {
    ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY);
}

float Widget::getScaleY() const {
    const float scale = ProtectedNode::getScaleY();
    return _flippedY ? -scale : scale;
}

// Goes through the widget's own setters so that a flip survives a new scale; the z axis has no
// flip.
void Widget::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// Holds one parameter per layout type, and the type set last becomes the current one. Null is
// ignored and does not clear anything.
void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (!parameter)
        return;
    _layoutParameters[parameter->getLayoutType()].reset(parameter);
    _currentLayoutType = parameter->getLayoutType();
}

LayoutParameter* Widget::storedLayoutParameter(const Widget* widget, LayoutParameter::Type type) {
    auto it = widget->_layoutParameters.find(type);
    return it != widget->_layoutParameters.end() ? it->second.get() : nullptr;
}

LayoutParameter* Widget::getLayoutParameter() const {
    auto it = _layoutParameters.find(_currentLayoutType);
    return it != _layoutParameters.end() ? it->second.get() : nullptr;
}

} // namespace ui
} // namespace gx
