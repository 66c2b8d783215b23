// Layout: the solid and gradient colour layers and the nine-slice background image.
#include "ui/Layout.h"

#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "ui/Scale9Sprite.h"

namespace gx {
namespace ui {

namespace {

// Renderer nodes carry this tag.
constexpr int kRendererTag = -1;
// The colour layer takes the lower order of the two, so the image is placed over it.
constexpr int kColorLayerZOrder = -2;
constexpr int kImageZOrder = -1;

} // namespace

// Swaps the layer of the type being left for one of the new type, built from the stored colours,
// opacity, vector and content size. Those values outlast the layers, so going from SOLID to
// GRADIENT and back brings up the same solid colour again. Setting the type already held returns
// at once and rebuilds nothing.
void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (_colorType == type)
        return;
    // Looks at the type being left, so it must run before _colorType changes. The pointers are
    // tested because a type can be set while its layer is null, after the tree refused it.
    switch (_colorType) {
    case BackGroundColorType::NONE:
        if (_colorLayer)
            removeProtectedChild(_colorLayer.get(), true);
        if (_gradientLayer)
            removeProtectedChild(_gradientLayer.get(), true);
        _colorLayer.reset();
        _gradientLayer.reset();
        break;
    case BackGroundColorType::SOLID:
        if (_colorLayer)
            removeProtectedChild(_colorLayer.get(), true);
        // Let go only after the removal, which needs the pointer.
        _colorLayer.reset();
        break;
    case BackGroundColorType::GRADIENT:
        if (_gradientLayer)
            removeProtectedChild(_gradientLayer.get(), true);
        _gradientLayer.reset();
        break;
    }
    _colorType = type;
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        _colorLayer.reset(LayerColor::create());
        _colorLayer->setContentSize(_contentSize);
        _colorLayer->setOpacity(_colorOpacity);
        _colorLayer->setColor(_color);
        // Kept only once it is a protected child (the tree's depth cap may refuse it).
        if (!tryAddProtectedChild(_colorLayer.get(), kColorLayerZOrder, kRendererTag))
            _colorLayer.reset();
        break;
    case BackGroundColorType::GRADIENT:
        _gradientLayer.reset(LayerGradient::create());
        _gradientLayer->setContentSize(_contentSize);
        _gradientLayer->setOpacity(_colorOpacity);
        _gradientLayer->setStartColor(_startColor);
        _gradientLayer->setEndColor(_endColor);
        _gradientLayer->setVector(_colorVector);
        // A refused gradient is dropped like a refused solid layer, so a non-null pointer means
        // the layer is in the tree. The setters that follow test just the pointer for that reason.
        if (!tryAddProtectedChild(_gradientLayer.get(), kColorLayerZOrder, kRendererTag))
            _gradientLayer.reset();
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColor(const Color3B& color) {
    _color = color;
    if (_colorLayer)
        _colorLayer->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _startColor = startColor;
    _endColor = endColor;
    if (_gradientLayer) {
        _gradientLayer->setStartColor(startColor);
        _gradientLayer->setEndColor(endColor);
    }
}

// One opacity serves both kinds of layer. It is stored even when no layer exists and is applied
// when setBackGroundColorType builds one.
void Layout::setBackGroundColorOpacity(std::uint8_t opacity) {
    _colorOpacity = opacity;
    if (_colorType == BackGroundColorType::GRADIENT && _gradientLayer)
        _gradientLayer->setOpacity(opacity);
    else if (_colorType == BackGroundColorType::SOLID && _colorLayer)
        _colorLayer->setOpacity(opacity);
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    _colorVector = vector;
    if (_gradientLayer)
        _gradientLayer->setVector(vector);
}

// Leaves _backGroundImage either in the tree or null, and the result tells which. Callers must
// stop on false because they go on to use the pointer. The sprite starts with nine-slice off
// whatever the stored flag says, so callers set the mode themselves.
bool Layout::addBackGroundImage() {
    _backGroundImage.reset(Scale9Sprite::create());
    _backGroundImage->setScale9Enabled(false);
    if (!tryAddProtectedChild(_backGroundImage.get(), kImageZOrder, kRendererTag)) {
        _backGroundImage.reset();
        return false;
    }
    _backGroundImage->setPosition(_contentSize.width / 2, _contentSize.height / 2);
    return true;
}

// Centred; stretched to the layout as a nine-slice, else at the image's own size.
void Layout::fitBackGroundImage() {
    if (!_backGroundImage)
        return;
    _backGroundImage->setPosition(_contentSize.width / 2, _contentSize.height / 2);
    // For a 300x200 layout and a 64x64 image, nine-slice gives 300x200 and plain mode gives 64x64.
    _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
}

// An empty name changes nothing and keeps the present image; removeBackGroundImage is the way to
// clear it. The name and source are stored only once a sprite exists to show them.
void Layout::setBackGroundImage(const std::string& fileName, TextureSource source) {
    if (fileName.empty())
        return;
    if (!_backGroundImage) {
        if (!addBackGroundImage())
            return;
        _backGroundImage->setScale9Enabled(_backGroundScale9Enabled);
    }
    _backGroundImageFileName = fileName;
    _backGroundImageSource = source;
    switch (source) {
    case TextureSource::LOCAL:
        _backGroundImage->initWithFile(fileName);
        break;
    case TextureSource::PLIST:
        _backGroundImage->initWithSpriteFrameName(fileName);
        break;
    }
    // Must be read before fitBackGroundImage, which may stretch the sprite to the layout. This
    // stored size is what brings the image back to its own size when nine-slice is turned off.
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    fitBackGroundImage();
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (_backGroundScale9Enabled == enabled)
        return;
    _backGroundScale9Enabled = enabled;
    if (!_backGroundImage) {
        if (!addBackGroundImage())
            return;
        // With no name stored this returns at once, and the new sprite waits in the tree for an
        // image.
        setBackGroundImage(_backGroundImageFileName, _backGroundImageSource);
    }
    _backGroundImage->setScale9Enabled(enabled);
    _backGroundImage->setPreferredSize(enabled ? _contentSize : _backGroundImageTextureSize);
    // Insets given while nine-slice was off were only stored. The flag is set by now, so this call
    // passes them on to the sprite.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage)
        _backGroundImage->setCapInsets(capInsets);
}

// Colour, opacity, cap insets and the nine-slice flag are kept and apply to the next image.
void Layout::removeBackGroundImage() {
    if (!_backGroundImage)
        return;
    removeProtectedChild(_backGroundImage.get(), true);
    _backGroundImage.reset();
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size();
}

void Layout::setBackGroundImageColor(const Color3B& color) {
    _backGroundImageColor = color;
    if (_backGroundImage)
        _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(std::uint8_t opacity) {
    _backGroundImageOpacity = opacity;
    if (_backGroundImage)
        _backGroundImage->setOpacity(opacity);
}

ResourceFileInfo Layout::getRenderFile() const {
    ResourceFileInfo info;
    info.type = static_cast<int>(_backGroundImageSource);
    info.file = _backGroundImageFileName;
    return info;
}

} // namespace ui
} // namespace gx
