/*
 * Draws a fixed picture through a node grid while one effect runs on it, and compares the rendered
 * frame with a stored image. Each entry of kCases names an effect, a way to make it and a number
 * of frames; the parameterized test turns each entry into a test of its own through frameAfter.
 * Time moves in fixed steps, so a case reaches the same progress in each run.
 */
#include <string>

#include "2d/LayerColor.h"
#include "2d/NodeGrid.h"
#include "2d/Scene.h"
#include "actions/ActionGrid3D.h"
#include "actions/ActionTiledGrid.h"
#include "actions/PageTurn3D.h"
#include "engine/2d/SpriteTestSupport.h"
#include "support/GoldenImage.h"

using gx::Color4B;
using gx::Size;
using gx::Vec2;

namespace {

// Vertical bars, horizontal stripes and a white square over a dark ground: bends, twists and
// gaps in the picture show how the grid moved.
gx::Node* picture() {
    gx::Node* root = gx::Node::create();
    root->addChild(gx::LayerColor::create(Color4B(20, 20, 40, 255)));
    const Color4B colours[2] = {Color4B(220, 60, 60, 255), Color4B(60, 160, 220, 255)};
    // Bars of 60 every 120 leave gaps as wide as themselves: the last one starts at 840 and the
    // picture spans 960 x 640. Stripes and square are added later and so lie on top.
    for (int i = 0; i < 8; ++i) {
        gx::LayerColor* bar = gx::LayerColor::create(colours[i % 2], 60, 640);
        bar->setPosition(i * 120.0f, 0.0f);
        root->addChild(bar);
    }
    for (int j = 0; j < 5; ++j) {
        gx::LayerColor* stripe = gx::LayerColor::create(Color4B(240, 220, 80, 255), 960, 16);
        stripe->setPosition(0.0f, 60.0f + j * 120.0f);
        root->addChild(stripe);
    }
    gx::LayerColor* square = gx::LayerColor::create(Color4B(255, 255, 255, 255), 160, 160);
    // With a side of 160 the square is centred on (480, 320), where the lens and twirl cases have
    // their centres.
    square->setPosition(400, 240);
    root->addChild(square);
    return root;
}

// The name ends up in both the golden image's path and the test's name, so it must be unique and
// keep to letters, digits and underscores. The maker is a plain function pointer, which a lambda
// without captures converts to; the effect is thus made inside the running test and not while the
// table is initialised.
struct GoldenCase {
    const char* name;
    gx::FiniteTimeAction* (*make)();
    int frames;
};

class GridGolden : public SpriteGLTest, public ::testing::WithParamInterface<GoldenCase> {
protected:
    // The picture in a node grid running the effect, drawn after the given number of frames
    // of 1/60 s (the first frame shows the start).
    host::Pixels frameAfter(gx::FiniteTimeAction* effect, int frames) {
        gx::Scene* scene = gx::Scene::create();
        gx::NodeGrid* node = gx::NodeGrid::create();
        node->addChild(picture());
        scene->addChild(node);
        director->setClearColor(gx::Color4F(0, 0, 0, 1));
        // The engine's own perspective, under which the effects' depth shows.
        director->setProjection(gx::Director::Projection::_3D);
        director->runWithScene(scene);
        node->runAction(effect);
        // The first frame takes no time off the effect, so 16 frames are 15 steps or 0.25 s, which
        // is progress 0.25 for an effect of one second; 31 frames give 0.5.
        for (int i = 0; i < frames; ++i)
            director->mainLoop(1.0f / 60.0f);
        return readPixels();
    }
};

const GoldenCase kCases[] = {
    {"waves3d", []() -> gx::FiniteTimeAction* { return gx::Waves3D::create(1, Size(15, 10), 2, 40); }, 16},
    {"lens3d",
     []() -> gx::FiniteTimeAction* { return gx::Lens3D::create(1, Size(15, 10), Vec2(480, 320), 240); }, 2},
    {"twirl",
     []() -> gx::FiniteTimeAction* { return gx::Twirl::create(1, Size(12, 8), Vec2(480, 320), 1, 2.5f); },
     16},
    {"pageturn3d", []() -> gx::FiniteTimeAction* { return gx::PageTurn3D::create(1, Size(15, 10)); }, 16},
    {"shuffletiles", []() -> gx::FiniteTimeAction* { return gx::ShuffleTiles::create(1, Size(8, 6), 7); },
     31},
    {"fadeouttrtiles", []() -> gx::FiniteTimeAction* { return gx::FadeOutTRTiles::create(1, Size(8, 6)); },
     41},
};

} // namespace

TEST_P(GridGolden, EffectAtAFixedFrame) {
    const GoldenCase& c = GetParam();
    const host::Pixels frame = frameAfter(c.make(), c.frames);
    EXPECT_TRUE(testsupport::matchesGolden(frame, std::string("actions/grid_") + c.name, {2, 200}));
}

INSTANTIATE_TEST_SUITE_P(Effects, GridGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return std::string(info.param.name);
                         });
