/*
 * Shows one image through a Scale9Sprite held as a protected child. Loading a texture fills the
 * sprite, records its natural size and marks the renderer dirty; adaptRenderers later stretches
 * the sprite to the widget's content size and centres it, once per dirty mark. Turning slicing on
 * makes the widget keep its own size and remembers the earlier setting until slicing goes off.
 */
#include "ui/ImageView.h"

#include <new>

#include "base/ObjectFactory.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "io/MissingFile.h"

namespace gx {
namespace ui {

namespace {

const ObjectFactory::TInfo imageViewFactoryEntry("ImageView", &ImageView::createInstance);

} // namespace

ImageView* ImageView::create() {
    auto* view = new (std::nothrow) ImageView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    // Also reached with null when the allocation failed, where delete does nothing.
    delete view;
    return nullptr;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureSource textureSource) {
    auto* view = new (std::nothrow) ImageView();
    if (view && view->init(imageFileName, textureSource)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Ref* ImageView::createInstance() {
    return create();
}

ImageView::ImageView() = default;

ImageView::~ImageView() = default;

std::string ImageView::getDescription() const {
    return "ImageView";
}

bool ImageView::init() {
    if (!Widget::init())
        return false;
    _imageTexType = TextureSource::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureSource textureSource) {
    if (!Widget::init())
        return false;
    loadTexture(imageFileName, textureSource);
    return true;
}

void ImageView::createRenderers() {
    _imageRenderer.reset(Scale9Sprite::create());
    _imageRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_imageRenderer.get(), -1, -1);
}

// Uses the sprite that createRenderers makes, so that must have run before.
void ImageView::loadTexture(const std::string& fileName, TextureSource textureSource) {
    if (fileName.empty())
        return;
    _textureFile = fileName;
    _imageTexType = textureSource;
    switch (textureSource) {
    case TextureSource::LOCAL: {
        const MissingFile::AskedBy asker("ui::ImageView");
        _imageRenderer->initWithFile(fileName);
        break;
    }
    case TextureSource::PLIST:
        _imageRenderer->initWithSpriteFrameName(fileName);
        break;
    }
    // A widget that keeps its own size but has none yet takes the image's natural size; a custom
    // size set before loading stays.
    if (!_ignoreSize && _customSize.equals(Size()))
        _customSize = _imageRenderer->getContentSize();
    setupAfterLoad();
}

void ImageView::setupAfterLoad() {
    // Stored first, because the cap inset clamp and getVirtualRendererSize work from this value
    // and not from the sprite.
    _imageTextureSize = _imageRenderer->getContentSize();
    refreshDisplayedColorAndOpacity();
    applyRendererSize(_imageTextureSize);
    _imageRendererAdaptDirty = true;
}

void ImageView::setTextureRect(const Rect& rect) {
    // Slicing works on the whole image: a part of it would cut the insets.
    if (!_scale9Enabled)
        _imageRenderer->setTextureRect(rect);
}

void ImageView::setScale9Enabled(bool enabled) {
    // Repeating a state must change nothing: a second enable would find _ignoreSize already false
    // and save that over the setting to restore.
    if (_scale9Enabled == enabled)
        return;
    _scale9Enabled = enabled;
    _imageRenderer->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                             : Scale9Sprite::RenderingType::SIMPLE);
    if (_scale9Enabled) {
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        // The call above has just set _prevIgnoreSize to false, so the saved value is written
        // after it. A widget that ignored its size before gets true here, and switching slicing
        // off passes that true back.
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Insets given while slicing was off were only stored; this hands them to the sprite once the
    // flag is on.
    setCapInsets(_capInsets);
    _imageRendererAdaptDirty = true;
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    // While slicing is on, a request to follow the image's size is dropped, since a sliced image
    // is meant to stretch; false goes through in either state.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

void ImageView::setCapInsets(const Rect& capInsets) {
    // The clamped rectangle replaces the given one for good. Before a texture is loaded its size
    // is zero, so insets of 10 by 10 end up as a zero rectangle: set them after loading.
    _capInsets = Helper::restrictCapInsetRect(capInsets, _imageTextureSize);
    if (_scale9Enabled)
        _imageRenderer->setCapInsets(_capInsets);
}

ResourceFileInfo ImageView::getRenderFile() const {
    ResourceFileInfo info;
    info.type = static_cast<int>(_imageTexType);
    info.file = _textureFile;
    return info;
}

void ImageView::setBlendFunc(const BlendFunc& blendFunc) {
    _imageRenderer->setBlendFunc(blendFunc);
}

const BlendFunc& ImageView::getBlendFunc() const {
    return _imageRenderer->getBlendFunc();
}

void ImageView::setGLProgram(GLProgram* program) {
    Widget::setGLProgram(program);
    _imageRenderer->setGLProgram(program);
}

void ImageView::setGLProgramState(GLProgramState* state) {
    Widget::setGLProgramState(state);
    _imageRenderer->setGLProgramState(state);
}

Node* ImageView::getVirtualRenderer() {
    return _imageRenderer.get();
}

void ImageView::handleSizeChanged() {
    Widget::handleSizeChanged();
    _imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers() {
    if (!_imageRendererAdaptDirty)
        return;
    _imageRenderer->setPreferredSize(_contentSize);
    _imageRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
    _imageRendererAdaptDirty = false;
}

Widget* ImageView::createCloneInstance() {
    return create();
}

void ImageView::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<ImageView*>(widget);
    if (!model)
        return;
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    // The clone shares the model's sprite frame instead of loading the image by name again.
    if (SpriteFrame* frame = model->_imageRenderer->getSpriteFrame())
        _imageRenderer->initWithSpriteFrame(frame);
    // Records the texture size that setCapInsets clamps against on the next line; in the other
    // order a fresh clone would clamp the insets against a zero size.
    setupAfterLoad();
    setCapInsets(model->_capInsets);
}

void ImageView::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    holds.push_back(_imageRenderer.get());
}

} // namespace ui
} // namespace gx
