#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "director/DirectorStats.h"
#include "engine/renderer/RendererTestSupport.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"

#include <cstdio>
#include <string>
#include <vector>

// The statistics lines in the lower-left corner, drawn over the scene by the Director.
class DirectorStatsTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        if (HasFatalFailure())
            return;
        scene = gx::Scene::create();
        auto* layer = gx::LayerColor::create(gx::Color4B(0, 0, 80, 255), 400, 300);
        layer->setPosition(300, 200);
        scene->addChild(layer);
        director->runWithScene(scene);
    }

    host::Pixels frame() {
        director->mainLoop(0.2f);
        return readPixels();
    }

    // Lit pixels in the lower-left corner where the lines are drawn.
    static int litInCorner(const host::Pixels& pixels) {
        int lit = 0;
        for (int y = 640 - 140; y < 640; ++y)
            for (int x = 0; x < 220; ++x)
                lit += pixels.at(x, y)[0] > 128 ? 1 : 0;
        return lit;
    }

    gx::Scene* scene = nullptr;
};

TEST_F(DirectorStatsTest, TheDirectorDrawsTheLinesWhileSwitchedOn) {
    EXPECT_EQ(litInCorner(frame()), 0);
    director->setDisplayStats(true);
    EXPECT_GT(litInCorner(frame()), 300);
    director->setDisplayStats(false);
    EXPECT_EQ(litInCorner(frame()), 0);
}

TEST_F(DirectorStatsTest, TextsCarryTheFiguresOfTheLastFrame) {
    gx::DirectorStats stats;
    director->mainLoop(0.2f);
    gx::Renderer* renderer = director->getRenderer();
    ASSERT_GT(renderer->getDrawnBatches(), 0);
    // Figures no earlier frame had: the last shown values are kept for the process.
    renderer->addDrawnBatches(1000);
    renderer->addDrawnVertices(90000);
    auto* image = new gx::Image();
    const std::vector<unsigned char> pixels(128 * 128 * 4, 255);
    ASSERT_TRUE(image->initWithRawData(pixels.data(), ssize_t(pixels.size()), 128, 128, 8));
    ASSERT_NE(director->getTextureCache()->addImage(image, "stats-test-texture"), nullptr);
    image->release();
    stats.recordDrawStats(*renderer);
    stats.step(true, 0.2f, 0.016f);
    ASSERT_TRUE(stats.hasLabels());
    EXPECT_EQ(stats.getLabel(0)->getString(), "00.0") << "the rate waits for half a second";
    char calls[64], verts[64];
    std::snprintf(calls, sizeof(calls), "GL calls:%6lld", (long long)renderer->getDrawnBatches());
    std::snprintf(verts, sizeof(verts), "GL verts:%6lld", (long long)renderer->getDrawnVertices());
    EXPECT_EQ(stats.getLabel(1)->getString(), calls);
    EXPECT_EQ(stats.getLabel(2)->getString(), verts);
    EXPECT_EQ(stats.getLabel(3)->getString().rfind("Text mem:", 0), 0u);
    EXPECT_EQ(stats.getLabel(4)->getString(), "000.00") << "no script engine, nothing to show";
    // The process's size rarely stays put between two frames; when it does, the label
    // keeps the text it had.
    const std::string total = stats.getLabel(5)->getString();
    EXPECT_TRUE(total.rfind("Total mem:", 0) == 0 || total == "000.00") << total;
    stats.step(true, 0.2f, 0.016f);
    stats.step(true, 0.2f, 0.016f);
    EXPECT_EQ(stats.getLabel(0)->getString(), "5.0 / 0.016") << "three frames in 0.6 seconds";
    // Rebuilt labels start from their first texts.
    stats.requestRebuild();
    stats.step(false, 0.2f, 0.016f);
    EXPECT_EQ(stats.getLabel(0)->getString(), "00.0");
}
