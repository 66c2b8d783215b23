/*
 * Effects that bend a node's 3D grid by moving its vertices. Each update fetches the grid, gives
 * up if there is none, reads vertices in their original positions, displaces them and writes them
 * back. Starting from the originals keeps displacement from piling up between updates. The
 * wave-like effects scale their amplitude by a separate rate that initialisation sets to 1. Lens3D
 * alone skips updates, recomputing only while it is marked dirty.
 */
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
    // The early return also keeps the modulo below from dividing by zero. A range of 3 draws 0 to
    // 5 and subtracts 3, giving -3 to 2.
    if (range < 1)
        return 0.0f;
    // In 64 bits: twice a range past half an int would overflow.
    return static_cast<float>(std::rand() % (2 * static_cast<long long>(range)) - range);
}

// The flip of a 1 x 1 grid along one axis (x or y of the vertices): the two corners at the
// low end of the axis get the coordinate set to d and z raised, the two at the high end the
// coordinate and z lowered by the same amounts. In a mirrored grid the ends swap places.
void flipOneByOne(Grid3D* grid, float time, float Vec3::*axis) {
    // Over the run the half-angle cosine falls from 1 to 0, carrying d from 0 to the full extent,
    // while the sine rises and falls again to lift the edges in mid-flip. With an extent of 100 at
    // time 0.5, d is about 29.3 and dz is 25: the low corners sit at 29.3 and the high ones at
    // 70.7.
    const float angle = kPi * time;
    const float mz = std::sin(angle);
    const float m = std::cos(angle / 2.0f);
    const float high = grid->getOriginalVertex(Vec2(1, 1)).*axis;
    const float low = grid->getOriginalVertex(Vec2(0, 0)).*axis;
    // The extent is the larger of the two coordinates, whichever corner holds it, so the
    // arithmetic below is the same for both orientations.
    const bool mirrored = !(high > low);
    const float extent = mirrored ? low : high;
    const float d = extent - extent * m;
    const float dz = std::fabs(std::floor(extent * mz * 0.25f));

    // Corner i along the axis, j across it; the corners are written low end first.
    const bool alongX = axis == &Vec3::x;
    // Lets the two loops below serve both axes by swapping the grid indices for a flip along y.
    auto corner = [alongX](float i, float j) { return alongX ? Vec2(i, j) : Vec2(j, i); };
    const float lowIndex = mirrored ? 1.0f : 0.0f;
    for (float j : {0.0f, 1.0f}) {
        const Vec2 at = corner(lowIndex, j);
        Vec3 v = grid->getOriginalVertex(at);
        // Assigned, not added: the low end is taken to lie at coordinate 0, whereas the high end
        // below is moved relative to its original position.
        v.*axis = d;
        v.z += dz;
        grid->setVertex(at, v);
    }
    for (float j : {0.0f, 1.0f}) {
        const Vec2 at = corner(1.0f - lowIndex, j);
        Vec3 v = grid->getOriginalVertex(at);
        v.*axis -= d;
        v.z -= dz;
        grid->setVertex(at, v);
    }
}

} // namespace

// Waves3D

Waves3D* Waves3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    return createEffect<Waves3D>(duration, gridSize, waves, amplitude);
}

bool Waves3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    // The base judges the grid size first; if it refuses, none of the wave parameters are stored.
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

// Only the creation parameters are copied, so the clone begins with an amplitude rate of 1
// whatever this one has.
Waves3D* Waves3D::clone() const {
    return create(_duration, _gridSize, _waves, _amplitude);
}

void Waves3D::update(float time) {
    Grid3D* grid = grid3D();
    if (grid == nullptr)
        return;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    // The phase makes one full turn per wave over the duration: with 2 waves, time 0.25 gives pi,
    // half a turn.
    const float phase = kPi * time * static_cast<float>(_waves) * 2.0f;
    // The size counts cells, so both loops include the upper bound: 15 x 10 cells have 16 x 11
    // vertices.
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(position);
            // The phase shift depends on x + y, so crests run diagonally and repeat about every
            // 628 units of that sum.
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
    // The flip moves just the four corners of a single cell, so a finer grid would be left with
    // unmoved vertices; other sizes are refused.
    if (gridSize.width != 1.0f || gridSize.height != 1.0f)
        return false;
    return GridAction::initWithDuration(duration, gridSize);
}

FlipX3D* FlipX3D::clone() const {
    return create(_duration);
}

void FlipX3D::update(float time) {
    if (Grid3D* grid = grid3D())
        flipOneByOne(grid, time, &Vec3::x);
}

// FlipY3D

FlipY3D* FlipY3D::create(float duration) {
    return createEffect<FlipY3D>(duration);
}

FlipY3D* FlipY3D::clone() const {
    return create(_duration);
}

void FlipY3D::update(float time) {
    if (Grid3D* grid = grid3D())
        flipOneByOne(grid, time, &Vec3::y);
}

// Lens3D

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius) {
    return createEffect<Lens3D>(duration, gridSize, position, radius);
}

bool Lens3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _position = Vec2(-1, -1);
    // Goes through the setter, which compares with the current position; the assignment above
    // gives it a known value to compare with, also when the lens is initialised again.
    setPosition(position);
    _radius = radius;
    _lensEffect = 0.7f;
    _concave = false;
    _dirty = true;
    return true;
}

void Lens3D::setPosition(const Vec2& position) {
    // Setting the same position again leaves the flag alone, so a lens at rest costs no
    // recomputation.
    if (!position.equals(_position)) {
        _position = position;
        _dirty = true;
    }
}

Lens3D* Lens3D::clone() const {
    // The clone takes the default lens effect and convex shape from initWithDuration, not this
    // lens's current ones.
    return create(_duration, _gridSize, _position, _radius);
}

// The time is ignored because the shape depends only on the lens settings. Without a grid the
// function returns with the flag still set, so a later update tries again.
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
                // Runs from 1 at the centre down towards 0 at the rim. The radius is above zero
                // here, since a distance is never negative and this one is smaller than the
                // radius.
                float pre = (_radius - d) / _radius;
                // Keeps the logarithm below away from zero.
                if (pre == 0.0f)
                    pre = 0.001f;
                // This is pre raised to the power of the lens effect, scaled by the radius. With
                // radius 100, distance 50 and effect 0.7, 0.5 becomes about 0.616, newR 61.6 and
                // the change in z about 43.
                const float newR = std::exp(std::log(pre) * _lensEffect) * _radius;
                if (d > 0.0f)
                    v.z += (_concave ? -1.0f : 1.0f) * newR * _lensEffect;
            }
            // Vertices outside the radius are written too, in their original form, which clears
            // what the lens raised at an earlier position.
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
            // Tested before dividing by the radius, so a radius of zero never reaches the
            // division.
            if (d < _radius) {
                const float r = _radius - d;
                const float ratio = r / _radius;
                const float rate = ratio * ratio;
                // The squared ratio fades the ripple to nothing at the rim, so there is no step
                // against the flat part. With radius 100 and distance 50 the ratio is 0.5 and the
                // swing at most a quarter of the amplitude. As r shrinks outwards, a growing phase
                // makes the rings travel away from the centre.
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

// The time is not used: each update draws new offsets around the original positions, so the grid
// jitters but does not drift.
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
            // Each coordinate gets its own draw, so vertices move independently; z takes one only
            // when shaking in depth is on.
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
    // Border vertices are skipped and never written, which holds the picture's outline still. With
    // 4 columns, i runs from 1 to 3; a grid one cell wide or high has no inner vertices and does
    // not move.
    for (int i = 1; i < columns; ++i) {
        for (int j = 1; j < rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(position);
            const float x = v.x;
            const float y = v.y;
            // Each coordinate is shifted by a sine of its own original value, so the picture
            // stretches and squeezes along both axes without moving in depth.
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

// The vertical wave shifts x according to height, the horizontal one shifts y according to x. With
// both switched off, the original vertices are written back unchanged.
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
    // A cosine started a quarter turn in is a negated sine, so the twirl begins at rest. With one
    // twirl it reaches -1 at time 0.25, passes 0 at 0.5, reaches 1 at 0.75 and is back near 0 at
    // the end.
    const float turn = std::cos(kPi / 2.0f + time * kPi * static_cast<float>(_twirls) * 2.0f);
    const float amp = 0.1f * _amplitude * _amplitudeRate;
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(position);
            // Measured in cells from the middle of the grid, not from the twirl's position, which
            // serves only as the centre of rotation.
            const Vec2 avg(static_cast<float>(i) - _gridSize.width / 2.0f,
                           static_cast<float>(j) - _gridSize.height / 2.0f);
            // The angle, in radians, grows with that distance, which winds the outer parts
            // further. In a 10 x 10 grid the corner is about 7.07 cells out; with amplitude and
            // rate 1 and turn -1 it rotates by about -0.707.
            const float a = avg.length() * turn * amp;
            // Both offsets are taken before v.x is overwritten, since the new y needs the old x as
            // well.
            const float dx = v.x - c.x;
            const float dy = v.y - c.y;
            // A plain rotation about c: each vertex keeps its distance from the centre, and z is
            // left as it was.
            v.x = c.x + (std::sin(a) * dy + std::cos(a) * dx);
            v.y = c.y + (std::cos(a) * dy - std::sin(a) * dx);
            grid->setVertex(position, v);
        }
    }
}

} // namespace gx
