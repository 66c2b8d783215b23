#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec3.h"
#include "renderer/Renderer.h"
#include "renderer/VisitingCamera.h"

namespace {

bool g_defaultCamera = true;

// A 960 x 640 visible area seen one point a pixel.
class CheckVisibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = gx::VisitingCamera::getHooks();
        gx::VisitingCamera::Hooks hooks;
        hooks.isDefaultCamera = [] { return g_defaultCamera; };
        hooks.projectGL = [](const gx::Vec3& p) { return gx::Vec2(p.x, p.y); };
        hooks.visibleRect = [] { return gx::Rect(0, 0, 960, 640); };
        gx::VisitingCamera::setHooks(hooks);
        g_defaultCamera = true;
    }
    void TearDown() override { gx::VisitingCamera::setHooks(saved); }
    gx::VisitingCamera::Hooks saved;
};

gx::Mat4 at(float x, float y) {
    gx::Mat4 m;
    gx::Mat4::createTranslation(x, y, 0.0f, &m);
    return m;
}

} // namespace

TEST_F(CheckVisibilityTest, ACentreWithinTheAreaGrownByHalfTheSizeIsVisible) {
    gx::Renderer renderer;
    const gx::Size size(100, 100);
    // The node's origin is its bottom-left corner, so its centre is 50 further on.
    const struct {
        float x, y;
        bool visible;
    } cases[] = {
        {400, 300, true},   // inside
        {-100, 300, true},  // centre at -50: on the grown edge
        {-101, 300, false}, // just beyond it
        {910, 300, true},   // centre at 960: the area's own edge
        {960, 640, true},   // centre at (1010, 690): the grown top-right corner
        {961, 300, false},  // centre at 1011
        {300, -101, false}, // below the grown bottom
    };
    for (const auto& c : cases)
        EXPECT_EQ(renderer.checkVisibility(at(c.x, c.y), size), c.visible) << c.x << "," << c.y;

    // A 200 x 20 bar grows the area by 100 x 10; turned a quarter, by 10 x 100. Both
    // centres lie at (480, -90).
    const gx::Size bar(200, 20);
    EXPECT_FALSE(renderer.checkVisibility(at(380, -100), bar));
    gx::Mat4 turned;
    gx::Mat4::createRotationZ(1.5707964f, &turned);
    turned.m[12] = 490.0f;
    turned.m[13] = -190.0f;
    EXPECT_TRUE(renderer.checkVisibility(turned, bar));
}

TEST_F(CheckVisibilityTest, OnlyTheDefaultCameraCulls) {
    gx::Renderer renderer;
    g_defaultCamera = false;
    EXPECT_TRUE(renderer.checkVisibility(at(-5000, -5000), gx::Size(10, 10)));
}
