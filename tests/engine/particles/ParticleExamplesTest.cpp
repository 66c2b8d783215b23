/*
 * Checks the ready-made particle effects by their rendered images, by the settings they are
 * created with, and by how they behave in a scene. The table of effects drives one parameterised
 * test, which draws each entry for its own number of frames and compares the pixels with a stored
 * image. Tests that depend on emission seed the C library generator before the effect is created,
 * so that a run repeats. The others read properties straight after creation and need no frames.
 */
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/particles/ParticleTestSupport.h"
#include "particles/ParticleBatchNode.h"
#include "particles/ParticleExamples.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GoldenImage.h"

using gx::ParticleSystem;
using gx::ParticleSystemQuad;

namespace {

struct Effect {
    // Serves as both the test's name and the image's name, so it must be unique and hold only
    // characters GoogleTest accepts in a test name.
    const char* name;
    // A function rather than a system, so that the effect is built inside the running test, after
    // the fixture is set up, and not when the table is initialised.
    std::function<ParticleSystemQuad*()> create;
    int frames; // at 60 a second
};

const Effect kEffects[] = {
    {"fire", [] { return gx::ParticleFire::create(); }, 90},
    {"fireworks", [] { return gx::ParticleFireworks::create(); }, 90},
    {"sun", [] { return gx::ParticleSun::create(); }, 60},
    {"galaxy", [] { return gx::ParticleGalaxy::create(); }, 120},
    {"flower", [] { return gx::ParticleFlower::create(); }, 120},
    {"meteor", [] { return gx::ParticleMeteor::create(); }, 90},
    {"spiral", [] { return gx::ParticleSpiral::create(); }, 180},
    {"explosion", [] { return gx::ParticleExplosion::create(); }, 45},
    {"smoke", [] { return gx::ParticleSmoke::create(); }, 180},
    {"snow", [] { return gx::ParticleSnow::create(); }, 300},
    {"rain", [] { return gx::ParticleRain::create(); }, 120},
};

} // namespace

class ParticleExamplesTest : public ParticleGLTest {};

// The parameter interface is added separately because ParticleGLTest already is a GoogleTest
// fixture; TestWithParam would bring in a second Test base.
class ParticleEffectGoldenTest : public ParticleGLTest, public ::testing::WithParamInterface<Effect> {};

TEST_P(ParticleEffectGoldenTest, DrawsItsGolden) {
    const Effect& effect = GetParam();
    // Seeded before anything is created, so the same random values are drawn on each run and the
    // image can be compared.
    std::srand(1);
    ParticleSystemQuad* system = effect.create();
    ASSERT_NE(system, nullptr);
    scene->addChild(system);
    frames(effect.frames);
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), std::string("particles/") + effect.name,
                                           testsupport::GoldenTolerance{3, 40}));
}

INSTANTIATE_TEST_SUITE_P(Particles, ParticleEffectGoldenTest, ::testing::ValuesIn(kEffects),
                         [](const ::testing::TestParamInfo<Effect>& info) {
                             return std::string(info.param.name);
                         });

// The spot is premultiplied once decoded: fire sets its texture first and then additive
// blending, so its colours are premultiplied; the sun blends first and stays straight.
TEST_F(ParticleExamplesTest, EffectsShareTheSpotAndFollowTheirBlendOrder) {
    gx::ParticleFire* fire = gx::ParticleFire::create();
    gx::ParticleSun* sun = gx::ParticleSun::create();
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(fire->getTexture(), nullptr);
    // The same pointer, not just equal contents: both effects use one cached texture.
    EXPECT_EQ(fire->getTexture(), sun->getTexture());
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("/__firePngData"), fire->getTexture());
    EXPECT_EQ(fire->getTexture()->getPixelsWide(), 32);
    EXPECT_TRUE(fire->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(fire->getBlendFunc(), gx::BlendFunc::ADDITIVE);
    EXPECT_EQ(sun->getBlendFunc(), gx::BlendFunc::ADDITIVE);
    // Both blend functions end up additive, so this flag is what tells the two setting orders
    // apart.
    EXPECT_TRUE(fire->isOpacityModifyRGB());
    EXPECT_FALSE(sun->isOpacityModifyRGB());
    // Not additive: premultiplied blending on the premultiplied spot.
    gx::ParticleSmoke* smoke = gx::ParticleSmoke::create();
    EXPECT_EQ(smoke->getBlendFunc(), gx::BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(smoke->isOpacityModifyRGB());
}

TEST_F(ParticleExamplesTest, TheTableSetsEachEffect) {
    gx::ParticleFire* fire = gx::ParticleFire::createWithTotalParticles(100);
    EXPECT_EQ(fire->getTotalParticles(), 100);
    // The rate follows the total here: 100 / 3 is about 33.3 a second.
    EXPECT_FLOAT_EQ(fire->getEmissionRate(), 100 / 3.0f);
    EXPECT_TRUE(fire->getPosition().equals(gx::Vec2(480, 60)));
    EXPECT_FLOAT_EQ(fire->getEndSize(), -1);
    EXPECT_FLOAT_EQ(fire->getDuration(), -1);
    gx::ParticleSnow* snow = gx::ParticleSnow::createWithTotalParticles(100);
    EXPECT_FLOAT_EQ(snow->getEmissionRate(), 10); // fixed, whatever the total
    EXPECT_TRUE(snow->getPosition().equals(gx::Vec2(480, 650)));
    // With x at 480, a variance of 480 spreads the flakes from 0 to 960.
    EXPECT_TRUE(snow->getPosVar().equals(gx::Vec2(480, 0)));
    gx::ParticleExplosion* explosion = gx::ParticleExplosion::create();
    EXPECT_EQ(explosion->getTotalParticles(), 700);
    // The whole total within the duration: 700 / 0.1 s = 7000 a second.
    EXPECT_FLOAT_EQ(explosion->getEmissionRate(), 7000);
    EXPECT_FLOAT_EQ(explosion->getDuration(), 0.1f);
    gx::ParticleGalaxy* galaxy = gx::ParticleGalaxy::create();
    EXPECT_FLOAT_EQ(galaxy->getRadialAccel(), -80);
    EXPECT_FLOAT_EQ(galaxy->getTangentialAccel(), 80);
    EXPECT_FLOAT_EQ(galaxy->getEmissionRate(), 50);
    // A negative total gives no system at all.
    EXPECT_EQ(gx::ParticleRain::createWithTotalParticles(-1), nullptr);
}

// All 700 come in the first 0.1 s; with auto-remove the node leaves when the last dies.
TEST_F(ParticleExamplesTest, AnExplosionLeavesItsParentWhenItsLastParticleDies) {
    std::srand(3);
    gx::ParticleExplosion* explosion = gx::ParticleExplosion::create();
    explosion->setAutoRemoveOnFinish(true);
    // The scene drops its reference when the node removes itself. This one keeps the object alive
    // for the checks after that, and the release at the end balances it.
    explosion->retain();
    scene->addChild(explosion);
    // Seven timed frames at 60 a second are about 0.117 s, just past the 0.1 s of emission.
    frames(8); // the first frame of a scene takes no time
    EXPECT_FALSE(explosion->isActive());
    EXPECT_EQ(explosion->getParticleCount(), 700);
    EXPECT_EQ(gx::ParticleSystem::getAllParticleSystems().getIndex(explosion), 0);
    int frame = 8;
    // The limit of 8 s, 480 frames, ends the loop even if the node stays in the scene.
    while (explosion->getParent() && frame < 60 * 8) {
        frames(1);
        ++frame;
    }
    EXPECT_EQ(explosion->getParent(), nullptr);
    EXPECT_EQ(explosion->getParticleCount(), 0);
    EXPECT_GT(frame, 60 * 3);     // the shortest life is 3 s
    // The extra 8 frames allow for particles born during emission rather than at its start.
    EXPECT_LE(frame, 60 * 7 + 8); // the longest life is 7 s
    EXPECT_EQ(gx::ParticleSystem::getAllParticleSystems().getIndex(explosion), -1);
    explosion->release();
}

// Ten systems of one texture drawn by one batch node.
TEST_F(ParticleExamplesTest, ABatchNodeDrawsItsSystems) {
    std::srand(5);
    gx::Texture2D* spot = gx::getDefaultParticleTexture();
    // Ten systems of 60 need 600 quads, so the atlas must grow far beyond its first 10.
    gx::ParticleBatchNode* batch = gx::ParticleBatchNode::createWithTexture(spot, 10);
    scene->addChild(batch);
    for (int i = 0; i < 10; ++i) {
        gx::ParticleFire* fire = gx::ParticleFire::createWithTotalParticles(60);
        // The fires stand on a diagonal, from (48, 100) to (912, 460).
        fire->setPosition(48.0f + 96.0f * i, 100.0f + 40.0f * i);
        fire->setPosVar(gx::Vec2(10, 10));
        batch->addChild(fire, i);
    }
    frames(60);
    EXPECT_TRUE(
        testsupport::matchesGolden(readPixels(), "particles/batch", testsupport::GoldenTolerance{3, 40}));
}
