/*
 * Shows a push button from three Scale9Sprite images, one per state, and a title label that is
 * created only when a title setter first needs it. Loading goes through loadTexture and
 * setupAfterLoad, which record the image size and mark the image dirty; adaptRenderers later
 * stretches and centres it. The widget's size comes from the image, the title or both, depending
 * on _unifySize, _ignoreSize and _scale9Enabled, so changes to title text or font end in
 * refreshContentSize. The show methods pick the visible image and apply or undo the pressed zoom
 * on images and title alike.
 */
#include "ui/Button.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "2d/Label.h"
#include "actions/ActionScale.h"
#include "base/ClampedInt.h"
#include "base/ObjectFactory.h"
#include "io/FileUtils.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "io/MissingFile.h"

namespace gx {
namespace ui {

namespace {

// Ties the name "Button" to createInstance during static initialisation, so the class can be made
// by name.
const ObjectFactory::TInfo buttonFactoryEntry("Button", &Button::createInstance);

// Seconds of the pressed zoom's scale actions.
constexpr float kButtonZoomActionTime = 0.05f;
// The title's higher z order keeps it in front of the images.
constexpr int kButtonImageZOrder = -2;
constexpr int kButtonTitleZOrder = -1;
constexpr int kButtonRendererTag = -1;

// Looks for the extension anywhere in the name and in any case: both "Title.FNT" and
// "title.fnt.bak" match.
bool namesBitmapFont(std::string name) {
    // tolower is undefined for negative values, so bytes above 127 must pass through unsigned char
    // first.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.find(".fnt") != std::string::npos;
}

} // namespace

// Returns an autoreleased button, or null when allocation or init fails. A caller that keeps it
// must retain it or add it to a parent.
Button* Button::create() {
    auto* button = new (std::nothrow) Button();
    if (button && button->init()) {
        button->autorelease();
        return button;
    }
    // A button whose init failed was never autoreleased, so it has to be deleted here; deleting
    // null does nothing.
    delete button;
    return nullptr;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureSource textureSource) {
    auto* button = new (std::nothrow) Button();
    if (button && button->init(normalImage, selectedImage, disableImage, textureSource)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

Ref* Button::createInstance() {
    return create();
}

Button::Button() {
    setTouchEnabled(true);
}

Button::~Button() = default;

std::string Button::getDescription() const {
    return "Button";
}

bool Button::init() {
    return Widget::init();
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureSource textureSource) {
    if (!Widget::init())
        return false;
    loadTextures(normalImage, selectedImage, disableImage, textureSource);
    return true;
}

// The images start as SIMPLE, which matches a button with scale 9 off; setScale9Enabled changes
// all three together.
void Button::createRenderers() {
    for (StateImage& state : _images) {
        state.renderer.reset(Scale9Sprite::create());
        state.renderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
        addProtectedChild(state.renderer.get(), kButtonImageZOrder, kButtonRendererTag);
    }
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureSource textureSource) {
    loadTextureNormal(normal, textureSource);
    loadTexturePressed(selected, textureSource);
    loadTextureDisabled(disabled, textureSource);
}

void Button::loadTextureNormal(const std::string& file, TextureSource textureSource) {
    loadTexture(State::NORMAL, file, textureSource);
}

void Button::loadTexturePressed(const std::string& file, TextureSource textureSource) {
    loadTexture(State::PRESSED, file, textureSource);
}

void Button::loadTextureDisabled(const std::string& file, TextureSource textureSource) {
    loadTexture(State::DISABLED, file, textureSource);
}

// Loads one state's image. An empty name clears the sprite and leaves the state unloaded, which
// makes the show methods fall back to the normal image with a zoom or a grey look.
void Button::loadTexture(State state, const std::string& file, TextureSource textureSource) {
    StateImage& target = image(state);
    target.fileName = file;
    target.source = textureSource;
    bool loaded = false;
    if (file.empty()) {
        target.renderer->resetRender();
    } else {
        // A file that fails still counts as loaded: the sprite's fallback image shows.
        switch (textureSource) {
        case TextureSource::LOCAL: {
            const MissingFile::AskedBy asker("ui::Button");
            target.renderer->initWithFile(file);
            break;
        }
        case TextureSource::PLIST:
            target.renderer->initWithSpriteFrameName(file);
            break;
        }
        loaded = true;
    }
    // A button that keeps its own size but has none yet takes it from the first normal image: with
    // a custom size of 0 x 0, an 80 x 40 image sets 80 x 40. Later loads leave it alone.
    if (state == State::NORMAL && !_ignoreSize && _customSize.equals(Size()))
        _customSize = target.renderer->getContentSize();
    setupAfterLoad(state, loaded);
}

// Shared by loading and cloning, and run after the sprite has its new content. Only the normal
// image can change the button's size; the other two are stretched to it.
void Button::setupAfterLoad(State state, bool loaded) {
    StateImage& target = image(state);
    // Must be up to date before any sizing, since getVirtualRendererSize and the cap inset limits
    // read it.
    target.textureSize = target.renderer->getContentSize();
    refreshDisplayedColorAndOpacity();
    if (state == State::NORMAL) {
        // In unified mode the size covers the title as well as the image, and a sliced button
        // keeps its custom size, so nothing is applied then.
        if (_unifySize) {
            if (!_scale9Enabled)
                applyRendererSize(getNormalStateSize());
        } else {
            applyRendererSize(target.textureSize);
        }
    }
    target.loaded = loaded;
    target.adaptDirty = true;
}

void Button::setCapInsets(const Rect& capInsets) {
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    setStateCapInsets(State::NORMAL, capInsets);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    setStateCapInsets(State::PRESSED, capInsets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    setStateCapInsets(State::DISABLED, capInsets);
}

// Keeps the insets even while slicing is off, limited to the image's size, so setScale9Enabled can
// apply them later. Load the image first: the limit is taken from the texture size at the time of
// the call.
void Button::setStateCapInsets(State state, const Rect& capInsets) {
    StateImage& target = image(state);
    target.capInsets = Helper::restrictCapInsetRect(capInsets, target.textureSize);
    if (_scale9Enabled)
        target.renderer->setCapInsets(target.capInsets);
}

// Switches all three images between plain and sliced drawing. Slicing implies a fixed button size,
// so the earlier ignore-size setting is put aside and brought back when slicing ends.
void Button::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled)
        return;
    _scale9Enabled = enabled;
    for (StateImage& state : _images)
        state.renderer->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                                 : Scale9Sprite::RenderingType::SIMPLE);
    if (_scale9Enabled) {
        // ignoreContentAdaptWithSize(false) writes false to _prevIgnoreSize, so the old value is
        // read before the call and stored after it. If it was true, switching slicing off again
        // passes true.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // While slicing was off the insets were only stored; setting them once more hands them to the
    // sprites now that _scale9Enabled has its new value.
    setCapInsetsNormalRenderer(_images[0].capInsets);
    setCapInsetsPressedRenderer(_images[1].capInsets);
    setCapInsetsDisabledRenderer(_images[2].capInsets);
    // Clears the current style so that the old one does not count as already shown when setBright
    // applies the state again.
    _brightStyle = BrightStyle::NONE;
    setBright(_bright);
    for (StateImage& state : _images)
        state.adaptDirty = true;
}

// In unified mode the argument is not used and only the size is refreshed. A sliced button does
// not accept true, and _prevIgnoreSize then keeps its value.
void Button::ignoreContentAdaptWithSize(bool ignore) {
    if (_unifySize) {
        refreshContentSize();
        return;
    }
    // Sliced images keep the size the button was given.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

// Brings the content size in line with title and images. Outside unified mode a button that does
// not ignore its given size is left unchanged.
void Button::refreshContentSize() {
    if (_unifySize) {
        // The qualified call goes straight to Node, so handleSizeChanged is called by hand to
        // centre the title and mark the images dirty.
        Node::setContentSize(_scale9Enabled ? _customSize : getNormalStateSize());
        handleSizeChanged();
    } else if (_ignoreSize) {
        setContentSize(getVirtualRendererSize());
    }
}

// Takes the larger value on each axis separately: a 120 x 20 title over an 80 x 40 image gives 120
// x 40. A missing title or sprite counts as 0 x 0.
Size Button::getNormalStateSize() const {
    const Size title = _titleRenderer ? _titleRenderer->getContentSize() : Size();
    const Size normal = _images[0].renderer ? _images[0].renderer->getContentSize() : Size();
    return Size(std::max(title.width, normal.width), std::max(title.height, normal.height));
}

Size Button::getVirtualRendererSize() const {
    if (_unifySize)
        return getNormalStateSize();
    // A button with text but no normal image is as large as its title; once an image is loaded,
    // the image alone decides.
    if (_titleRenderer && !_images[0].loaded && !_titleRenderer->getString().empty())
        return _titleRenderer->getContentSize();
    return _images[0].textureSize;
}

// Gives the sprite of the current look, with the disabled one taking priority over the style. The
// result is null while the style is NONE, so callers need a check.
Node* Button::getVirtualRenderer() {
    if (!_bright)
        return _images[2].renderer.get();
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        return _images[0].renderer.get();
    case BrightStyle::HIGHLIGHT:
        return _images[1].renderer.get();
    default:
        return nullptr;
    }
}

void Button::handleSizeChanged() {
    Widget::handleSizeChanged();
    centreTitle();
    for (StateImage& state : _images)
        state.adaptDirty = true;
}

// Fits through the preferred size rather than the scale, which leaves the scale free for the
// pressed zoom. Images that are not dirty are skipped.
void Button::adaptRenderers() {
    for (StateImage& state : _images) {
        if (!state.adaptDirty)
            continue;
        state.renderer->setPreferredSize(_contentSize);
        state.renderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
        state.adaptDirty = false;
    }
}

// Shows the normal image and takes back what showPressedState did. Running scale actions are
// stopped before a scale is set, or they would go on changing it in later frames.
void Button::showNormalState() {
    Scale9Sprite* normal = _images[0].renderer.get();
    Scale9Sprite* pressed = _images[1].renderer.get();
    normal->setVisible(true);
    pressed->setVisible(false);
    _images[2].renderer->setVisible(false);
    normal->setState(Scale9Sprite::State::NORMAL);
    if (_images[1].loaded) {
        // showPressedState leaves the scales alone under the same two conditions, so there is no
        // zoom to undo.
        if (!_pressedActionEnabled)
            return;
        normal->stopAllActions();
        pressed->stopAllActions();
        normal->setScale(1.0f);
        pressed->setScale(1.0f);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            // In unified mode the title shrinks back over the zoom time, otherwise at once; the
            // images are reset at once in both cases.
            if (_unifySize) {
                _titleRenderer->runAction(ScaleTo::create(kButtonZoomActionTime, 1.0f, 1.0f));
            } else {
                _titleRenderer->setScaleX(1.0f);
                _titleRenderer->setScaleY(1.0f);
            }
        }
    } else {
        // Without a pressed image the zoom is applied whether or not the pressed action is
        // enabled, so it is also undone regardless of that flag.
        normal->stopAllActions();
        normal->setScale(1.0f);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->setScaleX(1.0f);
            _titleRenderer->setScaleY(1.0f);
        }
    }
}

// With a pressed image the sprites are swapped, and they zoom only if the pressed action is
// enabled. Without one, the normal image itself grows, at once and without an action.
void Button::showPressedState() {
    Scale9Sprite* normal = _images[0].renderer.get();
    Scale9Sprite* pressed = _images[1].renderer.get();
    // The zoom scale is the added part: 0.1 gives a scale of 1.1.
    const float zoom = 1.0f + _zoomScale;
    normal->setState(Scale9Sprite::State::NORMAL);
    if (_images[1].loaded) {
        normal->setVisible(false);
        pressed->setVisible(true);
        _images[2].renderer->setVisible(false);
        if (!_pressedActionEnabled)
            return;
        normal->stopAllActions();
        pressed->stopAllActions();
        pressed->runAction(ScaleTo::create(kButtonZoomActionTime, zoom, zoom));
        normal->setScale(zoom, zoom);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->runAction(ScaleTo::create(kButtonZoomActionTime, zoom, zoom));
        }
    } else {
        normal->setVisible(true);
        pressed->setVisible(true);
        _images[2].renderer->setVisible(false);
        normal->stopAllActions();
        normal->setScale(zoom, zoom);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->setScaleX(zoom);
            _titleRenderer->setScaleY(zoom);
        }
    }
}

// Prefers the disabled image and otherwise keeps the normal one visible. The grey look set here is
// taken off again by both other show methods, which put the sprite back to its NORMAL state.
void Button::showDisabledState() {
    Scale9Sprite* normal = _images[0].renderer.get();
    Scale9Sprite* pressed = _images[1].renderer.get();
    if (_images[2].loaded) {
        normal->setVisible(false);
        _images[2].renderer->setVisible(true);
    } else {
        if (_images[0].loaded)
            normal->setState(Scale9Sprite::State::GRAY);
        normal->setVisible(true);
    }
    pressed->setVisible(false);
    normal->setScale(1.0f);
    pressed->setScale(1.0f);
}

// Creates the title on first use; each title setter calls this first and gives up when it returns
// false. After a true result _titleRenderer is not null.
bool Button::ensureTitleLabel() {
    if (_titleRenderer)
        return true;
    Label* label = Label::create();
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Kept only once it is a protected child (the tree's depth cap may refuse it).
    if (!tryAddProtectedChild(label, kButtonTitleZOrder, kButtonRendererTag))
        return false;
    _titleRenderer.reset(label);
    centreTitle();
    return true;
}

void Button::centreTitle() {
    if (_titleRenderer)
        _titleRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

// Without a label the current text counts as empty, so setting an empty text returns here and
// creates no label.
void Button::setTitleText(const std::string& text) {
    if (text == getTitleText())
        return;
    if (!ensureTitleLabel())
        return;
    _titleRenderer->setString(text);
    setTitleFontSize(static_cast<float>(_fontSize));
    // setTitleFontSize returns early for bitmap fonts without refreshing the size, so the new text
    // needs its own refresh here.
    refreshContentSize();
    centreTitle();
}

std::string Button::getTitleText() const {
    return _titleRenderer ? _titleRenderer->getString() : std::string();
}

void Button::setTitleColor(const Color3B& color) {
    if (!ensureTitleLabel())
        return;
    // The title is always made opaque, as Color3B carries no alpha; getTitleColor drops the alpha
    // again.
    _titleRenderer->setTextColor(Color4B(color.r, color.g, color.b, 255));
}

Color3B Button::getTitleColor() const {
    if (!_titleRenderer)
        return Color3B(255, 255, 255);
    const Color4B& color = _titleRenderer->getTextColor();
    return Color3B(color.r, color.g, color.b);
}

// Stores the size as a whole number and passes it on in the way the current font type needs. A
// bitmap font keeps its look, but the stored size still applies once another font is set.
void Button::setTitleFontSize(float size) {
    if (!ensureTitleLabel())
        return;
    _fontSize = clampedInt(size);
    switch (_fontType) {
    case FontType::SYSTEM:
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
        break;
    case FontType::TTF: {
        // The config is read, changed and written back so that the font file and other settings
        // survive.
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontSize = static_cast<float>(_fontSize);
        _titleRenderer->setTTFConfig(config);
        break;
    }
    case FontType::BMFONT:
        return;
    }
    refreshContentSize();
}

// Decides the font type by what the name refers to: an existing file is a bitmap font if its name
// contains .fnt and a TTF font otherwise; a name without a file is taken as a system font.
void Button::setTitleFontName(const std::string& fontName) {
    if (!ensureTitleLabel())
        return;
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        if (namesBitmapFont(fontName)) {
            _titleRenderer->setBMFontFilePath(fontName, Vec2(), 0.0f);
            _fontType = FontType::BMFONT;
        } else {
            TTFConfig config = _titleRenderer->getTTFConfig();
            config.fontFilePath = fontName;
            config.fontSize = static_cast<float>(_fontSize);
            _titleRenderer->setTTFConfig(config);
            _fontType = FontType::TTF;
        }
    } else {
        _titleRenderer->setSystemFontName(fontName);
        // _fontType still holds the previous type here, which is why it is updated only after this
        // check.
        if (_fontType == FontType::TTF)
            _titleRenderer->requestSystemFontRefresh();
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
        _fontType = FontType::SYSTEM;
    }
    _fontName = fontName;
    refreshContentSize();
}

// Asks the label for the name its font type uses; the stored name serves only while there is no
// label.
std::string Button::getTitleFontName() const {
    if (!_titleRenderer)
        return _fontName;
    switch (_fontType) {
    case FontType::SYSTEM:
        return _titleRenderer->getSystemFontName();
    case FontType::TTF:
        return _titleRenderer->getTTFConfig().fontFilePath;
    case FontType::BMFONT:
        return _titleRenderer->getBMFontFilePath();
    }
    return _fontName;
}

void Button::setTitleAlignment(TextHAlignment hAlignment) {
    if (!ensureTitleLabel())
        return;
    _titleRenderer->setAlignment(hAlignment, _titleRenderer->getVerticalAlignment());
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!ensureTitleLabel())
        return;
    _titleRenderer->setAlignment(hAlignment, vAlignment);
}

// Replaces the title with a label made elsewhere. Null drops the current title, after which the
// next title setter that needs a label creates a new one.
void Button::setTitleLabel(Label* label) {
    if (label == _titleRenderer.get())
        return;
    // The previous label stays a protected child; only the button's own reference goes.
    if (!label) {
        _titleRenderer.reset();
        return;
    }
    // Kept once the add took it: a label of another parent, or one holding the button, is
    // refused, and an enter handler may have taken it away again.
    addProtectedChild(label, kButtonTitleZOrder, kButtonRendererTag);
    if (label->getParent() != this)
        return;
    _titleRenderer.reset(label);
    centreTitle();
}

// Returns one state to having no image. The show methods then treat it as unloaded, just as after
// loading an empty name.
void Button::resetImage(State state) {
    StateImage& target = image(state);
    target.fileName.clear();
    target.source = TextureSource::LOCAL;
    target.textureSize = Size();
    target.loaded = false;
    // There is nothing left to fit, so adaptRenderers may skip this image until the next load or
    // size change.
    target.adaptDirty = false;
    target.renderer->resetRender();
}

ResourceFileInfo Button::fileInfo(State state) const {
    const StateImage& target = image(state);
    ResourceFileInfo info;
    info.type = static_cast<int>(target.source);
    info.file = target.fileName;
    return info;
}

Widget* Button::createCloneInstance() {
    return create();
}

// Copies the look in dependent steps: slicing first, then the images, then the insets, and the
// title last. A model that is not a Button changes nothing.
void Button::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<Button*>(widget);
    if (!model)
        return;
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    for (int i = 0; i < 3; ++i) {
        const StateImage& from = model->_images[i];
        StateImage& to = _images[i];
        from.renderer->copyTo(to.renderer.get());
        to.fileName = from.fileName;
        to.textureSize = from.textureSize;
        to.source = from.source;
        to.loaded = from.loaded;
        // Runs the same sizing steps as a real load; an image counts as loaded when the model had
        // a file name for it.
        setupAfterLoad(static_cast<State>(i), !to.fileName.empty());
    }
    // Has to follow the images, because the insets are limited to the texture sizes just copied.
    setCapInsetsNormalRenderer(model->_images[0].capInsets);
    setCapInsetsPressedRenderer(model->_images[1].capInsets);
    setCapInsetsDisabledRenderer(model->_images[2].capInsets);
    // Text comes first, but an empty one creates no label; setTitleFontName then does. The font
    // name precedes the size so that the size is applied to the right font type.
    if (model->_titleRenderer) {
        setTitleText(model->getTitleText());
        setTitleFontName(model->getTitleFontName());
        setTitleFontSize(model->getTitleFontSize());
        setTitleColor(model->getTitleColor());
    }
    setPressedActionEnabled(model->_pressedActionEnabled);
    setZoomScale(model->_zoomScale);
}

// Adds the references this class keeps to those of the base. The title's entry is null while there
// is no title, and a label replaced through setTitleLabel is no longer listed here.
void Button::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    for (const StateImage& image : _images)
        holds.push_back(image.renderer.get());
    holds.push_back(_titleRenderer.get());
}

} // namespace ui
} // namespace gx
