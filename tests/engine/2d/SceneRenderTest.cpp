/*
 * Draws small scenes of coloured layers through the director and checks single pixels of the
 * result, covering draw order, camera masks, background clearing and the scene's own transform. A
 * test builds its scene, hands it to draw(), which runs it and renders one frame, and then passes
 * what readPixels() returns to at(). The last test renders nothing and calls the screen-point hit
 * test directly.
 */
#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "2d/LayerRadialGradient.h"
#include "2d/Scene.h"
#include "3d/Camera.h"
#include "3d/CameraBackgroundBrush.h"
#include "engine/renderer/RendererTestSupport.h"
#include "support/GoldenImage.h"

using gx::Color4B;
using gx::Vec2;

namespace {

// Clears the colour buffer, so a pass that clears wipes what earlier passes drew.
class ClearBrush : public gx::CameraBackgroundBrush {
public:
    ClearBrush(float r, float g, float b) : _r(r), _g(g), _b(b) {}
    void drawBackground(gx::Camera*) override {
        glClearColor(_r, _g, _b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

private:
    float _r, _g, _b;
};

// The position is the square's bottom-left corner, because a layer ignores its anchor point until
// a caller switches that off.
gx::LayerColor* square(Color4B color, float side, Vec2 position) {
    gx::LayerColor* layer = gx::LayerColor::create(color, side, side);
    layer->setPosition(position);
    return layer;
}

} // namespace

class SceneRenderTest : public RendererGLTest {
protected:
    void draw(gx::Scene* scene) {
        director->runWithScene(scene);
        director->drawScene();
    }
    // (x, y) from the bottom-left, as the scene places things.
    ::testing::AssertionResult at(const host::Pixels& frame, int x, int y, int r, int g, int b) {
        // Rows in the frame count from the top, so y is flipped for a height of 640: y = 0 reads
        // row 639.
        const std::uint8_t* p = frame.at(x, 639 - y);
        // Two steps of slack per channel absorb rounding in blending and colour conversion; alpha
        // is not compared.
        if (std::abs(p[0] - r) > 2 || std::abs(p[1] - g) > 2 || std::abs(p[2] - b) > 2)
            return ::testing::AssertionFailure()
                   << "(" << x << "," << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(SceneRenderTest, ColourLayersAndNestedTransformedNodes) {
    director->setClearColor(gx::Color4F(0, 0, 0, 1));
    gx::Scene* scene = gx::Scene::create();
    scene->addChild(gx::LayerColor::create(Color4B(30, 30, 60, 255)));

    gx::LayerGradient* gradient = gx::LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    gradient->setContentSize(gx::Size(360, 240));
    gradient->setPosition(40, 360);
    scene->addChild(gradient);

    gx::LayerRadialGradient* radial = gx::LayerRadialGradient::create(
        Color4B(255, 255, 0, 255), Color4B(0, 255, 0, 0), 140.0f, Vec2(150, 150), 0.25f);
    radial->setContentSize(gx::Size(300, 300));
    radial->setPosition(540, 300);
    scene->addChild(radial);

    // A rotated parent around its centre, a scaled and rotated child drawn over it, and a
    // child with negative z drawn under it.
    gx::LayerColor* parent = square(Color4B(240, 240, 240, 255), 200, Vec2(220, 170));
    // From here the position places the square's centre, so the parent is centred on (220, 170),
    // the pixel checked below.
    parent->setIgnoreAnchorPointForPosition(false);
    parent->setRotation(15.0f);
    scene->addChild(parent);
    gx::LayerColor* over = square(Color4B(200, 0, 200, 255), 100, Vec2(100, 100));
    over->setIgnoreAnchorPointForPosition(false);
    over->setScale(0.5f);
    over->setRotation(45.0f);
    parent->addChild(over);
    // Spans 150 to 230 in a parent 200 wide, so a strip sticks out and stays visible although the
    // parent covers the rest.
    parent->addChild(square(Color4B(0, 160, 160, 255), 80, Vec2(150, 150)), -1);
    // Half transparent over the background.
    scene->addChild(square(Color4B(255, 255, 255, 128), 120, Vec2(700, 60)));

    draw(scene);
    const host::Pixels frame = readPixels();
    EXPECT_TRUE(at(frame, 220, 170, 200, 0, 200)); // the child over its parent's centre
    // Centre of the half-transparent square: white at 128/255 adds 128, the background keeps
    // 127/255 of itself, so 30 gives about 15 and 60 about 30.
    EXPECT_TRUE(at(frame, 760, 120, 142, 142, 157));
    EXPECT_TRUE(testsupport::matchesGolden(frame, "2d/scene_layers", {2, 40}));
}

TEST_F(SceneRenderTest, TwoCamerasDrawInRenderOrderAndOnlyTheFirstClears) {
    gx::Scene* scene = gx::Scene::create();
    gx::Camera* second = gx::Camera::create();
    second->setDepth(1);
    second->setCameraFlag(2);
    scene->addChild(second);

    // The brush starts with one reference owned by the test; release() gives it up once the camera
    // holds the brush.
    auto* firstBrush = new ClearBrush(0.5f, 0.5f, 0.5f);
    scene->getDefaultCamera()->setBackgroundBrush(firstBrush);
    firstBrush->release();
    // Magenta appears in no expected pixel, so a clear by the second camera would show up at once.
    auto* secondBrush = new ClearBrush(1.0f, 0.0f, 1.0f);
    second->setBackgroundBrush(secondBrush);
    secondBrush->release();

    gx::LayerColor* seenByFirst = square(Color4B(255, 0, 0, 255), 200, Vec2(100, 100));
    scene->addChild(seenByFirst);
    gx::LayerColor* seenBySecond = square(Color4B(0, 255, 0, 255), 200, Vec2(200, 200));
    scene->addChild(seenBySecond);
    seenBySecond->setCameraMask(2);
    // Under a parent the first camera cannot see, a child it could see is skipped too.
    gx::LayerColor* hidden = square(Color4B(0, 0, 255, 255), 50, Vec2(0, 0));
    seenBySecond->addChild(hidden);
    // Mask 1 alone would make this square visible to the first camera; only its parent's mask 2
    // keeps it out of that pass.
    hidden->setCameraMask(1, false);

    draw(scene);
    const host::Pixels frame = readPixels();
    // Outside both squares, so only the background shows: 0.5 * 255 rounds to 128.
    EXPECT_TRUE(at(frame, 50, 50, 128, 128, 128)); // cleared once, by the first camera
    EXPECT_TRUE(at(frame, 150, 150, 255, 0, 0));   // first pass
    EXPECT_TRUE(at(frame, 250, 250, 0, 255, 0));   // second pass over the first
    // The blue child would cover 200 to 250 on both axes, so this pixel would be blue if either
    // pass drew it.
    EXPECT_TRUE(at(frame, 210, 210, 0, 255, 0));   // the masked-out child is not drawn
    EXPECT_TRUE(at(frame, 380, 380, 0, 255, 0));
}

TEST_F(SceneRenderTest, AnInvisibleCameraIsSkippedAndDoesNotCountAsFirst) {
    gx::Scene* scene = gx::Scene::create();
    scene->getDefaultCamera()->setVisible(false);
    gx::Camera* other = gx::Camera::create();
    other->setDepth(1);
    auto* brush = new ClearBrush(0.0f, 0.0f, 1.0f);
    other->setBackgroundBrush(brush);
    brush->release();
    scene->addChild(other);
    scene->addChild(square(Color4B(255, 0, 0, 255), 100, Vec2(100, 100)));
    draw(scene);
    const host::Pixels frame = readPixels();
    // Blue proves that the brush ran: had the hidden camera counted as the first, this one would
    // not have cleared.
    EXPECT_TRUE(at(frame, 20, 20, 0, 0, 255));
    EXPECT_TRUE(at(frame, 150, 150, 255, 0, 0));
}

TEST_F(SceneRenderTest, TheSceneTransformIsAppliedTwiceInTheVisit) {
    // Records the model-view transform it is drawn with.
    class Probe : public gx::Node {
    public:
        void draw(gx::Renderer*, const gx::Mat4& transform, std::uint32_t) override { drawnAt = transform; }
        gx::Mat4 drawnAt;
    };
    gx::Scene* scene = gx::Scene::create();
    scene->setPosition(10, 0);
    auto* probe = new Probe();
    probe->setPosition(100, 0);
    scene->addChild(probe);
    // The scene keeps the probe alive from here, so the pointer can still be read after the frame.
    probe->release();
    draw(scene);
    // Element 12 is the x translation: the scene's 10 counted twice plus the probe's 100.
    EXPECT_EQ(probe->drawnAt.m[12], 120.0f);
    // On screen the default camera, a child of the scene, takes one of the two back.
    director->setClearColor(gx::Color4F(0, 0, 0, 1));
    scene->addChild(square(Color4B(255, 255, 255, 255), 100, Vec2(100, 100)));
    director->drawScene();
    const host::Pixels frame = readPixels();
    // The square's left edge lands at 100 + 20 - 10 = 110, so the two samples lie three pixels to
    // either side of it.
    EXPECT_TRUE(at(frame, 107, 150, 0, 0, 0));
    EXPECT_TRUE(at(frame, 113, 150, 255, 255, 255));
}

TEST_F(SceneRenderTest, ScreenPointsHitRectanglesThroughTheCamera) {
    gx::Camera* camera = gx::Camera::create();
    gx::Mat4 shifted;
    gx::Mat4::createTranslation(-100, -100, 0, &shifted);
    // Each row: camera or none, world-to-local, rectangle, screen point, result.
    struct Case {
        const char* what;
        bool withCamera;
        // Held by reference, so the matrices must outlive the table; IDENTITY and shifted both do.
        const gx::Mat4& worldToLocal;
        gx::Rect rect;
        Vec2 point;
        bool hit;
    };
    // The far edge belongs to the rectangle: 50 + 100 = 150 hits and 151 misses. In the
    // local-space row (105, 105) becomes (5, 5). An empty rectangle is never hit, even by a point
    // on its only x.
    const Case cases[] = {
        {"inside", true, gx::Mat4::IDENTITY, gx::Rect(50, 50, 100, 100), Vec2(100, 100), true},
        {"on the far edge", true, gx::Mat4::IDENTITY, gx::Rect(50, 50, 100, 100), Vec2(150, 150), true},
        {"outside", true, gx::Mat4::IDENTITY, gx::Rect(50, 50, 100, 100), Vec2(151, 100), false},
        {"local space", true, shifted, gx::Rect(0, 0, 10, 10), Vec2(105, 105), true},
        {"zero width", true, gx::Mat4::IDENTITY, gx::Rect(50, 50, 0, 100), Vec2(50, 100), false},
        {"no camera", false, gx::Mat4::IDENTITY, gx::Rect(50, 50, 100, 100), Vec2(100, 100), false},
    };
    for (const Case& c : cases) {
        gx::Vec3 hitPoint;
        EXPECT_EQ(gx::isScreenPointInRect(c.point, c.withCamera ? camera : nullptr, c.worldToLocal, c.rect,
                                          &hitPoint),
                  c.hit)
            << c.what;
    }
    gx::Vec3 hitPoint;
    // Asserted, because the hit point is worth reading only after a hit. It lies on the z = 0
    // plane, where one world unit matches one screen pixel.
    ASSERT_TRUE(gx::isScreenPointInRect(Vec2(120, 80), camera, gx::Mat4::IDENTITY, gx::Rect(0, 0, 200, 200),
                                        &hitPoint));
    EXPECT_NEAR(hitPoint.x, 120.0f, 1e-2f);
    EXPECT_NEAR(hitPoint.y, 80.0f, 1e-2f);
    EXPECT_NEAR(hitPoint.z, 0.0f, 1e-2f);
}
