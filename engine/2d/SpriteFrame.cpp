/*
 * Describes a rectangle of a texture, held either as a texture object or as a file name that is
 * looked up when the texture is asked for. The factories that take points convert to pixels first,
 * and all of them end in initWithTexture, which derives the points from the pixels through the
 * director's content scale factor. The rectangle and offset setters update both forms together.
 * The anchor point and centre rectangle are optional, with NaN standing for "not set".
 */
#include "2d/SpriteFrame.h"

#include "director/Director.h"
#include "io/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <cmath>
#include <limits>
#include <new>

namespace gx {

namespace {

// NaN can't collide with a real coordinate, not even 0 or a negative one. It never compares equal
// to itself, so it has to be tested with isnan.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

Rect scaled(const Rect& r, float f) {
    return Rect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}

} // namespace

SpriteFrame::SpriteFrame() : _anchorPoint(kNone, kNone), _centerRect(kNone, kNone, 0, 0) {}

float SpriteFrame::contentScale() {
    return Director::getInstance()->getContentScaleFactor();
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    auto* frame = new (std::nothrow) SpriteFrame();
    // With a scale factor of 2, a rectangle at (10, 10) of 50 x 50 points becomes (20, 20) and 100
    // x 100 pixels.
    const Rect pixels = scaled(rect, contentScale());
    // The result is ignored: for a missing file the frame is still returned, but without a file
    // name or geometry, and its getTexture gives null.
    frame->initWithTextureFilename(filename, pixels, false, Vec2(), pixels.size);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame->initWithTextureFilename(filename, rect, rotated, offset, originalSize)) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    const Rect pixels = scaled(rect, contentScale());
    return createWithTexture(texture, pixels, false, Vec2(), pixels.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    auto* frame = new (std::nothrow) SpriteFrame();
    frame->initWithTexture(texture, rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

// Clears an anchor point or centre rectangle from earlier use, but leaves the file name and the
// mesh as they are.
bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    _texture.reset(texture);
    setRectInPixels(rect);
    setOffsetInPixels(offset);
    _rotated = rotated;
    const float f = contentScale();
    _originalSizeInPixels = originalSize;
    _originalSize = Size(originalSize.width / f, originalSize.height / f);
    _anchorPoint = Vec2(kNone, kNone);
    _centerRect = Rect(kNone, kNone, 0, 0);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize) {
    // Checked before anything is changed, so a failed call leaves the frame as it was.
    if (!FileUtils::getInstance()->isFileExist(filename))
        return false;
    _texture.reset();
    _textureFilename = filename;
    // No texture is loaded here; with a null texture, getTexture goes to the cache by file name.
    initWithTexture(nullptr, rect, rotated, offset, originalSize);
    return true;
}

// A texture set on the frame wins over the file name. One found through the cache is not stored in
// the frame.
Texture2D* SpriteFrame::getTexture() const {
    if (_texture)
        return _texture.get();
    if (!_textureFilename.empty())
        return Director::getInstance()->getTextureCache()->addImage(_textureFilename);
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    _texture.reset(texture);
}

void SpriteFrame::setRect(const Rect& rect) {
    _rect = rect;
    _rectInPixels = scaled(rect, contentScale());
}

void SpriteFrame::setRectInPixels(const Rect& rect) {
    _rectInPixels = rect;
    _rect = scaled(rect, 1.0f / contentScale());
}

void SpriteFrame::setOffset(const Vec2& offset) {
    _offset = offset;
    _offsetInPixels = offset * contentScale();
}

void SpriteFrame::setOffsetInPixels(const Vec2& offset) {
    _offsetInPixels = offset;
    _offset = offset * (1.0f / contentScale());
}

// Kept in points only, unlike the rectangle and the offset.
void SpriteFrame::setCenterRectInPixels(const Rect& rect) {
    _centerRect = scaled(rect, 1.0f / contentScale());
}

// The x coordinate alone decides, as the unset value has NaN there.
bool SpriteFrame::hasCenterRect() const {
    return !std::isnan(_centerRect.origin.x);
}

bool SpriteFrame::hasAnchorPoint() const {
    return !std::isnan(_anchorPoint.x);
}

// Passes pixels on, so the copy's points are worked out anew with the content scale factor of the
// moment. The copy is autoreleased.
SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* copy =
        createWithTexture(_texture.get(), _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    if (copy)
        copy->_polygonInfo = _polygonInfo;
    return copy;
}

} // namespace gx
