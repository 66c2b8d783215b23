// The panel particle renderer: corner tables per face direction, faint particles take no
// quad, a shared buffer gets copies, and golden frames of the panel kinds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FxParticleSceneTest.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/ParticleRendererPanel.h"
#include "support/GoldenImage.h"

using namespace fxtest;
using gx::Vec3;
using gx::fx::FxEffect;
using gx::fx::ParticleLayer;
using gx::fx::ParticleRendererPanel;

namespace {

// The tests skip the scene's main loop except in the golden one: stillLayer gives a layer whose
// particles are already born, the test overwrites the particles, draw writes them to the vertex
// buffer, and panelOf gives access to what was written.
class FxParticleRendererTest : public FxParticleSceneTest {
protected:
    // A layer holding `count` still particles at the origin, visible.
    ParticleLayer* stillLayer(const Keys& keys, int count = 1) {
        // The keys are JSON texts over the defaults of particleFile. The count is written last, so
        // it wins over a birth_count the caller put in its own keys.
        Keys all = keys;
        all["birth_count"] = std::to_string(count);
        all["useTimeGrowth"] = "true";
        FxEffect* effect = effectOf(effectFile(10, {particleLayer("p", all)}));
        ParticleLayer* layer = particleLayerOf(effect);
        // The effect must be visible before any time is handed over. The single frame in run then
        // sets off the burst, and the visit draws it once. The effect is not added to the scene,
        // so nothing else moves the layer on.
        show(effect);
        run(layer, kFrame);
        return layer;
    }
    // Answers null when the layer has a renderer of another kind.
    static ParticleRendererPanel* panelOf(ParticleLayer* layer) {
        return dynamic_cast<ParticleRendererPanel*>(layer->getRenderer());
    }
    // Goes straight to the renderer, past the layer's advance, so no time passes and the values a
    // test wrote into particles or motion state are drawn as they stand.
    void draw(ParticleLayer* layer) { layer->getRenderer()->draw(renderer, gx::Mat4::IDENTITY, 0); }
};

// Reads as many vertices as there are wanted corners, so the written quad count should be checked
// first. The tolerance absorbs the rounding of the axes and the move.
void expectCorners(const gx::fx::EffectVertex* v, const std::vector<Vec3>& want, const std::string& what) {
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(v[i].position.x, want[i].x, 1e-5) << what << " vertex " << i;
        EXPECT_NEAR(v[i].position.y, want[i].y, 1e-5) << what << " vertex " << i;
        EXPECT_NEAR(v[i].position.z, want[i].z, 1e-5) << what << " vertex " << i;
    }
}

} // namespace

// One particle at (1, 2, 3) of size 2 and shape (1, 2, 1): half width 1, half height 2.
TEST_F(FxParticleRendererTest, CornerTablesPerFaceDirection) {
    // The corners also carry the expected quad count, at four to a quad: the eight of a crossed
    // row mean two quads. Their order matters, as they are compared one by one with the buffer.
    struct Row {
        const char* what;
        const char* kind;
        const char* face;
        Vec3 velocity;
        std::vector<Vec3> corners; // before the move to (1, 2, 3)
    } rows[] = {
        {"flat quad in the XZ plane",
         "flat",
         "face3",
         Vec3(),
         {{-1, 0, 2}, {1, 0, 2}, {-1, 0, -2}, {1, 0, -2}}},
        {"crossed quads",
         "crossed",
         "face3",
         Vec3(),
         {{1, -2, 0}, {1, 2, 0}, {-1, -2, 0}, {-1, 2, 0}, {0, -2, -1}, {0, 2, -1}, {0, -2, 1}, {0, 2, 1}}},
        {"billboard", "flat", "billboard", Vec3(), {{-1, -2, 0}, {1, -2, 0}, {-1, 2, 0}, {1, 2, 0}}},
        {"crossed billboard: one quad",
         "crossed",
         "billboard",
         Vec3(),
         {{-1, -2, 0}, {1, -2, 0}, {-1, 2, 0}, {1, 2, 0}}},
        // Side (0, 0, 1), up the motion (1, 0, 0).
        {"along a sideways velocity",
         "flat",
         "velocity",
         Vec3(3, 0, 0),
         {{-2, 0, -1}, {2, 0, -1}, {-2, 0, 1}, {2, 0, 1}}},
        // Straight up the reference is (0, 0, -1): side (-1, 0, 0), third (0, 0, 1).
        {"along a velocity straight up",
         "crossed",
         "velocity",
         Vec3(0, 3, 0),
         {{1, -2, 0}, {1, 2, 0}, {-1, -2, 0}, {-1, 2, 0}, {0, -2, -1}, {0, 2, -1}, {0, -2, 1}, {0, 2, 1}}},
    };
    // Kind and face direction come from the particle file, so each row needs a layer of its own.
    // The added quotes make the values JSON strings.
    for (const Row& row : rows) {
        ParticleLayer* layer = stillLayer({{"particleType", std::string("\"") + row.kind + "\""},
                                           {"particleFaceDirection", std::string("\"") + row.face + "\""}});
        // Stops here if the burst gave no particle, as the next line takes the first one without a
        // check.
        ASSERT_EQ(layer->getLiveCount(), 1) << row.what;
        gx::fx::Particle& p = layer->getParticles()[0];
        // Set after the birth frame, so that the emitter, the motion and the size key have no say
        // in the corners. With shape height 2, the half height is 2 * 2 / 2 = 2.
        p.position = Vec3(1, 2, 3);
        p.size = 2;
        p.shape = Vec3(1, 2, 1);
        // Only the direction should count: a speed of 3 still gives corners 2 away along the
        // motion, which is the half height.
        p.velocity = row.velocity;
        draw(layer);
        ParticleRendererPanel* panel = panelOf(layer);
        ASSERT_NE(panel, nullptr) << row.what;
        // A crossed particle facing the camera has four corners in its row, so 4 / 4 = 1 quad is
        // expected where the other crossed rows expect 2.
        EXPECT_EQ(panel->getWrittenQuads(), static_cast<int>(row.corners.size() / 4)) << row.what;
        std::vector<Vec3> moved;
        // For example the flat quad's first corner (-1, 0, 2) becomes (0, 2, 5).
        for (const Vec3& c : row.corners)
            moved.emplace_back(c.x + 1, c.y + 2, c.z + 3);
        expectCorners(panel->getVertices(), moved, row.what);
    }
}

// Alpha of the particle times the layer's: below 0.01 there is no quad, and the rest close up.
TEST_F(FxParticleRendererTest, FaintParticlesTakeNoQuad) {
    // Three particles, so that the one dropped is in the middle and would leave a gap if the quads
    // kept their particles' places.
    ParticleLayer* layer = stillLayer({}, 3);
    ASSERT_EQ(layer->getLiveCount(), 3);
    auto& particles = layer->getParticles();
    particles[0].alpha = 0.5f;
    // Just under the limit of 0.01, while the third particle's 0.02 is just over it.
    particles[1].alpha = 0.009f;
    particles[2].alpha = 0.02f;
    // Three different channels show whether the alpha is multiplied into the colour: (1, 0.5, 0)
    // times 0.02 gives the (0.02, 0.01, 0) expected below.
    particles[2].colour = gx::Vec4(1, 0.5f, 0, 1);
    draw(layer);
    ParticleRendererPanel* panel = panelOf(layer);
    EXPECT_EQ(panel->getWrittenQuads(), 2);
    EXPECT_EQ(panel->getBuffer()->getQuadDrawCount(), 2);
    // Four vertices to a quad, so index 4 is the first corner of the second quad.
    const gx::Vec4 c = panel->getVertices()[4].color;
    EXPECT_FLOAT_EQ(c.w, 0.02f) << "the third particle moved up to the second quad";
    EXPECT_FLOAT_EQ(c.x, 0.02f);
    EXPECT_FLOAT_EQ(c.y, 0.01f);
    EXPECT_FLOAT_EQ(c.z, 0.0f);

    // Takes the whole of the layer's alpha away, so even the particle at 0.5 falls under the
    // limit. The particles themselves are unchanged.
    layer->getMotionState().alphaOffset = -1.0f;
    draw(layer);
    EXPECT_EQ(panel->getWrittenQuads(), 0) << "a layer faded out entirely";
    // No reset lies between the two draws, so falling from 2 to 0 shows that a layer alone on its
    // buffer replaces the count. On a shared buffer the counts add up until a reset.
    EXPECT_EQ(panel->getBuffer()->getQuadDrawCount(), 0);
}

// Two layers under one batch key share the buffer: each writes its own quads and appends them.
TEST_F(FxParticleRendererTest, ASharedBufferGetsCopiesOfEveryLayersQuads) {
    // Both layers use the same keys, texture and vboType, which puts them under one batch key.
    Keys keys = {{"birth_count", "2"}, {"useTimeGrowth", "true"}};
    FxEffect* effect = effectOf(effectFile(10, {particleLayer("a", keys, 3), particleLayer("b", keys, 3)}));
    show(effect);
    ParticleLayer* a = particleLayerOf(effect, 0);
    ParticleLayer* b = particleLayerOf(effect, 1);
    auto* buffer = panelOf(a)->getBuffer();
    // The counts below only make sense on one common buffer, so the test stops if there are two.
    ASSERT_EQ(buffer, panelOf(b)->getBuffer());
    EXPECT_FALSE(buffer->isExclusive());
    // Two layers of two flat particles at one quad each. The room is reserved before either layer
    // has run.
    EXPECT_EQ(buffer->getReservedQuads(), 4);
    buffer->reset();
    run(a, kFrame);
    run(b, kFrame);
    EXPECT_EQ(buffer->getQuadDrawCount(), 4);
    // Appending adds to the count, so without this reset the second round would start from the 4
    // quads of the first.
    buffer->reset();
    // Set before run, which both advances and draws the layer. The layer has no motions, so the
    // offset has to last through the advance for the count to stay 0.
    a->getMotionState().alphaOffset = -1.0f;
    run(a, kFrame);
    EXPECT_EQ(buffer->getQuadDrawCount(), 0) << "nothing appended for no quads";
}

// Five panel layers side by side, at effect frames 6 and 24: flat quads rising from a panel,
// spinning crossed quads leaving a ring, billboards out of a sphere in a colour gradient,
// streaks along their flight, and a 4 x 4 sheet stepping through its cells.
TEST_F(FxParticleRendererTest, GoldenPanelKinds) {
    // A seed whose first table values spread the few particles well.
    const auto seeded = [](Keys keys) {
        // Replaces the default seed of particleFile. The golden images depend on it, so another
        // value means new images.
        keys["randomValue"] = "12345";
        return keys;
    };
    // Each layer has its own vboType, 1 to 5, and so its own batch. The X attributes keep them
    // side by side around the effect's place. The default life of 60 frames outlasts the last
    // image at 24. The gradient layer uses the white texture so that only its own colours show,
    // and the sheet's 4 x 4 cells match the grid texture.
    const std::string effect = effectFile(
        60, {particleLayer("a_flat",
                           seeded({{"formation", R"("panel")"},
                                   {"emitter_width", "80"},
                                   {"emitter_height", "80"},
                                   {"emitPlace", R"("surface")"},
                                   {"birth_count", "6"},
                                   {"size", "28"},
                                   {"motionType", R"("fixed")"},
                                   {"direction_vector_x", "0"},
                                   {"direction_vector_y", "1"},
                                   {"direction_vector_z", "0"},
                                   {"directionVariation", "0"},
                                   {"speed", "1.5"}}),
                           1, R"("baseLayerAttributes": [{"name": "X", "value": -360}])"),
             particleLayer("b_crossed",
                           seeded({{"particleType", R"("crossed")"},
                                   {"formation", R"("round")"},
                                   {"emitter_rad", "40"},
                                   {"emitPlace", R"("edges")"},
                                   {"birth_count", "6"},
                                   {"size", "36"},
                                   {"motionType", R"("outward")"},
                                   {"speed", "1"},
                                   {"isUseAutoRoation", "true"},
                                   {"roationType", R"("fixedAxis")"},
                                   {"roationAngle", "180"},
                                   {"roationAngleVar", "0"},
                                   {"offsetAngle", "20"},
                                   {"offsetAngleVar", "0"},
                                   {"roationX", "0"},
                                   {"roationY", "1"},
                                   {"roationZ", "0"},
                                   {"roationVar", "0"}}),
                           2, R"("baseLayerAttributes": [{"name": "X", "value": -180}])"),
             particleLayer("c_billboard",
                           seeded({{"particleFaceDirection", R"("billboard")"},
                                   {"formation", R"("sphere")"},
                                   {"emitter_rad", "50"},
                                   {"emitPlace", R"("volume")"},
                                   {"birth_count", "8"},
                                   {"size", "30"},
                                   {"speed", "1"},
                                   {"isUseAnimationColor", "true"},
                                   {"useColorType", R"("single")"},
                                   {"useColorMixer", R"("16711680;4278255360")"},
                                   {"isUseAnimationAlpha", "true"},
                                   {"useAlphaType", R"("single")"},
                                   {"useAlphaMixer", R"("255;65408")"}}),
                           3, R"("baseLayerAttributes": [{"name": "X", "value": 0}])", "white.png"),
             particleLayer("d_velocity",
                           seeded({{"particleFaceDirection", R"("velocity")"},
                                   {"birth_count", "6"},
                                   {"size", "40"},
                                   {"particleShapeWidth", "0.3"},
                                   {"particleShapeHeight", "1.5"},
                                   {"motionType", R"("horizontal")"},
                                   {"speed", "2"}}),
                           4, R"("baseLayerAttributes": [{"name": "X", "value": 180}])"),
             particleLayer("e_sheet",
                           seeded({{"particleFaceDirection", R"("billboard")"},
                                   {"birth_count", "1"},
                                   {"size", "90"},
                                   {"uvStepAnim", "true"},
                                   {"uvOffset", "0"},
                                   {"uvSpeed", "2.5"},
                                   {"uNum", "4"},
                                   {"vNum", "4"}}),
                           5, R"("baseLayerAttributes": [{"name": "X", "value": 330}])")});
    // Unlike effectOf, this adds the effect to the scene, so the main loop updates and draws it.
    FxEffect* node = placed(effect);
    node->play();
    // Counts from 0 to 24 inclusive, so the first image is taken after 7 steps and the last after
    // 25.
    for (int frame = 0; frame <= 24; ++frame) {
        // A fixed step of 1/30 second keeps the images independent of how fast the machine runs.
        director->mainLoop(kFrame);
        if (frame == 6) {
            EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "fx/particles_6", {3, 20}));
        }
    }
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "fx/particles_24", {3, 20}));
}

// The texture corners written at bind stay until the layer's motions change the mapping.
TEST_F(FxParticleRendererTest, TextureCornersChangeOnlyWithTheMapping) {
    // The birth frame has already bound the renderer, so the texture corners are there before the
    // first draw below.
    ParticleLayer* layer = stillLayer({});
    ParticleRendererPanel* panel = panelOf(layer);
    // A copy, as a reference would follow the buffer and the comparisons would always hold.
    const gx::Vec2 bound = panel->getVertices()[0].texCoord;
    // No mapping change has been announced, so the corners are compared exactly, without a
    // tolerance.
    draw(layer);
    EXPECT_EQ(panel->getVertices()[0].texCoord.x, bound.x);
    EXPECT_EQ(panel->getVertices()[0].texCoord.y, bound.y);
    layer->getMotionState().uOffset = 0.25f;
    // The flag announces the new mapping to the renderer. The offset is set by hand here, so the
    // flag has to be raised by hand too; the draw lowers it again.
    layer->getMotionState().textureChanged = true;
    draw(layer);
    EXPECT_NEAR(panel->getVertices()[0].texCoord.x, bound.x + 0.25f, 1e-5);
    EXPECT_FALSE(layer->getMotionState().textureChanged) << "the change is taken";
}
