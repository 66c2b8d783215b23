// Particle layers: pending time in steps of one frame, emission per step by mode, pre-warm,
// visibility, and one layer's particles against the Python model.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "FxParticleSceneTest.h"
#include "TestPaths.h"
#include "game/fx/ParticleArchetype.h"

using namespace fxtest;
using gx::Vec3;
using gx::fx::FxEffect;
using gx::fx::ParticleLayer;

namespace {

// The test framework takes the suite name from the class, so this empty subclass gives these tests
// their own suite while they use the shared scene helpers.
class FxParticleLayerTest : public FxParticleSceneTest {};

} // namespace

// 0.1 s is two full frames and the rest: a still particle under a force moves only in the
// steps after its birth step, by 4.5 T dt each (T its age at the step's end).
TEST_F(FxParticleLayerTest, PendingTimeRunsInStepsOfOneFrame) {
    // Time growth switches the pre-warm off, so the particle is born inside the first step. A
    // force size of 1 in the file gives 4.5 per second, the same pull as a strength of 9 set
    // directly on the archetype.
    FxEffect* effect = effectOf(effectFile(10, {particleLayer("p", {{"useTimeGrowth", "true"},
                                                                    {"useForce", "true"},
                                                                    {"forceX", "0"},
                                                                    {"forceY", "-1"},
                                                                    {"forceZ", "0"},
                                                                    {"forceSize", "1"}})}));
    ParticleLayer* layer = particleLayerOf(effect);
    ASSERT_NE(layer, nullptr);
    // The layer has to be visible before it runs, since a hidden one does not step.
    show(effect);
    run(layer, 0.1f);
    // Nothing is left pending: the rest is run as a shorter last step and not saved for the next
    // call.
    EXPECT_EQ(layer->getPendingTime(), 0.0f);
    EXPECT_FLOAT_EQ(layer->getElapsed(), 0.1f);
    ASSERT_EQ(layer->getLiveCount(), 1);
    const float step = ParticleLayer::kStep, rest = 0.1f - 2 * step;
    // The first step only gives birth. The second ends at age step with a velocity of 4.5 * step,
    // held for step seconds; the last ends at age step + rest and lasts rest seconds.
    const float moved = 4.5f * step * step + 4.5f * (step + rest) * rest;
    EXPECT_NEAR(layer->getParticles()[0].position.y, -moved, 1e-6);
}

// Live particles after each step (lives long enough that none dies).
TEST_F(FxParticleLayerTest, EmissionPerStepByModeAndTimeGrowth) {
    // The counts follow from the emission interval. Continuous with time growth: 10 births over a
    // life of 30 frames (1 s) is one per 0.1 s, so steps of 0.031 s reach the second birth at step
    // 4 (0.124 s), the third at step 7 (0.217 s) and the fourth at step 10 (0.31 s). Until stop
    // with time growth: 4 births in 11 frames is one per 0.092 s, so steps of 0.03 s also reach
    // them at steps 4, 7 and 10, and then the count stays at 4.
    struct Row {
        const char* what;
        Keys keys;
        float firstStep, step;
        // The length of this list also sets how many steps the row runs.
        std::vector<int> live;
    } rows[] = {
        {"burst, pre-warmed at once",
         {{"birth_count", "4"}, {"life", "90"}, {"life_variation", "30"}},
         0.02f,
         0.03f,
         {4, 4, 4}},
        {"burst with time growth: what the first step's accumulator allows",
         {{"birth_count", "4"}, {"life", "90"}, {"life_variation", "30"}, {"useTimeGrowth", "true"}},
         0.02f,
         0.03f,
         {3, 3, 3}},
        {"until stop: pre-warm, then up to 4 more within the period",
         {{"emitType", R"("untilStop")"},
          {"birth_count", "4"},
          {"emitter_stop", "11"},
          {"life", "60"},
          {"life_variation", "50"},
          {"randomValue", "11"}},
         0.03f,
         0.03f,
         {4, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8}},
        {"until stop with time growth: one cycle of 4",
         {{"emitType", R"("untilStop")"},
          {"birth_count", "4"},
          {"emitter_stop", "11"},
          {"life", "60"},
          {"life_variation", "50"},
          {"randomValue", "11"},
          {"useTimeGrowth", "true"}},
         0.03f,
         0.03f,
         {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4}},
        {"continuous with time growth: one per 0.1 s",
         {{"emitType", R"("continuous")"}, {"birth_count", "10"}, {"life", "30"}, {"useTimeGrowth", "true"}},
         0.031f,
         0.031f,
         {1, 1, 1, 2, 2, 2, 3, 3, 3, 4}},
        {"continuous, pre-warmed to the full pool",
         {{"emitType", R"("continuous")"}, {"birth_count", "5"}, {"life", "30"}},
         0.031f,
         0.031f,
         {5, 5, 5}},
    };
    for (const Row& row : rows) {
        // Every row builds its own effect, so no elapsed time or live particle carries over from
        // the row before.
        FxEffect* effect = effectOf(effectFile(10, {particleLayer("p", row.keys)}));
        ParticleLayer* layer = particleLayerOf(effect);
        ASSERT_NE(layer, nullptr) << row.what;
        show(effect);
        std::vector<int> live;
        for (std::size_t i = 0; i < row.live.size(); ++i) {
            run(layer, i == 0 ? row.firstStep : row.step);
            live.push_back(layer->getLiveCount());
        }
        EXPECT_EQ(live, row.live) << row.what;
    }
}

// Emit count 5 over 1 s and lives of 0.5 s: head starts 0, 0.2 and 0.4 s stay, 0.6 and 0.8 s
// would be dead already.
TEST_F(FxParticleLayerTest, PreWarmKeepsOnlyParticlesStillAlive) {
    FxEffect* effect = effectOf(effectFile(10, {particleLayer("p", {{"emitType", R"("untilStop")"},
                                                                    {"birth_count", "5"},
                                                                    {"emitter_stop", "30"},
                                                                    {"life", "15"}})}));
    ParticleLayer* layer = particleLayerOf(effect);
    show(effect);
    // A tiny step is enough to set off the pre-warm and adds next to nothing to the ages.
    layer->stepParticles(0.001f);
    // The test must stop here on a wrong count, because the loop below reads three particles by
    // index.
    ASSERT_EQ(layer->getLiveCount(), 3);
    std::vector<float> ages;
    for (int i = 0; i < 3; ++i)
        ages.push_back(layer->getParticles()[static_cast<std::size_t>(i)].age);
    // Sorting makes the checks independent of the order in which the pool holds the particles.
    std::sort(ages.begin(), ages.end());
    // Head starts run in whole frames, so they may pass their time by part of one.
    EXPECT_EQ(ages[0], 0.0f);
    // Ages are fractions of the 0.5 s life, so head starts of 0.2 s and 0.4 s become 0.4 and 0.8,
    // while 0.6 s would be 1.2 and past the end. One frame of overshoot is about 0.033 / 0.5 =
    // 0.067, which the tolerance of 0.07 covers.
    EXPECT_NEAR(ages[1], 0.4f, 0.07f);
    EXPECT_NEAR(ages[2], 0.8f, 0.07f);
}

// Bits 1, 1, 0, 0, 1: hidden, the layer draws nothing and its time stands still; each change
// of visibility empties it and the next visible frame starts over with a pre-warm.
TEST_F(FxParticleLayerTest, HiddenLayersFreezeAndAVisibilityChangeEmptiesThem) {
    // The keys at 0, 2 and 4 switch the layer on, off and on again, and a key holds until the next
    // one. Each main loop call below shows one frame, so the five calls walk through the five bits
    // in order.
    FxEffect* effect = placed(effectFile(
        10,
        {layer(parentLayer("particle", "p", "",
                           material("white.png", 1) + R"(, "layerSpecialAttribute": {"particleName": ")" +
                               writeParticle(particleFile({{"birth_count", "3"}, {"speed", "1"}})) + "\"}",
                           R"([{"index": 0, "attributes": 1}, {"index": 2, "attributes": 0},
                                   {"index": 4, "attributes": 1}])"))}));
    ParticleLayer* layer = particleLayerOf(effect);
    ASSERT_NE(layer, nullptr);
    layer->stepParticles(0.1f);
    EXPECT_EQ(layer->getElapsed(), 0.0f) << "not visible yet: no step";
    effect->play();
    director->mainLoop(kFrame);
    director->mainLoop(kFrame);
    EXPECT_EQ(layer->getLiveCount(), 3);
    EXPECT_GT(layer->getElapsed(), 0.0f);
    director->mainLoop(kFrame);
    EXPECT_EQ(layer->getLiveCount(), 0);
    EXPECT_EQ(layer->getElapsed(), 0.0f) << "the change restarts the emission";
    // Stepping the layer directly, past the director, shows that the layer itself refuses the time
    // while hidden.
    layer->stepParticles(0.1f);
    EXPECT_EQ(layer->getElapsed(), 0.0f) << "a hidden layer does not step";
    director->mainLoop(kFrame);
    EXPECT_EQ(layer->getLiveCount(), 0);
    director->mainLoop(kFrame);
    // All three are back after a single visible frame. Had the emission carried on from before,
    // the count would not jump from 0 to 3 by a pre-warm.
    EXPECT_EQ(layer->getLiveCount(), 3) << "pre-warmed again";
}

// The model file's layer, one effect frame a step, against tests/game/fx/particle_model.py:
// positions, sizes, colours and alphas of every live particle at chosen frames.
TEST_F(FxParticleLayerTest, OneLayerMatchesThePythonModel) {
    gx::FileUtils* files = gx::FileUtils::getInstance();
    const std::string name =
        writeParticle(files->getStringFromFile(VOSTEL_TEST_DATA "/EffectSystem/Particle/model_layer.json"));
    FxEffect* effect = effectOf(effectFile(
        40, {layer(parentLayer("particle", "p", "",
                               material("white.png", 1) + R"(, "layerSpecialAttribute": {"particleName": ")" +
                                   name + "\"}"))}));
    ParticleLayer* layer = particleLayerOf(effect);
    ASSERT_NE(layer, nullptr);
    show(effect);

    std::ifstream in(VOSTEL_TEST_DATA "/fx/particle_model.txt");
    ASSERT_TRUE(in.good());
    int frame = 0, frames = 0;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // A "frame" line gives a frame number and a live count, and that many particle lines follow
    // it. The file is read whole beforehand so that the inner loop can look ahead; the outer loop
    // then passes over the particle lines, as they start with another word.
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::istringstream words(lines[n]);
        std::string kind;
        words >> kind;
        if (kind != "frame")
            continue;
        int want = 0, live = 0;
        words >> want >> live;
        // The layer can only run forward, so the frames in the data file must be in ascending
        // order.
        while (frame < want) {
            run(layer, kFrame);
            ++frame;
        }
        ++frames;
        // The counts must agree before the particles are compared, as the loop indexes both the
        // pool and the data lines by this number.
        ASSERT_EQ(layer->getLiveCount(), live) << "frame " << frame;
        for (int i = 0; i < live; ++i) {
            std::istringstream values(lines[n + 1 + static_cast<std::size_t>(i)]);
            std::string word;
            int index = 0;
            float x, y, z, size, r, g, b, a;
            values >> word >> index >> x >> y >> z >> size >> r >> g >> b >> a;
            // The live particles sit at the front of the pool, in the same order as the model
            // lists them. The index check below would show a different order.
            const gx::fx::Particle& p = layer->getParticles()[static_cast<std::size_t>(i)];
            const std::string where = "frame " + std::to_string(frame) + " particle " + std::to_string(i);
            EXPECT_EQ(p.index, index) << where;
            // Positions and sizes are allowed a wider tolerance than colours and alpha, which are
            // checked to 1e-5.
            EXPECT_NEAR(p.position.x, x, 1e-3) << where;
            EXPECT_NEAR(p.position.y, y, 1e-3) << where;
            EXPECT_NEAR(p.position.z, z, 1e-3) << where;
            EXPECT_NEAR(p.size, size, 1e-3) << where;
            EXPECT_NEAR(p.colour.x, r, 1e-5) << where;
            EXPECT_NEAR(p.colour.y, g, 1e-5) << where;
            EXPECT_NEAR(p.colour.z, b, 1e-5) << where;
            EXPECT_NEAR(p.alpha, a, 1e-5) << where;
        }
    }
    // This keeps the test from passing on a data file that has no frame lines.
    EXPECT_GT(frames, 0) << "no frames read";
}

// Individual positions in the space of a particle-space node: a particle is born where the
// layer is in that space and stays there when the effect moves; without the node the effect
// itself is the space.
TEST_F(FxParticleLayerTest, IndividualPositionsStayBehindInTheirSpace) {
    FxEffect* effect = placed(effectFile(
        10,
        {particleLayer("p", {{"useIndividualPos", "true"}, {"birth_count", "1"}, {"useTimeGrowth", "true"}},
                       1, R"("baseLayerAttributes": [{"name": "X", "value": 50}])")}));
    // The space is set before playing, because the particle's birth point is worked out in it on
    // the first frame.
    effect->setParticleSpaceNode(scene);
    ParticleLayer* layer = particleLayerOf(effect);
    effect->play();
    director->mainLoop(kFrame);
    ASSERT_EQ(layer->getLiveCount(), 1);
    // This is a copy, not a reference, so it still holds the birth point after the next frame has
    // updated the particle.
    const Vec3 born = layer->getParticles()[0].position;
    // The layer's own X of 50 comes on top of the effect's 480 in the scene.
    EXPECT_NEAR(born.x, 530.0f, 1e-3) << "the layer's place in the scene";
    EXPECT_NEAR(born.y, 320.0f, 1e-3);
    // The effect jumps from 480 to 100. A particle tied to it would shift by -380, but this one
    // must keep its 530.
    effect->setPositionX(100);
    director->mainLoop(kFrame);
    EXPECT_NEAR(layer->getParticles()[0].position.x, born.x, 1e-3) << "left behind";

    // The same file without a space node: the particle is now measured from the effect, so the 480
    // and 320 of its place in the scene drop out and just the layer's 50 remains.
    FxEffect* own = placed(effectFile(
        10,
        {particleLayer("p", {{"useIndividualPos", "true"}, {"birth_count", "1"}, {"useTimeGrowth", "true"}},
                       1, R"("baseLayerAttributes": [{"name": "X", "value": 50}])")}));
    ParticleLayer* ownLayer = particleLayerOf(own);
    own->play();
    director->mainLoop(kFrame);
    ASSERT_EQ(ownLayer->getLiveCount(), 1);
    EXPECT_NEAR(ownLayer->getParticles()[0].position.x, 50.0f, 1e-3) << "relative to the effect";
    EXPECT_NEAR(ownLayer->getParticles()[0].position.y, 0.0f, 1e-3);
}
