#include "2d/AutoPolygon.h"
#include "2d/PolygonInfo.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "engine/2d/SpriteTestSupport.h"
#include "host/surface/PngImage.h"
#include "renderer/GLProgramCache.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"

using gx::Sprite;

namespace {

// 64 x 64, solid (orange) in the lower-left triangle below the diagonal, transparent
// blue elsewhere: the traced mesh covers the triangle and a margin, not the square.
std::string writeWedge(const std::string& path, bool opaque = false) {
    host::Pixels pixels;
    pixels.width = 64;
    pixels.height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool solid = x <= y;
            pixels.rgba.insert(pixels.rgba.end(), {static_cast<std::uint8_t>(solid ? 230 : 0),
                                                   static_cast<std::uint8_t>(solid ? 120 : 0), 255,
                                                   static_cast<std::uint8_t>(solid || opaque ? 255 : 0)});
        }
    EXPECT_TRUE(host::PngImage::write(path, pixels));
    return path;
}

bool same(const gx::Vec3& a, const gx::Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

int countNot(const host::Pixels& frame, int grey) {
    int count = 0;
    for (int i = 0; i < frame.width * frame.height; ++i)
        if (frame.rgba[i * 4] != grey || frame.rgba[i * 4 + 1] != grey || frame.rgba[i * 4 + 2] != grey)
            ++count;
    return count;
}

} // namespace

class SpritePolygonTest : public SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        if (HasFatalFailure())
            return;
        file = writeWedge(folder / "wedge.png");
        info = gx::AutoPolygon::generatePolygon(file);
        ASSERT_GT(info.getTrianglesCount(), 0u);
    }

    host::Pixels draw(gx::Scene* scene) {
        director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1));
        director->runWithScene(scene);
        director->drawScene();
        return readPixels();
    }

    Sprite* place(gx::Scene* scene, Sprite* sprite, float x, float y) {
        sprite->setScale(3.0f);
        sprite->setPosition(x, y);
        scene->addChild(sprite);
        return sprite;
    }

    testsupport::TempFolder folder;
    std::string file;
    gx::PolygonInfo info;
};

TEST_F(SpritePolygonTest, TakesTheMeshAndItsSize) {
    Sprite* sprite = Sprite::create(info);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::POLYGON);
    EXPECT_TRUE(sprite->getContentSize().equals(gx::Size(64, 64)));
    EXPECT_EQ(sprite->getDrawnTriangles().indexCount, info.triangles.indexCount);
    EXPECT_NE(sprite->getDrawnTriangles().verts, info.triangles.verts); // a copy
    // Rect changes leave the mesh alone; colours reach every mesh vertex.
    sprite->setTextureRect(gx::Rect(0, 0, 10, 10));
    sprite->setColor(gx::Color3B(10, 20, 30));
    const auto& drawn = sprite->getDrawnTriangles();
    EXPECT_EQ(drawn.vertCount, info.triangles.vertCount);
    for (int i = 0; i < drawn.vertCount; ++i) {
        EXPECT_EQ(drawn.verts[i].colors.g, 20);
        EXPECT_TRUE(same(drawn.verts[i].vertices, info.triangles.verts[i].vertices));
    }

    // Flipping mirrors about the content size; flipping back restores the mesh.
    sprite->setFlippedX(true);
    sprite->setFlippedY(true);
    const gx::Size size = sprite->getContentSize(); // the rect set above
    EXPECT_FLOAT_EQ(drawn.verts[0].vertices.x, size.width - info.triangles.verts[0].vertices.x);
    EXPECT_FLOAT_EQ(drawn.verts[0].vertices.y, size.height - info.triangles.verts[0].vertices.y);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    EXPECT_TRUE(same(drawn.verts[0].vertices, info.triangles.verts[0].vertices));

    // A quad sprite given a mesh draws the mesh.
    Sprite* quad = Sprite::create(file);
    quad->setPolygonInfo(info);
    EXPECT_EQ(quad->getRenderMode(), Sprite::RenderMode::POLYGON);
    EXPECT_EQ(quad->getDrawnTriangles().vertCount, info.triangles.vertCount);
}

TEST_F(SpritePolygonTest, FramesCarryTheirMeshToSpritesAndClones) {
    auto* frame = gx::SpriteFrame::create(file, gx::Rect(0, 0, 64, 64));
    EXPECT_FALSE(frame->hasPolygonInfo());
    frame->setPolygonInfo(info);
    ASSERT_TRUE(frame->hasPolygonInfo());
    gx::SpriteFrame* copy = frame->clone();
    EXPECT_EQ(copy->getPolygonInfo().getVertCount(), info.getVertCount());
    EXPECT_NE(copy->getPolygonInfo().triangles.verts, frame->getPolygonInfo().triangles.verts);

    Sprite* sprite = Sprite::create(file);
    sprite->setFlippedX(true);
    sprite->setSpriteFrame(copy);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::POLYGON);
    // A sprite flipped before the frame arrives shows the mesh flipped.
    EXPECT_FLOAT_EQ(sprite->getDrawnTriangles().verts[0].vertices.x, 64 - info.triangles.verts[0].vertices.x);
}

// The mesh traced from the wedge drawn with an all-opaque copy of its image: every pixel
// the mesh covers shows, so it covers the solid triangle and some margin, not the square.
// Then the wedge itself: the mesh shows the same picture as the square; far right flipped.
TEST_F(SpritePolygonTest, DrawsOnlyItsMesh) {
    const std::string opaque = writeWedge(folder / "opaque.png", true);
    gx::Scene* scene = gx::Scene::create();
    place(scene, Sprite::create(opaque), 160, 320);
    const int quadPixels = countNot(draw(scene), 51);
    EXPECT_EQ(quadPixels, 192 * 192);

    gx::PolygonInfo opaqueMesh = info;
    opaqueMesh.setFilename(opaque);
    scene = gx::Scene::create();
    place(scene, Sprite::create(opaqueMesh), 160, 320);
    const int meshPixels = countNot(draw(scene), 51);
    EXPECT_GT(meshPixels, 192 * 193 / 2);
    EXPECT_LT(meshPixels, 192 * 192 * 3 / 4);

    scene = gx::Scene::create();
    place(scene, Sprite::create(file), 160, 320);
    place(scene, Sprite::create(info), 480, 320);
    place(scene, Sprite::create(info), 800, 320)->setFlippedX(true);
    const host::Pixels frame = draw(scene);
    EXPECT_TRUE(at(frame, 100, 260, 230, 120, 255)); // solid corner, lower left
    EXPECT_TRUE(at(frame, 540, 380, 51, 51, 51));    // outside the mesh, upper right
    EXPECT_TRUE(at(frame, 860, 260, 230, 120, 255)); // flipped: solid lower right
    EXPECT_TRUE(at(frame, 740, 380, 51, 51, 51));
    EXPECT_TRUE(testsupport::matchesGolden(frame, "2d/sprite_polygon", {2, 40}));
}

// A mesh has no room for the edge effect's wider quad, so a polygon sprite with an outline
// draws exactly as without one. Left: the wedge as a quad sprite with the outline, showing
// that the effect draws; middle: a mesh sprite; right: a quad sprite with the outline that
// takes the mesh afterwards.
TEST_F(SpritePolygonTest, EdgeEffectLeavesTheMeshAsItIs) {
    const gx::Color3B gold(255, 200, 0);
    int drawCalls[2] = {};
    const auto drawWedges = [&](bool outlined) {
        gx::Scene* scene = gx::Scene::create();
        place(scene, Sprite::create(file), 160, 320)->setEffectOutLine(gold, 4, 1);
        Sprite* mesh = place(scene, Sprite::create(info), 480, 320);
        Sprite* late = place(scene, Sprite::create(file), 800, 320);
        if (outlined) {
            mesh->setEffectOutLine(gold, 4, 1);
            late->setEffectOutLine(gold, 4, 1);
        }
        late->setPolygonInfo(info);
        testsupport::GLCallCounter::reset();
        host::Pixels pixels = draw(scene);
        drawCalls[outlined] = testsupport::GLCallCounter::count("glDrawElements");
        return pixels;
    };
    const host::Pixels plain = drawWedges(false);
    const host::Pixels frame = drawWedges(true);
    EXPECT_TRUE(frame.rgba == plain.rgba);
    // No effect callback keeps the two meshes apart: they still draw as one batch.
    EXPECT_EQ(drawCalls[1], drawCalls[0]);
    EXPECT_TRUE(testsupport::matchesGolden(frame, "2d/sprite_polygon_edge", {2, 40}));

    // Only the edge is left out: the plain program and no draw callback, while the other
    // effects still choose their programs.
    auto* cache = gx::GLProgramCache::getInstance();
    Sprite* mesh = Sprite::create(info);
    mesh->setEffectOutLine(gold, 4, 1);
    EXPECT_EQ(mesh->getGLProgram(), cache->getGLProgram("ShaderPositionTextureColor_noMVP"));
    mesh->setShaderWhiteEnabled(true);
    EXPECT_EQ(mesh->getGLProgram(), cache->getGLProgram("effect_program_2_0"));
    mesh->setShaderWhiteEnabled(false);
    EXPECT_EQ(mesh->getGLProgram(), cache->getGLProgram("ShaderPositionTextureColor_noMVP"));
}

// A mesh sprite taken out of a batch node draws as a quad, as the image's own sprite does.
TEST_F(SpritePolygonTest, LeavingABatchNodeDrawsTheQuad) {
    const gx::Color3B gold(255, 200, 0);
    gx::Scene* expected = gx::Scene::create();
    place(expected, Sprite::create(file), 480, 320)->setEffectOutLine(gold, 4, 1);
    const host::Pixels quad = draw(expected);

    gx::Scene* scene = gx::Scene::create();
    Sprite* mesh = Sprite::create(info);
    gx::SpriteBatchNode* batch = gx::SpriteBatchNode::createWithTexture(mesh->getTexture());
    batch->addChild(mesh);
    batch->removeChild(mesh, false);
    place(scene, mesh, 480, 320)->setEffectOutLine(gold, 4, 1);
    EXPECT_TRUE(draw(scene).rgba == quad.rgba);
}
