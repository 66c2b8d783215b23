/*
 * Shows a horizontal bar with a ball on it and turns touches along the bar into a whole number
 * from 0 to a maximum. A touch is converted to local x by percentAt, clamped by setPercent, which
 * also places the ball and fits the progress image, and then reported to the callbacks. Image
 * loads and size changes raise dirty flags; adaptRenderers does the fitting later, the bar before
 * the progress bar, and ends in setPercent because the ball's place depends on the bar's length.
 * createRenderers must have run before images are loaded or a percent is set.
 */
#include "ui/Slider.h"

#include <cmath>

#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "base/RefPtr.h"
#include "event/Touch.h"
#include "math/Vec3.h"
#include "renderer/GLProgramState.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"

namespace gx {
namespace ui {

namespace {

// Nothing here reads this constant; building it at program start ties the name "Slider" to
// createInstance.
const ObjectFactory::TInfo sliderFactoryEntry("Slider", &Slider::createInstance);

// The ball is above both bars. The bars share one order, so the progress bar covers the bar by
// being added after it.
constexpr int kSliderBarZOrder = -2;
constexpr int kSliderBallZOrder = -1;
constexpr int kSliderRendererTag = -1;

// Indexes into _fileNames and _sources, and the values fileInfo takes, so a new order would change
// what callers get.
enum SliderImage {
    SLIDER_BAR = 0,
    SLIDER_PROGRESS_BAR,
    SLIDER_BALL_NORMAL,
    SLIDER_BALL_PRESSED,
    SLIDER_BALL_DISABLED
};

} // namespace

Slider* Slider::create() {
    return createAutoreleased<Slider>();
}

// Null when the slider can't be made. The progress bar, pressed and disabled images are left unset
// and can be loaded afterwards.
Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureSource textureSource) {
    Slider* slider = create();
    if (slider) {
        slider->loadBarTexture(barTextureName, textureSource);
        slider->loadSlidBallTextureNormal(normalBallTextureName, textureSource);
    }
    return slider;
}

Ref* Slider::createInstance() {
    return create();
}

Slider::Slider() {
    setTouchEnabled(true);
}

Slider::~Slider() {
    _sliderCallback = nullptr;
}

std::string Slider::getDescription() const {
    return "Slider";
}

bool Slider::init() {
    return Widget::init();
}

void Slider::createRenderers() {
    _barRenderer.reset(Scale9Sprite::create());
    _progressBarRenderer.reset(Scale9Sprite::create());
    _barRenderer->setScale9Enabled(false);
    _progressBarRenderer->setScale9Enabled(false);
    // Anchored at the middle of its left edge, so it grows to the right from the start of the bar.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addProtectedChild(_barRenderer.get(), kSliderBarZOrder, kSliderRendererTag);
    addProtectedChild(_progressBarRenderer.get(), kSliderBarZOrder, kSliderRendererTag);

    _ballNormal.reset(Sprite::create());
    _ballPressed.reset(Sprite::create());
    _ballDisabled.reset(Sprite::create());
    _ballPressed->setVisible(false);
    _ballDisabled->setVisible(false);
    // A plain node holds the three ball sprites, so one setPosition moves them all; cascading
    // hands its color and opacity down to them.
    _ball.reset(Node::create());
    _ball->addChild(_ballNormal.get());
    _ball->addChild(_ballPressed.get());
    _ball->addChild(_ballDisabled.get());
    _ball->setCascadeColorEnabled(true);
    _ball->setCascadeOpacityEnabled(true);
    addProtectedChild(_ball.get(), kSliderBallZOrder, kSliderRendererTag);
}

void Slider::loadBarTexture(const std::string& file, TextureSource textureSource) {
    // Name and source are kept for fileInfo, even when the name is empty.
    _fileNames[SLIDER_BAR] = file;
    _sources[SLIDER_BAR] = textureSource;
    if (file.empty()) {
        _barRenderer->resetRender();
    } else {
        switch (textureSource) {
        case TextureSource::LOCAL:
            _barRenderer->setTexture(file);
            break;
        case TextureSource::PLIST:
            _barRenderer->setSpriteFrame(file);
            break;
        }
    }
    // A slider that was given no size takes that of its first bar image; a size already set is
    // kept.
    if (!_ignoreSize && _customSize.equals(Size()))
        _customSize = _barRenderer->getContentSize();
    barAfterLoad();
}

// Run after each change of the bar image, by load or by clone: it takes the size and rect anew and
// leaves the fitting to adaptRenderers.
void Slider::barAfterLoad() {
    refreshDisplayedColorAndOpacity();
    _barAdaptDirty = true;
    _progressBarAdaptDirty = true;
    applyRendererSize(_barRenderer->getContentSize());
    _barTextureSize = _barRenderer->getContentSize();
    _barTextureRect = _barRenderer->getTextureRect();
}

void Slider::loadProgressBarTexture(const std::string& file, TextureSource textureSource) {
    _fileNames[SLIDER_PROGRESS_BAR] = file;
    _sources[SLIDER_PROGRESS_BAR] = textureSource;
    if (file.empty()) {
        _progressBarRenderer->resetRender();
    } else {
        switch (textureSource) {
        case TextureSource::LOCAL:
            _progressBarRenderer->setTexture(file);
            break;
        case TextureSource::PLIST:
            _progressBarRenderer->setSpriteFrame(file);
            break;
        }
    }
    progressBarAfterLoad();
}

void Slider::progressBarAfterLoad() {
    refreshDisplayedColorAndOpacity();
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    // The size and rect of the uncut image. setPercent cuts its widths from this size, since the
    // renderer's own rect is narrowed by each call.
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    _progressBarTextureRect = _progressBarRenderer->getTextureRect();
    _progressBarAdaptDirty = true;
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureSource textureSource) {
    loadSlidBallTextureNormal(normal, textureSource);
    loadSlidBallTexturePressed(pressed, textureSource);
    loadSlidBallTextureDisabled(disabled, textureSource);
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureSource textureSource) {
    _fileNames[SLIDER_BALL_NORMAL] = normal;
    _sources[SLIDER_BALL_NORMAL] = textureSource;
    loadBallImage(_ballNormal.get(), normal, textureSource);
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureSource textureSource) {
    _fileNames[SLIDER_BALL_PRESSED] = pressed;
    _sources[SLIDER_BALL_PRESSED] = textureSource;
    // Decides how showPressedState works: with an image the sprites are swapped, without one the
    // normal ball is enlarged.
    _ballPressedLoaded = !pressed.empty();
    loadBallImage(_ballPressed.get(), pressed, textureSource);
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureSource textureSource) {
    _fileNames[SLIDER_BALL_DISABLED] = disabled;
    _sources[SLIDER_BALL_DISABLED] = textureSource;
    _ballDisabledLoaded = !disabled.empty();
    loadBallImage(_ballDisabled.get(), disabled, textureSource);
}

void Slider::loadBallImage(Sprite* sprite, const std::string& file, TextureSource textureSource) {
    if (file.empty()) {
        // An empty name turns the sprite back into a blank one and drops the former image.
        sprite->init();
    } else {
        switch (textureSource) {
        case TextureSource::LOCAL:
            sprite->setTexture(file);
            break;
        case TextureSource::PLIST:
            sprite->setSpriteFrame(file);
            break;
        }
    }
    refreshDisplayedColorAndOpacity();
}

void Slider::setCapInsets(const Rect& capInsets) {
    setCapInsetsBarRenderer(capInsets);
    setCapInsetProgressBarRenderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets) {
    // The insets are limited and stored even when slicing is off, so setScale9Enabled can apply
    // them later.
    _barCapInsets = Helper::restrictCapInsetRect(capInsets, _barRenderer->getContentSize());
    if (!_scale9Enabled)
        return;
    _barRenderer->setTextureRect(_barTextureRect, _barRenderer->isTextureRectRotated(), _barTextureSize);
    _barRenderer->setCapInsets(_barCapInsets);
}

void Slider::setCapInsetProgressBarRenderer(const Rect& capInsets) {
    _progressBarCapInsets = Helper::restrictCapInsetRect(capInsets, _progressBarRenderer->getContentSize());
    if (!_scale9Enabled)
        return;
    // Outside scale-9 mode setPercent narrows this rect, so the whole image is put back before it
    // is sliced.
    _progressBarRenderer->setTextureRect(
        _progressBarTextureRect, _progressBarRenderer->isTextureRectRotated(), _progressBarTextureSize);
    _progressBarRenderer->setCapInsets(_progressBarCapInsets);
}

void Slider::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled)
        return;
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    _progressBarRenderer->setScale9Enabled(enabled);
    if (enabled) {
        // ignoreContentAdaptWithSize(false) overwrites _prevIgnoreSize with false, so the setting
        // from before is saved and written back after the call, ready for when slicing is turned
        // off.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        // Goes through because _scale9Enabled is already false here; with slicing on, a request
        // for true would be dropped.
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Both were stored by earlier calls, and are limited again and applied now that the mode has
    // changed.
    setCapInsetsBarRenderer(_barCapInsets);
    setCapInsetProgressBarRenderer(_progressBarCapInsets);
    _barAdaptDirty = true;
    _progressBarAdaptDirty = true;
}

void Slider::ignoreContentAdaptWithSize(bool ignore) {
    // Sliced images keep the size the slider was given.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

// Clamps and stores the value, then moves the ball and the progress image to match. It fires no
// event; the touch handlers do that, so a callback may call it without looping.
void Slider::setPercent(int percent) {
    if (percent > _maxPercent)
        percent = _maxPercent;
    if (percent < 0)
        percent = 0;
    _percent = percent;
    // A maximum of 0 has no ratio: the ball rests at the start.
    const float ratio = _maxPercent > 0 ? static_cast<float>(double(percent) / double(_maxPercent)) : 0.0f;
    // With a bar 200 long and a maximum of 100, 25 puts the ball at x = 50.
    const float distance = _barLength * ratio;
    _ball->setPosition(distance, _contentSize.height / 2.0f);
    if (_scale9Enabled) {
        // A sliced image is resized to end at the ball, which keeps its caps undistorted.
        _progressBarRenderer->setPreferredSize(Size(distance, _contentSize.height));
    } else {
        // A plain image is cut, not squeezed: at a ratio of 0.25 an 80 wide image shows its first
        // 20, and fitProgressBar's scale of 200 / 80 stretches them to 50, just up to the ball.
        Rect rect = _progressBarRenderer->getTextureRect();
        rect.size.width = _progressBarTextureSize.width * ratio;
        _progressBarRenderer->setTextureRect(rect, _progressBarRenderer->isTextureRectRotated(), rect.size);
    }
}

// Hits on the ball count too, as it may stick out of the bar. The normal ball is measured even
// while another ball image shows, and no hit point is written.
bool Slider::hitTest(const Vec2& point, const Camera* camera, Vec3* /*hitPoint*/) const {
    const Rect ballRect(Vec2(), _ballNormal->getContentSize());
    if (isScreenPointInRect(point, camera, _ballNormal->getWorldToNodeTransform(), ballRect, nullptr))
        return true;
    const Rect barRect(Vec2(), _barRenderer->getContentSize());
    return isScreenPointInRect(point, camera, _barRenderer->getWorldToNodeTransform(), barRect, nullptr);
}

// Turns a screen point into a percent: local x = 50 on a bar 200 long with a maximum of 100 gives
// 25.
int Slider::percentAt(const Vec2& point) const {
    // The widget's own test only finds the point in local space; whether it hit is not asked.
    Vec3 local;
    Widget::hitTest(point, _hitCamera.peek(), &local);
    // Before the first fitting, or with zero width, there is no length to divide by.
    if (_barLength <= 0.0f)
        return 0;
    // The range test that follows is written as a negation so that NaN fails it as well, and comes
    // out as 0.
    const double percent = double(local.x) / double(_barLength) * double(_maxPercent);
    // Far outside, the clamp in setPercent decides; keep the conversion defined.
    if (!(percent > -1e9 && percent < 1e9))
        return percent > 0 ? _maxPercent : 0;
    // The fraction is dropped, not rounded: 24.95 becomes 24. Values below 0 or above the maximum
    // pass through, for setPercent to clamp.
    return static_cast<int>(percent);
}

// The base handler runs first, because _hit and _touchBeganPosition are read after it. A press
// anywhere on the bar brings the ball there at once.
bool Slider::handleTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Widget::handleTouchBegan(touch, event);
    if (_hit) {
        setPercent(percentAt(_touchBeganPosition));
        notifyPercentEvent(EventType::ON_SLIDEBALL_DOWN);
    }
    return claimed;
}

// The base handler is not called, so the ball follows the finger even when it leaves the slider.
// Each move is reported, also one that leaves the percent as it was.
void Slider::handleTouchMoved(Touch* touch, Event* /*event*/) {
    _touchMovePosition = touch->getLocation();
    setPercent(percentAt(_touchMovePosition));
    notifyPercentEvent(EventType::ON_PERCENTAGE_CHANGED);
}

void Slider::handleTouchEnded(Touch* touch, Event* event) {
    Widget::handleTouchEnded(touch, event);
    // The percent is not worked out again at release; listeners get the value of the last move,
    // then the up event.
    notifyPercentEvent(EventType::ON_PERCENTAGE_CHANGED);
    notifyPercentEvent(EventType::ON_SLIDEBALL_UP);
}

void Slider::handleTouchCancelled(Touch* touch, Event* event) {
    Widget::handleTouchCancelled(touch, event);
    // A cancelled touch keeps the percent it reached; it does not go back to the one before the
    // press.
    notifyPercentEvent(EventType::ON_SLIDEBALL_CANCEL);
}

void Slider::notifyPercentEvent(EventType type) {
    // The callback may drop the last other reference to the slider; this one keeps it alive for
    // the dispatch below.
    RefPtr<Slider> hold(this);
    // A copy is called, so a callback that replaces or clears _sliderCallback does not destroy the
    // function while it runs.
    if (SliderCallback callback = _sliderCallback)
        callback(this, type);
    // The widget event always reports a change of percent.
    dispatchWidgetEvent(static_cast<int>(EventType::ON_PERCENTAGE_CHANGED));
}

Node* Slider::getVirtualRenderer() {
    return _barRenderer.get();
}

Size Slider::getVirtualRendererSize() const {
    return _barRenderer->getContentSize();
}

// Raises the flags and fits nothing yet, so several size changes before the next adaptRenderers
// cost one fitting.
void Slider::handleSizeChanged() {
    Widget::handleSizeChanged();
    _barAdaptDirty = true;
    _progressBarAdaptDirty = true;
}

void Slider::adaptRenderers() {
    // The bar goes first: fitBar sets _barLength, which setPercent needs when fitProgressBar calls
    // it.
    if (_barAdaptDirty) {
        fitBar();
        _barAdaptDirty = false;
    }
    if (_progressBarAdaptDirty) {
        fitProgressBar();
        _progressBarAdaptDirty = false;
    }
}

// In each mode the travel of the ball is the slider's full width; the modes differ in whether the
// image is resized, scaled or left at its own size.
void Slider::fitBar() {
    const Size& size = _contentSize;
    if (_unifySize) {
        _barLength = size.width;
        _barRenderer->setPreferredSize(size);
    } else if (_ignoreSize) {
        _barRenderer->setScale(1.0f);
        _barLength = size.width;
    } else {
        _barLength = size.width;
        if (_scale9Enabled) {
            _barRenderer->setPreferredSize(size);
            _barRenderer->setScale(1.0f);
        } else if (_barTextureSize.width > 0.0f && _barTextureSize.height > 0.0f) {
            // A 100 x 10 image on a 200 x 20 slider gets a scale of 2 on both axes. The test above
            // keeps an empty image from dividing by zero.
            _barRenderer->setScaleX(size.width / _barTextureSize.width);
            _barRenderer->setScaleY(size.height / _barTextureSize.height);
        } else {
            _barRenderer->setScale(1.0f);
        }
    }
    _barRenderer->setPosition(size.width / 2.0f, size.height / 2.0f);
    // The percent has not changed, but the length may have, so the ball is placed again.
    setPercent(_percent);
}

void Slider::fitProgressBar() {
    const Size& size = _contentSize;
    const Size& texture = _progressBarTextureSize;
    if (_unifySize) {
        _progressBarRenderer->setPreferredSize(size);
    } else if (_ignoreSize) {
        // Unlike the bar, this image is scaled even when the slider takes its size from its image,
        // since that size comes from the bar and the progress image may differ.
        if (!_scale9Enabled && texture.width > 0.0f && texture.height > 0.0f) {
            _progressBarRenderer->setScaleX(size.width / texture.width);
            _progressBarRenderer->setScaleY(size.height / texture.height);
        }
    } else if (_scale9Enabled) {
        _progressBarRenderer->setPreferredSize(size);
        _progressBarRenderer->setScale(1.0f);
    } else {
        // Without an image there is no size to divide by and nothing to cut, so it returns before
        // the placing.
        if (texture.width <= 0.0f || texture.height <= 0.0f) {
            _progressBarRenderer->setScale(1.0f);
            return;
        }
        _progressBarRenderer->setScaleX(size.width / texture.width);
        _progressBarRenderer->setScaleY(size.height / texture.height);
    }
    _progressBarRenderer->setPosition(0.0f, size.height / 2.0f);
    // Cuts or resizes the image again for the present percent, as the steps above fitted it for
    // the whole bar.
    setPercent(_percent);
}

void Slider::showNormalState() {
    _ballNormal->setVisible(true);
    _ballPressed->setVisible(false);
    _ballDisabled->setVisible(false);
    // Takes back the gray that showDisabledState may have put on the ball; the scale below takes
    // back the zoom of the pressed state.
    _ballNormal->setGLProgramState(getNormalProgramState(_ballNormal->getTexture()));
    _ballNormal->setScale(1.0f, 1.0f);
}

void Slider::showPressedState() {
    _ballNormal->setGLProgramState(getNormalProgramState(_ballNormal->getTexture()));
    if (_ballPressedLoaded) {
        _ballNormal->setVisible(false);
        _ballPressed->setVisible(true);
        _ballDisabled->setVisible(false);
    } else {
        // A _zoomScale of 0.1 draws the ball at 1.1 times its size.
        _ballNormal->setScale(1.0f + _zoomScale, 1.0f + _zoomScale);
    }
}

void Slider::showDisabledState() {
    if (_ballDisabledLoaded) {
        _ballNormal->setVisible(false);
        _ballDisabled->setVisible(true);
    } else {
        // With no disabled image the normal ball itself is drawn gray, until showNormalState or
        // showPressedState sets the normal program again.
        _ballNormal->setGLProgramState(getGrayProgramState(_ballNormal->getTexture()));
    }
    _ballNormal->setScale(1.0f, 1.0f);
    _ballPressed->setVisible(false);
}

// The index must be one of the SliderImage values; it is not checked.
ResourceFileInfo Slider::fileInfo(int index) const {
    ResourceFileInfo info;
    info.type = static_cast<int>(_sources[index]);
    info.file = _fileNames[index];
    return info;
}

Widget* Slider::createCloneInstance() {
    return create();
}

void Slider::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<Slider*>(widget);
    // A widget of another type has none of these properties, so nothing is copied.
    if (!model)
        return;
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    model->_barRenderer->copyTo(_barRenderer.get());
    // copyTo changes the renderer behind the slider's back, so the stored size, rect and dirty
    // flags are brought up to date, as after a load.
    barAfterLoad();
    model->_progressBarRenderer->copyTo(_progressBarRenderer.get());
    progressBarAfterLoad();
    const std::pair<Sprite*, Sprite*> balls[] = {{model->_ballNormal.get(), _ballNormal.get()},
                                                 {model->_ballPressed.get(), _ballPressed.get()},
                                                 {model->_ballDisabled.get(), _ballDisabled.get()}};
    for (const auto& ball : balls) {
        // The frame carries the texture with its rect, so an image from a file and one from an
        // atlas are copied the same way.
        ball.second->setSpriteFrame(ball.first->getSpriteFrame());
        refreshDisplayedColorAndOpacity();
    }
    setPercent(model->_percent);
    _maxPercent = model->_maxPercent;
    _ballPressedLoaded = model->_ballPressedLoaded;
    _ballDisabledLoaded = model->_ballDisabledLoaded;
    // The clone reports to the same callbacks as its model, but passes itself as the sender.
    _sliderCallback = model->_sliderCallback;
    _eventCallback = model->_eventCallback;
}

// Adds the six nodes made in createRenderers, which the slider holds besides their parents;
// another held node would have to be listed here too.
void Slider::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    holds.insert(holds.end(), {_barRenderer.get(), _progressBarRenderer.get(), _ballNormal.get(),
                               _ballPressed.get(), _ballDisabled.get(), _ball.get()});
}

} // namespace ui
} // namespace gx
