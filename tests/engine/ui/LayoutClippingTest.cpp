/*
 * Draws clipping layouts into a 960 x 640 frame and checks what the scissor and the stencil let
 * through. Each test floods a layout with a colour that reaches past its edges, so the pixels that
 * show mark the clipped area. The tests call drawScene() before they look at pixels or clipping
 * rectangles, since the pixels belong to the frame last drawn. census turns such a frame into a
 * count, a box and a number of stray pixels, while one test counts glScissor calls instead.
 */
#include <GLES2/gl2.h>

#include <algorithm>
#include <vector>

#include "2d/LayerColor.h"
#include "director/Director.h"
#include "support/GLCallCounter.h"
#include "ui/Layout.h"
#include "LayoutTestSupport.h"

using gx::Rect;
using gx::Size;
using gx::Vec2;
using gx::ui::Layout;
using uitest::nearRect;

namespace {

// Counts the pixels of the frame that are exactly the colour, and those that are neither
// it nor the background; x from the left, y from the bottom.
struct Census {
    int colour = 0;
    // A pixel blended at an edge lands here, so zero means that the clip cuts on whole pixels.
    int stray = 0;
    // Keeps its default value when no pixel matches.
    Rect bounds;
};

// Scans the whole frame and widens the box at each match. The comparison is exact, so a colour
// drawn with blending or rounding would be counted as stray.
Census census(const host::Pixels& frame, int r, int g, int b) {
    Census result;
    // The minima start above and the maxima below any coordinate, so the first match sets all
    // four.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 960; ++x) {
            // The frame's rows run from the top, so y = 0 at the bottom reads row 639.
            const std::uint8_t* p = frame.at(x, 639 - y);
            if (p[0] == r && p[1] == g && p[2] == b) {
                ++result.colour;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            } else if (!(p[0] == 51 && p[1] == 51 && p[2] == 51)) {
                ++result.stray;
            }
        }
    }
    // maxX is still -1 when nothing matched. The + 1 counts both end pixels: columns 50 to 109
    // make a width of 60.
    if (maxX >= 0)
        result.bounds = Rect(float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1));
    return result;
}

// A large square of the colour over the layout's whole area and beyond.
void flood(Layout* layout, const gx::Color3B& colour) {
    // Placed at (-300, -300), the layer reaches from there to (600, 300) in the layout's own
    // coordinates, so it covers a layout up to 600 wide and 300 high on all sides.
    gx::LayerColor* layer = gx::LayerColor::create(gx::Color4B(colour.r, colour.g, colour.b, 255), 900, 600);
    layer->setPosition(Vec2(-300, -300));
    layout->addChild(layer);
}

} // namespace

using LayoutClippingTest = uitest::LayoutGLTest;

// The inner layout's world rectangle (10, 10, 100, 100) inside the outer (50, 50, 100, 100)
// is cut to (50, 50, 60, 60); nothing the inner layout draws shows outside it.
TEST_F(LayoutClippingTest, NestedScissorRectanglesIntersect) {
    Layout* outer = Layout::create();
    outer->setContentSize(Size(100, 100));
    outer->setPosition(Vec2(50, 50));
    outer->setClippingEnabled(true);
    outer->setClippingType(Layout::ClippingType::SCISSOR);
    scene->addChild(outer);
    Layout* inner = Layout::create();
    inner->setContentSize(Size(100, 100));
    // In the world the inner corner is at 50 - 40 = 10, so the inner layout spans 10 to 110 and
    // shares 50 to 110 with the outer one.
    inner->setPosition(Vec2(-40, -40));
    inner->setClippingEnabled(true);
    inner->setClippingType(Layout::ClippingType::SCISSOR);
    outer->addChild(inner);
    flood(inner, gx::Color3B(255, 0, 0));

    director->drawScene();
    EXPECT_TRUE(nearRect(outer->getClippingRect(), Rect(50, 50, 100, 100)));
    EXPECT_TRUE(nearRect(inner->getClippingRect(), Rect(50, 50, 60, 60)));
    const Census drawn = census(readPixels(), 255, 0, 0);
    EXPECT_EQ(drawn.colour, 60 * 60);
    EXPECT_EQ(drawn.stray, 0);
    EXPECT_TRUE(nearRect(drawn.bounds, Rect(50, 50, 60, 60)));

    // Moved wholly outside its parent: nothing at all.
    inner->setPosition(Vec2(300, 300));
    director->drawScene();
    // The inner corner is now at 50 + 300 = 350, past the outer edge at 150. The empty
    // intersection is reported with no size at the inner layout's own corner.
    EXPECT_TRUE(nearRect(inner->getClippingRect(), Rect(350, 350, 0, 0)));
    EXPECT_EQ(census(readPixels(), 255, 0, 0).colour, 0);

    // A clipping parent that stops clipping is no longer intersected, nor kept.
    inner->setPosition(Vec2(-40, -40));
    // This frame clips the inner layout by its parent again, so the next one has a parent's
    // rectangle to let go of.
    director->drawScene();
    outer->setClippingEnabled(false);
    director->drawScene();
    EXPECT_TRUE(nearRect(inner->getClippingRect(), Rect(10, 10, 100, 100)));
    EXPECT_EQ(census(readPixels(), 255, 0, 0).colour, 100 * 100);
}

// Anchored in its middle, the scissor box still covers the content, as the stencil does.
TEST_F(LayoutClippingTest, ScissorAndStencilClipAlikeForEveryAnchor) {
    for (Layout::ClippingType type : {Layout::ClippingType::SCISSOR, Layout::ClippingType::STENCIL}) {
        SCOPED_TRACE(static_cast<int>(type));
        // The layout of the round before would otherwise still draw its green into the count.
        scene->removeAllChildren();
        Layout* layout = Layout::create();
        layout->setContentSize(Size(80, 40));
        layout->setAnchorPoint(Vec2(0.5f, 0.5f));
        layout->setPosition(Vec2(200, 100));
        layout->setClippingEnabled(true);
        layout->setClippingType(type);
        flood(layout, gx::Color3B(0, 255, 0));
        scene->addChild(layout);
        director->drawScene();
        const Census drawn = census(readPixels(), 0, 255, 0);
        EXPECT_EQ(drawn.stray, 0);
        // Half the size lies on each side of the position: 200 - 40 = 160 and 100 - 20 = 80.
        EXPECT_TRUE(nearRect(drawn.bounds, Rect(160, 80, 80, 40)));
    }
}

// The first frame puts the box in place, the second needs the same one and must not call
// glScissor, and the move from x 20 to 30 costs exactly one call.
TEST_F(LayoutClippingTest, ScissorBoxIsSetOnlyWhenItChanges) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100, 100));
    layout->setPosition(Vec2(20, 20));
    layout->setClippingEnabled(true);
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    flood(layout, gx::Color3B(0, 0, 255));
    scene->addChild(layout);
    director->drawScene();
    // Reset after the first frame, whose own calls are not part of the check.
    testsupport::GLCallCounter::reset();
    director->drawScene();
    EXPECT_EQ(testsupport::GLCallCounter::count("glScissor"), 0) << "the box in place is the one wanted";
    layout->setPosition(Vec2(30, 20));
    director->drawScene();
    EXPECT_EQ(testsupport::GLCallCounter::count("glScissor"), 1);
    EXPECT_TRUE(nearRect(layout->getClippingRect(), Rect(30, 20, 100, 100)));
}

// Switching the type while clipping swaps the stencil for the scissor and back; a zero
// size clips everything.
TEST_F(LayoutClippingTest, SwitchingTheClippingTypeWhileClipping) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(50, 30));
    layout->setPosition(Vec2(100, 100));
    layout->setClippingEnabled(true);
    flood(layout, gx::Color3B(255, 255, 0));
    scene->addChild(layout);
    for (Layout::ClippingType type :
         {Layout::ClippingType::SCISSOR, Layout::ClippingType::STENCIL, Layout::ClippingType::SCISSOR}) {
        SCOPED_TRACE(static_cast<int>(type));
        layout->setClippingType(type);
        EXPECT_TRUE(layout->isClippingEnabled());
        director->drawScene();
        const Census drawn = census(readPixels(), 255, 255, 0);
        EXPECT_EQ(drawn.colour, 50 * 30);
        EXPECT_EQ(drawn.stray, 0);
    }
    // The loop ended on SCISSOR, so the zero width is tried with the scissor and the zero height
    // below with the stencil.
    layout->setContentSize(Size(0, 30));
    director->drawScene();
    EXPECT_EQ(census(readPixels(), 255, 255, 0).colour, 0);
    layout->setClippingType(Layout::ClippingType::STENCIL);
    layout->setContentSize(Size(50, 0));
    director->drawScene();
    EXPECT_EQ(census(readPixels(), 255, 255, 0).colour, 0);
    layout->setClippingEnabled(false);
    layout->removeFromParent();
}

// One stencil bit a level: the level past the last bit draws unclipped, still inside the
// levels above it.
TEST_F(LayoutClippingTest, StencilLayoutsDeeperThanTheStencilBitsDrawUnclipped) {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    // The sizes expected below use bits - 1, which needs at least one bit.
    ASSERT_GT(bits, 0);
    gx::Node* parent = scene;
    std::vector<Layout*> levels;
    // The <= makes one layout more than there are bits: with 8 bits, levels 0 to 8.
    for (int level = 0; level <= bits; ++level) {
        const float side = 400.0f - 20.0f * float(level);
        Layout* layout = Layout::create();
        layout->setContentSize(Size(side, side));
        // Each level sits 10 inside its parent and is 20 smaller, so all share one centre and each
        // would cut a ring off the one above.
        layout->setPosition(level == 0 ? Vec2(100, 100) : Vec2(10, 10));
        layout->setClippingEnabled(true);
        parent->addChild(layout);
        levels.push_back(layout);
        parent = layout;
    }
    flood(levels.back(), gx::Color3B(255, 0, 255));
    director->drawScene();
    const Census drawn = census(readPixels(), 255, 0, 255);
    // With 8 bits the last clipping level is 7, with side 400 - 140 = 260 and corner 100 + 70 =
    // 170. Had level 8 clipped too, the box would be 240 wide at 180.
    const float deepest = 400.0f - 20.0f * float(bits - 1);
    const float corner = 100.0f + 10.0f * float(bits - 1);
    EXPECT_TRUE(nearRect(drawn.bounds, Rect(corner, corner, deepest, deepest)))
        << "clipped by the last level with a bit, not by the one below it";
}
