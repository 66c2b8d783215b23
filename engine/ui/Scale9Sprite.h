#pragma once

#include <string>

#include "2d/Sprite.h"
#include "base/BindingAnnotations.h"
#include "math/Rect.h"

namespace gx {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;

namespace ui {

// The stretchable image of the widgets: a sprite in its nine-slice mode whose cap insets
// are kept in points of the untrimmed image (top-left origin) and converted into the
// sprite's centre rect inside the trimmed texture rect. Zero insets mean thirds of the
// image; a texture with nine-patch information supplies the insets itself, and once it
// has, insets passed to later initialisers are ignored.
class Scale9Sprite : public Sprite {
public:
    enum class State { NORMAL = 0, GRAY = 1 };
    enum class RenderingType { SIMPLE = 0, SLICE = 1 };

    // Each autoreleased; null when the initialiser fails.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    Scale9Sprite();
    ~Scale9Sprite() override;

    // The sprite's initialisers, then the cap insets (each answers the sprite step's result).
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    // The offset and untrimmed size go to the frame as they are.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                      const Size& untrimmedSize, const Rect& capInsets);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                   const Rect& capInsets);
    virtual bool initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    // In points; converted to pixels for the new frame.
    GX_SCRIPT_SAFE("takes a new frame from the sprite given, as setSpriteFrame does")
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& untrimmedSize, const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);

    // These keep the current insets for the new image.
    bool init() override;
    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;
    using Sprite::initWithSpriteFrame;
    using Sprite::setSpriteFrame;

    // A new nine-slice sprite of this image with other insets; null on failure.
    Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;
    // Makes `copy` show the same image, insets and look.
    void copyTo(Scale9Sprite* copy) const;

    // Clamped to the untrimmed image; a zero rect stands for its thirds.
    void setCapInsets(const Rect& capInsets);
    Rect getCapInsets() const;
    void setInsetLeft(float value);
    void setInsetTop(float value);
    void setInsetRight(float value);
    void setInsetBottom(float value);
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }

    // Simple draws one quad stretched to the content size; slice draws nine cells.
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }
    // Off also stops the stretch: the image keeps its natural size in the middle.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _renderingType == RenderingType::SLICE; }

    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    const Size& getOriginalSize() const { return _originalContentSize; }

    // Gray draws through the sprite's discoloured effect.
    void setState(State state);
    State getState() const { return _brightState; }

    Scale9Sprite* getSprite() { return this; }
    void resetRender() {}

private:
    void applyNinePatchOrInsets(Texture2D* texture, const Rect& capInsets);
    void reapplyInsets();

    bool _isPatch9 = false;
    float _insetLeft = 0.0f;
    float _insetRight = 0.0f;
    float _insetTop = 0.0f;
    float _insetBottom = 0.0f;
    State _brightState = State::NORMAL;
    RenderingType _renderingType = RenderingType::SLICE;
};

} // namespace ui
} // namespace gx
