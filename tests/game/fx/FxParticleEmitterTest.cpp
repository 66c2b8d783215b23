// Particle emitters: the index cycle, the placement table of every shape against the Python
// model's numbers, a fixed zero direction, and the world scale of individual positions.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "game/fx/Particle.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/ParticleEmitter.h"
#include "game/fx/RandomTable.h"
#include "math/Mat4.h"

using gx::Vec3;
using gx::fx::Particle;
using gx::fx::ParticleArchetype;
using gx::fx::ParticleEmitter;
using gx::fx::RandomTable;

namespace {

// An archetype whose every random table holds the same given values.
struct EmitterFixture {
    // Tables 0 to 2 drive the position axes, 3 to 5 the direction axes, then speed, life and size.
    // The archetype points into this object's own tables, so the fixture must outlive its
    // emitters, and a copy would still point at the tables of the original. The default 0.5 is the
    // midpoint between minus and plus the variation, so it leaves life, speed and size at their
    // base values.
    explicit EmitterFixture(std::vector<float> values = {0.5f, 0.5f, 0.5f}) {
        for (RandomTable& t : tables)
            t.values = values;
        for (int i = 0; i < 3; ++i) {
            archetype.randomPosition[i] = &tables[i];
            archetype.randomDirection[i] = &tables[3 + i];
        }
        archetype.randomSpeed = &tables[6];
        archetype.randomLife = &tables[7];
        archetype.randomSize = &tables[8];
        archetype.emitCount = 3;
        archetype.poolSize = 3;
        archetype.life = 30;
        archetype.size = 1;
        archetype.shapeScale = Vec3(1, 1, 1);
    }
    RandomTable tables[9];
    ParticleArchetype archetype;
};

} // namespace

TEST(FxParticleEmitter, IndicesCycleThroughTheEmitCount) {
    // An emit count of 2.5 must cycle like 3, so a fraction counts as one more particle.
    for (float count : {3.0f, 2.5f}) {
        EmitterFixture f;
        f.archetype.emitCount = count;
        // The running index belongs to the emitter, so the six particles must come from the same
        // one; a new emitter would start again at 0.
        auto emitter = ParticleEmitter::create(&f.archetype);
        std::vector<int> indices;
        for (int i = 0; i < 6; ++i) {
            Particle p;
            emitter->emit(p, gx::Mat4::IDENTITY, false);
            indices.push_back(p.index);
        }
        EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 0, 1, 2})) << "emit count " << count;
    }
}

// Every shape and placement for chosen values t(0), t(100), t(200); the expected points come
// from tests/game/fx/particle_model.py.
TEST(FxParticleEmitter, PlacementsMatchTheModel) {
    std::ifstream in(VOSTEL_TEST_DATA "/fx/particle_model.txt");
    ASSERT_TRUE(in.good());
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        int shape = 0, place = 0;
        float a, b, c;
        Vec3 want;
        // Other kinds of line share this data file and are passed over. A placement line holds the
        // shape, the place, three table values and the expected point.
        if (!(words >> kind) || kind != "place")
            continue;
        words >> shape >> place >> a >> b >> c >> want.x >> want.y >> want.z;
        EmitterFixture f;
        // Only the values inside the tables change, so the archetype's pointers to them stay good.
        f.tables[0].values = {a};
        f.tables[1].values = {b};
        f.tables[2].values = {c};
        f.archetype.emitterShape = shape;
        f.archetype.emitPlace = place;
        // The sizes are all different, so a shape that reads the wrong one gives a different
        // point.
        f.archetype.emitterWidth = 4;
        f.archetype.emitterHeight = 2;
        f.archetype.emitterLength = 6;
        f.archetype.emitterRadius = 3;
        f.archetype.emitterTopRadius = 2;
        f.archetype.emitterBottomRadius = 5;
        auto emitter = ParticleEmitter::create(&f.archetype);
        Particle p;
        emitter->emit(p, gx::Mat4::IDENTITY, false);
        EXPECT_NEAR(p.position.x, want.x, 1e-5) << line;
        EXPECT_NEAR(p.position.y, want.y, 1e-5) << line;
        EXPECT_NEAR(p.position.z, want.z, 1e-5) << line;
        ++checked;
    }
    // Without this check a data file with no placement lines would pass with nothing compared.
    EXPECT_GT(checked, 0) << "no placement lines read";
}

TEST(FxParticleEmitter, AFixedZeroDirectionStaysStill) {
    EmitterFixture f;
    f.archetype.motionType = static_cast<int>(gx::fx::MotionType::FixedDirection);
    f.archetype.speed = 5;
    auto emitter = ParticleEmitter::create(&f.archetype);
    Particle p;
    emitter->emit(p, gx::Mat4::IDENTITY, false);
    // Scaling a zero vector to unit length would divide by zero. A NaN is equal to nothing, so
    // these exact comparisons would catch it as well as any movement.
    EXPECT_EQ(p.direction.length(), 0.0f);
    EXPECT_EQ(p.velocity.length(), 0.0f);
}

// The fixed direction's z is negated; a destination keeps it and the speed becomes 1.
TEST(FxParticleEmitter, FixedDirectionsAndDestinations) {
    EmitterFixture f;
    f.archetype.motionType = static_cast<int>(gx::fx::MotionType::FixedDirection);
    // The length of 2 does not count: the direction becomes a unit vector, z changes sign, and a
    // speed of 5 gives -5 rather than -10.
    f.archetype.directionOrDestination = Vec3(0, 0, 2);
    f.archetype.speed = 5;
    Particle p;
    ParticleEmitter::create(&f.archetype)->emit(p, gx::Mat4::IDENTITY, false);
    EXPECT_FLOAT_EQ(p.velocity.z, -5.0f);

    f.archetype.motionType = static_cast<int>(gx::fx::MotionType::ToDestination);
    f.archetype.directionOrDestination = Vec3(0, 3, 2);
    ParticleEmitter::create(&f.archetype)->emit(p, gx::Mat4::IDENTITY, false);
    // Here the length does count and the speed of 5 is dropped. The velocity is such that over its
    // whole lifetime the particle covers (0, 3, 2), whatever that lifetime is.
    EXPECT_FLOAT_EQ(p.speed, 1.0f);
    EXPECT_FLOAT_EQ(p.velocity.y * p.lifetime, 3.0f);
    EXPECT_FLOAT_EQ(p.velocity.z * p.lifetime, 2.0f);
}

// With individual positions the birth point and direction go through the world's rotation
// and translation; its scale only widens the shape, unless the effect hangs on a model.
TEST(FxParticleEmitter, AWorldScaleOfTwoDoublesTheShapeUnlessKept) {
    EmitterFixture f({0.0f});
    f.archetype.useIndividualPos = true;
    f.archetype.emitterShape = static_cast<int>(gx::fx::EmitterShape::Panel);
    f.archetype.emitPlace = static_cast<int>(gx::fx::EmitPlace::Surface);
    f.archetype.emitterWidth = 2;
    f.archetype.motionType = static_cast<int>(gx::fx::MotionType::FixedDirection);
    f.archetype.directionOrDestination = Vec3(1, 0, 0);
    f.archetype.shapeScale = Vec3(1, 2, 3);
    gx::Mat4 world;
    // The matrix scales first, then rotates, then translates. That is why x is expected at exactly
    // 10: the translation itself is not turned.
    gx::Mat4::createTranslation(10, 0, 0, &world);
    world.rotate(Vec3(0, 1, 0), static_cast<float>(M_PI / 2));
    world.scale(2, 2, 2);
    for (bool keep : {false, true}) {
        Particle p;
        ParticleEmitter::create(&f.archetype)->emit(p, world, keep);
        // (1, 0, 0) turned about y by 90 degrees is (0, 0, -1).
        EXPECT_NEAR(p.position.x, 10.0f, 1e-5);
        // With the scale of 2 applied to the birth point this would be -2. The same -1 is expected
        // in both passes, so the flag affects the shape alone.
        EXPECT_NEAR(p.position.z, -1.0f, 1e-5);
        EXPECT_NEAR(p.direction.z, -1.0f, 1e-5);
        EXPECT_NEAR(p.direction.length(), 1.0f, 1e-5);
        // A shape scale of (1, 2, 3) becomes (2, 4, 6) under the world scale and stays as it is
        // when kept.
        const float k = keep ? 1.0f : 2.0f;
        EXPECT_FLOAT_EQ(p.shape.x, 1 * k) << keep;
        EXPECT_FLOAT_EQ(p.shape.y, 2 * k) << keep;
        EXPECT_FLOAT_EQ(p.shape.z, 3 * k) << keep;
    }
}

// Life, speed and size take their variations from their own tables.
TEST(FxParticleEmitter, VariationsReadTheirTables) {
    EmitterFixture f;
    f.tables[7].values = {1.0f}; // life: +variation
    f.tables[6].values = {0.0f}; // speed: -variation
    // A table value v acts as 2v - 1, so 0.75 means plus half of the variation.
    f.tables[8].values = {0.75f};
    f.archetype.lifeVariation = 6;
    f.archetype.speed = 10;
    f.archetype.speedVariation = 0.5f;
    f.archetype.sizeVariation = 0.5f;
    f.archetype.size = 4;
    Particle p;
    ParticleEmitter::create(&f.archetype)->emit(p, gx::Mat4::IDENTITY, false);
    // The life variation is added in frames, 30 + 6 = 36. The factor must be 0.033333 and not
    // 1/30, because the difference is larger than this comparison allows.
    EXPECT_FLOAT_EQ(p.lifetime, 36 * 0.033333f);
    // Speed and size variations are fractions of the base value: 10 * (1 - 0.5) = 5 and 4 * (1 +
    // 0.5 * 0.5) = 5.
    EXPECT_FLOAT_EQ(p.speed, 5.0f);
    EXPECT_FLOAT_EQ(p.size, 5.0f);
    // Size and base size start out equal; growth and fade later work out the size from the base
    // size.
    EXPECT_FLOAT_EQ(p.baseSize, 5.0f);
}
