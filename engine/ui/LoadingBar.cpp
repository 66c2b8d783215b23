/*
 * Shows a percentage as the visible length of one image, either by cutting the image's texture
 * rect or, with scale nine, by resizing the sliced image. Loading an image records its uncut size
 * and rect, and the later cuts and scales are computed from that record. fitBar settles the full
 * length and updateBar applies the percent to it. Size changes only mark the bar dirty, and
 * adaptRenderers does the fitting later.
 */
#include "ui/LoadingBar.h"

#include "base/ObjectFactory.h"
#include "base/RefPtr.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"

namespace gx {
namespace ui {

namespace {

const ObjectFactory::TInfo loadingBarFactoryEntry("LoadingBar", &LoadingBar::createInstance);

constexpr int kLoadingBarRendererZOrder = -1;
constexpr int kLoadingBarRendererTag = -1;

} // namespace

LoadingBar* LoadingBar::create() {
    return createAutoreleased<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage) {
    return create(textureName, TextureSource::LOCAL, percentage);
}

LoadingBar* LoadingBar::create(const std::string& textureName, TextureSource textureSource,
                               float percentage) {
    LoadingBar* bar = create();
    if (bar) {
        // The image goes first, so that its size and the bar's length are known when the percent
        // is applied.
        bar->loadTexture(textureName, textureSource);
        bar->setPercent(percentage);
    }
    return bar;
}

Ref* LoadingBar::createInstance() {
    return create();
}

LoadingBar::LoadingBar() = default;

LoadingBar::~LoadingBar() = default;

std::string LoadingBar::getDescription() const {
    return "LoadingBar";
}

// The other methods use _barRenderer without a null test, so this has to run before them. The
// anchor matches the initial direction, LEFT.
void LoadingBar::createRenderers() {
    _barRenderer.reset(Scale9Sprite::create());
    _barRenderer->setScale9Enabled(false);
    addProtectedChild(_barRenderer.get(), kLoadingBarRendererZOrder, kLoadingBarRendererTag);
    _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::loadTexture(const std::string& file, TextureSource textureSource) {
    if (file.empty())
        return;
    _textureSource = textureSource;
    _textureFile = file;
    switch (textureSource) {
    case TextureSource::LOCAL:
        _barRenderer->setTexture(file);
        break;
    case TextureSource::PLIST:
        _barRenderer->setSpriteFrame(file);
        break;
    }
    // A bar that has a fixed size mode but no size yet takes the size of its image.
    if (!_ignoreSize && _customSize.equals(Size()))
        _customSize = _barRenderer->getContentSize();
    setupAfterLoad();
}

// Measures the freshly loaded image first, while its rect is still whole: updateBar at the end
// narrows that rect, and a size read after it would be the cut one. fitBar comes before updateBar
// because a sliced bar needs _totalLength to turn the percent into a width.
void LoadingBar::setupAfterLoad() {
    _barTextureSize = _barRenderer->getContentSize();
    _barTextureRect = _barRenderer->getTextureRect();
    _barRenderer->setAnchorPoint(_direction == Direction::RIGHT ? Vec2(1.0f, 0.5f) : Vec2(0.0f, 0.5f));
    applyFlip();
    _barRenderer->setCapInsets(_capInsets);
    refreshDisplayedColorAndOpacity();
    fitBar();
    applyRendererSize(_barTextureSize);
    updateBar();
    _barAdaptDirty = true;
}

void LoadingBar::applyFlip() {
    // A sliced image is stretched from its anchor, so only the cut one is mirrored.
    if (!_scale9Enabled)
        _barRenderer->setFlippedX(_direction != Direction::LEFT);
}

// Anchor and position change together: a bar growing from the right is pinned by its right edge at
// _totalLength, one growing from the left by its left edge at 0.
void LoadingBar::setDirection(Direction direction) {
    if (_direction == direction)
        return;
    _direction = direction;
    switch (direction) {
    case Direction::RIGHT:
        _barRenderer->setAnchorPoint(Vec2(1.0f, 0.5f));
        _barRenderer->setPosition(_totalLength, _contentSize.height / 2.0f);
        break;
    case Direction::LEFT:
        _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
        _barRenderer->setPosition(0.0f, _contentSize.height / 2.0f);
        break;
    }
    applyFlip();
}

void LoadingBar::setPercent(float percent) {
    if (percent > 100.0f)
        percent = 100.0f;
    // Written as a negation so that NaN, which fails both comparisons, also ends up as 0.
    if (!(percent > 0.0f))
        percent = 0.0f;
    if (percent == _percent)
        return;
    _percent = percent;
    // Without a length the percent is only stored; a later updateBar call reads it from _percent.
    if (_totalLength > 0.0f)
        updateBar();
}

// Sliced, a bar of length 300 at 40 percent gets a preferred width of 120. Otherwise the texture
// rect is narrowed: an image 200 wide at 25 percent shows 50. The width is taken from
// _barTextureSize, not from the current rect, so repeated calls don't shrink the image further.
void LoadingBar::updateBar() {
    if (_scale9Enabled) {
        _barRenderer->setPreferredSize(Size(_percent / 100.0f * _totalLength, _contentSize.height));
        return;
    }
    Rect rect = _barRenderer->getTextureRect();
    rect.size.width = _barTextureSize.width * _percent / 100.0f;
    _barRenderer->setTextureRect(rect, _barRenderer->isTextureRectRotated(), rect.size);
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled)
        return;
    // Set before the calls below, since ignoreContentAdaptWithSize and setCapInsets both branch on
    // it.
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    if (enabled) {
        // ignoreContentAdaptWithSize(false) overwrites _prevIgnoreSize, so the old mode is saved
        // here and put back afterwards, ready for when scale nine is turned off.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    setCapInsets(_capInsets);
    updateBar();
    _barAdaptDirty = true;
}

void LoadingBar::setCapInsets(const Rect& capInsets) {
    _capInsets = Helper::restrictCapInsetRect(capInsets, _barTextureSize);
    if (!_scale9Enabled)
        return;
    // updateBar may have cut the rect while scale nine was off; the slices need the whole image,
    // so the full rect is restored before the insets are set.
    _barRenderer->setTextureRect(_barTextureRect, _barRenderer->isTextureRectRotated(), _barTextureSize);
    _barRenderer->setCapInsets(_capInsets);
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    // Sliced images keep the size the bar was given.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

Node* LoadingBar::getVirtualRenderer() {
    return _barRenderer.get();
}

// The size of the uncut image, whatever the percent.
Size LoadingBar::getVirtualRendererSize() const {
    return _barTextureSize;
}

void LoadingBar::handleSizeChanged() {
    Widget::handleSizeChanged();
    _barAdaptDirty = true;
}

void LoadingBar::adaptRenderers() {
    if (!_barAdaptDirty)
        return;
    fitBar();
    _barAdaptDirty = false;
}

// Sets _totalLength, the length at 100 percent, and places the image. When the size is ignored the
// length is the image's own width; otherwise it is the widget's width.
void LoadingBar::fitBar() {
    const Size& size = _contentSize;
    if (_unifySize) {
        _totalLength = size.width;
        setPercent(_percent);
    } else if (_ignoreSize) {
        if (!_scale9Enabled) {
            _totalLength = _barTextureSize.width;
            _barRenderer->setScale(1.0f);
        }
    } else {
        _totalLength = size.width;
        if (_scale9Enabled) {
            updateBar();
            _barRenderer->setScale(1.0f);
        } else if (_barTextureSize.width <= 0.0f || _barTextureSize.height <= 0.0f) {
            _barRenderer->setScale(1.0f);
            return;
        } else {
            // The scale works together with the cut: an image 200 wide in a bar 300 wide is scaled
            // by 1.5, so at 25 percent the 50 units left by updateBar appear as 75, a quarter of
            // the bar.
            _barRenderer->setScaleX(size.width / _barTextureSize.width);
            _barRenderer->setScaleY(size.height / _barTextureSize.height);
        }
    }
    switch (_direction) {
    case Direction::LEFT:
        _barRenderer->setPosition(0.0f, size.height / 2.0f);
        break;
    case Direction::RIGHT:
        _barRenderer->setPosition(_totalLength, size.height / 2.0f);
        break;
    }
}

ResourceFileInfo LoadingBar::getRenderFile() const {
    ResourceFileInfo info;
    info.type = static_cast<int>(_textureSource);
    info.file = _textureFile;
    return info;
}

Widget* LoadingBar::createCloneInstance() {
    return create();
}

void LoadingBar::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<LoadingBar*>(widget);
    if (!model)
        return;
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    model->_barRenderer->copyTo(_barRenderer.get());
    setupAfterLoad();
    setCapInsets(model->_capInsets);
    setPercent(model->_percent);
    setDirection(model->_direction);
    _textureFile = model->_textureFile;
    // setupAfterLoad has measured the copied renderer anew; the model's own length and image size
    // replace those results.
    _totalLength = model->_totalLength;
    _barTextureSize = model->_barTextureSize;
}

void LoadingBar::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    holds.push_back(_barRenderer.get());
}

} // namespace ui
} // namespace gx
