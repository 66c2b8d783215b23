#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "support/GoldenImage.h"

using gx::Rect;
using gx::Sprite;

namespace {

// The grid lines of a nine-slice mesh: x and u along the bottom row, y and v up the left
// column, each vertex checked against its column and row.
::testing::AssertionResult gridIs(const Sprite* sprite, const float (&xs)[4], const float (&ys)[4],
                                  const float (&us)[4], const float (&vs)[4]) {
    const auto& t = sprite->getDrawnTriangles();
    if (t.vertCount != 16 || t.indexCount != 54)
        return ::testing::AssertionFailure() << t.vertCount << " vertices, " << t.indexCount << " indices";
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const gx::V3F_C4B_T2F& v = t.verts[4 * row + column];
            const float expected[4] = {xs[column], ys[row], us[column], vs[row]};
            const float actual[4] = {v.vertices.x, v.vertices.y, v.texCoords.u, v.texCoords.v};
            for (int i = 0; i < 4; ++i)
                if (std::abs(expected[i] - actual[i]) > 1e-4f)
                    return ::testing::AssertionFailure()
                           << "vertex " << 4 * row + column << ": " << actual[0] << "," << actual[1] << " uv "
                           << actual[2] << "," << actual[3];
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

class SpriteNineSliceTest : public SpriteGLTest {
protected:
    // The 64 x 64 sheet as one sprite.
    Sprite* sheet() { return Sprite::create("sheet.png"); }
};

TEST_F(SpriteNineSliceTest, MeshVerticesAndTextureCoordinates) {
    const float e = 2.0f / 64;
    struct Case {
        const char* what;
        Rect centre;
        gx::Size content;
        bool invert, flipX, outline;
        float xs[4], ys[4], us[4], vs[4];
    };
    const Case cases[] = {
        {"middle stretches, corners keep their size",
         {0.25f, 0.25f, 0.5f, 0.5f},
         {128, 96},
         false,
         false,
         false,
         {0, 16, 112, 128},
         {0, 16, 80, 96},
         {0, 0.25f, 0.75f, 1},
         {1, 0.75f, 0.25f, 0}},
        {"content below the corners: each corner takes half",
         {0.25f, 0.25f, 0.5f, 0.5f},
         {20, 10},
         false,
         false,
         false,
         {0, 10, 10, 20},
         {0, 5, 5, 10},
         {0, 0.25f, 0.75f, 1},
         {1, 0.75f, 0.25f, 0}},
        {"inverted: the middle keeps its size, the borders scale",
         {0.25f, 0.25f, 0.5f, 0.5f},
         {128, 96},
         true,
         false,
         false,
         {0, 48, 80, 128},
         {0, 32, 64, 96},
         {0, 0.25f, 0.75f, 1},
         {1, 0.75f, 0.25f, 0}},
        {"flipped x mirrors whole slices",
         {0.25f, 0.25f, 0.25f, 0.5f},
         {64, 64},
         false,
         true,
         false,
         {0, 32, 48, 64},
         {0, 16, 48, 64},
         {1, 0.5f, 0.25f, 0},
         {1, 0.75f, 0.25f, 0}},
        {"an edge effect grows the outer cells by its width",
         {0.25f, 0.25f, 0.5f, 0.5f},
         {64, 64},
         false,
         false,
         true,
         {-2, 16, 48, 66},
         {-2, 16, 48, 66},
         {-e, 0.25f, 0.75f, 1 + e},
         {1 + e, 0.75f, 0.25f, -e}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* sprite = sheet();
        if (c.outline)
            sprite->setEffectOutLine(gx::Color3B(255, 255, 255), 2, 1);
        sprite->setFlippedX(c.flipX);
        sprite->setInvert(c.invert);
        sprite->setCenterRectNormalized(c.centre);
        sprite->setContentSize(c.content);
        EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
        EXPECT_TRUE(gridIs(sprite, c.xs, c.ys, c.us, c.vs));
    }
}

// An edge switched on after the mesh was built grows it at the next draw.
TEST_F(SpriteNineSliceTest, EdgeSwitchedLaterReachesTheMeshAtTheNextDraw) {
    gx::Scene* scene = gx::Scene::create();
    Sprite* sprite = sheet();
    sprite->setPosition(480, 320);
    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    scene->addChild(sprite);
    director->runWithScene(scene);
    sprite->setEffectOutLine(gx::Color3B(255, 255, 255), 2, 1);
    director->drawScene();
    EXPECT_EQ(sprite->getDrawnTriangles().verts[0].vertices.x, -2);
}

TEST_F(SpriteNineSliceTest, IndicesCoverEachCellWithTwoTriangles) {
    Sprite* sprite = sheet();
    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    const unsigned short* indices = sprite->getDrawnTriangles().indices;
    for (int cell = 0; cell < 9; ++cell) {
        const int a = cell + cell / 3;
        const int expected[6] = {a + 4, a, a + 5, a + 1, a + 5, a};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(indices[cell * 6 + i], expected[i]) << "cell " << cell;
    }
}

// The centre is given with its origin at the top-left and kept from the bottom-left;
// points are fractions of the texture rect, a zero extent taken as one point.
TEST_F(SpriteNineSliceTest, CentreRectIsStoredFromTheBottom) {
    Sprite* sprite = sheet();
    sprite->setCenterRectNormalized(Rect(0.25f, 0.1f, 0.5f, 0.3f));
    const Rect back = sprite->getCenterRectNormalized();
    EXPECT_FLOAT_EQ(back.origin.y, 0.1f);
    EXPECT_FLOAT_EQ(back.size.height, 0.3f);
    // Stored at y 0.6: the lower inner line lies at 0.6 of 64 points.
    EXPECT_FLOAT_EQ(sprite->getDrawnTriangles().verts[4].vertices.y, 0.6f * 64);

    sprite->setCenterRect(Rect(8, 16, 0, 32));
    const Rect points = sprite->getCenterRect();
    EXPECT_FLOAT_EQ(points.origin.x, 8);
    EXPECT_FLOAT_EQ(points.origin.y, 16);
    EXPECT_FLOAT_EQ(points.size.width, 1);
    EXPECT_FLOAT_EQ(points.size.height, 32);
}

// The whole rect, or stretching turned off, returns the sprite to one quad.
TEST_F(SpriteNineSliceTest, WholeRectReturnsToTheQuad) {
    Sprite* sprite = sheet();
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(sprite->getDrawnTriangles().vertCount, 4);
    EXPECT_EQ(sprite->getDrawnTriangles().verts, &sprite->getQuad().tl);

    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    sprite->setStretchEnabled(false);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(sprite->getDrawnTriangles().vertCount, 4);
}

// Quad stretch is content over original size; a nine-slice stretch below zero is zero.
TEST_F(SpriteNineSliceTest, StretchFactor) {
    Sprite* sprite = sheet();
    sprite->setContentSize(gx::Size(128, 128));
    EXPECT_FLOAT_EQ(sprite->getStretchFactor().x, 2);
    EXPECT_FLOAT_EQ(sprite->getStretchFactor().y, 2);
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.vertices.x, 128);
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.vertices.y, 128);

    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    sprite->setContentSize(gx::Size(20, 96));
    EXPECT_EQ(sprite->getStretchFactor().x, 0);
    EXPECT_FLOAT_EQ(sprite->getStretchFactor().y, 2);
}

// A sheet frame named ".9.png" carries its stretch marks in a one-pixel border: the
// cache records the insets they give on the sheet's texture, and a sprite of the frame's
// inside stretched with them keeps its corners.
TEST_F(SpriteNineSliceTest, NinePatchSheetFramesRecordTheirCapInsets) {
    testsupport::TempFolder folder("vostel-test", testsupport::TempFolder::Where::Program);
    // 16 x 16 sheet; the frame is its top-left 12 x 12, marks at 4 to 7 on the top row and
    // left column; inside, zones of 3, 4 and 3 pixels: corners red (top-left yellow),
    // edges green, centre blue.
    std::vector<unsigned char> pixels(16 * 16 * 4, 0);
    auto put = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        unsigned char* p = &pixels[size_t(y * 16 + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    };
    for (int i = 4; i < 8; ++i) {
        put(i, 0, 0, 0, 0);
        put(0, i, 0, 0, 0);
    }
    auto zone = [](int i) { return i < 3 ? 0 : (i < 7 ? 1 : 2); };
    for (int y = 1; y < 11; ++y) {
        for (int x = 1; x < 11; ++x) {
            const int zx = zone(x - 1), zy = zone(y - 1);
            if (zx == 1 && zy == 1)
                put(x, y, 0, 0, 255);
            else if (zx == 1 || zy == 1)
                put(x, y, 0, 255, 0);
            else
                put(x, y, 255, zx == 0 && zy == 0 ? 255 : 0, 0);
        }
    }
    auto* image = new gx::Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), ssize_t(pixels.size()), 16, 16, 8));
    ASSERT_TRUE(image->saveToFile(folder / "ninepatch.png", false));
    image->release();
    std::ofstream(folder / "ninepatch.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
           "<key>button.9.png</key><dict><key>frame</key><string>{{0,0},{12,12}}</string>"
           "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{12,12}</string></dict>"
           "<key>plain.png</key><dict><key>frame</key><string>{{12,0},{4,4}}</string>"
           "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,4}</string></dict>"
           "</dict><key>metadata</key><dict><key>format</key><integer>1</integer>"
           "<key>textureFileName</key><string>ninepatch.png</string></dict></dict></plist>\n";

    auto* cache = gx::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(folder / "ninepatch.plist");
    gx::SpriteFrame* button = cache->getSpriteFrameByName("button.9.png");
    gx::SpriteFrame* plain = cache->getSpriteFrameByName("plain.png");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(plain, nullptr);
    gx::Texture2D* texture = button->getTexture();
    ASSERT_TRUE(texture->isContain9PatchInfo());
    const Rect insets = texture->getSpriteFrameCapInset(button);
    EXPECT_TRUE(insets.equals(Rect(4, 4, 4, 4)))
        << insets.origin.x << "," << insets.origin.y << " " << insets.size.width << "x" << insets.size.height;
    EXPECT_TRUE(texture->getSpriteFrameCapInset(plain).equals(Rect())) << "not a nine-patch frame";

    // The frame's inside (its border holds only the marks), stretched with the insets.
    texture->setAliasTexParameters();
    Sprite* sprite =
        Sprite::createWithSpriteFrame(gx::SpriteFrame::createWithTexture(texture, Rect(1, 1, 10, 10)));
    sprite->setCenterRect(
        Rect(insets.origin.x - 1, insets.origin.y - 1, insets.size.width, insets.size.height));
    sprite->setContentSize(gx::Size(30, 20));
    sprite->setScale(4.0f);
    sprite->setPosition(480, 320);
    gx::Scene* scene = gx::Scene::create();
    scene->addChild(sprite);
    director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1));
    director->runWithScene(scene);
    director->drawScene();
    const host::Pixels frame = readPixels();
    // 120 x 80 around the centre: corners 12 wide, the centre stretched between them.
    EXPECT_TRUE(at(frame, 426, 354, 255, 255, 0)); // top-left corner
    EXPECT_TRUE(at(frame, 534, 286, 255, 0, 0));   // bottom-right corner
    EXPECT_TRUE(at(frame, 480, 320, 0, 0, 255));   // centre
    EXPECT_TRUE(at(frame, 480, 354, 0, 255, 0));   // top edge
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(frame, 400, 260, 160, 120),
                                           "2d/sprite_nine_patch_frame"));
    cache->removeSpriteFrames();
}
