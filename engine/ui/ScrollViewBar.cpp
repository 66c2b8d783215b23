/*
 * Draws one scroll bar from three sprites, a stretched body between two half-disc caps, and fades
 * it out after scrolling. updateForScroll refills the hide timer and restores the opacity, then
 * fitToContainer derives length and place from the sizes of view and inner container and the
 * container's position. update counts the timer down and turns the time left into opacity, except
 * while a touch holds it. A view passed to create must already have its inner container, because
 * init fits the bar to it.
 */
#include "ui/ScrollViewBar.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Sprite.h"

namespace gx {
namespace ui {

namespace {

// The bar's colour until set otherwise.
const Color3B kDefaultBarColor(52, 65, 87);

} // namespace

// Made by tools/images/scroll_bar_images.py: white pixels, the half disc's alpha drawing
// the upper half of a disc with a soft edge.
const char* const ScrollViewBar::kHalfCircleImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAMAAADAMI+zAAAAJ1BMVEX/////////////////////////////////////////////////"
    "//"
    "9Ruv0SAAAADXRSTlMABgcbbW7Hz9Dz+Pn/O8Q6KwAAADFJREFUeNpFyFkOACAIA9Eimyj3P6/"
    "EGHlfnQIgtQhTQmHPy7n+tzPngOQnsA7D7lgHUzACinZOZLoAAAAASUVORK5CYII=";
const char* const ScrollViewBar::kBodyImage = "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAMAAADdNb8LAAAAA1BMVEX///"
                                              "+nxBvIAAAAC0lEQVR42mNgQAIAAA0AAaPi+BkAAAAASUVORK5CYII=";
const char* const ScrollViewBar::kHalfCircleImageKey = "/__halfCircleImage";
const char* const ScrollViewBar::kBodyImageKey = "/__bodyImage";

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::ScrollDirection direction) {
    auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
    if (bar && bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::ScrollDirection direction)
    : _view(parent), _direction(direction) {
    // Colour and opacity set on the bar reach its three sprites through the cascade.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ScrollViewBar::~ScrollViewBar() = default;

bool ScrollViewBar::init() {
    if (!ProtectedNode::init())
        return false;
    _upperHalfCircle.reset(utils::createSpriteFromBase64Cached(kHalfCircleImage, kHalfCircleImageKey));
    _body.reset(utils::createSpriteFromBase64Cached(kBodyImage, kBodyImageKey));
    if (!_upperHalfCircle || !_body)
        return false;
    _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_upperHalfCircle.get());

    // The lower cap reuses the upper cap's texture region and is flipped by a negative Y scale, so
    // it hangs below its anchor.
    _lowerHalfCircle.reset(Sprite::createWithTexture(_upperHalfCircle->getTexture(),
                                                     _upperHalfCircle->getTextureRect(),
                                                     _upperHalfCircle->isTextureRectRotated()));
    if (!_lowerHalfCircle)
        return false;
    _lowerHalfCircle->setScaleY(-1.0f);
    _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_lowerHalfCircle.get());

    _body->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_body.get());

    setColor(kDefaultBarColor);
    fitToContainer(Vec2());
    // Hidden until the first scroll.
    showOpacity(0);
    // With no time left, update leaves the opacity alone until updateForScroll refills the timer.
    _autoHideRemainingTime = 0.0f;
    if (_direction == ScrollView::ScrollDirection::HORIZONTAL)
        setRotation(90.0f);
    return true;
}

void ScrollViewBar::onEnter() {
    ProtectedNode::onEnter();
    scheduleUpdate();
}

// Stretches the body upward from its bottom anchor and moves the upper cap to its new end. A
// texture 2 high and a length of 40 give a scale of 20. The caps lie outside this length.
void ScrollViewBar::setLength(float length) {
    _body->setScaleY(length / _body->getTextureRect().size.height);
    _upperHalfCircle->setPositionY(_body->getPositionY() + length);
}

void ScrollViewBar::updateForScroll(const Vec2& outOfBoundary) {
    if (_autoHideEnabled) {
        _autoHideRemainingTime = _autoHideTime;
        showOpacity(_opacityToShow);
    }
    fitToContainer(outOfBoundary);
}

void ScrollViewBar::fitToContainer(const Vec2& outOfBoundary) {
    ScrollView* view = _view.get();
    if (!view)
        return;
    Layout* inner = view->getInnerContainer();
    const bool vertical = _direction == ScrollView::ScrollDirection::VERTICAL;
    const float contentLength = vertical ? inner->getContentSize().height : inner->getContentSize().width;
    const float viewLength = vertical ? view->getContentSize().height : view->getContentSize().width;
    const float outLength = std::abs(vertical ? outOfBoundary.y : outOfBoundary.x);
    // The container's position falls as the view moves up or right over the content, so the
    // negated value grows from 0 at the bottom or left.
    const float travelled = -(vertical ? inner->getPositionY() : inner->getPositionX());

    // The bar shortens quickly while the content is out of boundary.
    const float divisor = outLength == 0.0f ? contentLength : contentLength + outLength * 20.0f;
    // A view of 200, content of 800 and a margin of 20 give 200 / 800 * 160 = 40. Being 10 out of
    // boundary makes the divisor 1000 and the length 32.
    const float length = viewLength / divisor * std::abs(viewLength - 2.0f * _marginForLength);

    float denominator = contentLength - viewLength;
    if (outLength != 0.0f)
        denominator += outLength;
    float ratio = 0.0f;
    // Content as long as the view leaves a zero denominator, and the ratio stays 0. The clamp
    // keeps the bar between its margins when the container is dragged past an edge.
    if (denominator != 0.0f)
        ratio = std::min(std::max(travelled / denominator, 0.0f), 1.0f);
    // In the same example, 300 travelled of 600 gives a ratio of 0.5 and a place of (200 - 40 -
    // 40) * 0.5 + 20 = 80.
    const float place = (viewLength - length - 2.0f * _marginForLength) * ratio + _marginForLength;

    setLength(length);
    if (vertical)
        setPosition(Vec2(view->getContentSize().width - _marginFromBoundary, place));
    else
        setPosition(Vec2(place, _marginFromBoundary));
}

void ScrollViewBar::update(float dt) {
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching)
        return;
    _autoHideRemainingTime -= dt;
    // The fade is linear over the whole hide time: half the time left means half of
    // _opacityToShow. Time left beyond _autoHideTime is counted down without changing the opacity.
    if (_autoHideRemainingTime <= _autoHideTime) {
        _autoHideRemainingTime = std::max(_autoHideRemainingTime, 0.0f);
        showOpacity(static_cast<std::uint8_t>(_opacityToShow * _autoHideRemainingTime / _autoHideTime));
    }
}

void ScrollViewBar::beginTouchHold() {
    if (_autoHideEnabled)
        _touching = true;
}

void ScrollViewBar::endTouchHold() {
    if (!_autoHideEnabled)
        return;
    _touching = false;
    // A bar still visible gets the full hide time again after the touch; one already faded out
    // stays hidden.
    if (_autoHideRemainingTime > 0.0f)
        _autoHideRemainingTime = _autoHideTime;
}

// Swaps the axes by direction: for a horizontal bar, (20, 5) means 20 at each end and 5 from the
// bottom edge. The bar moves at the next fitToContainer.
void ScrollViewBar::setPositionFromCorner(const Vec2& positionFromCorner) {
    if (_direction == ScrollView::ScrollDirection::VERTICAL) {
        _marginForLength = positionFromCorner.y;
        _marginFromBoundary = positionFromCorner.x;
    } else {
        _marginForLength = positionFromCorner.x;
        _marginFromBoundary = positionFromCorner.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const {
    if (_direction == ScrollView::ScrollDirection::VERTICAL)
        return Vec2(_marginFromBoundary, _marginForLength);
    return Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width) {
    // The unscaled content size is the base, so repeated calls don't compound. The body's Y scale
    // is left alone because it carries the length, and the negative scale keeps the lower cap
    // flipped.
    const float scale = width / _body->getContentSize().width;
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const {
    return _body->getBoundingBox().size.width;
}

void ScrollViewBar::setAutoHideEnabled(bool enabled) {
    _autoHideEnabled = enabled;
    const bool show = !_autoHideEnabled && !_touching && _autoHideRemainingTime <= 0.0f;
    showOpacity(show ? _opacityToShow : 0);
}

void ScrollViewBar::listHolds(std::vector<const Ref*>& holds) const {
    ProtectedNode::listHolds(holds);
    holds.insert(holds.end(), {_upperHalfCircle.get(), _lowerHalfCircle.get(), _body.get()});
}

} // namespace ui
} // namespace gx
