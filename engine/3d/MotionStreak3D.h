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

// A fading textured ribbon behind a moving point in 3D. Its position is the ribbon's head,
// kept apart from the node's own transform, so dropped points stay where they were dropped.
// Each point is widened along the sweep axis; the ribbon is one triangle strip.
class MotionStreak3D : public Node, public TextureProtocol {
public:
    // fade: seconds a point lives (must be above 0); minSeg: how far the head must move to
    // drop a point (-1: a fifth of the stroke). Null, with a log line, for a fade not above 0,
    // or one whose points at 60 a second would pass SizeCaps::kStreakPoints.
    static MotionStreak3D* create(GX_AT_MOST(gx::SizeCaps::kStreakFadeSeconds) float fade, float minSeg,
                                  float stroke, const Color3B& color, const std::string& path);
    static MotionStreak3D* create(GX_AT_MOST(gx::SizeCaps::kStreakFadeSeconds) float fade, float minSeg,
                                  float stroke, const Color3B& color, Texture2D* texture);

    MotionStreak3D();
    ~MotionStreak3D() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithFade(GX_AT_MOST(gx::SizeCaps::kStreakFadeSeconds) float fade, float minSeg, float stroke,
                      const Color3B& color, const std::string& path);
    bool initWithFade(GX_AT_MOST(gx::SizeCaps::kStreakFadeSeconds) float fade, float minSeg, float stroke,
                      const Color3B& color, Texture2D* texture);

    // Sets the colour and recolours every live point, keeping its fade.
    void tintWithColor(const Color3B& color);
    // Drops every point; the head stays.
    void reset();

    // A new stroke or axis applies to points dropped afterwards.
    void setStroke(float stroke) { _stroke = stroke; }
    float getStroke() const { return _stroke; }
    void setSweepAxis(const Vec3& axis) { _sweepAxis = axis; }
    const Vec3& getSweepAxis() const { return _sweepAxis; }
    void setStartingPositionInitialized(bool initialized) { _started = initialized; }
    bool isStartingPositionInitialized() const { return _started; }

    Texture2D* getTexture() const override { return _texture.get(); }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Every position setter moves the head only and starts the streak.
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    const Vec2& getPosition() const override;
    void getPosition(float* x, float* y) const override;
    void setPositionX(float x) override;
    float getPositionX() const override { return _head.x; }
    void setPositionY(float y) override;
    float getPositionY() const override { return _head.y; }
    void setPosition3D(const Vec3& position) override;
    // The head's x and y with the node's own z.
    Vec3 getPosition3D() const override { return Vec3(_head.x, _head.y, getPositionZ()); }
    // The ribbon does not turn.
    void setRotation3D(const Vec3&) override {}
    void setRotationQuat(const Quaternion&) override {}

    // The points carry their own fading alpha.
    std::uint8_t getOpacity() const override { return 0; }
    void setOpacity(std::uint8_t) override {}
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    void update(float delta) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    // The live points and their strip, for inspection.
    unsigned int getPointCount() const { return _pointCount; }
    unsigned int getMaxPoints() const { return _maxPoints; }
    float getMinSegmentSquared() const { return _minSegmentSquared; }
    const Vec3* getVertices() const { return _vertices.get(); }
    const std::uint8_t* getColors() const { return _colors.get(); }

private:
    void onDraw(Renderer* renderer, const Mat4& transform);

    bool _started = false;
    RefPtr<Texture2D> _texture;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Vec3 _head;
    mutable Vec2 _headCopy;
    Vec3 _sweepAxis = Vec3(0.0f, 1.0f, 0.0f);
    float _stroke = 0.0f;
    float _fadeDelta = 0.0f;
    float _minSegmentSquared = 0.0f;
    unsigned int _maxPoints = 0;
    unsigned int _pointCount = 0;
    unsigned int _previousPointCount = 0;
    // Sized once by initWithFade for the longest ribbon the fade time allows.
    std::unique_ptr<Vec3[]> _points;
    std::unique_ptr<float[]> _pointStates;
    std::unique_ptr<Vec3[]> _vertices;
    std::unique_ptr<std::uint8_t[]> _colors;
    std::unique_ptr<Tex2F[]> _texCoords;
    CustomCommand _customCommand;
};

} // namespace gx
