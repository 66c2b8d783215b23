#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "renderer/BlendFunc.h"
#include "renderer/CustomCommand.h"
#include "renderer/TextureProtocol.h"
#include "renderer/VertexTypes.h"

namespace gx {

class Texture2D;

// A fading textured ribbon behind a moving point. The node itself stays at its parent's
// origin: every position written to it becomes the newest point of the ribbon. Each frame
// the points fade, faded ones are dropped, a point is added once the position has moved
// far enough, and the ribbon is drawn as a triangle strip of two vertices per point.
class MotionStreak : public Node, public TextureProtocol {
public:
    // fade: seconds a point lives (must be above 0); minSeg: the distance a point must move
    // to add a point (-1: a fifth of the stroke); stroke: the ribbon's width. Null, with a
    // log line, for a fade not above 0, or one whose points at the frame rate would pass
    // SizeCaps::kStreakPoints.
    static MotionStreak* create(GX_AT_MOST(gx::SizeCaps::kStreakFadeSeconds) float fade, float minSeg,
                                float stroke, const Color3B& color, const std::string& path);
    static MotionStreak* create(GX_AT_MOST(gx::SizeCaps::kStreakFadeSeconds) float fade, float minSeg,
                                float stroke, const Color3B& color, Texture2D* texture);

    MotionStreak();
    ~MotionStreak() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithFade(GX_AT_MOST(gx::SizeCaps::kStreakFadeSeconds) float fade, float minSeg, float stroke,
                      const Color3B& color, const std::string& path);
    bool initWithFade(GX_AT_MOST(gx::SizeCaps::kStreakFadeSeconds) float fade, float minSeg, float stroke,
                      const Color3B& color, Texture2D* texture);

    // Sets the colour and recolours every current point, keeping its fade.
    void tintWithColor(const Color3B& colors);
    // Drops every point at once.
    void reset();

    // Fast mode builds the strip vertices only for the point just added.
    void setFastMode(bool fastMode) { _fastMode = fastMode; }
    bool isFastMode() const { return _fastMode; }
    void setStroke(float stroke) { _stroke = stroke; }
    float getStroke() const { return _stroke; }
    void setStartingPositionInitialized(bool initialized) { _startingPositionInitialized = initialized; }
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }

    Texture2D* getTexture() const override { return _texture.get(); }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // The position is the ribbon's newest point, not the node's.
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    const Vec2& getPosition() const override { return _positionR; }
    void getPosition(float* x, float* y) const override;
    void setPositionX(float x) override;
    float getPositionX() const override { return _positionR.x; }
    void setPositionY(float y) override;
    float getPositionY() const override { return _positionR.y; }
    Vec3 getPosition3D() const override { return Vec3(_positionR.x, _positionR.y, _positionZ); }

    // The points carry their own fading alpha.
    std::uint8_t getOpacity() const override { return 0; }
    void setOpacity(std::uint8_t) override {}
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    void update(float delta) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

private:
    void onDraw(Renderer* renderer, const Mat4& transform);

    bool _fastMode = false;
    bool _startingPositionInitialized = false;
    RefPtr<Texture2D> _texture;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Vec2 _positionR;
    float _stroke = 0.0f;
    float _fadeDelta = 0.0f;
    // Squared.
    float _minSeg = 0.0f;
    unsigned int _maxPoints = 0;
    unsigned int _nuPoints = 0;
    // The count the texture coordinates were last built for.
    unsigned int _previousNuPoints = 0;
    // Sized once for the most points the fade time allows.
    std::unique_ptr<Vec2[]> _pointVertexes;
    std::unique_ptr<float[]> _pointState;
    std::unique_ptr<Vec2[]> _vertices;
    std::unique_ptr<std::uint8_t[]> _colorPointer;
    std::unique_ptr<Tex2F[]> _texCoords;
    CustomCommand _customCommand;
};

} // namespace gx
