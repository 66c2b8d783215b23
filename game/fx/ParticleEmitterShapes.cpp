// The five emitter shapes: where on the shape a new particle is born, for each placement.
#include "game/fx/ParticleEmitter.h"

#include <cmath>

#include "game/fx/Particle.h"
#include "game/fx/ParticleArchetype.h"

namespace gx {
namespace fx {

namespace {

constexpr double kTwoPiShape = 6.283185307179586;

// -0.5 or 0.5: which of two opposite faces or edges a table value picks.
float sideOf(float v) {
    // The result is a factor for a full dimension: a width of 4 gives -2 or 2. A value of exactly
    // 0.5 falls on the positive side.
    return 2.0f * v < 1.0f ? -0.5f : 0.5f;
}

} // namespace

// The panel lies flat in the plane y = 0, so the archetype's height serves as its extent along z.
void ParticleEmitterPanel::setUp() {
    _width = _archetype->emitterWidth;
    _depth = _archetype->emitterHeight;
}

void ParticleEmitterPanel::placeAtVertex(Particle& particle) {
    // Here a picks the x side and b the z side, with opposite signs: low a is negative x, low b is
    // positive z. For width 4 and depth 2, a = 0.2 and b = 0.7 give (-2, 0, -1).
    const auto [a, b, c] = placementValues(particle);
    particle.position =
        Vec3(a < 0.5f ? -_width / 2.0f : _width / 2.0f, 0.0f, b < 0.5f ? _depth / 2.0f : -_depth / 2.0f);
}

void ParticleEmitterPanel::placeOnEdge(Particle& particle) {
    const auto [a, b, c] = placementValues(particle);
    if (a < 0.5f)
        particle.position = Vec3((0.5f - a) * _width, 0.0f, c < 0.5f ? _depth / 2.0f : -_depth / 2.0f);
    else
        particle.position = Vec3(c < 0.5f ? -_width / 2.0f : _width / 2.0f, 0.0f, (b - 0.5f) * _depth);
}

void ParticleEmitterPanel::placeOnSurface(Particle& particle) {
    const auto [a, b, c] = placementValues(particle);
    // Two independent values cover the rectangle. For width 4 and depth 2, a = b = 0.25 gives x =
    // 2 - 1 = 1 and z = -(1 - 0.5) = -0.5.
    particle.position = Vec3(_width / 2.0f - a * _width, 0.0f, -(_depth / 2.0f - b * _depth));
}

void ParticleEmitterPanel::placeInVolume(Particle& particle) {
    // A panel has no thickness, so its volume is its surface.
    placeOnSurface(particle);
}

void ParticleEmitterRound::setUp() {
    _radius = _archetype->emitterRadius;
}

void ParticleEmitterRound::placeAtVertex(Particle& particle) {
    // A circle has no corners, so this falls back to a point on the rim.
    placeOnSurface(particle);
}

void ParticleEmitterRound::placeOnEdge(Particle& particle) {
    placeOnSurface(particle);
}

// Places on the circumference and not across the disc, which is left to placeInVolume. With radius
// 2, a = 0.25 gives (0, 0, -2).
void ParticleEmitterRound::placeOnSurface(Particle& particle) {
    const auto [a, b, c] = placementValues(particle);
    const double theta = kTwoPiShape * a;
    particle.position = Vec3(static_cast<float>(_radius * std::cos(theta)), 0.0f,
                             static_cast<float>(-_radius * std::sin(theta)));
}

void ParticleEmitterRound::placeInVolume(Particle& particle) {
    // The rim point is pulled towards the centre by b, which the surface placement does not read,
    // so angle and distance are independent. Distance is linear in b: radius 2 and b = 0.5 put the
    // particle 1 from the centre. The y coordinate is already zero.
    placeOnSurface(particle);
    const auto [a, b, c] = placementValues(particle);
    particle.position.x *= b;
    particle.position.z *= b;
}

void ParticleEmitterSphere::setUp() {
    _radius = _archetype->emitterRadius;
}

void ParticleEmitterSphere::placeAtVertex(Particle& particle) {
    placeOnSurface(particle);
}

void ParticleEmitterSphere::placeOnEdge(Particle& particle) {
    placeOnSurface(particle);
}

void ParticleEmitterSphere::placeOnSurface(Particle& particle) {
    const auto [a, b, c] = placementValues(particle);
    // Theta tilts the point out of the horizontal plane and phi turns it about the y axis. The
    // horizontal radius e may be negative, which puts the point on the opposite side, still at the
    // full radius from the centre. With radius 2, a = 0.125 and b = 0 give about (1.41, 1.41, 0).
    const double theta = kTwoPiShape * a;
    const double phi = kTwoPiShape * b;
    const double e = _radius * std::cos(theta);
    particle.position =
        Vec3(static_cast<float>(e * std::cos(phi)), static_cast<float>(_radius * std::sin(theta)),
             static_cast<float>(-e * std::sin(phi)));
}

void ParticleEmitterSphere::placeInVolume(Particle& particle) {
    placeOnSurface(particle);
    const auto [a, b, c] = placementValues(particle);
    // The surface placement leaves c free, so depth is drawn independently of direction. The
    // square root shifts particles outwards: c = 0.25 gives half the radius, not a quarter.
    const float k = std::sqrt(c);
    particle.position = Vec3(particle.position.x * k, particle.position.y * k, particle.position.z * k);
}

void ParticleEmitterCube::setUp() {
    _width = _archetype->emitterWidth;
    _height = _archetype->emitterHeight;
    _length = _archetype->emitterLength;
}

void ParticleEmitterCube::placeAtVertex(Particle& particle) {
    // Each value picks the side on one axis, and z runs opposite to the other two. For a 2 by 4 by
    // 6 box, a = 0.2, b = 0.7 and c = 0.2 give (-1, 2, 3).
    const auto [a, b, c] = placementValues(particle);
    particle.position =
        Vec3(a < 0.5f ? -_width / 2.0f : _width / 2.0f, b < 0.5f ? -_height / 2.0f : _height / 2.0f,
             c < 0.5f ? _length / 2.0f : -_length / 2.0f);
}

// The first third of a's range picks an edge along x, the second one along y, the rest along z.
void ParticleEmitterCube::placeOnEdge(Particle& particle) {
    // The values b and c choose among the four edges parallel to the chosen axis. For an x edge, b
    // = 0.2 and c = 0.7 select y = -height / 2 and z = -length / 2.
    const auto [a, b, c] = placementValues(particle);
    if (3.0f * a < 1.0f)
        particle.position = Vec3(_width / 2.0f - a * _width, sideOf(b) * _height, -sideOf(c) * _length);
    else if (3.0f * a < 2.0f)
        particle.position = Vec3(sideOf(b) * _width, _height / 2.0f - a * _height, -sideOf(c) * _length);
    else
        particle.position = Vec3(sideOf(b) * _width, sideOf(c) * _height, a * _length - _length / 2.0f);
}

void ParticleEmitterCube::placeOnSurface(Particle& particle) {
    // The value a picks the axis that the face is perpendicular to: x below one third, y below two
    // thirds, otherwise z.
    const auto [a, b, c] = placementValues(particle);
    if (3.0f * a < 1.0f)
        particle.position =
            Vec3(sideOf(b) * _width, _height / 2.0f - b * _height, c * _length - _length / 2.0f);
    else if (3.0f * a < 2.0f)
        particle.position =
            Vec3(_width / 2.0f - b * _width, sideOf(b) * _height, c * _length - _length / 2.0f);
    else
        particle.position =
            Vec3(_width / 2.0f - b * _width, _height / 2.0f - c * _height, -sideOf(b) * _length);
}

void ParticleEmitterCube::placeInVolume(Particle& particle) {
    const auto [a, b, c] = placementValues(particle);
    // One value per axis, so the three coordinates are independent and stay within half a
    // dimension of the centre. Width 2 with a = 0.25 gives x = 0.5.
    particle.position = Vec3(_width * (0.5f - a), _height * (0.5f - b), -_length * (0.5f - c));
}

// Unlike the cube, the cylinder is not centred vertically: the placements run from y = 0 at the
// bottom radius to y = height at the top radius. Unequal radii make a cone or a truncated cone.
void ParticleEmitterCylinder::setUp() {
    _height = _archetype->emitterHeight;
    _topRadius = _archetype->emitterTopRadius;
    _bottomRadius = _archetype->emitterBottomRadius;
}

void ParticleEmitterCylinder::placeAtVertex(Particle& particle) {
    placeOnEdge(particle);
}

// On the top rim or the bottom rim.
void ParticleEmitterCylinder::placeOnEdge(Particle& particle) {
    // The angle starts at -z and turns towards +x, so a = 0 gives z = -r and a = 0.25 gives x = r.
    // A b of exactly 0.5 selects the bottom rim.
    const auto [a, b, c] = placementValues(particle);
    const double theta = kTwoPiShape * a;
    const bool top = b < 0.5f;
    const double r = top ? _topRadius : _bottomRadius;
    particle.position = Vec3(static_cast<float>(r * std::sin(theta)), top ? _height : 0.0f,
                             static_cast<float>(-r * std::cos(theta)));
}

void ParticleEmitterCylinder::placeOnSurface(Particle& particle) {
    // The roles differ from the rim placement: a is now the height fraction and b the angle. The
    // radius follows the same a so that the point stays on the slanted side: bottom 2, top 1 and a
    // = 0.5 give radius 1.5 at half height. The end caps are reached only at their rims.
    const auto [a, b, c] = placementValues(particle);
    const double theta = kTwoPiShape * b;
    const float r = _bottomRadius + a * (_topRadius - _bottomRadius);
    particle.position =
        Vec3(static_cast<float>(r * std::sin(theta)), a * _height, static_cast<float>(-r * std::cos(theta)));
}

void ParticleEmitterCylinder::placeInVolume(Particle& particle) {
    const auto [a, b, c] = placementValues(particle);
    const double theta = kTwoPiShape * b;
    // Here c scales the side radius at the chosen height, from the axis at 0 to the side at 1.
    // With bottom 2, top 1 and a = c = 0.5 the radius is 0.5 * 1.5 = 0.75.
    const float r = c * (_bottomRadius + a * (_topRadius - _bottomRadius));
    particle.position =
        Vec3(static_cast<float>(r * std::sin(theta)), a * _height, static_cast<float>(-r * std::cos(theta)));
}

} // namespace fx
} // namespace gx
