#pragma once

#include "actions/GridAction.h"
#include "base/BindingAnnotations.h"

namespace gx {

// The vertex effects. Each update computes the shape afresh from the grid's base points, in
// single precision; amplitudes are scaled by an amplitude rate (1 until set).

// Waves running diagonally through the picture, in depth.
class Waves3D : public Grid3DAction {
public:
    static Waves3D* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                           unsigned int waves, float amplitude);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          unsigned int waves, float amplitude);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    Waves3D* clone() const override;
    void update(float time) override;

protected:
    unsigned int _waves = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

// Turns the picture over about its vertical axis. The grid is always 1 x 1.
class FlipX3D : public Grid3DAction {
public:
    static FlipX3D* create(float duration);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration);
    // Refuses every grid size but 1 x 1.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    virtual bool initWithSize(GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize, float duration);

    FlipX3D* clone() const override;
    void update(float time) override;
};

// Turns the picture over about its horizontal axis.
class FlipY3D : public FlipX3D {
public:
    static FlipY3D* create(float duration);

    FlipY3D* clone() const override;
    void update(float time) override;
};

// A lens over the picture at a position; the shape changes only when the position does.
class Lens3D : public Grid3DAction {
public:
    static Lens3D* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          const Vec2& position, float radius);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          const Vec2& position, float radius);

    float getLensEffect() const { return _lensEffect; }
    void setLensEffect(float lensEffect) { _lensEffect = lensEffect; }
    void setConcave(bool concave) { _concave = concave; }
    const Vec2& getPosition() const { return _position; }
    // Marks the lens for redrawing when the position moved by FLT_EPSILON or more.
    void setPosition(const Vec2& position);

    Lens3D* clone() const override;
    void update(float time) override;

protected:
    Vec2 _position;
    float _radius = 0.0f;
    float _lensEffect = 0.7f;
    bool _concave = false;
    bool _dirty = true;
};

// Circular waves about a position, fading toward the radius.
class Ripple3D : public Grid3DAction {
public:
    static Ripple3D* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                            const Vec2& position, float radius, unsigned int waves, float amplitude);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          const Vec2& position, float radius, unsigned int waves, float amplitude);

    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    Ripple3D* clone() const override;
    void update(float time) override;

protected:
    Vec2 _position;
    float _radius = 0.0f;
    unsigned int _waves = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

// Moves every point by a random whole offset in -range .. range - 1 on every update; a
// range below 1 moves nothing.
class Shaky3D : public Grid3DAction {
public:
    static Shaky3D* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                           int range, bool shakeZ);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize, int range,
                          bool shakeZ);

    Shaky3D* clone() const override;
    void update(float time) override;

protected:
    int _randrange = 0;
    bool _shakeZ = false;
};

// Sways the inner points; the border stays in place.
class Liquid : public Grid3DAction {
public:
    static Liquid* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          unsigned int waves, float amplitude);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          unsigned int waves, float amplitude);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    Liquid* clone() const override;
    void update(float time) override;

protected:
    unsigned int _waves = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

// Waves across the picture: vertical ones move x, horizontal ones move y.
class Waves : public Grid3DAction {
public:
    static Waves* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                         unsigned int waves, float amplitude, bool horizontal, bool vertical);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          unsigned int waves, float amplitude, bool horizontal, bool vertical);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    Waves* clone() const override;
    void update(float time) override;

protected:
    unsigned int _waves = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
    bool _vertical = false;
    bool _horizontal = false;
};

// Twists the picture about a position, more the farther a point is from the grid's middle.
class Twirl : public Grid3DAction {
public:
    static Twirl* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                         const Vec2& position, unsigned int twirls, float amplitude);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          const Vec2& position, unsigned int twirls, float amplitude);

    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    Twirl* clone() const override;
    void update(float time) override;

protected:
    Vec2 _position;
    unsigned int _twirls = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

} // namespace gx
