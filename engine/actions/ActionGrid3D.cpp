#include "actions/ActionGrid3D.h"

#include <cmath>
#include <cstdlib>

#include "2d/Grid3D.h"
#include "math/MathConstants.h"

namespace gx {

namespace {

// A whole offset in -range .. range - 1 from the process-wide generator; none for a range
// below 1.
float offsetDraw(int range) {
    if (range < 1)
        return 0.0f;
    return static_cast<float>(std::rand() % (range * 2) - range);
}

} // namespace

// Waves3D

Waves3D* Waves3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    return createEffect<Waves3D>(duration, gridSize, waves, amplitude);
}

bool Waves3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Waves3D* Waves3D::clone() const {
    return create(_duration, _gridSize, _waves, _amplitude);
}

void Waves3D::update(float time) {
    Grid3D* grid = grid3D();
    if (grid == nullptr)
        return;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    const float phase = kPi * time * static_cast<float>(_waves) * 2.0f;
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(position);
            v.z += std::sin(phase + (v.y + v.x) * 0.01f) * _amplitude * _amplitudeRate;
            grid->setVertex(position, v);
        }
    }
}

// FlipX3D

FlipX3D* FlipX3D::create(float duration) {
    return createEffect<FlipX3D>(duration);
}

bool FlipX3D::initWithDuration(float duration) {
    return initWithSize(Size(1, 1), duration);
}

bool FlipX3D::initWithSize(const Size& gridSize, float duration) {
    if (gridSize.width != 1.0f || gridSize.height != 1.0f)
        return false;
    return GridAction::initWithDuration(duration, gridSize);
}

FlipX3D* FlipX3D::clone() const {
    return create(_duration);
}

void FlipX3D::update(float time) {
    Grid3D* grid = grid3D();
    if (grid == nullptr)
        return;
    const float angle = kPi * time;
    const float mz = std::sin(angle);
    const float mx = std::cos(angle / 2.0f);

    const float x0 = grid->getOriginalVertex(Vec2(1, 1)).x;
    const float x1 = grid->getOriginalVertex(Vec2(0, 0)).x;
    Vec2 leftBottom(0, 0), leftTop(0, 1), rightBottom(1, 0), rightTop(1, 1);
    float x = x0;
    if (!(x0 > x1)) {
        // A mirrored grid: its left corners are in column 1.
        leftBottom = Vec2(1, 0);
        leftTop = Vec2(1, 1);
        rightBottom = Vec2(0, 0);
        rightTop = Vec2(0, 1);
        x = x1;
    }
    const float dx = x - x * mx;
    const float dz = std::fabs(std::floor(x * mz * 0.25f));

    for (const Vec2& corner : {leftBottom, leftTop}) {
        Vec3 v = grid->getOriginalVertex(corner);
        v.x = dx;
        v.z += dz;
        grid->setVertex(corner, v);
    }
    for (const Vec2& corner : {rightBottom, rightTop}) {
        Vec3 v = grid->getOriginalVertex(corner);
        v.x -= dx;
        v.z -= dz;
        grid->setVertex(corner, v);
    }
}

// FlipY3D

FlipY3D* FlipY3D::create(float duration) {
    return createEffect<FlipY3D>(duration);
}

FlipY3D* FlipY3D::clone() const {
    return create(_duration);
}

void FlipY3D::update(float time) {
    Grid3D* grid = grid3D();
    if (grid == nullptr)
        return;
    const float angle = kPi * time;
    const float mz = std::sin(angle);
    const float my = std::cos(angle / 2.0f);

    const float y0 = grid->getOriginalVertex(Vec2(1, 1)).y;
    const float y1 = grid->getOriginalVertex(Vec2(0, 0)).y;
    // Bottom corners get y set and z raised, top corners y and z lowered.
    Vec2 bottomLeft(0, 0), bottomRight(1, 0), topLeft(0, 1), topRight(1, 1);
    float y = y0;
    if (!(y0 > y1)) {
        // A mirrored grid: its bottom corners are in row 1.
        bottomLeft = Vec2(0, 1);
        bottomRight = Vec2(1, 1);
        topLeft = Vec2(0, 0);
        topRight = Vec2(1, 0);
        y = y1;
    }
    const float dy = y - y * my;
    const float dz = std::fabs(std::floor(y * mz * 0.25f));

    for (const Vec2& corner : {bottomLeft, bottomRight}) {
        Vec3 v = grid->getOriginalVertex(corner);
        v.y = dy;
        v.z += dz;
        grid->setVertex(corner, v);
    }
    for (const Vec2& corner : {topLeft, topRight}) {
        Vec3 v = grid->getOriginalVertex(corner);
        v.y -= dy;
        v.z -= dz;
        grid->setVertex(corner, v);
    }
}

// Lens3D

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius) {
    return createEffect<Lens3D>(duration, gridSize, position, radius);
}

bool Lens3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _position = Vec2(-1, -1);
    setPosition(position);
    _radius = radius;
    _lensEffect = 0.7f;
    _concave = false;
    _dirty = true;
    return true;
}

void Lens3D::setPosition(const Vec2& position) {
    if (!position.equals(_position)) {
        _position = position;
        _dirty = true;
    }
}

Lens3D* Lens3D::clone() const {
    return create(_duration, _gridSize, _position, _radius);
}

void Lens3D::update(float) {
    if (!_dirty)
        return;
    Grid3D* grid = grid3D();
    if (grid == nullptr)
        return;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(position);
            const Vec2 vect = _position - Vec2(v.x, v.y);
            const float d = vect.length();
            if (d < _radius) {
                float pre = (_radius - d) / _radius;
                if (pre == 0.0f)
                    pre = 0.001f;
                const float newR = std::exp(std::log(pre) * _lensEffect) * _radius;
                if (d > 0.0f)
                    v.z += (_concave ? -1.0f : 1.0f) * newR * _lensEffect;
            }
            grid->setVertex(position, v);
        }
    }
    _dirty = false;
}

// Ripple3D

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius,
                           unsigned int waves, float amplitude) {
    return createEffect<Ripple3D>(duration, gridSize, position, radius, waves, amplitude);
}

bool Ripple3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                                unsigned int waves, float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _position = position;
    _radius = radius;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Ripple3D* Ripple3D::clone() const {
    return create(_duration, _gridSize, _position, _radius, _waves, _amplitude);
}

void Ripple3D::update(float time) {
    Grid3D* grid = grid3D();
    if (grid == nullptr)
        return;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    const float phase = time * kPi * static_cast<float>(_waves) * 2.0f;
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(position);
            const float d = (_position - Vec2(v.x, v.y)).length();
            if (d < _radius) {
                const float r = _radius - d;
                const float ratio = r / _radius;
                const float rate = ratio * ratio;
                v.z += std::sin(phase + r * 0.1f) * _amplitude * _amplitudeRate * rate;
            }
            grid->setVertex(position, v);
        }
    }
}

// Shaky3D

Shaky3D* Shaky3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
    return createEffect<Shaky3D>(duration, gridSize, range, shakeZ);
}

bool Shaky3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _randrange = range;
    _shakeZ = shakeZ;
    return true;
}

Shaky3D* Shaky3D::clone() const {
    return create(_duration, _gridSize, _randrange, _shakeZ);
}

void Shaky3D::update(float) {
    Grid3D* grid = grid3D();
    if (grid == nullptr)
        return;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(position);
            v.x += offsetDraw(_randrange);
            v.y += offsetDraw(_randrange);
            if (_shakeZ)
                v.z += offsetDraw(_randrange);
            grid->setVertex(position, v);
        }
    }
}

// Liquid

Liquid* Liquid::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    return createEffect<Liquid>(duration, gridSize, waves, amplitude);
}

bool Liquid::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Liquid* Liquid::clone() const {
    return create(_duration, _gridSize, _waves, _amplitude);
}

void Liquid::update(float time) {
    Grid3D* grid = grid3D();
    if (grid == nullptr)
        return;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    const float phase = kPi * time * static_cast<float>(_waves) * 2.0f;
    for (int i = 1; i < columns; ++i) {
        for (int j = 1; j < rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(position);
            const float x = v.x;
            const float y = v.y;
            v.x = x + std::sin(phase + x * 0.01f) * _amplitude * _amplitudeRate;
            v.y = y + std::sin(phase + y * 0.01f) * _amplitude * _amplitudeRate;
            grid->setVertex(position, v);
        }
    }
}

// Waves

Waves* Waves::create(float duration, const Size& gridSize, unsigned int waves, float amplitude,
                     bool horizontal, bool vertical) {
    return createEffect<Waves>(duration, gridSize, waves, amplitude, horizontal, vertical);
}

bool Waves::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude,
                             bool horizontal, bool vertical) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    _horizontal = horizontal;
    _vertical = vertical;
    return true;
}

Waves* Waves::clone() const {
    return create(_duration, _gridSize, _waves, _amplitude, _horizontal, _vertical);
}

void Waves::update(float time) {
    Grid3D* grid = grid3D();
    if (grid == nullptr)
        return;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    const float phase = kPi * time * static_cast<float>(_waves) * 2.0f;
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(position);
            if (_vertical)
                v.x = v.x + std::sin(phase + v.y * 0.01f) * _amplitude * _amplitudeRate;
            // The horizontal wave reads the x the vertical one just moved.
            if (_horizontal)
                v.y = v.y + std::sin(phase + v.x * 0.01f) * _amplitude * _amplitudeRate;
            grid->setVertex(position, v);
        }
    }
}

// Twirl

Twirl* Twirl::create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                     float amplitude) {
    return createEffect<Twirl>(duration, gridSize, position, twirls, amplitude);
}

bool Twirl::initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                             float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _position = position;
    _twirls = twirls;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Twirl* Twirl::clone() const {
    return create(_duration, _gridSize, _position, _twirls, _amplitude);
}

void Twirl::update(float time) {
    Grid3D* grid = grid3D();
    if (grid == nullptr)
        return;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    const Vec2 c = _position;
    const float turn = std::cos(kPi / 2.0f + time * kPi * static_cast<float>(_twirls) * 2.0f);
    const float amp = 0.1f * _amplitude * _amplitudeRate;
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(position);
            const Vec2 avg(static_cast<float>(i) - _gridSize.width / 2.0f,
                           static_cast<float>(j) - _gridSize.height / 2.0f);
            const float a = avg.length() * turn * amp;
            const float dx = v.x - c.x;
            const float dy = v.y - c.y;
            v.x = c.x + (std::sin(a) * dy + std::cos(a) * dx);
            v.y = c.y + (std::cos(a) * dy - std::sin(a) * dx);
            grid->setVertex(position, v);
        }
    }
}

} // namespace gx
