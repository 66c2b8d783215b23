/*
 * Builds nine-slice sprites, whose middle stretches while the borders around it keep their size,
 * and keeps their insets up to date. A factory call makes a sprite and runs an initialiser on it;
 * the initialiser lets Sprite load the image first and then settles the insets, from the texture's
 * nine-patch data or from the caller. setCapInsets turns insets into a centre rect: it stores four
 * border widths measured on the untrimmed image, then maps the middle into the trimmed texture
 * rect. The image must be in place before insets are set, since they are measured against its
 * size.
 */
#include "ui/Scale9Sprite.h"

#include <algorithm>
#include <new>

#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "base/Log.h"
#include "director/Director.h"
#include "renderer/Texture2D.h"

namespace gx {
namespace ui {

namespace {

// Runs the initialiser on a new sprite; autoreleased on success, destroyed otherwise.
template <class Init> Scale9Sprite* finishScale9Sprite(Init init) {
    // The nothrow form gives null when memory runs out, and the test below treats that like a
    // failed initialiser.
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    // Also reached with null after a failed allocation, where delete does nothing.
    delete sprite;
    return nullptr;
}

// Has two uses: as insets it asks for thirds of the image, and as a texture rect it asks for the
// whole image.
const Rect kNoInsets;

} // namespace

Scale9Sprite* Scale9Sprite::create() {
    return finishScale9Sprite([](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return finishScale9Sprite([&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) {
    return create(file, rect, kNoInsets);
}

// The insets come first to tell this overload from the one where a rect after the file name picks
// a part of the texture.
Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return finishScale9Sprite([&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return create(kNoInsets, file);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    return finishScale9Sprite(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    return createWithSpriteFrame(spriteFrame, kNoInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName,
                                                      const Rect& capInsets) {
    return finishScale9Sprite(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    Scale9Sprite* sprite = createWithSpriteFrameName(spriteFrameName, kNoInsets);
    // Null comes back for a failed initialiser as well as for a failed allocation, so this line is
    // logged in both cases.
    if (!sprite)
        log("Could not allocate Scale9Sprite()");
    return sprite;
}

Scale9Sprite::Scale9Sprite() = default;

Scale9Sprite::~Scale9Sprite() = default;

bool Scale9Sprite::init() {
    const bool result = Sprite::init();
    applyNinePatchOrInsets(getTexture(), kNoInsets);
    return result;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    const bool result =
        rect.equals(kNoInsets) ? Sprite::initWithFile(file) : Sprite::initWithFile(file, rect);
    // Runs even if the load failed; the caller learns of the failure from the result alone.
    applyNinePatchOrInsets(getTexture(), capInsets);
    return result;
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    const bool result = Sprite::initWithFile(file);
    applyNinePatchOrInsets(getTexture(), capInsets);
    return result;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    const bool result = Sprite::initWithSpriteFrame(spriteFrame);
    applyNinePatchOrInsets(getTexture(), capInsets);
    return result;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets) {
    const bool result = Sprite::initWithSpriteFrameName(spriteFrameName);
    applyNinePatchOrInsets(getTexture(), capInsets);
    return result;
}

// The insets are read before the sprite step, which resets the untrimmed size they are
// measured against.
bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    // On an image 90 wide with borders of 30 this gives a middle 30 wide starting at 30. If the
    // next image is 120 wide, that middle is kept and the right border grows to 60.
    const Rect insets = getCapInsets();
    const bool result = Sprite::initWithSpriteFrameName(spriteFrameName);
    applyNinePatchOrInsets(getTexture(), insets);
    return result;
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    const Rect insets = getCapInsets();
    const bool result = Sprite::initWithFile(file);
    applyNinePatchOrInsets(getTexture(), insets);
    return result;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    const Rect insets = getCapInsets();
    const bool result = Sprite::initWithFile(file, rect);
    applyNinePatchOrInsets(getTexture(), insets);
    return result;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    // With no trimming data, the rect itself counts as the untrimmed image and has no offset from
    // its centre.
    return init(sprite, rect, rotated, Vec2(), rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& untrimmedSize, const Rect& capInsets) {
    // Without a sprite there is no texture to carry nine-patch data, so only a flag left from an
    // earlier image keeps the caller's insets out.
    if (!sprite) {
        const bool result = Sprite::initWithTexture(nullptr, rect, rotated);
        if (!_isPatch9)
            setCapInsets(capInsets);
        return result;
    }
    Texture2D* texture = sprite->getTexture();
    Rect frameRect = rect;
    // A zero rect stands for the whole texture, which can be measured only if there is one.
    if (frameRect.equals(kNoInsets) && texture)
        frameRect = Rect(Vec2(), texture->getContentSize());
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, frameRect, rotated, offset, untrimmedSize);
    const bool result = Sprite::initWithSpriteFrame(frame);
    applyNinePatchOrInsets(texture, capInsets);
    return result;
}

bool Scale9Sprite::initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    // The temporary sprite just carries the batch's texture into init; a null batch node leads to
    // the null-sprite branch there.
    Sprite* sprite = batchNode ? Sprite::createWithTexture(batchNode->getTexture()) : nullptr;
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets) {
    return initFromBatchNode(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return updateWithSprite(sprite, rect, rotated, Vec2(), rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& untrimmedSize, const Rect& capInsets) {
    const float scale = Director::currentContentScaleFactor();
    Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    // With a scale factor of 2, a rect of 40 by 20 points at 10, 5 becomes 80 by 40 pixels at 20,
    // 10.
    const Rect pixels(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale,
                      rect.size.height * scale);
    Sprite::setSpriteFrame(
        SpriteFrame::createWithTexture(texture, pixels, rotated, offset * scale,
                                       Size(untrimmedSize.width * scale, untrimmedSize.height * scale)));
    // Set directly, without the nine-patch test, so the insets given here take effect even when
    // _isPatch9 is set.
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    Sprite::setSpriteFrame(spriteFrame);
    setCapInsets(capInsets);
}

Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets) const {
    // init takes a non-const sprite but only asks it for its texture, so this sprite is not
    // changed.
    auto* self = const_cast<Scale9Sprite*>(this);
    return finishScale9Sprite([&](Scale9Sprite* s) {
        return s->init(self, _rect, _rectRotated, Vec2(), _originalContentSize, capInsets);
    });
}

void Scale9Sprite::copyTo(Scale9Sprite* copy) const {
    // Must come first: it sets the insets, size and texture rect from the frame and would
    // overwrite the values copied below.
    copy->initWithSpriteFrame(getSpriteFrame(), getCapInsets());
    copy->setRenderingType(_renderingType);
    copy->setScale9Enabled(_renderingType == RenderingType::SLICE);
    // Copied after the initialiser: set earlier, it would make applyNinePatchOrInsets pass over
    // the insets handed to it.
    copy->_isPatch9 = _isPatch9;
    // The value as stored: the copy's effect is left as it is.
    copy->_brightState = _brightState;
    copy->setContentSize(_contentSize);
    copy->setPosition(_position);
    copy->setScale(_scaleX, _scaleY);
    copy->setRotation(getRotation());
    copy->setRotationSkewX(getRotationSkewX());
    copy->setRotationSkewY(getRotationSkewY());
    copy->setColor(getColor());
    copy->setOpacity(getOpacity());
    copy->_originalContentSize = _originalContentSize;
}

// Insets recorded in the texture win over the caller's. This function never clears _isPatch9, so
// after one such texture a later one without recorded insets leaves the stored borders as they
// are.
void Scale9Sprite::applyNinePatchOrInsets(Texture2D* texture, const Rect& capInsets) {
    if (texture && texture->isContain9PatchInfo()) {
        // A texture can hold nine-patch data and still have none for this frame; a zero rect is
        // taken to mean that.
        const Rect recorded = texture->getSpriteFrameCapInset(getSpriteFrame());
        if (!recorded.equals(kNoInsets)) {
            // Inside the one-pixel marker border of the image; 1.3 keeps the sampling off it.
            Rect rect = _rect;
            // A rect of 34 by 34 at 0, 0 becomes 32 by 32 at 1.3, 1.3.
            rect.origin.x += 1.3f;
            rect.origin.y += 1.3f;
            rect.size.width -= 2.0f;
            rect.size.height -= 2.0f;
            // Done before setCapInsets, which maps the insets into the rect set here.
            Sprite::setTextureRect(rect);
            _isPatch9 = true;
            setCapInsets(recorded);
        }
    }
    if (!_isPatch9)
        setCapInsets(capInsets);
}

// Splits the image into borders and a middle. For an image of 90 by 60, a zero rect gives a middle
// of 30 by 20 at 30, 20, with borders of 30 at the sides and 20 above and below.
void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    const float width = _originalContentSize.width;
    const float height = _originalContentSize.height;
    Rect insets = capInsets;
    if (insets.equals(kNoInsets))
        insets = Rect(width / 3, height / 3, width / 3, height / 3);
    // Each value is checked on its own. With a width of 90, an origin of 100 falls back to 0 and a
    // size of 100 to 1, while a value of exactly 90 passes.
    if (insets.origin.x > width)
        insets.origin.x = 0;
    if (insets.origin.y > height)
        insets.origin.y = 0;
    if (insets.size.width > width)
        insets.size.width = 1;
    if (insets.size.height > height)
        insets.size.height = 1;

    // Stored in either rendering type, so that a later switch to slices can rebuild the centre
    // rect from them.
    _insetLeft = insets.origin.x;
    _insetTop = insets.origin.y;
    _insetRight = width - _insetLeft - insets.size.width;
    _insetBottom = height - _insetTop - insets.size.height;

    // Into the trimmed rect, then inside it.
    const float trimmedWidth = _rect.size.width;
    const float trimmedHeight = _rect.size.height;
    const Vec2& offset = _unflippedOffsetPositionFromCenter;
    // The bracket is the strip trimmed off the left. With 100 untrimmed, 80 trimmed and an offset
    // of 5 it is 10 + 5 = 15, so an inset at 30 lands at 15.
    const float x = insets.origin.x - ((width - trimmedWidth) / 2 + offset.x);
    // The offset points up while insets count down from the top, hence the minus: with the same
    // numbers the strip cut off the top is 10 - 5 = 5.
    const float y = insets.origin.y - ((height - trimmedHeight) / 2 - offset.y);
    // Cuts the middle to the trimmed rect. If x is -5 and the middle is 40 wide, it runs from 0 to
    // 35.
    const float x1 = std::max(x, 0.0f);
    const float y1 = std::max(y, 0.0f);
    const float x2 = std::min(x + insets.size.width, trimmedWidth);
    const float y2 = std::min(y + insets.size.height, trimmedHeight);
    // In simple mode the centre rect has to stay the whole image, so only the stored borders
    // change.
    if (_renderingType == RenderingType::SLICE && _renderMode != RenderMode::POLYGON)
        setCenterRect(Rect(x1, y1, x2 - x1, y2 - y1));
}

// The reverse of the split in setCapInsets: the middle is what the borders leave. Borders of 10
// and 20 on a width of 90 give a middle 60 wide starting at 10.
Rect Scale9Sprite::getCapInsets() const {
    return Rect(_insetLeft, _insetTop, _originalContentSize.width - _insetLeft - _insetRight,
                _originalContentSize.height - _insetTop - _insetBottom);
}

// Sends the stored borders through setCapInsets again, so that a border changed alone is checked
// and reaches the centre rect. In simple mode the new value just waits for the switch to slices.
void Scale9Sprite::reapplyInsets() {
    if (_renderingType == RenderingType::SLICE)
        setCapInsets(getCapInsets());
}

void Scale9Sprite::setInsetLeft(float value) {
    _insetLeft = value;
    reapplyInsets();
}

void Scale9Sprite::setInsetTop(float value) {
    _insetTop = value;
    reapplyInsets();
}

void Scale9Sprite::setInsetRight(float value) {
    _insetRight = value;
    reapplyInsets();
}

void Scale9Sprite::setInsetBottom(float value) {
    _insetBottom = value;
    reapplyInsets();
}

void Scale9Sprite::setRenderingType(RenderingType type) {
    if (_renderMode == RenderMode::POLYGON || _renderingType == type)
        return;
    // Assigned before the branch because reapplyInsets and setCapInsets both read it; with the old
    // value, a switch to slices would leave the centre rect as it was.
    _renderingType = type;
    // A centre covering the whole image leaves no borders, so it stretches as one piece. The
    // stored insets are not touched.
    if (type == RenderingType::SIMPLE)
        setCenterRectNormalized(Rect(0, 0, 1, 1));
    else
        reapplyInsets();
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (_renderMode == RenderMode::POLYGON)
        return;
    setRenderingType(enabled ? RenderingType::SLICE : RenderingType::SIMPLE);
    // Called even when the rendering type was already right, since setRenderingType returns early
    // then and does not deal with the stretch.
    setStretchEnabled(enabled);
}

void Scale9Sprite::setState(State state) {
    if (_brightState == state)
        return;
    _brightState = state;
    if (state == State::NORMAL)
        setDiscolored(false);
    else if (state == State::GRAY)
        setDiscolored(true);
}

} // namespace ui
} // namespace gx
