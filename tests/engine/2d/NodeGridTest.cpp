#include "2d/Grid3D.h"
#include "2d/LayerColor.h"
#include "2d/NodeGrid.h"
#include "2d/Scene.h"
#include "2d/TiledGrid3D.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Texture2D.h"
#include "support/GoldenImage.h"

#include <cmath>

using gx::Color4B;
using gx::Size;
using gx::Vec2;
using gx::Vec3;

namespace {

// Eight vertical bars over a dark background and a white square in the middle: bends and
// gaps in the picture show where the mesh moved.
gx::Node* bars() {
    gx::Node* root = gx::Node::create();
    root->addChild(gx::LayerColor::create(Color4B(20, 20, 40, 255)));
    const Color4B colours[2] = {Color4B(220, 60, 60, 255), Color4B(60, 160, 220, 255)};
    for (int i = 0; i < 8; ++i) {
        gx::LayerColor* bar = gx::LayerColor::create(colours[i % 2], 60, 640);
        bar->setPosition(i * 120.0f, 0.0f);
        root->addChild(bar);
    }
    gx::LayerColor* square = gx::LayerColor::create(Color4B(255, 255, 255, 255), 160, 160);
    square->setPosition(400, 240);
    root->addChild(square);
    return root;
}

Vec3 moved(const Vec3& point, float dx, float dy) {
    return Vec3(point.x + dx, point.y + dy, point.z);
}

::testing::AssertionResult same(const Vec3& actual, const Vec3& expected) {
    if (actual.x == expected.x && actual.y == expected.y && actual.z == expected.z)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

} // namespace

class NodeGridTest : public SpriteGLTest {
protected:
    host::Pixels draw(gx::Node* content) {
        gx::Scene* scene = gx::Scene::create();
        scene->addChild(content);
        director->setClearColor(gx::Color4F(0, 0, 0, 1));
        director->runWithScene(scene);
        director->drawScene();
        return readPixels();
    }
};

TEST_F(NodeGridTest, MeshLayoutOfBothGrids) {
    gx::Grid3D* grid = gx::Grid3D::create(Size(2, 2));
    ASSERT_NE(grid, nullptr);
    // A 960 x 640 window gets a 1024 x 1024 picture; the mesh covers the window.
    EXPECT_EQ(grid->getTexture()->getPixelsWide(), 1024);
    EXPECT_EQ(grid->getTexture()->getPixelsHigh(), 1024);
    EXPECT_EQ(grid->getGridRect().size.width, 960);
    EXPECT_EQ(grid->getGridRect().size.height, 640);
    EXPECT_EQ(grid->getStep().x, 480);
    EXPECT_EQ(grid->getStep().y, 320);
    // Cell (1, 0) is cell 1: a = 3, b = 6, c = 7, d = 4.
    const unsigned short cell[6] = {3, 6, 4, 6, 7, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grid->getIndices()[6 + i], cell[i]) << i;
    EXPECT_TRUE(same(grid->getOriginalVertex(Vec2(1, 2)), Vec3(480, 640, 0)));
    EXPECT_FLOAT_EQ(grid->getTexCoordinates()[0 * 2 + 1], 0.0f);
    grid->setVertex(Vec2(1, 1), Vec3(10, 20, 30));
    EXPECT_TRUE(same(grid->getVertex(Vec2(1, 1)), Vec3(10, 20, 30)));
    EXPECT_TRUE(same(grid->getOriginalVertex(Vec2(1, 1)), Vec3(480, 320, 0)));

    // Flipped, the mesh is rebuilt and rows count down from the top of the content (point 1 is at y = 320).
    grid->setTextureFlipped(true);
    const gx::Texture2D* texture = grid->getTexture();
    EXPECT_FLOAT_EQ(grid->getTexCoordinates()[1],
                    texture->getContentSizeInPixels().height / texture->getPixelsHigh());
    EXPECT_FLOAT_EQ(grid->getTexCoordinates()[1 * 2 + 1],
                    (texture->getContentSizeInPixels().height - 320) / texture->getPixelsHigh());

    // The rectangle alone does not rebuild the mesh.
    grid->setGridRect(gx::Rect(100, 100, 200, 200));
    EXPECT_TRUE(same(grid->getOriginalVertex(Vec2(0, 0)), Vec3(0, 0, 0)));

    // Reused once: the moved point becomes the original, then no more.
    grid->setVertex(Vec2(1, 1), Vec3(10, 20, 30));
    grid->setReuseGrid(1);
    grid->reuse();
    EXPECT_TRUE(same(grid->getOriginalVertex(Vec2(1, 1)), Vec3(10, 20, 30)));
    grid->setVertex(Vec2(1, 1), Vec3(1, 2, 3));
    grid->reuse();
    EXPECT_TRUE(same(grid->getOriginalVertex(Vec2(1, 1)), Vec3(10, 20, 30)));

    gx::TiledGrid3D* tiled = gx::TiledGrid3D::create(Size(2, 2), gx::Rect(0, 0, 200, 100));
    ASSERT_NE(tiled, nullptr);
    // Tile (1, 0) is tile 2.
    const unsigned short tile[6] = {8, 9, 10, 9, 10, 11};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(tiled->getIndices()[12 + i], tile[i]) << i;
    const gx::Quad3 quad = tiled->getOriginalTile(Vec2(1, 0));
    EXPECT_TRUE(same(quad.bl, Vec3(100, 0, 0)));
    EXPECT_TRUE(same(quad.br, Vec3(200, 0, 0)));
    EXPECT_TRUE(same(quad.tl, Vec3(100, 50, 0)));
    EXPECT_TRUE(same(quad.tr, Vec3(200, 50, 0)));
}

// 70,000 x 70,000 tiles overflowed the int that sized the mesh: a side past 128 is refused,
// and a grid of 128 x 128 still fills its 16-bit indices.
TEST_F(NodeGridTest, GridSidesHaveACap) {
    EXPECT_EQ(gx::TiledGrid3D::create(Size(70000, 70000)), nullptr);
    EXPECT_EQ(gx::Grid3D::create(Size(129, 1)), nullptr);
    EXPECT_EQ(gx::Grid3D::create(Size(1, NAN)), nullptr);
    EXPECT_NE(gx::TiledGrid3D::create(Size(128, 128)), nullptr);
    EXPECT_NE(gx::Grid3D::create(Size(128, 128)), nullptr);
}

TEST_F(NodeGridTest, AnInactiveGridDrawsTheSubtreeAsItIs) {
    const host::Pixels plain = draw(bars());

    gx::NodeGrid* node = gx::NodeGrid::create();
    node->addChild(bars());
    gx::Grid3D* grid = gx::Grid3D::create(Size(4, 4));
    grid->setVertex(Vec2(2, 2), Vec3(0, 0, 0));
    node->setGrid(grid);
    const host::Pixels framed = draw(node);
    ASSERT_EQ(framed.width, plain.width);
    EXPECT_EQ(framed.rgba, plain.rgba);
}

TEST_F(NodeGridTest, HandMovedPointsBendThePicture) {
    gx::NodeGrid* node = gx::NodeGrid::create();
    node->addChild(bars());
    gx::Grid3D* grid = gx::Grid3D::create(Size(4, 4));
    ASSERT_NE(grid, nullptr);
    // The centre point moves right and up; the middle of the left edge moves in.
    grid->setVertex(Vec2(2, 2), moved(grid->getOriginalVertex(Vec2(2, 2)), 120, 80));
    grid->setVertex(Vec2(0, 2), moved(grid->getOriginalVertex(Vec2(0, 2)), 100, 0));
    grid->setActive(true);
    node->setGrid(grid);

    const host::Pixels frame = draw(node);
    EXPECT_TRUE(at(frame, 50, 320, 0, 0, 0));        // uncovered where the edge moved in
    EXPECT_TRUE(at(frame, 540, 370, 255, 255, 255)); // the square followed the centre
    EXPECT_TRUE(testsupport::matchesGolden(frame, "2d/grid3d_moved", {2, 200}));
}

TEST_F(NodeGridTest, HandMovedTilesSplitThePicture) {
    gx::NodeGrid* node = gx::NodeGrid::create();
    node->addChild(bars());
    gx::TiledGrid3D* grid = gx::TiledGrid3D::create(Size(4, 4));
    ASSERT_NE(grid, nullptr);
    // Every tile shrinks by 10 points on each side; tile (1, 1) also drops by 60.
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            gx::Quad3 quad = grid->getOriginalTile(Vec2(x, y));
            const float drop = (x == 1 && y == 1) ? -60.0f : 0.0f;
            quad.bl = moved(quad.bl, 10, 10 + drop);
            quad.br = moved(quad.br, -10, 10 + drop);
            quad.tl = moved(quad.tl, 10, -10 + drop);
            quad.tr = moved(quad.tr, -10, -10 + drop);
            grid->setTile(Vec2(x, y), quad);
        }
    }
    grid->setActive(true);
    node->setGrid(grid);

    const host::Pixels frame = draw(node);
    EXPECT_TRUE(at(frame, 240, 100, 0, 0, 0)); // the gap between columns
    EXPECT_TRUE(testsupport::matchesGolden(frame, "2d/tiledgrid3d_moved", {2, 200}));
}
