// Particle affectors over a particle's life: friction and force, growth and fade, the frame
// sheet, spin, the colour and alpha gradients, and the list's move.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/fx/Particle.h"
#include "game/fx/ParticleAffector.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/RandomTable.h"

using gx::Vec3;
using gx::Vec4;
using gx::fx::Particle;
using gx::fx::ParticleArchetype;

namespace {

// A particle `elapsed` seconds into a life of `lifetime` seconds.
Particle at(float elapsed, float lifetime) {
    // Age is a fraction of life, not seconds, so at(1, 4) gives 0.25. The lifetime must not be
    // zero, since it is the divisor.
    Particle p;
    p.lifetime = lifetime;
    p.age = elapsed / lifetime;
    return p;
}

} // namespace

// The expected speed is 10 * (1 - T), held at zero from 1 s on: 5 at 0.5 s, and 0 rather than -10
// at 2 s. A single update of 0.1 s must already give it, so the result hangs on the particle's age
// and not on how many steps were run.
TEST(FxParticleAffector, FrictionStopsEachComponentAtItsTime) {
    ParticleArchetype a;
    a.useFriction = true;
    a.frictionTime = Vec3(1, 1, 1);
    auto list = gx::fx::createParticleAffectors(&a, 0);
    ASSERT_EQ(list->size(), 1u);
    const float times[] = {0.0f, 0.5f, 1.0f, 2.0f};
    const float speeds[] = {10.0f, 5.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        Particle p = at(times[i], 4);
        p.direction = Vec3(0, 1, 0);
        p.speed = 10;
        p.velocity = Vec3(0, 10, 0); // from the emitter
        list->at(0)->update(p, 0.1f);
        EXPECT_FLOAT_EQ(p.velocity.y, speeds[i]) << "T = " << times[i];
    }
}

// The force comes on top of direction times speed: at 3 s x is 4.5 * 3 = 13.5 while z stays at -1
// * 2 = -2. No velocity is set beforehand, so the update has to write both parts.
TEST(FxParticleAffector, AForceOfStrengthNineAddsHalfItPerSecond) {
    ParticleArchetype a;
    a.useForce = true;
    a.forceDirection = Vec3(1, 0, 0);
    a.forceStrength = 9;
    auto list = gx::fx::createParticleAffectors(&a, 0);
    for (float t : {0.5f, 1.0f, 3.0f}) {
        Particle p = at(t, 4);
        p.direction = Vec3(0, 0, -1);
        p.speed = 2;
        list->at(0)->update(p, 0.1f);
        EXPECT_FLOAT_EQ(p.velocity.x, 4.5f * t);
        EXPECT_FLOAT_EQ(p.velocity.z, -2.0f);
    }
}

// Life is 2 s and both phases last 0.5 s, so the second phase begins at 1.5 s. At 1.75 s a fade
// stands at (2 - 1.75) / 0.5 = 0.5 and a regrowth at (1.75 - 1.5) / 0.5 = 0.5.
TEST(FxParticleAffector, GrowThenFadeAndFadeThenGrow) {
    ParticleArchetype a;
    a.useGrowthFade = true;
    a.growthThenFade = true;
    a.growTime = 0.5f;
    a.fadeTime = 0.5f;
    struct Row {
        bool growFirst;
        int option;
        float elapsed, scale;
    } rows[] = {
        {true, 0, 0.0f, 0.0f},   // growing from nothing
        {true, 0, 0.25f, 0.5f},  // half grown
        {true, 0, 1.0f, 1.0f},   // full size
        {true, 0, 1.5f, 1.0f},   // the fade starts after this
        {true, 0, 1.75f, 0.5f},  // half faded
        {false, 0, 0.0f, 2.0f},  // fade-then-grow starts from the full size plus the fade
        {false, 0, 1.0f, 1.0f},  // between the phases
        {false, 2, 1.0f, 0.0f},  // an effect option above 1 starts from nothing
        {false, 2, 1.75f, 0.5f}, // half regrown
    };
    for (const Row& row : rows) {
        a.growthThenFade = row.growFirst;
        // The effect option is handed over at creation, so each row makes a new list once its
        // growth order is set.
        auto list = gx::fx::createParticleAffectors(&a, row.option);
        Particle p = at(row.elapsed, 2);
        p.baseSize = 8;
        list->at(0)->update(p, 0.1f);
        EXPECT_NEAR(p.size, 8 * row.scale, 8 * 2e-3)
            << row.growFirst << " " << row.option << " " << row.elapsed;
    }
}

TEST(FxParticleAffector, SmoothGrowthEasesTheScale) {
    ParticleArchetype a;
    a.useGrowthFade = true;
    a.growthThenFade = true;
    a.growthFadeSmooth = true;
    a.growTime = 1.0f;
    a.fadeTime = 1.0f;
    auto list = gx::fx::createParticleAffectors(&a, 0);
    // Linear growth would give 0.25 and 0.75. The eased values fit 2t² in the first half and 1 -
    // 2(1 - t)² in the second: 2 * 0.0625 = 0.125 and 1 - 2 * 0.0625 = 0.875. The fade of a 4 s
    // life starts at 3 s and plays no part.
    for (auto [t, s] : {std::pair<float, float>{0.25f, 0.125f}, {0.75f, 0.875f}}) {
        Particle p = at(t, 4);
        p.baseSize = 1;
        list->at(0)->update(p, 0.1f);
        EXPECT_NEAR(p.size, s, 1e-3) << t;
    }
}

// 4 x 4 frames of 0.1 s: the top row left to right, then the second row.
TEST(FxParticleAffector, TheSheetStepsThroughTheTopRowThenTheSecond) {
    gx::fx::RandomTable table;
    table.values = {0.0f};
    ParticleArchetype a;
    a.useUvStep = true;
    a.uvColumns = 4;
    a.uvRows = 4;
    a.uvFrameTime = 0.1f;
    a.uvFrameRange = 1;
    a.randomMixer = &table;
    auto list = gx::fx::createParticleAffectors(&a, 0);
    Particle p = at(0, 2);
    list->onBirth(p);
    const float us[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.0f};
    // V counts from the bottom of the sheet, so the top row spans 0.75 to 1. Frame 4 wraps to
    // column 0 of the second row, which gives u = 0 and v = 0.5.
    const float vs[] = {0.75f, 0.75f, 0.75f, 0.75f, 0.5f};
    for (int frame = 0; frame < 5; ++frame) {
        // The extra 0.05 s samples the middle of a frame, where rounding cannot tip the result
        // into a neighbour: frame 3 is read at 0.35 s, an age of 0.175.
        p.age = (0.1f * static_cast<float>(frame) + 0.05f) / p.lifetime;
        list->update(p, 0.1f);
        EXPECT_EQ(p.frame, frame);
        EXPECT_FLOAT_EQ(p.uMin, us[frame]) << frame;
        EXPECT_FLOAT_EQ(p.vMin, vs[frame]) << frame;
        EXPECT_FLOAT_EQ(p.uMax, us[frame] + 0.25f) << frame;
        EXPECT_FLOAT_EQ(p.vMax, vs[frame] + 0.25f) << frame;
    }
}

TEST(FxParticleAffector, AFullTurnOverTwoSecondsSpinsAtPiAndWrapsAtFourPi) {
    gx::fx::RandomTable table;
    table.values = {0.5f};
    ParticleArchetype a;
    a.useAutoRotation = true;
    a.rotationAngle = 360;
    a.rotationAxisType = static_cast<int>(gx::fx::RotationAxisType::Fixed);
    a.rotationAxis = Vec3(0, 0, 1);
    a.randomSpin = &table;
    auto list = gx::fx::createParticleAffectors(&a, 0);
    Particle p = at(0, 2);
    list->onBirth(p);
    // 360 degrees is 2 pi radians, and spread over the 2 s life that makes pi per second.
    EXPECT_NEAR(p.angularSpeed, M_PI, 1e-5);
    EXPECT_FLOAT_EQ(p.rotationAxis.z, -1.0f) << "the file's z is negated";
    p.angle = 12.5f;
    list->update(p, 0.1f);
    // 12.5 + 0.314 passes 4 pi (about 12.566), so 4 pi is taken off and about 0.248 remains.
    EXPECT_NEAR(p.angle, 12.5f + 0.1f * M_PI - 4 * M_PI, 1e-5);
}

// A table value of 0.3 picks the second colour gradient and the second alpha gradient; with
// one alpha gradient the particle still follows it.
TEST(FxParticleAffector, MixersPickedByTheTableAndClampedToTheList) {
    gx::fx::RandomTable table;
    table.values = {0.3f};
    ParticleArchetype a;
    a.useColourAnimation = true;
    a.useAlphaAnimation = true;
    a.colourMixers = {{{0.0f, Vec4(1, 0, 0, 1)}}, {{0.0f, Vec4(0, 1, 0, 1)}, {0.5f, Vec4(0, 0, 1, 1)}}};
    a.alphaMixers = {{{0.0f, 1.0f}, {1.0f, 0.0f}}};
    a.randomMixer = &table;
    auto list = gx::fx::createParticleAffectors(&a, 0);
    // Colour and alpha share one affector, so two flags still make a list of one.
    ASSERT_EQ(list->size(), 1u);
    Particle p = at(0, 2);
    list->onBirth(p);
    EXPECT_EQ(p.colourMixer, 1);
    // The particle keeps the picked index 1 although there is one alpha gradient; the clamp to
    // index 0 shows in the alpha checked below.
    EXPECT_EQ(p.alphaMixer, 1);
    p.age = 0.25f;
    list->update(p, 0.0f);
    // At age 0.25 the alpha is a quarter of the way from 1 to 0, and the colour is halfway between
    // its keys at 0 and 0.5, so green and blue are both 0.5. A step of zero seconds shows that age
    // alone drives the gradients.
    EXPECT_FLOAT_EQ(p.alpha, 0.75f);
    EXPECT_FLOAT_EQ(p.colour.y, 0.5f);
    EXPECT_FLOAT_EQ(p.colour.z, 0.5f);
    p.age = 0.9f;
    list->update(p, 0.0f);
    EXPECT_FLOAT_EQ(p.colour.z, 1.0f) << "the last key holds after it";
}

TEST(FxParticleAffector, TheListOrdersItsAffectorsAndMovesTheParticle) {
    ParticleArchetype a;
    auto empty = gx::fx::createParticleAffectors(&a, 0);
    EXPECT_EQ(empty->size(), 0u);
    Particle p = at(0.5f, 1);
    p.velocity = Vec3(2, 0, -4);
    // The list itself moves the particle by velocity times step, even with no affector in it: 2 *
    // 0.5 = 1 and -4 * 0.5 = -2.
    empty->update(p, 0.5f);
    EXPECT_FLOAT_EQ(p.position.x, 1.0f);
    EXPECT_FLOAT_EQ(p.position.z, -2.0f);

    gx::fx::RandomTable table;
    table.values = {0.1f};
    a.randomMixer = &table;
    // The flags are set in another order than the list is checked in below: rotation, colour,
    // force, growth and fade, sheet. Alpha animation alone is enough to bring in the colour
    // affector.
    a.useAutoRotation = a.useForce = a.useGrowthFade = a.useUvStep = a.useAlphaAnimation = true;
    a.uvColumns = a.uvRows = 1;
    a.uvFrameTime = 1;
    a.alphaMixers = {{{0.0f, 1.0f}}};
    auto all = gx::fx::createParticleAffectors(&a, 0);
    ASSERT_EQ(all->size(), 5u);
    EXPECT_NE(dynamic_cast<gx::fx::PARotation*>(all->at(0)), nullptr);
    EXPECT_NE(dynamic_cast<gx::fx::PAColor*>(all->at(1)), nullptr);
    EXPECT_NE(dynamic_cast<gx::fx::PAForce*>(all->at(2)), nullptr);
    EXPECT_NE(dynamic_cast<gx::fx::PAGrowthFade*>(all->at(3)), nullptr);
    EXPECT_NE(dynamic_cast<gx::fx::PAUVStep*>(all->at(4)), nullptr);
}
