// Effect geometries: a faded or hidden plane queues nothing and follows a move made
// meanwhile, a plane facing the camera ignores its layer's rotation, cylinders share rings by
// segment count and mapping, and golden frames of planes, a band seen from both sides and
// half a band.
#include <vector>

#include <gtest/gtest.h>

#include "FxSceneTest.h"
#include "game/fx/EmptyLayer.h"
#include "game/fx/GeometryCylinder.h"
#include "game/fx/GeometryLayer.h"
#include "game/fx/GeometryPlane.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/VertexBuffer.h"
#include "support/GoldenImage.h"

using namespace fxtest;
using gx::fx::FxEffect;

namespace {

// Fixture for tests that build an effect from text, play it and step the director by hand. frame()
// gives the number of batches drawn, and geometryOf() reaches the geometry whose corners, ring or
// command a test then reads. Corners are read after a visible frame, because drawing is what
// computes them.
class FxGeometryTest : public FxSceneTest {
protected:
    // Runs one director step and returns the batches that step drew. The first call after play()
    // shows effect frame 0, so the calls in a test line up with the frame numbers of its motions
    // and visibility entries.
    long long frame(float dt = kFrame) {
        director->mainLoop(dt);
        return static_cast<long long>(renderer->getDrawnBatches());
    }
    // The index counts the root's child layers, which stand in name order rather than file order,
    // and is not range checked. A layer of another kind, a geometry of another type and a layer
    // without geometry all give null.
    template <class T> static T* geometryOf(FxEffect* effect, std::size_t index) {
        auto* layer = dynamic_cast<gx::fx::GeometryLayer*>(effect->getRoot()->getChildLayers()[index].get());
        return layer == nullptr ? nullptr : dynamic_cast<T*>(layer->getGeometry());
    }
};

} // namespace

TEST_F(FxGeometryTest, AFadedPlaneQueuesNothingAndTakesAMoveAtItsNextVisibleFrame) {
    // The motion's values are added to the material's alpha: 1 - 1 = 0 at frames 1 and 2, and 1 +
    // 0 = 1 again at frame 3.
    FxEffect* effect = placed(effectFile(
        10, {layer(parentLayer("geometry", "p", "", material("grid.png", 1) + ", " + plane(100, 60)),
                   "[" + motion("Alpha", {{0, 0}, {1, -1}, {2, -1}, {3, 0}}) + "]")}));
    auto* plane = geometryOf<gx::fx::GeometryPlane>(effect, 0);
    ASSERT_NE(plane, nullptr);
    effect->play();
    EXPECT_EQ(frame(), 1) << "frame 0";
    // Copied by value, since getCorners() points at the plane's own corners, which a later visible
    // frame overwrites.
    const float x = plane->getCorners()[0].position.x;
    EXPECT_EQ(frame(), 0) << "frame 1: alpha 0";
    effect->setPositionX(600);
    EXPECT_EQ(frame(), 0) << "frame 2: moved while faded";
    // Compared exactly: these must be the untouched corners of frame 0.
    EXPECT_EQ(plane->getCorners()[0].position.x, x) << "not recomputed while faded";
    EXPECT_EQ(frame(), 1) << "frame 3";
    // The effect stood at x 480, so the move to 600 shifts the corner by 120.
    EXPECT_NEAR(plane->getCorners()[0].position.x, x + 120, 1e-3);
    EXPECT_FLOAT_EQ(plane->getCorners()[0].color.w, 1.0f);
}

// A hidden layer draws nothing, so its plane cannot see a move made meanwhile: back in view,
// it must still stand where the moved effect puts it.
TEST_F(FxGeometryTest, APlaneHiddenWhileItsEffectMovesComesBackInPlace) {
    // Each entry sets the visibility from its index on: shown at 0, hidden at 1, shown again at 2.
    // Alpha stays 1 throughout, so it is the layer's visibility alone that stops the drawing.
    FxEffect* effect = placed(effectFile(
        10, {layer(parentLayer("geometry", "p", "", material("grid.png", 1) + ", " + plane(100, 60),
                               R"([{"index": 0, "attributes": 1}, {"index": 1, "attributes": 0},
                                   {"index": 2, "attributes": 1}])"))}));
    auto* plane = geometryOf<gx::fx::GeometryPlane>(effect, 0);
    ASSERT_NE(plane, nullptr);
    effect->play();
    EXPECT_EQ(frame(), 1) << "frame 0";
    const float x = plane->getCorners()[0].position.x;
    // The move falls between two visible frames, so frame 2 has to compute the corners anew
    // instead of reusing those of frame 0.
    effect->setPositionX(600);
    EXPECT_EQ(frame(), 0) << "frame 1: hidden while moved";
    EXPECT_EQ(frame(), 1) << "frame 2";
    EXPECT_NEAR(plane->getCorners()[0].position.x, x + 120, 1e-3);
}

// The layer's alpha offset holds while it is hidden: back in view, the plane keeps it.
TEST_F(FxGeometryTest, APlaneBackInViewKeepsItsFade) {
    // Frame 1 has no entry and keeps the value of frame 0, which gives the counts 1, 1, 0, 1
    // below. The single alpha key at frame 0 holds for the later frames too, so frame 3 must show
    // 1 - 0.5 = 0.5.
    FxEffect* effect = placed(effectFile(
        10, {layer(parentLayer("geometry", "p", "", material("grid.png", 1) + ", " + plane(100, 60),
                               R"([{"index": 0, "attributes": 1}, {"index": 2, "attributes": 0},
                                   {"index": 3, "attributes": 1}])"),
                   "[" + motion("Alpha", {{0, -0.5f}}) + "]")}));
    auto* plane = geometryOf<gx::fx::GeometryPlane>(effect, 0);
    ASSERT_NE(plane, nullptr);
    effect->play();
    for (long long expected : {1, 1, 0, 1})
        EXPECT_EQ(frame(), expected);
    EXPECT_FLOAT_EQ(plane->getCorners()[0].color.w, 0.5f);
}

TEST_F(FxGeometryTest, APlaneFacingTheCameraKeepsOnlyScaleAndPlace) {
    FxEffect* effect = placed(
        effectFile(10, {layer(parentLayer("geometry", "p", "",
                                          material("grid.png", 1) + ", " + plane(100, 60, true) +
                                              R"(, "baseLayerAttributes": [{"name": "RotationZ", "value": 30},
                                      {"name": "RotationX", "value": 20}, {"name": "ScaleX", "value": 2}])"))}));
    auto* plane = geometryOf<gx::fx::GeometryPlane>(effect, 0);
    ASSERT_NE(plane, nullptr);
    effect->play();
    frame();
    const gx::fx::EffectVertex* c = plane->getCorners();
    // The effect stands at (480, 320). Width 100 scaled by 2 reaches 100 to each side, 380 to 580,
    // and height 60 reaches 30 up and down, 290 to 350. Corners go left to right, the lower y
    // first.
    const float expected[4][2] = {{380, 290}, {580, 290}, {380, 350}, {580, 350}};
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_NEAR(c[corner].position.x, expected[corner][0], 1e-3) << corner;
        EXPECT_NEAR(c[corner].position.y, expected[corner][1], 1e-3) << corner;
        // With the turn about x applied, a corner 30 above the centre would lie about 10 off this
        // plane (30 · sin 20°).
        EXPECT_NEAR(c[corner].position.z, 0.0f, 1e-3) << corner;
    }
}

TEST_F(FxGeometryTest, CylindersShareRingsBySegmentsAndMapping) {
    auto band = [](const std::string& uid, int edges, bool sphere) {
        return layer(parentLayer("geometry", uid, "",
                                 material("grid.png", 5) + ", " + cylinder(10, 10, 10, edges, sphere)));
    };
    // With the names a to e, file order and name order agree, so the indices 0 to 4 match this
    // list.
    FxEffect* effect = placed(effectFile(10, {band("a", 24, false), band("b", 24, true), band("c", 24, false),
                                              band("d", 150, false), band("e", 0, false)}));
    auto* a = geometryOf<gx::fx::GeometryCylinder>(effect, 0);
    auto* b = geometryOf<gx::fx::GeometryCylinder>(effect, 1);
    auto* c = geometryOf<gx::fx::GeometryCylinder>(effect, 2);
    auto* d = geometryOf<gx::fx::GeometryCylinder>(effect, 3);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(a->getRingBuffer(), gx::fx::GeometryCylinder::ringBuffer(24));
    // The sphere mapping enters the key as 1000 added to the segment count, 24 + 1000, so the two
    // mappings of one count get separate rings.
    EXPECT_EQ(b->getRingBuffer(), gx::fx::GeometryCylinder::ringBuffer(1024));
    EXPECT_NE(a->getRingBuffer(), b->getRingBuffer());
    EXPECT_EQ(c->getRingBuffer(), a->getRingBuffer());
    // Two vertices at each of 24 + 1 positions around the ring.
    EXPECT_EQ(a->getRingBuffer()->getVertexNumber(), 50);
    // 150 edges are cut to 100 segments, and the ring follows the cut count: 2 · (100 + 1) = 202.
    EXPECT_EQ(d->getSegments(), 100);
    EXPECT_EQ(d->getRingBuffer()->getVertexNumber(), 202);
    EXPECT_EQ(geometryOf<gx::fx::GeometryCylinder>(effect, 4), nullptr) << "no edges, no geometry";

    effect->play();
    // Bands a and c share a ring and still queue a command each; e has no geometry and adds none.
    EXPECT_EQ(frame(), 4) << "one command a band";
    EXPECT_FALSE(a->getCommand().is3D());
    EXPECT_FALSE(a->getStateBlock()->getCullFace()) << "a double-faced material";
}

// A flat plane in the effect's tilted XZ plane (left) and one facing the camera (right),
// both showing the grid.
TEST_F(FxGeometryTest, GoldenPlanes) {
    // The layers stand 200 to either side of the effect. The facing plane's turn of 40 about y
    // must leave no trace in the picture.
    placed(
        effectFile(10, {layer(parentLayer("geometry", "flat", "",
                                          material("grid.png", 1) + ", " + plane(200, 200) +
                                              R"(, "baseLayerAttributes": [{"name": "X", "value": -200}])")),
                        layer(parentLayer("geometry", "facing", "",
                                          material("grid.png", 2) + ", " + plane(160, 160, true) +
                                              R"(, "baseLayerAttributes": [{"name": "X", "value": 200},
                                      {"name": "RotationY", "value": 40}])"))}))
        ->play();
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "fx/planes", {3, 20}));
}

// An open band wider at the top, drawn from both sides although its material culls: the
// inside of the far half shows above the near half.
TEST_F(FxGeometryTest, GoldenBandSeenFromBothSides) {
    // Written out instead of taken from material(), whose double-faced material would show both
    // sides anyway.
    const std::string culled = R"("materialUrl": "grid.png", "blendType": "alpha0", "isDepthWrite": false,
        "materialIsDblFace": false, "disableDepthCompare": true, "materialAlpha": 1, "materialBright": 1, "vboType": 1)";
    placed(effectFile(10,
                      {layer(parentLayer("geometry", "band", "",
                                         culled + ", " + cylinder(220, 140, 200, 24, false) +
                                             R"(, "baseLayerAttributes": [{"name": "Y", "value": -100}])"))}))
        ->play();
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "fx/band", {3, 20}));
}

// A circumference motion of 0.5: half the band, from angle 0 to -π.
TEST_F(FxGeometryTest, GoldenHalfBand) {
    // The one key at frame 0 is in force from the first frame, so a single step shows the half:
    // 0.5 · 2π = π.
    placed(effectFile(10,
                      {layer(parentLayer("geometry", "band", "",
                                         material("grid.png", 1) + ", " + cylinder(220, 140, 200, 24, false) +
                                             R"(, "baseLayerAttributes": [{"name": "Y", "value": -100}])"),
                             "[" + motion("Circumference", {{0, 0.5f}}) + "]")}))
        ->play();
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "fx/half_band", {3, 20}));
}
