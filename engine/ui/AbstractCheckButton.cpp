/*
 * Shows a two-state image button by switching, scaling and greying five sprites that exist for the
 * widget's whole life. Loading an image, resizing the widget or showing a selected cross only
 * marks sprites as dirty; adaptRenderers later fits the marked ones to the widget. The background
 * leads: its image gives the renderer size, and its fitted scale is remembered so that the state
 * methods can zoom and restore it. Selection is held apart from the normal, pressed and disabled
 * looks, which read it to decide which cross to show.
 */
#include "ui/AbstractCheckButton.h"

#include "2d/Sprite.h"

namespace gx {
namespace ui {

namespace {

// All five sprites share this z order and tag, so a tag lookup cannot tell them apart; the code
// reaches them through _images.
constexpr int kCheckButtonRendererZOrder = -1;
constexpr int kCheckButtonRendererTag = -1;

} // namespace

AbstractCheckButton::AbstractCheckButton() {
    setTouchEnabled(true);
}

AbstractCheckButton::~AbstractCheckButton() = default;

bool AbstractCheckButton::init() {
    if (!Widget::init())
        return false;
    // _selected starts out true, so this call gets past the equality check in setSelected and
    // really hides the cross. The sprites must exist once Widget::init returns, since they are
    // used here without a null check.
    setSelected(false);
    return true;
}

bool AbstractCheckButton::init(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled, TextureSource textureSource) {
    if (!Widget::init())
        return false;
    setSelected(false);
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled,
                 textureSource);
    return true;
}

// With equal z orders the order of adding is all that separates the sprites: each cross comes
// after its own background in the array.
void AbstractCheckButton::createRenderers() {
    for (Image& image : _images) {
        image.renderer.reset(Sprite::create());
        addProtectedChild(image.renderer.get(), kCheckButtonRendererZOrder, kCheckButtonRendererTag);
    }
}

void AbstractCheckButton::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                                       const std::string& cross, const std::string& backGroundDisabled,
                                       const std::string& frontCrossDisabled, TextureSource textureSource) {
    loadTextureBackGround(backGround, textureSource);
    loadTextureBackGroundSelected(backGroundSelected, textureSource);
    loadTextureFrontCross(cross, textureSource);
    loadTextureBackGroundDisabled(backGroundDisabled, textureSource);
    loadTextureFrontCrossDisabled(frontCrossDisabled, textureSource);
}

void AbstractCheckButton::loadTextureBackGround(const std::string& file, TextureSource textureSource) {
    loadImage(BACKGROUND, file, textureSource);
}

void AbstractCheckButton::loadTextureBackGroundSelected(const std::string& file,
                                                        TextureSource textureSource) {
    // The flag follows the file name, not the outcome of the load: a name that fails to load still
    // counts as a pressed image, and an empty name brings back the zoom.
    _backGroundSelectedLoaded = !file.empty();
    loadImage(BACKGROUND_SELECTED, file, textureSource);
}

void AbstractCheckButton::loadTextureFrontCross(const std::string& file, TextureSource textureSource) {
    loadImage(FRONT_CROSS, file, textureSource);
}

void AbstractCheckButton::loadTextureBackGroundDisabled(const std::string& file,
                                                        TextureSource textureSource) {
    _backGroundDisabledLoaded = !file.empty();
    loadImage(BACKGROUND_DISABLED, file, textureSource);
}

void AbstractCheckButton::loadTextureFrontCrossDisabled(const std::string& file,
                                                        TextureSource textureSource) {
    _frontCrossDisabledLoaded = !file.empty();
    loadImage(FRONT_CROSS_DISABLED, file, textureSource);
}

// Keeps name and source even when the load fails, so fileInfo reports what was asked for. Only the
// background passes its size on to the widget; the other images are fitted to whatever size
// results.
void AbstractCheckButton::loadImage(int index, const std::string& file, TextureSource textureSource) {
    Image& image = _images[index];
    image.fileName = file;
    image.source = textureSource;
    // A file that cannot be loaded leaves the sprite's fallback on screen.
    switch (textureSource) {
    case TextureSource::LOCAL:
        image.renderer->setTexture(file);
        break;
    case TextureSource::PLIST:
        image.renderer->setSpriteFrame(file);
        break;
    }
    refreshDisplayedColorAndOpacity();
    if (index == BACKGROUND)
        applyRendererSize(image.renderer->getContentSize());
    image.adaptDirty = true;
}

// Switches only the cross that belongs to the current enabled state; the show methods set the
// other one when the state changes. It does not call notifySelectionChanged, so a caller that
// wants the change reported must do that itself.
void AbstractCheckButton::setSelected(bool selected) {
    if (selected == _selected)
        return;
    _selected = selected;
    if (isEnabled())
        _images[FRONT_CROSS].renderer->setVisible(selected);
    else
        _images[FRONT_CROSS_DISABLED].renderer->setVisible(selected);
}

// Gives the cross the background's scale, which need not be its own fit. In a widget 60 wide, a
// background 30 wide has scale 2 and a cross 20 wide has scale 3, yet both get 2 here.
void AbstractCheckButton::scaleBackgroundAndCross(float scaleX, float scaleY) {
    for (int index : {BACKGROUND, FRONT_CROSS}) {
        _images[index].renderer->setScaleX(scaleX);
        _images[index].renderer->setScaleY(scaleY);
    }
}

void AbstractCheckButton::showNormalState() {
    _images[BACKGROUND].renderer->setVisible(true);
    _images[BACKGROUND_SELECTED].renderer->setVisible(false);
    _images[BACKGROUND_DISABLED].renderer->setVisible(false);
    _images[FRONT_CROSS_DISABLED].renderer->setVisible(false);
    _images[BACKGROUND].renderer->setDiscolored(false);
    _images[FRONT_CROSS].renderer->setDiscolored(false);
    scaleBackgroundAndCross(_backGroundScaleX, _backGroundScaleY);
    if (_selected) {
        _images[FRONT_CROSS].renderer->setVisible(true);
        // Undoes the borrowed background scale: the next adaptRenderers fits the cross by its own
        // image size again.
        _images[FRONT_CROSS].adaptDirty = true;
    }
}

// With a pressed image the backgrounds are swapped and no scale changes. Without one, a fitted
// scale of 2 and the default zoom scale of 0.1 give 2.1, a growth of 5 percent; at scale 1 the
// same zoom is 10 percent.
void AbstractCheckButton::showPressedState() {
    _images[BACKGROUND].renderer->setDiscolored(false);
    _images[FRONT_CROSS].renderer->setDiscolored(false);
    if (_backGroundSelectedLoaded) {
        _images[BACKGROUND].renderer->setVisible(false);
        _images[BACKGROUND_SELECTED].renderer->setVisible(true);
        _images[BACKGROUND_DISABLED].renderer->setVisible(false);
        _images[FRONT_CROSS_DISABLED].renderer->setVisible(false);
    } else {
        // The zoom is added to the fitted scale, not multiplied with it.
        scaleBackgroundAndCross(_backGroundScaleX + _zoomScale, _backGroundScaleY + _zoomScale);
    }
}

void AbstractCheckButton::showDisabledState() {
    // One disabled image alone is not enough: unless both names were given, the normal background
    // stays in use and is greyed.
    if (_backGroundDisabledLoaded && _frontCrossDisabledLoaded) {
        _images[BACKGROUND].renderer->setVisible(false);
        _images[BACKGROUND_DISABLED].renderer->setVisible(true);
    } else {
        _images[BACKGROUND].renderer->setDiscolored(true);
        _images[FRONT_CROSS].renderer->setDiscolored(true);
    }
    _images[BACKGROUND_SELECTED].renderer->setVisible(false);
    _images[FRONT_CROSS].renderer->setVisible(false);
    scaleBackgroundAndCross(_backGroundScaleX, _backGroundScaleY);
    if (_selected) {
        _images[FRONT_CROSS_DISABLED].renderer->setVisible(true);
        _images[FRONT_CROSS_DISABLED].adaptDirty = true;
    }
}

void AbstractCheckButton::handleSizeChanged() {
    Widget::handleSizeChanged();
    for (Image& image : _images)
        image.adaptDirty = true;
}

void AbstractCheckButton::adaptRenderers() {
    for (int index = 0; index < 5; ++index) {
        if (!_images[index].adaptDirty)
            continue;
        fitImage(index);
        _images[index].adaptDirty = false;
    }
}

// Scales one sprite to the widget and centres it. When the widget ignores its given size the
// sprite stays at scale 1 but is still centred.
void AbstractCheckButton::fitImage(int index) {
    Sprite* renderer = _images[index].renderer.get();
    const bool background = index == BACKGROUND;
    const Size& own = renderer->getContentSize();
    if (_ignoreSize) {
        renderer->setScale(1.0f);
        if (background)
            _backGroundScaleX = _backGroundScaleY = 1.0f;
    } else if (own.width <= 0.0f || own.height <= 0.0f) {
        // Nothing to fit: an empty image keeps scale 1 where it is.
        renderer->setScale(1.0f);
        if (background)
            _backGroundScaleX = _backGroundScaleY = 1.0f;
        return;
    } else {
        // Each axis is fitted on its own, so proportions may change: a 20 x 10 image in a 60 x 60
        // widget gets scales 3 and 6. The check above keeps a zero size out of these divisions.
        const float scaleX = _contentSize.width / own.width;
        const float scaleY = _contentSize.height / own.height;
        renderer->setScaleX(scaleX);
        renderer->setScaleY(scaleY);
        // Remembered for the show methods, which must be able to return to the fitted scale after
        // a zoom.
        if (background) {
            _backGroundScaleX = scaleX;
            _backGroundScaleY = scaleY;
        }
    }
    renderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

Node* AbstractCheckButton::getVirtualRenderer() {
    return _images[BACKGROUND].renderer.get();
}

Size AbstractCheckButton::getVirtualRendererSize() const {
    return _images[BACKGROUND].renderer->getContentSize();
}

ResourceFileInfo AbstractCheckButton::fileInfo(int index) const {
    ResourceFileInfo info;
    info.type = static_cast<int>(_images[index].source);
    info.file = _images[index].fileName;
    return info;
}

// Takes over sprite frames rather than loading files again. A model of another type leaves this
// button as it was.
void AbstractCheckButton::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<AbstractCheckButton*>(widget);
    if (!model)
        return;
    for (int index = 0; index < 5; ++index) {
        _images[index].renderer->setSpriteFrame(model->_images[index].renderer->getSpriteFrame());
        refreshDisplayedColorAndOpacity();
        if (index == BACKGROUND)
            applyRendererSize(_images[index].renderer->getContentSize());
        _images[index].adaptDirty = true;
    }
    // This call is virtual, so an override in the concrete button runs during copying too.
    setSelected(model->_selected);
    _zoomScale = model->_zoomScale;
    // These hold only until the next adaptRenderers, which works them out again from this button's
    // own size because every image was marked dirty above.
    _backGroundScaleX = model->_backGroundScaleX;
    _backGroundScaleY = model->_backGroundScaleY;
    _backGroundSelectedLoaded = model->_backGroundSelectedLoaded;
    _backGroundDisabledLoaded = model->_backGroundDisabledLoaded;
    _frontCrossDisabledLoaded = model->_frontCrossDisabledLoaded;
}

void AbstractCheckButton::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    for (const Image& image : _images)
        holds.push_back(image.renderer.get());
}

} // namespace ui
} // namespace gx
