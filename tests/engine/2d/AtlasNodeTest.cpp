/*
 * Tests a node that draws quads from a texture divided into equal cells: how many cells fit, how
 * colour and opacity combine, and how many draw calls result. The first two tests need only a
 * blank texture of a chosen size and premultiplied flag, since they look at computed values and
 * not at pixels. The last one runs a label over a character map through the director and counts
 * OpenGL calls.
 */
#include <string>
#include <vector>

#include "2d/AtlasNode.h"
#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "engine/2d/CharMapTestSupport.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/TextureAtlas.h"
#include "support/GLCallCounter.h"

using gx::AtlasNode;
using gx::Color3B;

namespace {

// Builds a fully transparent RGBA texture, four bytes a texel, so 256 x 64 takes 65536 bytes. The
// image is needed just to initialise the texture and is released here; the returned pointer adopts
// the texture's first reference.
gx::RefPtr<gx::Texture2D> blankTexture(int wide, int high, bool premultiplied) {
    std::vector<unsigned char> texels(static_cast<std::size_t>(wide * high * 4), 0);
    auto* image = new gx::Image();
    image->initWithRawData(texels.data(), static_cast<ssize_t>(texels.size()), wide, high, 8, premultiplied);
    auto texture = gx::RefPtr<gx::Texture2D>::adopt(new gx::Texture2D());
    texture->initWithImage(image);
    image->release();
    return texture;
}

// Turns a colour into text such as "200 100 50", so that a failed comparison prints readable
// numbers.
std::string rgb(const Color3B& c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

// Adopting takes over the reference that new created, so the node is freed with the pointer.
gx::RefPtr<AtlasNode> atlasNode() {
    return gx::RefPtr<AtlasNode>::adopt(new AtlasNode());
}

} // namespace

class AtlasNodeTest : public SpriteGLTest {};

// Items are counted in whole cells of the texture; an item side below one is refused.
TEST_F(AtlasNodeTest, ItemsFitInRowsAndColumns) {
    auto texture = blankTexture(256, 64, false);
    const struct {
        int width, height;
        bool ok;
        int perRow, perColumn;
    } cases[] = {{16, 16, true, 16, 4}, {20, 20, true, 12, 3}, {0, 16, false, 0, 0}, {16, 0, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        auto node = atlasNode();
        ASSERT_EQ(node->initWithTexture(texture.get(), c.width, c.height, 4), c.ok);
        // Checked for refused sizes too, where both counts must stay 0.
        EXPECT_EQ(node->getItemsPerRow(), c.perRow);
        EXPECT_EQ(node->getItemsPerColumn(), c.perColumn);
        if (c.ok) {
            EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 4);
            EXPECT_EQ(node->getQuadsToDraw(), 4);
        }
    }
    EXPECT_FALSE(atlasNode()->initWithTexture(nullptr, 16, 16, 4));
}

// Premultiplied textures fold the opacity into the colour and keep the colour given
// apart; others pass it through and blend by source alpha.
TEST_F(AtlasNodeTest, ColourAndOpacityFollowThePremultipliedFlag) {
    for (const bool premultiplied : {true, false}) {
        SCOPED_TRACE(premultiplied);
        auto texture = blankTexture(64, 64, premultiplied);
        auto node = atlasNode();
        ASSERT_TRUE(node->initWithTexture(texture.get(), 16, 16, 1));
        EXPECT_EQ(node->isOpacityModifyRGB(), premultiplied);
        const gx::BlendFunc expected =
            premultiplied ? gx::BlendFunc::ALPHA_PREMULTIPLIED : gx::BlendFunc::ALPHA_NON_PREMULTIPLIED;
        EXPECT_EQ(node->getBlendFunc(), expected);
        node->setOpacity(128);
        node->setColor(Color3B(200, 100, 50));
        EXPECT_EQ(rgb(node->getColor()), "200 100 50");
        // At opacity 128 each component is scaled by 128 / 255: 200 gives 100, 100 gives 50 and 50
        // gives 25, fractions dropped.
        EXPECT_EQ(rgb(node->getDisplayedColor()), premultiplied ? "100 50 25" : "200 100 50");
        // Back at full opacity the colour is exact again, which works only because it is derived
        // from the colour kept apart, not from the scaled one.
        node->setOpacity(255);
        EXPECT_EQ(rgb(node->getDisplayedColor()), "200 100 50");
    }
}

// Quads to draw past the atlas are drawn as far as the atlas goes, in one call.
TEST_F(AtlasNodeTest, DrawsOneCommandWithinTheAtlas) {
    auto charMap = makeCharMapTexture();
    auto* label = new gx::LabelAtlas();
    // Handed to the pool before the assertion, so an early return there does not leak the label.
    label->autorelease();
    ASSERT_TRUE(label->initWithString("12", charMap.get(), 16, 24, '0'));
    // Far more than the two characters of the string.
    label->setQuadsToDraw(50);
    gx::Scene* scene = gx::Scene::create();
    scene->addChild(label);
    director->runWithScene(scene);
    director->drawScene();
    // Reset after one complete frame, so the count covers the second drawScene alone.
    testsupport::GLCallCounter::reset();
    director->drawScene();
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 1);
}
