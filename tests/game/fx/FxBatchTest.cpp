// The effect batch: planes of one key and material share one command, keys are submitted
// in ascending order, small buffers share the index buffer, nothing queued draws nothing,
// reset drops the frame, commands are 3D only under the camera of flag 2, the data's
// breaches of the batch contract draw nothing of the drawable that breaks it, and the planes
// of a shared buffer keep its quads right as they hide, show, fade and move.
#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "3d/Camera.h"
#include "FxSceneTest.h"
#include "game/fx/BatchBufferCallbacks.h"
#include "game/fx/BatchBufferPosTexColor.h"
#include "game/fx/BatchRenderer.h"
#include "game/fx/EffectMaterial.h"
#include "game/fx/EmptyLayer.h"
#include "game/fx/GeometryLayer.h"
#include "game/fx/GeometryPlane.h"
#include "renderer/IndexBuffer.h"
#include "renderer/RenderQueue.h"
#include "renderer/StateBlock.h"
#include "renderer/Renderer.h"
#include "support/GLCallCounter.h"

using namespace fxtest;
using gx::fx::BatchBufferCallbacks;
using gx::fx::BatchBufferPosTexColor;
using gx::fx::FxEffect;

namespace {

std::string planeLayer(const std::string& uid, const std::string& texture, int key) {
    return layer(parentLayer("geometry", uid, "", material(texture, key) + ", " + plane(100, 60)));
}

class FxBatchTest : public FxSceneTest {
protected:
    // One played frame of the scene: the draw calls the GL saw and the renderer counted.
    struct Frame {
        int glDraws;
        long long batches;
        long long indices;
    };
    Frame frame() {
        testsupport::GLCallCounter::reset();
        director->mainLoop(kFrame);
        return {testsupport::GLCallCounter::count("glDrawElements") +
                    testsupport::GLCallCounter::count("glDrawArrays"),
                static_cast<long long>(renderer->getDrawnBatches()),
                static_cast<long long>(renderer->getDrawnVertices())};
    }
    // What the effect queued in one visit of its own, in order.
    std::vector<gx::RenderCommand*> queuedBy(FxEffect* effect) {
        renderer->clean();
        effect->visit(renderer, gx::Mat4::IDENTITY, gx::Node::FLAGS_TRANSFORM_DIRTY);
        std::vector<gx::RenderCommand*> commands =
            renderer->getRenderQueue(0).getSubQueue(gx::RenderQueue::GLOBALZ_ZERO);
        renderer->clean();
        return commands;
    }
    static gx::fx::EffectMaterial materialOf(const std::string& key) {
        gx::fx::EffectMaterial material;
        material.uniqueKey = key;
        material.srcFactor = GL_ONE;
        material.dstFactor = GL_ONE_MINUS_SRC_ALPHA;
        return material;
    }
};

} // namespace

TEST_F(FxBatchTest, PlanesOfOneKeyShareOneDrawAndKeysGoInAscendingOrder) {
    // c comes first in the file; keys, not names or file order, decide the submission.
    FxEffect* effect = placed(effectFile(10, {planeLayer("c", "white.png", 7), planeLayer("a", "grid.png", 3),
                                              planeLayer("b", "grid.png", 3)}));
    effect->play();
    const Frame played = frame();
    EXPECT_EQ(played.glDraws, 2);
    EXPECT_EQ(played.batches, 2);
    EXPECT_EQ(played.indices, 12 + 6);

    gx::fx::BatchRenderer* batch = effect->getBatchRenderer();
    BatchBufferPosTexColor* shared = batch->getBuffer<BatchBufferPosTexColor>(3);
    BatchBufferPosTexColor* own = batch->getBuffer<BatchBufferPosTexColor>(7);
    EXPECT_FALSE(shared->isExclusive());
    EXPECT_TRUE(own->isExclusive());
    const std::vector<gx::RenderCommand*> queued = queuedBy(effect);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0], &shared->getCommand());
    EXPECT_EQ(queued[1], &own->getCommand());
    EXPECT_TRUE(queued[0]->isTransparent());
    EXPECT_TRUE(queued[0]->isSkipBatching());

    // Nothing queued: nothing submitted. Queued, then reset: nothing drawn.
    BatchBufferPosTexColor* lone = batch->getBuffer<BatchBufferPosTexColor>(3);
    lone->draw(renderer, gx::Mat4::IDENTITY, gx::Vec4(1, 1, 1, 1));
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0u);
    gx::fx::EffectQuad quad{};
    lone->appendQuads(&quad, 1);
    EXPECT_EQ(lone->getQuadDrawCount(), 1);
    batch->reset();
    batch->draw(renderer, gx::Mat4::IDENTITY, gx::Vec4(1, 1, 1, 1));
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0u);
    renderer->clean();
}

// Planes of a shared buffer write their quads in place while each keeps the quad it had.
// After every frame the buffer's first quads must hold the visible planes' corners in visit
// order, whoever moved up or back, and only a frame that changed something uploads.
TEST_F(FxBatchTest, SharedQuadsFollowTheirPlanesAsTheyHideShowFadeAndMove) {
    // b is hidden on frame 1 only; a fades on frame 2.
    FxEffect* effect = placed(effectFile(
        10, {layer(parentLayer("geometry", "a", "", material("grid.png", 3) + ", " + plane(100, 60)),
                   "[" + motion("Alpha", {{0, 0}, {1, 0}, {2, -0.5f}}) + "]"),
             layer(parentLayer("geometry", "b", "", material("grid.png", 3) + ", " + plane(80, 40),
                               R"([{"index": 0, "attributes": 1}, {"index": 1, "attributes": 0},
                                   {"index": 2, "attributes": 1}])")),
             layer(parentLayer("geometry", "c", "", material("grid.png", 3) + ", " + plane(60, 20)))}));
    std::vector<const gx::fx::GeometryPlane*> planes;
    for (const auto& child : effect->getRoot()->getChildLayers()) {
        auto* layer = dynamic_cast<gx::fx::GeometryLayer*>(child.get());
        planes.push_back(layer ? dynamic_cast<const gx::fx::GeometryPlane*>(layer->getGeometry()) : nullptr);
        ASSERT_NE(planes.back(), nullptr);
    }
    BatchBufferPosTexColor* buffer = effect->getBatchRenderer()->getBuffer<BatchBufferPosTexColor>(3);
    ASSERT_FALSE(buffer->isExclusive());
    const auto* a = planes[0];
    const auto* b = planes[1];
    const auto* c = planes[2];

    struct Step {
        const char* name;
        float moveTo; // the effect's x before the frame; 0 leaves it
        std::vector<const gx::fx::GeometryPlane*> visible;
        int uploads;
    };
    const Step steps[] = {
        {"frame 0: all in their first quads", 0, {a, b, c}, 1},
        {"frame 1: moved, b hidden, c moves up into b's quad", 600, {a, c}, 1},
        {"frame 2: b back, c back in the quad it left a frame ago", 0, {a, b, c}, 1},
        {"frame 3: nothing changed", 0, {a, b, c}, 0},
        {"frame 4: moved, each in its kept quad", 400, {a, b, c}, 1},
    };
    effect->play();
    for (const Step& step : steps) {
        if (step.moveTo != 0)
            effect->setPositionX(step.moveTo);
        const Frame played = frame();
        EXPECT_EQ(played.indices, static_cast<long long>(step.visible.size()) * 6) << step.name;
        EXPECT_EQ(testsupport::GLCallCounter::count("glBufferSubData"), step.uploads) << step.name;
        for (std::size_t k = 0; k < step.visible.size(); ++k) {
            const gx::fx::EffectVertex* quad = buffer->quadAt(static_cast<int>(k) * 4);
            ASSERT_NE(quad, nullptr);
            EXPECT_EQ(std::memcmp(quad, step.visible[k]->getCorners(), sizeof(gx::fx::EffectQuad)), 0)
                << step.name << ", quad " << k;
        }
    }
    EXPECT_FLOAT_EQ(a->getCorners()[0].color.w, 0.5f) << "the fade reached the quad";
}

TEST_F(FxBatchTest, SmallBuffersShareTheIndexBufferLargeOnesHaveTheirOwn) {
    gx::fx::BatchRenderer batch;
    auto* small = batch.getBuffer<BatchBufferPosTexColor>(1);
    auto* large = batch.getBuffer<BatchBufferPosTexColor>(2);
    int index = -1;
    ASSERT_TRUE(small->reserveQuads(240, index));
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(large->reserveQuads(241, index));
    batch.forEach([](gx::fx::BatchBufferInterface* buffer) { buffer->prepare(); });
    EXPECT_EQ(small->getIndexBuffer(), BatchBufferPosTexColor::sharedIndexBuffer());
    EXPECT_EQ(small->getIndexBuffer()->getIndexNumber(), 1440);
    ASSERT_NE(large->getIndexBuffer(), nullptr);
    EXPECT_NE(large->getIndexBuffer(), BatchBufferPosTexColor::sharedIndexBuffer());
    EXPECT_EQ(large->getIndexBuffer()->getIndexNumber(), 1446);

    // Two bytes an index on the GPU.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, large->getIndexBuffer()->getVBO());
    GLint size = 0;
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(size, 1446 * 2);
}

TEST_F(FxBatchTest, CommandsAre3DOnlyUnderTheCameraOfFlagTwo) {
    FxEffect* effect = placed(effectFile(10, {planeLayer("a", "grid.png", 1)}));
    effect->play();
    director->mainLoop(kFrame);
    BatchBufferPosTexColor* buffer = effect->getBatchRenderer()->getBuffer<BatchBufferPosTexColor>(1);
    EXPECT_FALSE(buffer->getCommand().is3D());

    gx::Camera* camera = gx::Camera::createPerspective(60, 960.0f / 640.0f, 1, 2000);
    camera->setCameraFlag(2);
    camera->setDepth(1);
    camera->setPosition3D(gx::Vec3(480, 320, 600));
    camera->lookAt(gx::Vec3(480, 320, 0));
    scene->addChild(camera);
    effect->setCameraMask(2);
    director->mainLoop(kFrame);
    EXPECT_TRUE(buffer->getCommand().is3D());
    EXPECT_TRUE(buffer->getStateBlock()->getDepthTest()) << "the depth test stays on under that camera";
}

// Each breach: the drawable that breaks the contract draws nothing, the others draw, and
// nothing is written past a vertex array (ASan watches).
TEST_F(FxBatchTest, BreachesOfTheContractDrawNothingOfTheDrawable) {
    struct Case {
        const char* name;
        std::vector<std::string> layers;
        long long indices;
    };
    const Case cases[] = {
        {"a plane and a cylinder under one key",
         {planeLayer("a", "grid.png", 4),
          layer(parentLayer("geometry", "b", "",
                            material("grid.png", 4) + ", " + cylinder(50, 50, 80, 12, false)))},
         6},
        {"two materials under one key", {planeLayer("a", "grid.png", 4), planeLayer("b", "white.png", 4)}, 6},
    };
    for (const Case& c : cases) {
        FxEffect* effect = placed(effectFile(10, c.layers));
        effect->play();
        const Frame played = frame();
        EXPECT_EQ(played.batches, 1) << c.name;
        EXPECT_EQ(played.indices, c.indices) << c.name;
        effect->removeFromParent();
    }

    // Appends past the reserved quads are dropped; reservations stop at 16,384 quads.
    gx::fx::BatchRenderer batch;
    auto* buffer = batch.getBuffer<BatchBufferPosTexColor>(1);
    int index = 0;
    ASSERT_TRUE(buffer->reserveQuads(1, index));
    ASSERT_TRUE(buffer->reserveQuads(1, index));
    buffer->prepare();
    const gx::fx::EffectMaterial material = materialOf("k");
    ASSERT_TRUE(buffer->setMaterial(&material));
    std::vector<gx::fx::EffectQuad> quads(3);
    buffer->appendQuads(quads.data(), 3);
    EXPECT_EQ(buffer->getQuadDrawCount(), 2);
    buffer->appendQuads(quads.data(), 1);
    EXPECT_EQ(buffer->getQuadDrawCount(), 2);
    buffer->setQuadDrawCount(5);
    EXPECT_EQ(buffer->getQuadDrawCount(), 2);
    EXPECT_EQ(buffer->quadAt(8), nullptr);
    const gx::fx::EffectMaterial other = materialOf("other");
    EXPECT_TRUE(buffer->setMaterial(&material));
    EXPECT_FALSE(buffer->setMaterial(&other));
    EXPECT_FALSE(buffer->setMaterial(nullptr));

    auto* huge = batch.getBuffer<BatchBufferPosTexColor>(2);
    EXPECT_FALSE(huge->reserveQuads(16385, index));
    EXPECT_TRUE(huge->reserveQuads(16384, index));
    EXPECT_FALSE(huge->reserveQuads(1, index));
    EXPECT_EQ(huge->getReservedQuads(), 16384);
    EXPECT_EQ(batch.getBuffer<BatchBufferCallbacks>(2), nullptr) << "another kind under a key";
}

TEST_F(FxBatchTest, CallbacksRunInOrderOncePerFrame) {
    gx::fx::BatchRenderer batch;
    auto* callbacks = batch.getBuffer<BatchBufferCallbacks>(5);
    callbacks->reserve(2);
    batch.forEach([](gx::fx::BatchBufferInterface* buffer) { buffer->prepare(); });
    std::vector<int> ran;
    callbacks->addCallback(
        [&ran](const gx::Vec4& color, const gx::Mat4&) { ran.push_back(int(color.x * 10)); });
    callbacks->addCallback([&ran](const gx::Vec4&, const gx::Mat4&) { ran.push_back(2); });
    batch.draw(renderer, gx::Mat4::IDENTITY, gx::Vec4(0.5f, 0, 0, 1));
    batch.draw(renderer, gx::Mat4::IDENTITY, gx::Vec4(0.5f, 0, 0, 1));
    EXPECT_EQ(ran, (std::vector<int>{5, 2}));
    callbacks->addCallback([&ran](const gx::Vec4&, const gx::Mat4&) { ran.push_back(3); });
    batch.reset();
    batch.draw(renderer, gx::Mat4::IDENTITY, gx::Vec4(1, 1, 1, 1));
    EXPECT_EQ(ran.size(), 2u);
}
