#pragma once

#include <string>

#include "2d/PolygonInfo.h"
#include "base/BindingAnnotations.h"
#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

class Texture2D;

// A named region of a texture. Keeps both forms of its geometry: pixels as the texture
// stores them, points as nodes use them (pixels divided by the content scale factor).
class SpriteFrame : public Ref, public Clonable {
public:
    // Rect in points; returned whether or not the file exists.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    // All in pixels; null when the file does not exist.
    static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated,
                               const Vec2& offset, const Size& originalSize);
    // Rect in points.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // All in pixels.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);

    GX_SCRIPT_SAFE(
        "replaces the frame's texture (held) and rectangle; sprites copied them when they took the frame")
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    GX_SCRIPT_SAFE(
        "replaces the frame's texture (held) and rectangle; sprites copied them when they took the frame")
    bool initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize);

    // Without a texture of its own, asks the texture cache for the file every time.
    Texture2D* getTexture() const;
    void setTexture(Texture2D* texture);

    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect);
    const Rect& getRectInPixels() const { return _rectInPixels; }
    void setRectInPixels(const Rect& rect);
    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset);
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    void setOffsetInPixels(const Vec2& offset);
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& size) { _originalSize = size; }
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    void setOriginalSizeInPixels(const Size& size) { _originalSizeInPixels = size; }
    const Rect& getCenterRect() const { return _centerRect; }
    void setCenterRectInPixels(const Rect& rect);
    bool hasCenterRect() const;
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    bool hasAnchorPoint() const;
    const std::string& getTextureFilename() const { return _textureFilename; }
    // A frame with a mesh is drawn as that mesh instead of its rectangle.
    void setPolygonInfo(const PolygonInfo& info) { _polygonInfo = info; }
    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    bool hasPolygonInfo() const { return _polygonInfo.triangles.vertCount != 0; }

    // Texture, pixel geometry, rotation and mesh; not the file name, anchor or centre rect.
    SpriteFrame* clone() const override;

    SpriteFrame();

private:
    static float contentScale();

    Vec2 _anchorPoint;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Rect _centerRect;
    Vec2 _offsetInPixels;
    Vec2 _offset;
    Size _originalSizeInPixels;
    RefPtr<Texture2D> _texture;
    std::string _textureFilename;
    PolygonInfo _polygonInfo;
};

} // namespace gx
